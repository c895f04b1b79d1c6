#pragma once
// Brings a console window in line with the screen model through cells, not
// bytes: computes which cells of the window to write (whole spans of changed
// cells on a line), a scroll of lines where one saves rewriting them, and
// where the cursor goes. The grid's top-left is the window's top-left; a
// window narrower than 80 columns or lower than the grid shows the same
// folded band a terminal does. Pure: the binding turns the result into
// console calls.

#include <cstdint>
#include <optional>
#include <vector>

#include "console/layout/display_size.hpp"
#include "console/layout/fold_layout.hpp"
#include "console/model/screen.hpp"
#include "console/model/shown_changes.hpp"

namespace sweet {

// A console cell: one UTF-16 code unit and a console attribute (foreground in
// bits 0-3, background in 4-6, bit 7 a bright background).
struct ConsoleCell {
  char16_t ch = u' ';
  std::uint8_t attr = 0;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// How a screen cell shows: the code page 437 glyph as Unicode (0, 32 and 255
// as a space) and the attribute without its blinking bit, which the console
// would take for a bright background. Blinking cells keep their colours.
ConsoleCell console_cell(Cell cell);

// Cells beside and below the grid: black, as the program paints every cell
// it owns, so the console's own default colours (a blue background, say)
// show nowhere in the window.
inline constexpr ConsoleCell kBlankConsoleCell{u' ', 0};

// Cells to write: `cells` at line `line`, from column `column` on (the
// window's first line and column are 1).
struct CellSpan {
  int line = 1;
  int column = 1;
  std::vector<ConsoleCell> cells;
  friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

// Lines `top` to `bottom` of the window move up by `count` lines, whole
// window-wide lines; the `count` lines left at the bottom fill with `fill`.
struct LineScroll {
  int top = 1;
  int bottom = 1;
  int count = 1;
  ConsoleCell fill;
  friend bool operator==(const LineScroll&, const LineScroll&) = default;
};

// One update, in the order the binding carries it out: the scroll, the
// spans, then the cursor's place, then its visibility. Empty parts are left
// out; an echoed key is one span of one cell and one cursor move.
struct ConsoleUpdate {
  bool repaint = false;  // every line is written (start, size change)
  std::optional<LineScroll> scroll;
  std::vector<CellSpan> spans;
  std::optional<DisplaySpot> cursor_place;  // only while the cursor shows
  std::optional<bool> cursor_visible;
};

// What the console window shows, as left by the updates: its size, every
// cell, the cursor, and the band of folded lines on it. A default one, or
// one forgotten, knows nothing: the next update repaints.
class DrawnConsole {
 public:
  DrawnConsole() = default;

  DisplaySize size() const { return size_; }
  bool known() const { return known_; }
  // line 1..size().rows, column 1..size().columns.
  const ConsoleCell& cell(int line, int column) const {
    return cells_[static_cast<std::size_t>((line - 1) * size_.columns + (column - 1))];
  }
  DisplaySpot cursor() const { return cursor_; }
  bool cursor_visible() const { return cursor_visible_; }
  // Where the grid's rows stand in the window as of the last update.
  const FoldLayout& layout() const { return layout_; }
  // The window's content is unknown (it was resized, or written by others).
  void forget() { known_ = false; }

  friend ConsoleUpdate plan_console_update(DrawnConsole& shown, const Screen& screen,
                                      DisplaySize window);

 private:
  ConsoleCell& at(int line, int column) {
    return cells_[static_cast<std::size_t>((line - 1) * size_.columns + (column - 1))];
  }

  bool known_ = false;
  DisplaySize size_{0, 0};
  std::vector<ConsoleCell> cells_;
  FoldLayout layout_;
  DisplaySpot cursor_{0, 0};  // {0, 0}: not placed yet
  bool cursor_visible_ = false;
  ShownChanges changes_;  // the screen's scrolls and clears shown so far
};

// What to write to a window of `window` size (rows, columns) that shows
// `shown` so that it shows `screen`; `shown` is brought up to date. A window
// without cells gets nothing, and the next update with cells repaints.
ConsoleUpdate plan_console_update(DrawnConsole& shown, const Screen& screen, DisplaySize window);

// Where the cursor goes when the console is given back: right after the
// program's last output, or at the start of the line below the last row's
// when that output filled the window's last cell. The line may be one past
// the window's last line; the binding then scrolls the console by one.
DisplaySpot cursor_after_output(const DrawnConsole& shown, const Screen& screen);

}  // namespace sweet
