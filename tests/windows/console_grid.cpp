#include "tests/windows/console_grid.hpp"

#include <algorithm>
#include <cstdio>

namespace sweet::test {
namespace {

std::string show_char(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

std::string show_attr(unsigned attr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", attr);
  return buf;
}

// Why the console cell differs from the expectation, or empty.
std::string cell_difference(const ConsoleCell& seen, const ExpectedCell& want) {
  std::string out;
  const char32_t ch = seen.ch;
  if (ch != want.ch) out += " char " + show_char(ch) + " (want " + show_char(want.ch) + ")";
  const int fg = seen.attr & 15;
  const int bg = (seen.attr >> 4) & 7;
  if (want.ch != U' ' && fg != want.fg) {
    out += " fg " + std::to_string(fg) + " (want " + std::to_string(want.fg) + ")";
  }
  if (bg != want.bg) out += " bg " + std::to_string(bg) + " (want " + std::to_string(want.bg) + ")";
  if ((seen.attr & ~0x7Fu) != 0) out += " attribute " + show_attr(seen.attr) + " beyond the colours";
  return out;
}

}  // namespace

std::string console_differences(const ConsoleSnapshot& screen, const ExpectedGrid& grid,
                                int first_row) {
  std::string out;
  int count = 0;
  for (int r = 1; r <= screen.window_rows; ++r) {
    const int grid_row = first_row + r - 1;
    for (int c = 1; c <= screen.window_columns; ++c) {
      const ConsoleCell& seen = screen.cell(r, c);
      std::string why;
      if (grid_row >= 1 && grid_row <= ExpectedGrid::rows && c <= ExpectedGrid::columns) {
        why = cell_difference(seen, grid.cell(grid_row, c));
      } else if (seen.ch != u' ') {
        why = " char " + show_char(seen.ch) + " outside the grid";
      } else if ((seen.attr & 0xF0) != 0) {
        why = " attribute " + show_attr(seen.attr) + " outside the grid";
      }
      if (why.empty()) continue;
      if (++count <= 10) {
        out += "window cell (" + std::to_string(r) + "," + std::to_string(c) + "):" + why + "\n";
      }
    }
  }
  if (count > 10) out += std::to_string(count - 10) + " more cells differ\n";
  // The cursor as the window shows it, from 1.
  const int row = screen.cursor_row - screen.window_top + 1;
  const int column = screen.cursor_column - screen.window_left + 1;
  const int want_row = grid.cursor_row() - first_row + 1;
  if (row != want_row || column != grid.cursor_column() ||
      screen.cursor_visible != grid.cursor_visible()) {
    out += "cursor at (" + std::to_string(row) + "," + std::to_string(column) + ")" +
           (screen.cursor_visible ? " visible" : " hidden") + ", want (" +
           std::to_string(want_row) + "," + std::to_string(grid.cursor_column()) + ")" +
           (grid.cursor_visible() ? " visible" : " hidden") + "\n";
  }
  return out;
}

int matching_console_band(const ConsoleSnapshot& screen, const ExpectedGrid& grid) {
  const int last_top = std::max(1, ExpectedGrid::rows - screen.window_rows + 1);
  for (int top = 1; top <= last_top; ++top) {
    if (console_differences(screen, grid, top).empty()) return top;
  }
  return 0;
}

}  // namespace sweet::test
