#include "console/layout/screen_layout.hpp"

#include "console/layout/shown_cell.hpp"

namespace sweet {

namespace {

// As wide as the grid, no row folds: only whether rows below the cursor
// hold content matters, for where the band may end.
int first_row_needed(const Screen& screen, DisplaySize size) {
  return size.columns < Screen::width ? 1 : screen.row() + 1;
}

}  // namespace

int row_extent(const Screen& screen, int row, ColourMode mode) {
  const Cell* cells = &screen.cell(row, 1);
  int c = Screen::width;
  while (c >= 1 && !is_content(cells[c - 1], mode)) --c;
  return c;
}

FoldLayout screen_layout(const Screen& screen, ColourMode mode, DisplaySize size,
                         FoldedLine previous_top) {
  RowExtents extents{};
  for (int r = first_row_needed(screen, size); r <= Screen::height; ++r) {
    extents[r - 1] = row_extent(screen, r, mode);
  }
  return fold_layout(extents, screen.row(), cursor_screen_column(screen), size, previous_top);
}

FoldLayout screen_layout(const Screen& screen, const RowExtents& extents, DisplaySize size,
                         FoldedLine previous_top) {
  RowExtents needed{};
  for (int r = first_row_needed(screen, size); r <= Screen::height; ++r) {
    needed[r - 1] = extents[r - 1];
  }
  return fold_layout(needed, screen.row(), cursor_screen_column(screen), size, previous_top);
}

}  // namespace sweet
