#include "console/fold_shift.hpp"

#include <cstddef>

#include "console/cp437.hpp"
#include "console/shown_cell.hpp"

namespace sweet {
namespace {

// A cell beside or below the grid: it only has to be blank.
constexpr Cell kBesideTheGrid{0, 0};

// What column `column` of a terminal line showing `folded` should show.
Cell wanted(const Screen& screen, const FoldLayout& layout, FoldedLine folded, int column,
            ColourMode mode) {
  if (folded.row == 0) return kBesideTheGrid;
  const int screen_column = folded.segment * layout.width() + column;
  if (screen_column > Screen::width) return kBesideTheGrid;
  return as_shown(screen.cell(folded.row, screen_column), mode);
}

// Roughly the bytes it takes to make a terminal cell that shows `shown`
// show `want`: its glyph, moves and pens left out.
std::ptrdiff_t redraw_cost(Cell want, Cell shown) {
  if (want == kBesideTheGrid) return shown.ch == 32 ? 0 : 1;
  return want == shown ? 0 : static_cast<std::ptrdiff_t>(cp437_glyph_utf8(want.ch).size());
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

// Roughly the bytes saved by scrolling lines 1 to `bottom` up `shift`
// lines: the redrawing it spares less the region, a move to its last line,
// the pens and the line feeds.
std::ptrdiff_t saving(const Screen& screen, const FoldLayout& now, const DrawnTerminal& terminal,
                      int bottom, int shift) {
  const ColourMode mode = terminal.mode();
  const int width = now.width();
  std::ptrdiff_t saved = -((terminal.region_bottom() != bottom ? 8 : 0) + 8 + 8 + 2 * shift);
  for (int line = 1; line <= bottom; ++line) {
    const FoldedLine folded = now.at(line);
    const Cell* here = terminal.line(line);
    const Cell* below = line + shift <= bottom ? terminal.line(line + shift) : nullptr;
    const Cell blank =
        erased(below != nullptr ? 0 : new_line_pen(screen, now, line, terminal.pen(), mode));
    for (int column = 1; column <= width; ++column) {
      const Cell want = wanted(screen, now, folded, column, mode);
      saved += redraw_cost(want, here[column - 1]);
      saved -= redraw_cost(want, below != nullptr ? below[column - 1] : blank);
    }
  }
  return saved;
}

}  // namespace

int new_line_pen(const Screen& screen, const FoldLayout& now, int line, int current,
                 ColourMode mode) {
  const FoldedLine folded = now.at(line);
  for (int column = now.width(); column >= 1; --column) {
    const Cell want = wanted(screen, now, folded, column, mode);
    if (want == kBesideTheGrid) continue;
    if (want.ch == 32) return erase_pen(want.attr, mode);
    break;
  }
  return current >= 0 ? current : erase_pen(7, mode);
}

FoldShift plan_fold_shift(const Screen& screen, const FoldLayout& before, const FoldLayout& now,
                          std::uint64_t scrolled, const DrawnTerminal& terminal) {
  if (scrolled >= static_cast<std::uint64_t>(Screen::height - 1)) return {};
  const int shift =
      shift_of_content(before, now, static_cast<int>(scrolled), terminal.lines());
  if (shift < 1) return {};
  FoldShift best;
  std::ptrdiff_t best_saving = 0;
  for (const int candidate : {now.window_lines(), before.window_lines()}) {
    if (candidate < 2 || candidate <= shift || candidate == best.bottom) continue;
    const std::ptrdiff_t saved = saving(screen, now, terminal, candidate, shift);
    if (saved > best_saving) {
      best_saving = saved;
      best = FoldShift{candidate, shift};
    }
  }
  return best;
}

}  // namespace sweet
