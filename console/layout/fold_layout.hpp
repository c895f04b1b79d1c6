#pragma once
// Where the rows of the 80x25 grid stand on a terminal. On a terminal at
// least as wide as the grid every screen row takes one terminal line. On a
// narrower one a row whose content or cursor reaches past the terminal's last
// column continues on the next line from column 1, as the terminal's own line
// wrapping would show it. When these folded lines outnumber the terminal's
// rows, a band of them that holds the cursor's line is shown. Pure.

#include <array>

#include "console/layout/display_size.hpp"
#include "console/layout/display_spot.hpp"
#include "console/model/screen.hpp"

namespace sweet {

// One terminal-wide piece of a screen row: segment 0 holds its columns 1 to
// width, segment 1 the next width columns, and so on.
struct FoldedLine {
  int row = 1;  // 1 to Screen::height; 0 for a terminal line below the grid
  int segment = 0;
  friend bool operator==(const FoldedLine&, const FoldedLine&) = default;
};

// Per screen row, the last column whose cell is content (0: none).
using RowExtents = std::array<int, Screen::height>;

class FoldLayout {
 public:
  // Every row on one line of an 80-column terminal, band at the top.
  FoldLayout();

  int width() const { return width_; }  // cells per terminal line
  bool folds() const { return width_ < Screen::width; }
  int lines(int row) const { return first_[row] - first_[row - 1]; }
  int total_lines() const { return first_[Screen::height]; }
  // The band's first line.
  FoldedLine top() const { return at(1); }
  // What terminal line `line` (1 to the terminal's rows) shows; the band's
  // lines below the grid stay blank.
  FoldedLine at(int line) const;
  // What the terminal line after one that shows `line` shows.
  FoldedLine next(FoldedLine line) const;
  // Where screen cell (row, column) stands; its line may lie outside the band.
  DisplaySpot spot(int row, int column) const;
  // The screen column that column `column` (1 to width()) of a display line
  // showing `line` shows, of the row `line.row`; 0 for a cell beside or
  // below the grid.
  int screen_column(FoldedLine line, int column) const {
    const int screen_column = line.segment * width_ + column;
    return line.row == 0 || screen_column > Screen::width ? 0 : screen_column;
  }
  // The band's lines that show rows of the scrolling window (rows 1 to 24),
  // from the terminal's first row on.
  int window_lines() const;
  // The most terminal lines the grid can take at this width.
  static int most_lines(int width);

  friend FoldLayout fold_layout(const RowExtents& extents, int cursor_row, int cursor_column,
                                DisplaySize size, FoldedLine previous_top);
  friend bool operator==(const FoldLayout&, const FoldLayout&) = default;

 private:
  int width_ = Screen::width;
  int rows_ = Screen::height;
  // first_[r - 1]: the folded line (from 0) that starts screen row r;
  // first_[Screen::height]: the number of folded lines.
  std::array<int, Screen::height + 1> first_{};
  int top_ = 0;  // the folded line on the terminal's first row
};

// The layout for a terminal of `size` (at least 1x1). The cursor at (row,
// column) counts as content of its row, shown or hidden, so showing or hiding
// it never moves rows. A terminal of 80x24 or more shows the grid from row 1
// whatever `previous_top` (row 25 is blank in this program) unless the cursor
// is on row 25. Otherwise the band keeps `previous_top` as its first line while
// that still shows the cursor's line and shows no blank line below the last
// line with content while lines above the band are out of sight. So it moves
// down for the cursor, and up when the terminal grows or rows above the
// cursor unfold; when it moves, it starts on a screen row's first line where
// one fits.
FoldLayout fold_layout(const RowExtents& extents, int cursor_row, int cursor_column,
                       DisplaySize size, FoldedLine previous_top);

}  // namespace sweet
