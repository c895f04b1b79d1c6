#include "console/layout/screen_layout.hpp"

#include "console/layout/shown_cell.hpp"

namespace sweet {

FoldLayout screen_layout(const Screen& screen, ColourMode mode, DisplaySize size,
                         FoldedLine previous_top) {
  RowExtents extents{};
  // As wide as the grid, no row folds: only whether rows below the cursor
  // hold content matters, for where the band may end.
  const int first = size.columns < Screen::width ? 1 : screen.row() + 1;
  for (int r = first; r <= Screen::height; ++r) {
    const Cell* cells = &screen.cell(r, 1);
    int c = Screen::width;
    while (c >= 1 && !is_content(cells[c - 1], mode)) --c;
    extents[r - 1] = c;
  }
  return fold_layout(extents, screen.row(), cursor_screen_column(screen), size, previous_top);
}

}  // namespace sweet
