#include "runtime/errors/break_flag.hpp"

#include <atomic>

#include "runtime/errors/errors.hpp"

namespace sweet {
namespace {
// Written by the SIGINT handler, read and cleared by the program's own flow.
// An int, not a bool: a handler may use only a lock-free atomic, and some
// processors have none of one byte (riscv64 with g++ 12 calls libatomic).
std::atomic<int> break_flag{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");
}  // namespace

void request_break() noexcept { break_flag.store(1, std::memory_order_relaxed); }

bool break_requested() noexcept { return break_flag.load(std::memory_order_relaxed) != 0; }

void break_check() {
  if (break_flag.exchange(0, std::memory_order_relaxed) != 0) {
    throw ProgramEnd{ProgramEnd::Why::broken, 0, ProgramPosition::none};
  }
}

}  // namespace sweet
