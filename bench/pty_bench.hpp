#pragma once
// What the terminal benchmarks share: the program and its floor (the minimal
// C program) run on a pseudo-terminal, their first prompt, their end, and the
// median and p99 of a set of samples.

#include <chrono>
#include <vector>

#include "tests/posix/pty_program.hpp"

namespace sweet::bench {

using sweet::test::ExitResult;
using sweet::test::PtyProgram;
using sweet::test::VtermScreen;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Waits only bound a failure; a loaded machine may be slow.
inline constexpr std::chrono::milliseconds kLong = 120s;

inline constexpr const char* kProgram = SWEET_PROGRAM;
inline constexpr const char* kFloor = SWEET_MINIMAL_PROGRAM;

struct Figures {
  double median = 0;
  double p99 = 0;
};
Figures figures(std::vector<double> samples);
double micros(Clock::duration d);

[[noreturn]] void fail(const PtyProgram& p, const char* what);

// "Name 1: " on the row with the visible cursor right after it: the first
// screen of both the program and the floor, and the program's every cycle.
bool at_first_prompt(const VtermScreen& s, int row);
void wait_first_prompt(PtyProgram& p, int row);

// The program at a "Name 1: " prompt ends with both names empty; the floor
// with Ctrl+D.
ExitResult end_program(PtyProgram& p);
ExitResult end_floor(PtyProgram& p);

}  // namespace sweet::bench
