#include "console/layout/fold_layout.hpp"

#include <algorithm>
#include <cstdlib>

namespace sweet {

FoldLayout::FoldLayout() {
  for (int r = 0; r <= Screen::height; ++r) first_[r] = r;
}

int FoldLayout::most_lines(int width) {
  return Screen::height * ((Screen::width + width - 1) / width);
}

FoldedLine FoldLayout::at(int line) const {
  const int folded = top_ + line - 1;
  if (folded >= total_lines()) return FoldedLine{0, 0};
  // The last row that starts at or before the folded line.
  const auto next = std::upper_bound(first_.begin(), first_.end(), folded);
  const int row = static_cast<int>(next - first_.begin());
  return FoldedLine{row, folded - first_[row - 1]};
}

FoldedLine FoldLayout::next(FoldedLine line) const {
  if (line.row == 0) return line;
  if (line.segment + 1 < lines(line.row)) return FoldedLine{line.row, line.segment + 1};
  return FoldedLine{line.row < Screen::height ? line.row + 1 : 0, 0};
}

DisplaySpot FoldLayout::spot(int row, int column) const {
  return DisplaySpot{first_[row - 1] + (column - 1) / width_ - top_ + 1,
                      (column - 1) % width_ + 1};
}

int FoldLayout::window_lines() const {
  return std::clamp(first_[Screen::height - 1] - top_, 0, rows_);
}

FoldLayout fold_layout(const RowExtents& extents, int cursor_row, int cursor_column,
                       DisplaySize size, FoldedLine previous_top) {
  FoldLayout layout;
  layout.width_ = std::clamp(size.columns, 1, Screen::width);
  layout.rows_ = std::max(size.rows, 1);
  const int width = layout.width_;
  for (int r = 1; r <= Screen::height; ++r) {
    const int extent = std::max(extents[r - 1], r == cursor_row ? cursor_column : 0);
    const int lines = std::max(1, (extent + width - 1) / width);
    layout.first_[r] = layout.first_[r - 1] + lines;
  }
  const int total = layout.total_lines();
  const int rows = layout.rows_;
  if (total <= rows) return layout;  // everything fits: top_ stays 0
  // Row 25 stays blank in this program: where the lines of rows 1 to 24 fit
  // (and the cursor is on one of them) they show from the top, whatever band
  // an earlier size left.
  if (layout.first_[Screen::height - 1] <= rows && cursor_row < Screen::height) return layout;

  const int cursor = layout.first_[cursor_row - 1] + (cursor_column - 1) / width;
  const int row = std::clamp(previous_top.row, 1, Screen::height);
  const int previous =
      layout.first_[row - 1] + std::clamp(previous_top.segment, 0, layout.lines(row) - 1);
  // The last line with content: the cursor's, or that of a row below it.
  int last = cursor;
  for (int r = Screen::height; r > cursor_row; --r) {
    if (extents[r - 1] > 0) {
      last = layout.first_[r] - 1;
      break;
    }
  }
  const int lo = std::max(0, cursor - rows + 1);
  // No blank line below the last one while lines above it are out of sight.
  const int hi = std::min(cursor, std::max(0, last - rows + 1));
  int top = std::clamp(previous, lo, hi);
  if (top != previous) {
    // Moved for the cursor or the last line: start on the nearest row start
    // that still shows both, so the band holds whole rows where they fit.
    int best = -1;
    for (int r = 0; r < Screen::height; ++r) {
      const int start = layout.first_[r];
      if (start < lo || start > hi) continue;
      if (best < 0 || std::abs(start - top) < std::abs(best - top)) best = start;
    }
    if (best >= 0) top = best;
  }
  layout.top_ = top;
  return layout;
}

}  // namespace sweet
