#include "console/vt/fold_shift.hpp"

#include <algorithm>
#include <cstddef>

#include "console/vt/band_drawing.hpp"
#include "console/vt/erased_cell.hpp"

namespace sweet {
namespace {

// The pen to scroll in terminal line `line` of `now` with: that of the
// blanks its last grid cell shows, so they need no drawing afterwards; the
// current pen when that cell is not blank or the line lies beside the grid.
Attribute new_line_pen(const Screen& screen, const FoldLayout& now, int line, Pen current,
                       ColourMode mode) {
  const FoldedLine folded = now.at(line);
  for (int column = now.width(); column >= 1; --column) {
    const int screen_column = now.screen_column(folded, column);
    if (screen_column == 0) continue;  // beside the grid: any blank will do
    const Cell want = as_shown(screen.cell(folded.row, screen_column), mode);
    if (want.ch == 32) return erase_pen(want.attr, mode);
    break;
  }
  return current.value_or(erase_pen(7, mode));
}

// How far down the terminal shows the content of the first window line of
// `now` that it shows at all; 0 when none.
int shift_of_content(const FoldLayout& before, const FoldLayout& now, int scrolled,
                     int shown_lines) {
  for (int line = 1; line <= now.window_lines(); ++line) {
    const FoldedLine folded = now.at(line);
    const int was_row = folded.row + scrolled;
    if (was_row >= Screen::height) break;  // a row of the window only
    if (folded.segment >= before.lines(was_row)) continue;
    const int was = before.spot(was_row, folded.segment * now.width() + 1).line;
    if (was < 1 || was > shown_lines) continue;
    return was - line;
  }
  return 0;
}

// The bytes of the rest of an update that makes `shift` first.
std::size_t price(const Screen& screen, const FoldLayout& now, DrawnTerminal terminal, FoldShift shift) {
  std::string bytes;
  apply_fold_shift(bytes, terminal, screen, now, shift);
  const int lines_drawn = draw_band(bytes, terminal, screen, now);
  place_cursor(bytes, terminal, screen, now);
  return as_sent(std::move(bytes), false, lines_drawn).size();
}

}  // namespace

FoldShift plan_fold_shift(const Screen& screen, const FoldLayout& before, const FoldLayout& now,
                          std::uint64_t scrolled, const DrawnTerminal& terminal) {
  if (scrolled >= static_cast<std::uint64_t>(Screen::height - 1)) return {};
  const int shift = shift_of_content(before, now, static_cast<int>(scrolled), terminal.lines());
  if (shift < 1) return {};
  FoldShift best;
  std::size_t best_price = price(screen, now, terminal, best);
  const int ends_now = now.window_lines();
  const int ended = before.window_lines();
  for (const int candidate : {ends_now, ended}) {
    if (candidate < 2 || candidate <= shift) continue;
    const FoldShift plan{candidate, shift};
    const std::size_t cost = price(screen, now, terminal, plan);
    if (cost < best_price) {
      best_price = cost;
      best = plan;
    }
    if (ended == ends_now) break;  // one region to price
  }
  return best;
}

void apply_fold_shift(std::string& out, DrawnTerminal& terminal, const Screen& screen,
                      const FoldLayout& now, FoldShift shift) {
  if (shift.bottom == 0) return;
  if (terminal.region_bottom() != shift.bottom) terminal.set_region(out, shift.bottom);
  for (int line = shift.bottom - shift.lines + 1; line <= shift.bottom; ++line) {
    terminal.scroll_up(out, new_line_pen(screen, now, line, terminal.pen(), terminal.mode()));
  }
}

}  // namespace sweet
