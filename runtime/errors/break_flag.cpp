#include "runtime/errors/break_flag.hpp"

#include <atomic>

#include "runtime/errors/errors.hpp"

namespace sweet {
namespace {
// Written by the SIGINT handler, read and cleared by the program's own flow.
std::atomic<bool> break_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
}  // namespace

void request_break() noexcept { break_flag.store(true, std::memory_order_relaxed); }

bool break_requested() noexcept { return break_flag.load(std::memory_order_relaxed); }

void break_check() {
  if (break_flag.exchange(false, std::memory_order_relaxed)) {
    throw ProgramEnd{ProgramEnd::Why::broken, 0, ProgramPosition::none};
  }
}

}  // namespace sweet
