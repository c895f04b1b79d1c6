#pragma once
// What the user should see of the program's 80x25 grid, cell by cell with
// colours and the cursor. Pure C++: the terminal tests compare it with a
// terminal emulator's screen, the Windows tests with the console's cells.

#include <string>
#include <string_view>
#include <vector>

namespace sweet::test {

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
  // Gives `count` cells of one row from `column` on a background colour.
  void put_background(int row, int column, int count, int bg);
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

// Decodes UTF-8 (valid input only) into code points.
std::u32string decode_utf8(std::string_view utf8);

}  // namespace sweet::test
