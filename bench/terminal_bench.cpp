// The program as a user's terminal meets it, measured through a pseudo-
// terminal: start-up to the first prompt, key-to-echo latency, the
// throughput of cycles typed ahead in one burst with the bytes they cost,
// the bytes of a scroll and the peak resident memory. Each figure is printed
// beside the same measurement of a floor program that only takes the
// terminal in raw mode and echoes raw bytes, run on the same machine now.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/pty_program.hpp"

namespace {

using sweet::test::ExitResult;
using sweet::test::PtyProgram;
using sweet::test::VtermScreen;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kLong = 120s;

struct Figures {
  double median = 0;
  double p99 = 0;
};

Figures figures(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return {};
  const auto at = [&](double q) {
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))];
  };
  return {at(0.5), at(0.99)};
}

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

[[noreturn]] void fail(const PtyProgram& p, const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "terminal_bench: %s\n%s\n", what, p.failure_message().c_str());
  std::exit(1);
}

bool at_prompt(const VtermScreen& s, int row) {
  return s.cursor_visible() && s.cursor_row() == row && s.cursor_column() == 9 &&
         s.row_text(row, 8) == "Name 1: ";
}

void wait_prompt(PtyProgram& p, int row) {
  if (!p.wait_until([&](const VtermScreen& s) { return at_prompt(s, row); }, kLong)) {
    fail(p, "no prompt");
  }
}

void end_program(PtyProgram& p) {
  p.type("\r\r");
  if (!p.wait_exit(kLong).exited) fail(p, "the program did not end");
}

ExitResult end_floor(PtyProgram& p) {
  p.type("\x04");
  const ExitResult r = p.wait_exit(kLong);
  if (!r.exited) fail(p, "the floor did not end");
  return r;
}

void wait_ready(PtyProgram& p) {
  if (!p.wait_for_text("ready", kLong)) fail(p, "the floor did not start");
}

// Start-up: from creating the terminal to the first prompt with its cursor.
void startup() {
  constexpr int runs = 30;
  std::vector<double> program, floor;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    PtyProgram p({SWEET_PROGRAM});
    wait_prompt(p, 3);
    program.push_back(micros(Clock::now() - t0));
    end_program(p);

    const auto t1 = Clock::now();
    PtyProgram f({SWEET_ECHO_FLOOR});
    wait_ready(f);
    floor.push_back(micros(Clock::now() - t1));
    end_floor(f);
  }
  const Figures a = figures(program), b = figures(floor);
  std::printf(
      "start-up to first prompt (%d runs): median %.0f us, p99 %.0f us"
      "   | floor (raw mode, \"ready\"): median %.0f us, p99 %.0f us\n",
      runs, a.median, a.p99, b.median, b.p99);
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

void latency() {
  constexpr int keys = 500;
  std::vector<double> program, floor;
  {
    PtyProgram p({SWEET_PROGRAM});
    wait_prompt(p, 3);
    for (int i = 0; i < keys; ++i) {
      program.push_back(echo_time(p, "x", 'x'));
      p.type("\x7f");  // erased again, untimed, so the line never fills
      if (!p.wait_until([](const VtermScreen& s) { return s.cursor_column() == 9; }, kLong)) {
        fail(p, "no erase");
      }
    }
    end_program(p);
  }
  {
    PtyProgram f({SWEET_ECHO_FLOOR});
    wait_ready(f);
    for (int i = 0; i < keys; ++i) floor.push_back(echo_time(f, "x", 'x'));
    end_floor(f);
  }
  const Figures a = figures(program), b = figures(floor);
  std::printf(
      "key-to-echo latency (%d keys): median %.0f us, p99 %.0f us"
      "   | floor (raw echo): median %.0f us, p99 %.0f us\n",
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
  PtyProgram p({SWEET_PROGRAM});
  wait_prompt(p, 3);
  std::size_t before = p.screen().log().size();
  p.type(cycle_keys(0));
  if (!p.wait_until(
          [](const VtermScreen& s) { return at_prompt(s, 8) && shows_result_of(s, 6, 0); },
          kLong)) {
    fail(p, "first cycle");
  }
  const double first = static_cast<double>(p.screen().log().size() - before);
  int c = 1;
  for (; c < 8; ++c) p.type(cycle_keys(c));
  if (!p.wait_until(
          [&](const VtermScreen& s) { return at_prompt(s, 24) && shows_result_of(s, 22, c - 1); },
          kLong)) {
    fail(p, "reaching the bottom");
  }
  constexpr int measured = 20;
  before = p.screen().log().size();
  for (int k = 0; k < measured; ++k, ++c) {
    p.type(cycle_keys(c));
    if (!p.wait_until(
            [&](const VtermScreen& s) { return at_prompt(s, 24) && shows_result_of(s, 22, c); },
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

void throughput() {
  constexpr int cycles = 3000;
  std::string keys;
  for (int c = 0; c < cycles; ++c) keys += cycle_keys(c);

  PtyProgram p({SWEET_PROGRAM});
  wait_prompt(p, 3);
  const std::size_t before = p.screen().log().size();
  const auto t0 = Clock::now();
  p.type(keys + "\r\r");
  const ExitResult r = p.wait_exit(kLong);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (!r.exited) fail(p, "the burst did not end the program");
  const double bytes = static_cast<double>(p.screen().log().size() - before);

  PtyProgram f({SWEET_ECHO_FLOOR});
  wait_ready(f);
  const std::size_t floor_before = f.screen().log().size();
  const auto t1 = Clock::now();
  f.type(keys);
  if (!f.wait_until(
          [&](const VtermScreen& s) { return s.log().size() - floor_before >= keys.size(); },
          kLong)) {
    fail(f, "the floor did not echo the burst");
  }
  const double floor_seconds = std::chrono::duration<double>(Clock::now() - t1).count();
  const ExitResult fr = end_floor(f);

  std::printf(
      "throughput (%d cycles typed ahead): %.0f cycles/s, %.1f bytes written per cycle"
      "   | floor (raw echo of the same %zu keys): %.0f cycles/s\n",
      cycles, cycles / seconds, bytes / cycles, keys.size(), cycles / floor_seconds);
  std::printf("peak resident memory: %ld KiB after the burst   | floor: %ld KiB\n", r.max_rss_kb,
              fr.max_rss_kb);
}

}  // namespace

int main() {
  startup();
  latency();
  scroll_bytes();
  throughput();
  return 0;
}
