#pragma once
// Everything a user can see of a console at one moment, and the state the
// program must give back at its end: the visible window's cells, the
// cursor, the text attribute and the input and output modes.

#include <cstdint>
#include <string>
#include <vector>

namespace sweet::test {

struct ConsoleCell {
  char16_t ch = u' ';
  std::uint16_t attr = 7;  // foreground bits 0-3, background 4-6, bit 7 bright background
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

struct ConsoleSnapshot {
  int buffer_columns = 0;
  int buffer_rows = 0;
  // The window inside the buffer, from 0.
  int window_left = 0;
  int window_top = 0;
  int window_columns = 0;
  int window_rows = 0;
  std::vector<ConsoleCell> cells;  // the window's cells, row by row
  // In buffer coordinates, from 0.
  int cursor_column = 0;
  int cursor_row = 0;
  bool cursor_visible = true;
  int cursor_size = 25;  // percent of the cell
  std::uint16_t text_attribute = 7;
  std::uint32_t input_mode = 0;
  std::uint32_t output_mode = 0;

  // Row and column from 1 within the window.
  const ConsoleCell& cell(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * window_columns + column - 1)];
  }
  friend bool operator==(const ConsoleSnapshot&, const ConsoleSnapshot&) = default;
};

// The characters of one window row (from 1) as UTF-8, trailing blanks removed.
std::string row_text(const ConsoleSnapshot& s, int row);

// The window as text with the cursor, attribute and modes, for failure messages.
std::string describe(const ConsoleSnapshot& s);

}  // namespace sweet::test
