#include "tests/posix/expected_grid.hpp"

#include <algorithm>
#include <cstdio>

namespace sweet::test {
namespace {

constexpr unsigned kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The text palette orders blue, green, red (bits 0, 1, 2); the terminal's
// indexed colours order red, green, blue: light red 12 is index 9 (SGR 91).
int terminal_index(int text_colour) {
  return (text_colour & 0b1010) | ((text_colour & 1) << 2) | ((text_colour & 4) >> 2);
}

bool colour_matches(const Colour& seen, int expected, ColourCheck colours) {
  switch (colours) {
    case ColourCheck::palette16:
      return seen.kind == Colour::Kind::indexed && seen.index == terminal_index(expected);
    case ColourCheck::truecolor:
      return seen.kind == Colour::Kind::rgb && seen.rgb == kPalette[expected];
    case ColourCheck::none:
      return seen.kind == Colour::Kind::default_colour;
  }
  return false;
}

std::string show(const Colour& c) {
  char buf[24];
  switch (c.kind) {
    case Colour::Kind::default_colour:
      return "default";
    case Colour::Kind::indexed:
      std::snprintf(buf, sizeof buf, "idx %d", c.index);
      return buf;
    case Colour::Kind::rgb:
      std::snprintf(buf, sizeof buf, "#%06X", c.rgb);
      return buf;
  }
  return "?";
}

std::string show(char32_t ch) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

// Why the cell differs from the expectation, or empty.
std::string cell_difference(const SeenCell& seen, const ExpectedCell& want, ColourCheck colours) {
  std::string out;
  if (seen.ch != want.ch) out += " char " + show(seen.ch) + " (want " + show(want.ch) + ")";
  if (want.ch != U' ' && !colour_matches(seen.fg, want.fg, colours)) {
    out += " fg " + show(seen.fg) + " (want " + std::to_string(want.fg) + ")";
  }
  if (!colour_matches(seen.bg, want.bg, colours)) {
    out += " bg " + show(seen.bg) + " (want " + std::to_string(want.bg) + ")";
  }
  if (seen.blink != want.blink) out += seen.blink ? " blinking" : " not blinking";
  return out;
}

}  // namespace

std::string grid_differences(const VtermScreen& screen, const ExpectedGrid& grid,
                             ColourCheck colours, int first_row) {
  std::string out;
  int count = 0;
  for (int r = 1; r <= screen.rows(); ++r) {
    const int grid_row = first_row + r - 1;
    for (int c = 1; c <= screen.columns(); ++c) {
      const SeenCell seen = screen.cell(r, c);
      std::string why;
      if (grid_row <= ExpectedGrid::rows && c <= ExpectedGrid::columns) {
        why = cell_difference(seen, grid.cell(grid_row, c), colours);
      } else if (seen.ch != U' ') {
        why = " char " + show(seen.ch) + " outside the grid";
      }
      if (why.empty()) continue;
      if (++count <= 10) {
        out += "terminal cell (" + std::to_string(r) + "," + std::to_string(c) + "):" + why + "\n";
      }
    }
  }
  if (count > 10) out += std::to_string(count - 10) + " more cells differ\n";
  const int want_row = grid.cursor_row() - first_row + 1;
  if (screen.cursor_row() != want_row || screen.cursor_column() != grid.cursor_column() ||
      screen.cursor_visible() != grid.cursor_visible()) {
    out += "cursor at (" + std::to_string(screen.cursor_row()) + "," +
           std::to_string(screen.cursor_column()) + ")" +
           (screen.cursor_visible() ? " visible" : " hidden") + ", want (" +
           std::to_string(want_row) + "," + std::to_string(grid.cursor_column()) + ")" +
           (grid.cursor_visible() ? " visible" : " hidden") + "\n";
  }
  return out;
}

int matching_band(const VtermScreen& screen, const ExpectedGrid& grid, ColourCheck colours) {
  const int last_top = std::max(1, ExpectedGrid::rows - screen.rows() + 1);
  for (int top = 1; top <= last_top; ++top) {
    if (grid_differences(screen, grid, colours, top).empty()) return top;
  }
  return 0;
}

}  // namespace sweet::test
