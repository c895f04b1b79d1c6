// The comparison of a console window with an expected grid: every way a
// window can differ from the grid shows, and what the console cannot show
// differently (blinking, a blank cell's foreground) does not.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "tests/windows/console_grid.hpp"

namespace sweet::test {
namespace {

// A window of `columns` x `rows` at row `top` of its buffer showing the grid
// with `first_row` on its first row, exactly as the grid has it.
ConsoleSnapshot showing(const ExpectedGrid& g, int columns = 80, int rows = 25, int top = 0,
                        int first_row = 1) {
  ConsoleSnapshot s;
  s.buffer_columns = columns;
  s.buffer_rows = top + rows;
  s.window_top = top;
  s.window_columns = columns;
  s.window_rows = rows;
  s.cells.resize(static_cast<std::size_t>(columns * rows));
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const int grid_row = first_row + r - 1;
      if (grid_row > ExpectedGrid::rows || c > ExpectedGrid::columns) continue;
      const ExpectedCell& e = g.cell(grid_row, c);
      s.cells[static_cast<std::size_t>((r - 1) * columns + c - 1)] =
          ConsoleCell{static_cast<char16_t>(e.ch), static_cast<std::uint16_t>(e.fg | e.bg << 4)};
    }
  }
  s.cursor_row = top + g.cursor_row() - first_row;
  s.cursor_column = g.cursor_column() - 1;
  s.cursor_visible = g.cursor_visible();
  return s;
}

ConsoleCell& at(ConsoleSnapshot& s, int row, int column) {
  return s.cells[static_cast<std::size_t>((row - 1) * s.window_columns + column - 1)];
}

ExpectedGrid sample() {
  ExpectedGrid g;
  g.put(1, 26, "\u2665 Title \u2665", 12);
  g.put(3, 1, "Name 1: ", 14, true);
  g.put(3, 9, "Ann", 2);
  g.set_cursor(3, 12);
  return g;
}

struct DifferenceCase {
  const char* name;
  std::function<void(ConsoleSnapshot&)> change;
  const char* shown;  // the start of the report, or empty when nothing differs
};
void PrintTo(const DifferenceCase& c, std::ostream* os) {
  *os << c.name;
}

class Differences : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(Differences, OfOneWindow) {
  ConsoleSnapshot s = showing(sample());
  GetParam().change(s);
  const std::string report = console_differences(s, sample());
  if (*GetParam().shown == '\0') {
    EXPECT_EQ(report, "");
  } else {
    EXPECT_EQ(report.substr(0, std::string(GetParam().shown).size()), GetParam().shown) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, Differences,
    ::testing::Values(
        DifferenceCase{"None", [](ConsoleSnapshot&) {}, ""},
        DifferenceCase{"Character", [](ConsoleSnapshot& s) { at(s, 1, 26).ch = u'\u2663'; },
                       "window cell (1,26): char U+2663 (want U+2665)"},
        DifferenceCase{"Foreground", [](ConsoleSnapshot& s) { at(s, 3, 9).attr = 10; },
                       "window cell (3,9): fg 10 (want 2)"},
        DifferenceCase{"ForegroundOfABlankIsNotSeen",
                       [](ConsoleSnapshot& s) { at(s, 5, 5).attr = 14; }, ""},
        DifferenceCase{"BackgroundOfABlank", [](ConsoleSnapshot& s) { at(s, 5, 5).attr = 0x17; },
                       "window cell (5,5): bg 1 (want 0)"},
        DifferenceCase{"BrightBackgroundIsNotBlinking",
                       [](ConsoleSnapshot& s) { at(s, 3, 1).attr = 0x8E; },
                       "window cell (3,1): attribute 0x8E beyond the colours"},
        DifferenceCase{"ReverseVideo", [](ConsoleSnapshot& s) { at(s, 3, 1).attr = 0x400E; },
                       "window cell (3,1): attribute 0x400E beyond the colours"},
        DifferenceCase{"CursorPlace", [](ConsoleSnapshot& s) { ++s.cursor_column; },
                       "cursor at (3,13) visible, want (3,12) visible"},
        DifferenceCase{"CursorHidden", [](ConsoleSnapshot& s) { s.cursor_visible = false; },
                       "cursor at (3,12) hidden, want (3,12) visible"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleGrid, AWiderWindowMustBeBlankBeyondTheGrid) {
  ConsoleSnapshot s = showing(sample(), 100, 30);
  EXPECT_EQ(console_differences(s, sample()), "");
  at(s, 2, 90).ch = u'x';
  at(s, 28, 1).attr = 0x10;
  EXPECT_EQ(console_differences(s, sample()),
            "window cell (2,90): char U+0078 outside the grid\n"
            "window cell (28,1): attribute 0x10 outside the grid\n");
}

// The window's place in the buffer does not matter, only what it shows.
TEST(ConsoleGrid, AWindowDownTheBufferIsComparedFromItsTop) {
  const ConsoleSnapshot s = showing(sample(), 80, 25, 40);
  EXPECT_EQ(console_differences(s, sample()), "");
  ConsoleSnapshot moved = s;
  moved.window_top = 39;
  EXPECT_NE(console_differences(moved, sample()), "");
}

TEST(ConsoleGrid, ALowWindowShowsTheBandHoldingItsRows) {
  const ExpectedGrid g = sample();
  EXPECT_EQ(matching_console_band(showing(g, 80, 20, 0, 3), g), 3);
  EXPECT_EQ(matching_console_band(showing(g, 80, 20, 7, 1), g), 1);
  ConsoleSnapshot wrong = showing(g, 80, 20, 0, 3);
  at(wrong, 1, 9).ch = u'B';
  EXPECT_EQ(matching_console_band(wrong, g), 0);
}

TEST(ConsoleSnapshot, RowTextIsUtf8WithoutTrailingBlanks) {
  const ConsoleSnapshot s = showing(sample());
  EXPECT_EQ(row_text(s, 1), std::string(25, ' ') + "\u2665 Title \u2665");
  EXPECT_EQ(row_text(s, 2), "");
}

}  // namespace
}  // namespace sweet::test
