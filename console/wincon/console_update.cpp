#include "console/wincon/console_update.hpp"

#include <algorithm>

#include "console/layout/screen_layout.hpp"
#include "console/model/cp437.hpp"

namespace sweet {
namespace {

// A cell never written: every cell differs from it, so a drawn console that has
// just been sized repaints every cell.
constexpr ConsoleCell kUnknown{0, 0};

// What column `column` of a window line that shows `place` should show.
ConsoleCell wanted(const Screen& screen, const FoldLayout& layout, FoldedLine place, int column) {
  const int screen_column = layout.screen_column(place, column);
  if (screen_column == 0) return kBlankConsoleCell;
  return console_cell(screen.cell(place.row, screen_column));
}

}  // namespace

ConsoleCell console_cell(Cell cell) {
  const bool blank = shows_as_space(cell.ch);
  // Every glyph of code page 437 lies in the Basic Multilingual Plane.
  const char16_t ch = blank ? u' ' : static_cast<char16_t>(cp437_code_point(cell.ch));
  return ConsoleCell{ch, with_blinking(cell.attr, false)};
}

ConsoleUpdate plan_console_update(DrawnConsole& shown, const Screen& screen, DisplaySize window) {
  ConsoleUpdate update;
  if (window.rows < 1 || window.columns < 1) {
    shown.known_ = false;
    return update;
  }
  const bool fresh = !shown.known_ || window != shown.size_;
  // Rows fold by the same rule as on a terminal with colour.
  const FoldLayout now = screen_layout(screen, ColourMode::palette16, window, shown.layout_.top());
  const bool cleared = shown.changes_.clear_pending(screen);
  const std::uint64_t scrolls = shown.changes_.take_scrolls(screen);
  shown.changes_.take_all(screen);

  if (fresh) {
    update.repaint = true;
    shown.known_ = true;
    shown.size_ = window;
    shown.cells_.assign(static_cast<std::size_t>(window.rows) * window.columns, kUnknown);
    shown.cursor_ = DisplaySpot{0, 0};
  } else if (scrolls > 0 && !cleared && !now.folds() && now.top() == shown.layout_.top()) {
    // The window's rows moved up on the screen and the band stayed: move
    // their lines up in the console too, rather than rewrite each of them.
    const int bottom = now.window_lines();
    if (bottom >= 2 && scrolls < static_cast<std::uint64_t>(bottom)) {
      const int count = static_cast<int>(scrolls);
      const ConsoleCell fill =
          console_cell(Cell{32, screen.scroll_attribute(screen.scroll_count())});
      update.scroll = LineScroll{1, bottom, count, fill};
      const auto line_start = [&](int line) {
        return shown.cells_.begin() + static_cast<std::ptrdiff_t>(line - 1) * window.columns;
      };
      std::move(line_start(1 + count), line_start(bottom + 1), line_start(1));
      std::fill(line_start(bottom - count + 1), line_start(bottom + 1), fill);
    }
  }
  shown.layout_ = now;

  FoldedLine place = now.top();
  for (int line = 1; line <= window.rows; ++line, place = now.next(place)) {
    int first = 0;
    int last = 0;
    for (int column = 1; column <= window.columns; ++column) {
      if (wanted(screen, now, place, column) == shown.cell(line, column)) continue;
      if (first == 0) first = column;
      last = column;
    }
    if (first == 0) continue;
    CellSpan span{line, first, {}};
    span.cells.reserve(static_cast<std::size_t>(last - first + 1));
    for (int column = first; column <= last; ++column) {
      const ConsoleCell cell = wanted(screen, now, place, column);
      span.cells.push_back(cell);
      shown.at(line, column) = cell;
    }
    update.spans.push_back(std::move(span));
  }

  const bool visible = screen.cursor_visible();
  const DisplaySpot spot = now.spot(screen.row(), cursor_screen_column(screen));
  if (visible && spot != shown.cursor_) {
    update.cursor_place = spot;
    shown.cursor_ = spot;
  }
  if (fresh || visible != shown.cursor_visible_) {
    update.cursor_visible = visible;
    shown.cursor_visible_ = visible;
  }
  return update;
}

DisplaySpot cursor_after_output(const DrawnConsole& shown, const Screen& screen) {
  const FoldLayout& layout = shown.layout();
  if (screen.deferred_scroll_outstanding())
    return DisplaySpot{layout.spot(screen.row(), Screen::width).line + 1, 1};
  return layout.spot(screen.row(), screen.column());
}

}  // namespace sweet
