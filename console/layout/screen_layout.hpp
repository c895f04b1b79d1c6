#pragma once
// Where the screen's rows stand on a display of a given size, VT terminal
// or console window alike: the fold layout of the rows, each reaching as far
// as its content (or the cursor) does. Pure.

#include "console/layout/colour_mode.hpp"
#include "console/layout/display_size.hpp"
#include "console/layout/fold_layout.hpp"
#include "console/model/screen.hpp"

namespace sweet {

// The screen column the visible cursor stands on: the last cell of row 24
// while a deferred scroll is outstanding.
inline int cursor_screen_column(const Screen& screen) {
  return screen.deferred_scroll_outstanding() ? Screen::width : screen.column();
}

// The layout of `screen` on a display of `size`, content as it shows in
// `mode` (trailing blanks on black are not content); `previous_top` as
// fold_layout takes it.
FoldLayout screen_layout(const Screen& screen, ColourMode mode, DisplaySize size,
                         FoldedLine previous_top);
// The same from every row's extent in that mode, worked out already (a
// display that keeps them for the rows that did not change).
FoldLayout screen_layout(const Screen& screen, const RowExtents& extents, DisplaySize size,
                         FoldedLine previous_top);

// The last column of `row` whose cell is content in `mode` (0: none).
int row_extent(const Screen& screen, int row, ColourMode mode);

}  // namespace sweet
