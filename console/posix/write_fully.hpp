#pragma once
// The one loop that writes a whole text to a descriptor with write(2).

#include <string_view>

namespace sweet {

// Writes every byte, going on after partial and interrupted writes. With
// `wait_when_full`, a descriptor someone made non-blocking is waited on
// (select) until it takes more; without, a full one ends the loop, as a
// signal handler must never block. False when not everything was written;
// errno then says why. Async-signal-safe.
bool write_fully(int fd, std::string_view bytes, bool wait_when_full) noexcept;

}  // namespace sweet
