#pragma once
// What the user should see of the program's 80x25 grid, cell by cell with
// colours and the cursor, and the comparison with what a VtermScreen shows.

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/vterm_screen.hpp"

namespace sweet::test {

// How the program's colour attributes reach the terminal.
enum class ColourCheck {
  palette16,  // SGR 30-37 / 90-97 / 40-47: indexed colours
  truecolor,  // exact 24-bit colours of the standard text palette
  none,       // no colour at all: the terminal's default colours
};

struct ExpectedCell {
  char32_t ch = U' ';
  int fg = 7;
  int bg = 0;
  bool blink = false;
};

class ExpectedGrid {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;

  // Every cell blank in light grey on black, as after the program's first clear.
  ExpectedGrid();

  // Puts the UTF-8 text on one row from `column` on, in one colour; no wrapping.
  void put(int row, int column, std::string_view utf8, int fg, bool blink = false);
  void set_cursor(int row, int column, bool visible = true);

  const ExpectedCell& cell(int row, int column) const;
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  bool cursor_visible() const { return cursor_visible_; }

 private:
  std::vector<ExpectedCell> cells_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
};

// Empty when the screen shows the grid with grid row `first_row` on terminal
// row 1 (the columns that fit; cells beyond the grid must be blank);
// otherwise the first differences. Blank cells are compared by background only.
std::string grid_differences(const VtermScreen& screen, const ExpectedGrid& grid,
                             ColourCheck colours, int first_row = 1);

// The grid row shown on terminal row 1 when the screen shows a band of the
// grid's rows, or 0 when no band matches.
int matching_band(const VtermScreen& screen, const ExpectedGrid& grid, ColourCheck colours);

// Decodes UTF-8 (valid input only) into code points.
std::u32string decode_utf8(std::string_view utf8);

}  // namespace sweet::test
