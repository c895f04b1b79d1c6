#include "console/vt/fold_shift.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/layout/screen_layout.hpp"
#include "console/vt/band_drawing.hpp"

namespace sweet {
namespace {

constexpr ColourMode kMode = ColourMode::palette16;

// The layout the renderer gives `screen` on a terminal of `size`.
FoldLayout layout_of(const Screen& screen, DisplaySize size, FoldedLine previous_top) {
  return screen_layout(screen, kMode, size, previous_top);
}

// A terminal that shows `screen` as `layout` places it, drawn from scratch
// with the window's part of the band as the scroll region.
DrawnTerminal drawn_as(const Screen& screen, const FoldLayout& layout, DisplaySize size) {
  DrawnTerminal terminal(kMode);
  std::string out;
  const int window = layout.window_lines();
  terminal.take_over(out, size, window >= 2 ? window : 0, 7);
  draw_band(out, terminal, screen, layout);
  return terminal;
}

void write_at(Screen& screen, int row, const std::string& text) {
  screen.move_cursor(row, 1);
  screen.write_text(text);
}

// Rows 1 to 24 each 66 cells long and each unlike the others: on 40
// columns every one takes two lines.
void long_rows(Screen& screen) {
  for (int r = 1; r <= 24; ++r) {
    write_at(screen, r, "row " + std::to_string(r) + std::string(r < 10 ? 61 : 60, 'a' + r % 26));
  }
}

TEST(FoldShift, ScrollsTheRegionOnlyWhereThatIsCheapest) {
  struct Case {
    const char* name;
    DisplaySize size;
    void (*before)(Screen&);
    void (*change)(Screen&);
    FoldShift plan;
    const char* sent;  // the scroll's own bytes
  };
  const Case cases[] = {
      // Its bytes (CR, LF) are fewer than redrawing two lines.
      {"a short text moves up a line",
       {30, 40},
       [](Screen& s) { write_at(s, 24, "abcde"); },
       [](Screen& s) { s.line_end(); },
       {24, 1},
       "\r\n"},
      {"every line changed besides: nothing to keep",
       {30, 40},
       [](Screen& s) {
         for (int r = 1; r <= 23; ++r) write_at(s, r, std::string(30, 'a'));
       },
       [](Screen& s) {
         for (int r = 1; r <= 24; ++r) write_at(s, r, std::string(30, 'b'));
         s.move_cursor(24, 31);
         s.line_end();
       },
       {},
       ""},
      // The region as it was (lines 1 to 48) keeps all of the window; one
      // ending where the window ends now (47) would cut row 23's second line.
      {"folded rows scroll by two lines each",
       {60, 40},
       long_rows,
       [](Screen& s) { s.line_end(); },
       {48, 2},
       "\r\n\n"},
      {"the window scrolled away entirely",
       {60, 40},
       long_rows,
       [](Screen& s) {
         for (int i = 0; i < 24; ++i) s.line_end();
       },
       {},
       ""},
      {"the band moves down to follow the cursor",
       {10, 40},
       [](Screen& s) {
         long_rows(s);
         s.move_cursor(3, 1);
       },
       [](Screen& s) { s.move_cursor(6, 1); },
       {10, 2},
       "\r\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.clear_screen();
    c.before(screen);
    const FoldLayout before = layout_of(screen, c.size, FoldedLine{});
    const DrawnTerminal terminal = drawn_as(screen, before, c.size);
    const std::uint64_t scrolls = screen.scroll_count();
    c.change(screen);
    const FoldLayout now = layout_of(screen, c.size, before.top());
    const FoldShift plan =
        plan_fold_shift(screen, before, now, screen.scroll_count() - scrolls, terminal);
    EXPECT_EQ(plan.bottom, c.plan.bottom);
    EXPECT_EQ(plan.lines, c.plan.lines);
    DrawnTerminal shifted = terminal;
    std::string sent;
    apply_fold_shift(sent, shifted, screen, now, plan);
    EXPECT_EQ(sent, c.sent);
  }
}

}  // namespace
}  // namespace sweet
