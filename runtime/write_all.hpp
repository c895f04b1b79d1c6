#pragma once
// Writing a whole text to a descriptor with plain write(2) calls.

#include <string_view>

namespace sweet {

// Writes every byte, going on after partial and interrupted writes. False
// when a write fails; errno then says why.
bool write_all(int fd, std::string_view bytes) noexcept;

}  // namespace sweet
