#include "console/vt/band_drawing.hpp"

#include "console/layout/screen_layout.hpp"
#include "console/layout/shown_cell.hpp"
#include "console/vt/sequences.hpp"

namespace sweet {
namespace {

// Draws what differs on terminal line `line`, which shows `folded` of
// `layout`; returns whether it drew anything. A cell beside or below the
// grid only has to be blank: any space will do, but not the default colours
// an erase may leave (kDefaultColours, whose byte is no space).
bool draw_line(std::string& out, DrawnTerminal& terminal, const Screen& screen,
               const FoldLayout& layout, int line, FoldedLine folded) {
  const Cell* shown = terminal.line(line);
  bool drawn = false;
  for (int column = 1; column <= terminal.width(); ++column) {
    const int screen_column = layout.screen_column(folded, column);
    if (screen_column == 0) {
      if (shown[column - 1].ch == 32) continue;
      terminal.write(out, DisplaySpot{line, column}, Cell{32, terminal.pen().value_or(7)});
    } else {
      const Cell want = as_shown(screen.cell(folded.row, screen_column), terminal.mode());
      if (want == shown[column - 1]) continue;
      terminal.write(out, DisplaySpot{line, column}, want);
    }
    drawn = true;
  }
  return drawn;
}

}  // namespace

std::string as_sent(std::string bytes, bool erased_or_redrew_all, int lines_drawn) {
  if (!erased_or_redrew_all && lines_drawn <= 1) return bytes;
  std::string wrapped;
  wrapped.reserve(bytes.size() + vt::kSyncBegin.size() + vt::kSyncEnd.size());
  wrapped += vt::kSyncBegin;
  wrapped += bytes;
  wrapped += vt::kSyncEnd;
  return wrapped;
}

int draw_band(std::string& out, DrawnTerminal& terminal, const Screen& screen,
              const FoldLayout& layout, const RowsShown* shown) {
  int drawn = 0;
  FoldedLine folded = layout.top();
  for (int line = 1; line <= terminal.lines(); ++line) {
    const bool look = shown == nullptr || (folded.row != 0 && !(*shown)[folded.row - 1]);
    if (look && draw_line(out, terminal, screen, layout, line, folded)) ++drawn;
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
