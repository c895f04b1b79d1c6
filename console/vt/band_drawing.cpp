#include "console/vt/band_drawing.hpp"

#include <algorithm>

#include "console/layout/screen_layout.hpp"
#include "console/layout/shown_cell.hpp"

namespace sweet {
namespace {

// Draws what differs on terminal line `line`, which shows `folded`; returns
// whether it drew anything.
bool draw_line(std::string& out, DrawnTerminal& terminal, const Screen& screen, int line,
               FoldedLine folded) {
  const int width = terminal.width();
  const ColourMode mode = terminal.mode();
  // The line shows screen columns first.. of its row in its first cells;
  // the cells after them lie beside the grid.
  const int first = folded.segment * width + 1;
  const int in_grid = folded.row == 0 ? 0 : std::clamp(Screen::width - first + 1, 0, width);
  const Cell* cells = in_grid > 0 ? &screen.cell(folded.row, first) : nullptr;
  const Cell* shown = terminal.line(line);
  bool drawn = false;
  for (int column = 1; column <= in_grid; ++column) {
    const Cell want = as_shown(cells[column - 1], mode);
    if (want == shown[column - 1]) continue;
    terminal.write(out, DisplaySpot{line, column}, want);
    drawn = true;
  }
  for (int column = in_grid + 1; column <= width; ++column) {
    if (shown[column - 1].ch == 32) continue;
    terminal.write(out, DisplaySpot{line, column}, Cell{32, terminal.pen().value_or(7)});
    drawn = true;
  }
  return drawn;
}

}  // namespace

int draw_band(std::string& out, DrawnTerminal& terminal, const Screen& screen,
              const FoldLayout& layout) {
  int drawn = 0;
  FoldedLine folded = layout.top();
  for (int line = 1; line <= terminal.lines(); ++line) {
    if (draw_line(out, terminal, screen, line, folded)) ++drawn;
    folded = layout.next(folded);
  }
  return drawn;
}

void place_cursor(std::string& out, DrawnTerminal& terminal, const Screen& screen,
                  const FoldLayout& layout) {
  if (!screen.cursor_visible()) return;
  terminal.move_to(out, layout.spot(screen.row(), cursor_screen_column(screen)));
  terminal.show_cursor(out);
}

}  // namespace sweet
