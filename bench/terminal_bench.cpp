// The program as a user's terminal meets it, measured through a pseudo-
// terminal: start-up to the first prompt, the bytes of typing and erasing
// names, key-to-echo latency, the bytes of a cycle and of a scroll, the
// throughput of cycles typed ahead in one burst and the peak resident
// memory. Each figure is printed beside the same measurement of the floor,
// a minimal C program that takes the terminal in raw mode, draws the same
// first screen and echoes keys, run on the same machine now.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/pty_bench.hpp"
#include "bench/typing_bytes.hpp"

namespace sweet::bench {
namespace {

using sweet::test::differences;
using sweet::test::snapshot;

double ratio(double a, double b) {
  return b > 0 ? a / b : 0;
}

// Start-up: from creating the terminal to the first prompt with its cursor.
// The two alternate, so a change in the machine's load hits both alike. The
// first run also checks that the floor draws what the program draws.
void startup() {
  constexpr int runs = 100;
  std::vector<double> program, floor;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    PtyProgram p({kProgram});
    wait_first_prompt(p, 3);
    program.push_back(micros(Clock::now() - t0));
    const sweet::test::ScreenSnapshot first_screen = snapshot(p.screen());
    end_program(p);

    const auto t1 = Clock::now();
    PtyProgram f({kFloor});
    wait_first_prompt(f, 3);
    floor.push_back(micros(Clock::now() - t1));
    if (i == 0) {
      const std::string diff = differences(first_screen, snapshot(f.screen()));
      if (!diff.empty()) {
        std::fprintf(stderr, "terminal_bench: the floor's first screen is not the program's:\n%s",
                     diff.c_str());
        std::exit(1);
      }
    }
    end_floor(f);
  }
  const Figures a = figures(program), b = figures(floor);
  std::printf(
      "start-up to first prompt (%d runs, C++ run-time %s): median %.0f us, p99 %.0f us"
      "   | floor (raw mode, the first screen): median %.0f us, p99 %.0f us"
      "   ratio %.2fx, p99 %.2fx\n",
      runs, SWEET_RUNTIME_LINKAGE, a.median, a.p99, b.median, b.p99, ratio(a.median, b.median),
      ratio(a.p99, b.p99));
}

// One key typed, until its echo has reached the terminal.
double echo_time(PtyProgram& p, const char* key, char shows) {
  const std::size_t before = p.screen().log().size();
  const auto t0 = Clock::now();
  p.type(key);
  if (!p.wait_until(
          [&](const VtermScreen& s) { return s.log().find(shows, before) != std::string::npos; },
          kLong)) {
    fail(p, "no echo");
  }
  return micros(Clock::now() - t0);
}

// Each timed key is erased again, untimed, so the line never fills.
std::vector<double> echo_times(PtyProgram& p, int keys) {
  std::vector<double> times;
  for (int i = 0; i < keys; ++i) {
    times.push_back(echo_time(p, "x", 'x'));
    p.type("\x7f");
    if (!p.wait_until([](const VtermScreen& s) { return s.cursor_column() == 9; }, kLong)) {
      fail(p, "no erase");
    }
  }
  return times;
}

void latency() {
  constexpr int keys = 500;
  std::vector<double> program, floor;
  {
    PtyProgram p({kProgram});
    wait_first_prompt(p, 3);
    program = echo_times(p, keys);
    end_program(p);
  }
  {
    PtyProgram f({kFloor});
    wait_first_prompt(f, 3);
    floor = echo_times(f, keys);
    end_floor(f);
  }
  const Figures a = figures(program), b = figures(floor);
  std::printf(
      "key-to-echo latency (%d keys): median %.0f us, p99 %.0f us"
      "   | floor (echo): median %.0f us, p99 %.0f us\n",
      keys, a.median, a.p99, b.median, b.p99);
}

std::string cycle_keys(int c) {
  return "Ann" + std::to_string(c % 10) + "\rKim\r";
}

bool shows_result_of(const VtermScreen& s, int row, int c) {
  return s.row_text(row, 16) == "Ann" + std::to_string(c % 10) + " & Kim : 00%";
}

// Bytes of one cycle with no scroll (the first) and of one at the bottom of
// the window, where each of its five line ends scrolls: the difference is
// what five scrolls cost.
void scroll_bytes() {
  PtyProgram p({kProgram});
  wait_first_prompt(p, 3);
  std::size_t before = p.screen().log().size();
  p.type(cycle_keys(0));
  if (!p.wait_until(
          [](const VtermScreen& s) { return at_first_prompt(s, 8) && shows_result_of(s, 6, 0); },
          kLong)) {
    fail(p, "first cycle");
  }
  const double first = static_cast<double>(p.screen().log().size() - before);
  int c = 1;
  for (; c < 8; ++c) p.type(cycle_keys(c));
  if (!p.wait_until(
          [&](const VtermScreen& s) {
            return at_first_prompt(s, 24) && shows_result_of(s, 22, c - 1);
          },
          kLong)) {
    fail(p, "reaching the bottom");
  }
  constexpr int measured = 20;
  before = p.screen().log().size();
  for (int k = 0; k < measured; ++k, ++c) {
    p.type(cycle_keys(c));
    if (!p.wait_until(
            [&](const VtermScreen& s) {
              return at_first_prompt(s, 24) && shows_result_of(s, 22, c);
            },
            kLong)) {
      fail(p, "a cycle at the bottom");
    }
  }
  const double bottom = static_cast<double>(p.screen().log().size() - before) / measured;
  end_program(p);
  const double visible = 8 + 4 + 8 + 3 + 16;  // the characters the cycle shows
  std::printf(
      "bytes per cycle: %.0f with no scroll, %.1f at the bottom (5 scrolls)"
      "   | floor: %.0f visible characters\n",
      first, bottom, visible);
  std::printf("bytes per scroll: %.1f   | floor: 2 (a line feed at the bottom of a region)\n",
              (bottom - first) / 5);
}

// The same burst of keys through both, from the first key to the end of the
// process: the program ends on two empty names, the floor on Ctrl+D.
void throughput() {
  constexpr int cycles = 3000;
  std::string keys;
  for (int c = 0; c < cycles; ++c) keys += cycle_keys(c);

  PtyProgram p({kProgram});
  wait_first_prompt(p, 3);
  const std::size_t before = p.screen().log().size();
  const auto t0 = Clock::now();
  p.type(keys);
  const ExitResult r = end_program(p);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const double bytes = static_cast<double>(p.screen().log().size() - before);

  PtyProgram f({kFloor});
  wait_first_prompt(f, 3);
  const auto t1 = Clock::now();
  f.type(keys);
  const ExitResult fr = end_floor(f);
  const double floor_seconds = std::chrono::duration<double>(Clock::now() - t1).count();

  std::printf(
      "throughput (%d cycles typed ahead): %.0f cycles/s, %.1f bytes written per cycle"
      "   | floor (echo of the same %zu keys): %.0f cycles/s\n",
      cycles, cycles / seconds, bytes / cycles, keys.size(), cycles / floor_seconds);
  std::printf(
      "peak resident memory after the burst: %ld KiB (%.2f MiB)   | floor: %ld KiB (%.2f MiB)"
      "   ratio %.2fx\n",
      r.max_rss_kb, r.max_rss_kb / 1024.0, fr.max_rss_kb, fr.max_rss_kb / 1024.0,
      ratio(static_cast<double>(r.max_rss_kb), static_cast<double>(fr.max_rss_kb)));
}

}  // namespace
}  // namespace sweet::bench

int main() {
  using namespace sweet::bench;
  startup();
  typing_bytes();
  latency();
  scroll_bytes();
  throughput();
  return 0;
}
