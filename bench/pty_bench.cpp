#include "bench/pty_bench.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sweet::bench {

Figures figures(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  // Nearest rank: the smallest sample with at least that share at or below it.
  const auto at = [&](std::size_t per_mille) {
    const std::size_t rank = (per_mille * samples.size() + 999) / 1000;
    return samples[std::max<std::size_t>(rank, 1) - 1];
  };
  return {at(500), at(990)};
}

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

void fail(const PtyProgram& p, const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "terminal_bench: %s\n%s\n", what, p.failure_message().c_str());
  std::exit(1);
}

bool at_first_prompt(const VtermScreen& s, int row) {
  return s.cursor_visible() && s.cursor_row() == row && s.cursor_column() == 9 &&
         s.row_text(row, 8) == "Name 1: ";
}

void wait_first_prompt(PtyProgram& p, int row) {
  if (!p.wait_until([&](const VtermScreen& s) { return at_first_prompt(s, row); }, kLong)) {
    fail(p, "no prompt");
  }
}

ExitResult end_program(PtyProgram& p) {
  p.type("\r\r");
  const ExitResult r = p.wait_exit(kLong);
  if (!r.exited) fail(p, "the program did not end");
  return r;
}

ExitResult end_floor(PtyProgram& p) {
  p.type("\x04");
  const ExitResult r = p.wait_exit(kLong);
  if (!r.exited) fail(p, "the floor did not end");
  return r;
}

}  // namespace sweet::bench
