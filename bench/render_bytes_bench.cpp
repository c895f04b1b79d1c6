// Bytes the renderer sends to the terminal, each beside the least any
// renderer could send: the UTF-8 bytes of the glyphs that changed; for
// erasing, beside what a raw-mode program sends that erases with BS, blank,
// BS; for a line end at the bottom, beside its glyphs and one line feed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/model/cp437.hpp"
#include "console/model/line_entry.hpp"
#include "console/model/screen.hpp"
#include "console/vt/renderer.hpp"

namespace sweet {
namespace {

constexpr DisplaySize kTerminal{25, 80};

bool same_look(Cell a, Cell b) {
  return (a.ch == b.ch || (shows_as_space(a.ch) && shows_as_space(b.ch))) && a.attr == b.attr;
}

// The glyph bytes of the cells that look different in `after`.
std::size_t changed_glyph_bytes(const Screen& before, const Screen& after) {
  std::size_t bytes = 0;
  for (int r = 1; r <= Screen::height; ++r) {
    for (int c = 1; c <= Screen::width; ++c) {
      if (!same_look(before.cell(r, c), after.cell(r, c))) {
        bytes += cp437_glyph_utf8(after.cell(r, c).ch).size();
      }
    }
  }
  return bytes;
}

// Counts what one flush sends and what it had to change.
struct Meter {
  explicit Meter(DisplaySize size = kTerminal) : size(size) {}
  DisplaySize size;
  Renderer renderer{ColourMode::palette16};
  Screen drawn;  // the screen as of the last flush
  std::size_t sent = 0;
  std::size_t minimal = 0;
  // The flushes right after an echoed key, on their own.
  std::size_t keys = 0;
  std::size_t key_sent = 0;
  std::size_t key_minimal = 0;

  // Returns the bytes sent and the glyph bytes that changed.
  std::pair<std::size_t, std::size_t> flush(const Screen& screen) {
    const std::string bytes = renderer.update(screen, size);
    benchmark::DoNotOptimize(bytes.data());
    const std::size_t changed = changed_glyph_bytes(drawn, screen);
    sent += bytes.size();
    minimal += changed;
    drawn = screen;
    return {bytes.size(), changed};
  }
  void reset() { sent = minimal = keys = key_sent = key_minimal = 0; }
};

void colour(Screen& screen, int foreground) {
  screen.set_colour(foreground, std::nullopt, std::nullopt, ProgramPosition::none);
}

// The line entry as the program runs it: flush before every key wait, echo
// each key, Enter ends with a line end.
void type_line(Screen& screen, Meter& meter, std::string_view keys) {
  screen.show_cursor();
  meter.flush(screen);
  for (const char key : keys) {
    screen.write_text(std::string_view(&key, 1));
    const auto [sent, changed] = meter.flush(screen);
    ++meter.keys;
    meter.key_sent += sent;
    meter.key_minimal += changed;
  }
  screen.hide_cursor();
  screen.line_end();
}

void title(Screen& screen, Meter& meter) {
  screen.clear_screen();
  screen.display_text(std::string(25, ' '));
  colour(screen, 12);
  screen.display_text("\x03 The Sweethearometer \x03");
  screen.line_end();
  meter.flush(screen);
}

void cycle(Screen& screen, Meter& meter) {
  colour(screen, 14);
  screen.line_end();
  screen.display_text("Name 1: ");
  colour(screen, 2);
  type_line(screen, meter, "Alice");
  colour(screen, 14);
  screen.display_text("Name 2: ");
  colour(screen, 2);
  type_line(screen, meter, "Bob");
  colour(screen, 3);
  screen.display_text("Alice");
  colour(screen, 9);
  screen.display_text(" & ");
  colour(screen, 3);
  screen.display_text("Bob");
  colour(screen, 9);
  screen.display_text(" : ");
  colour(screen, 10);
  screen.display_text("54");
  screen.display_text("%");
  screen.line_end();
}

void report(benchmark::State& state, const Meter& meter) {
  const auto avg = benchmark::Counter::kAvgIterations;
  state.counters["bytes_sent"] = benchmark::Counter(static_cast<double>(meter.sent), avg);
  state.counters["glyph_bytes_changed"] =
      benchmark::Counter(static_cast<double>(meter.minimal), avg);
  if (meter.keys > 0) {
    const double keys = static_cast<double>(meter.keys);
    state.counters["bytes_per_echoed_key"] = static_cast<double>(meter.key_sent) / keys;
    state.counters["glyph_bytes_per_key"] = static_cast<double>(meter.key_minimal) / keys;
  }
}

// The title and the first Alice/Bob cycle on a fresh screen, flushed where
// the program flushes.
void BM_FirstCycle(benchmark::State& state) {
  Meter meter;
  for (auto _ : state) {
    Screen screen;
    meter.renderer.invalidate();
    meter.drawn = screen;
    title(screen, meter);
    cycle(screen, meter);
    meter.flush(screen);
  }
  report(state, meter);
}
BENCHMARK(BM_FirstCycle);

// Alice/Bob cycles one after another: once the window is full every cycle
// scrolls it, which moves every glyph on screen.
void BM_CycleAtTheBottom(benchmark::State& state) {
  Screen screen;
  Meter meter;
  title(screen, meter);
  for (int i = 0; i < 8; ++i) cycle(screen, meter);
  meter.reset();
  for (auto _ : state) cycle(screen, meter);
  report(state, meter);
}
BENCHMARK(BM_CycleAtTheBottom);

Screen full_window() {
  Screen screen;
  screen.clear_screen();
  for (int r = 1; r <= 24; ++r) {
    if (r > 1) screen.line_end();
    colour(screen, r % 15 + 1);
    screen.display_text("row " + std::to_string(r) + ": the quick brown fox jumps over the dog");
  }
  return screen;
}

// A line end on the window's last row after a short text: one scroll of
// the region. Floor: the text's glyphs and one line feed.
void BM_LineEndAtTheBottom(benchmark::State& state) {
  Screen screen = full_window();
  Meter meter;
  meter.flush(screen);
  meter.reset();
  std::size_t floor = 0;
  int n = 0;
  for (auto _ : state) {
    const std::string text = std::to_string(++n);
    screen.display_text(text);
    screen.line_end();
    meter.flush(screen);
    floor += text.size() + 1;
  }
  report(state, meter);
  state.counters["floor_bytes"] =
      benchmark::Counter(static_cast<double>(floor), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LineEndAtTheBottom);

// A name typed at the prompt on row 24 of a full window, flushed key by key.
Screen at_prompt(Meter& meter, std::string_view name) {
  Screen screen = full_window();
  screen.line_end();
  colour(screen, 14);
  screen.display_text("Name 1: ");
  colour(screen, 2);
  screen.show_cursor();
  meter.flush(screen);
  for (const char key : name) {
    screen.write_text(std::string_view(&key, 1));
    meter.flush(screen);
  }
  return screen;
}

// `erases` erase steps in one flush after typing `name`, as Backspace (one)
// and Escape (one per typed character) do; the name is typed again after.
// Floor: BS, blank, BS per step.
void measure_erasing(benchmark::State& state, std::string_view name, int erases) {
  Meter meter;
  Screen screen = at_prompt(meter, name);
  std::size_t sent = 0;
  std::size_t steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < erases; ++i) erase_cell_behind_cursor(screen);
    sent += meter.flush(screen).first;
    steps += static_cast<std::size_t>(erases);
    state.PauseTiming();
    const std::string_view retyped = name.substr(name.size() - static_cast<std::size_t>(erases));
    for (const char key : retyped) {
      screen.write_text(std::string_view(&key, 1));
      meter.flush(screen);
    }
    state.ResumeTiming();
  }
  const auto avg = benchmark::Counter::kAvgIterations;
  state.counters["bytes_sent"] = benchmark::Counter(static_cast<double>(sent), avg);
  state.counters["floor_bytes"] = benchmark::Counter(static_cast<double>(3 * steps), avg);
}

// Backspace on the name's row.
void BM_EraseStep(benchmark::State& state) {
  measure_erasing(state, "Alice", 1);
}
BENCHMARK(BM_EraseStep);

// Backspace from column 1 to the last cell of the row above: the name runs
// from column 9 of row 23 to column 1 of row 24, and one step has already
// erased that.
void BM_EraseAcrossARowStart(benchmark::State& state) {
  Meter meter;
  Screen screen = at_prompt(meter, std::string(73, 'n'));
  erase_cell_behind_cursor(screen);
  meter.flush(screen);
  std::size_t sent = 0;
  for (auto _ : state) {
    erase_cell_behind_cursor(screen);
    sent += meter.flush(screen).first;
    state.PauseTiming();
    screen.write_text("n");
    meter.flush(screen);
    state.ResumeTiming();
  }
  const auto avg = benchmark::Counter::kAvgIterations;
  state.counters["bytes_sent"] = benchmark::Counter(static_cast<double>(sent), avg);
  state.counters["floor_bytes"] = 3;
}
BENCHMARK(BM_EraseAcrossARowStart);

// Escape over a 30-character name: thirty erase steps in one flush.
void BM_EscapeOverALongName(benchmark::State& state) {
  measure_erasing(state, "Konstantinopoulou-Papadimitrio", 30);
}
BENCHMARK(BM_EscapeOverALongName);

// Cycles with a long first name on a 50x20 terminal: the prompt and result
// rows fold, the band follows the cursor and the window scrolls with folded
// rows in view.
void BM_NarrowCycleAtTheBottom(benchmark::State& state) {
  Screen screen;
  Meter meter({20, 50});
  title(screen, meter);
  const auto long_cycle = [&] {
    colour(screen, 14);
    screen.line_end();
    screen.display_text("Name 1: ");
    colour(screen, 2);
    type_line(screen, meter, "Alexandra Konstantinopoulou-Papadimitriou");
    colour(screen, 14);
    screen.display_text("Name 2: ");
    colour(screen, 2);
    type_line(screen, meter, "Bob");
    for (const auto& [text, c] :
         {std::pair{"Alexandra Konstantinopoulou-Papadimitriou", 3}, std::pair{" & ", 9},
          std::pair{"Bob", 3}, std::pair{" : ", 9}, std::pair{"39%", 10}}) {
      colour(screen, c);
      screen.display_text(text);
    }
    screen.line_end();
  };
  for (int i = 0; i < 8; ++i) long_cycle();
  meter.reset();
  for (auto _ : state) long_cycle();
  report(state, meter);
}
BENCHMARK(BM_NarrowCycleAtTheBottom);

// Everything drawn again after a resize or resume.
void BM_FullRepaint(benchmark::State& state) {
  const Screen screen = full_window();
  Screen cleared;
  cleared.clear_screen();
  Meter meter;
  for (auto _ : state) {
    meter.renderer.invalidate();
    meter.drawn = cleared;  // a repaint starts from an erased terminal
    meter.flush(screen);
  }
  report(state, meter);
}
BENCHMARK(BM_FullRepaint);

}  // namespace
}  // namespace sweet

BENCHMARK_MAIN();
