#include "console/renderer.hpp"

#include <algorithm>
#include <string>

#include "console/cursor_motion.hpp"
#include "console/fold_shift.hpp"
#include "console/shown_cell.hpp"
#include "console/vt_sequences.hpp"

namespace sweet {
namespace {

constexpr int kRows = Screen::height;
constexpr int kColumns = Screen::width;

// The screen column the visible cursor stands on: the last cell of row 24
// while a deferred scroll is outstanding.
int cursor_screen_column(const Screen& screen) {
  return screen.deferred_scroll_outstanding() ? Screen::width : screen.column();
}

// The last terminal row of the scrolling window's part of the band; 0 when
// that part is less than two rows: terminals ignore a one-row scroll region,
// so such a band shows scrolls by redrawing.
int region_bottom(const FoldLayout& layout) {
  const int bottom = layout.window_lines();
  return bottom >= 2 ? bottom : 0;
}

}  // namespace

// The bytes of one update, and what it did: whether it erased or redrew
// everything, and how many terminal lines it drew on.
struct Renderer::Out {
  std::string bytes;
  bool erased_or_redrew_all = false;
  int rows_drawn = 0;
};

std::string Renderer::take_over() const {
  std::string out;
  out += vt::kAutowrapOff;
  out += vt::kCursorHide;
  return out;
}

void Renderer::invalidate() {
  terminal_.forget();
}

FoldLayout Renderer::lay_out(const Screen& screen, TerminalSize size, FoldedLine previous_top,
                             bool fresh) const {
  RowExtents extents{};
  if (size.columns < kColumns) {
    const ColourMode mode = terminal_.mode();
    for (int r = 1; r <= kRows; ++r) {
      const Cell* cells = &screen.cell(r, 1);
      int c = kColumns;
      while (c >= 1 && !is_content(cells[c - 1], mode)) --c;
      extents[r - 1] = c;
    }
  }
  return fold_layout(extents, screen.row(), cursor_screen_column(screen), size, previous_top,
                     fresh);
}

void Renderer::repaint_setup(Out& out, const Screen& screen, TerminalSize size) {
  out.erased_or_redrew_all = true;
  // The clear's colours are the best guess for most cells.
  terminal_.take_over(out.bytes, size, region_bottom(layout_),
                      erase_pen(screen.last_clear_attribute(), terminal_.mode()));
  scrolls_seen_ = screen.scroll_count();
  clears_seen_ = screen.clear_count();
}

void Renderer::replay_scrolls(Out& out, const Screen& screen) {
  const std::uint64_t pending = screen.scroll_count() - scrolls_seen_;
  scrolls_seen_ = screen.scroll_count();
  const int bottom = region_bottom(layout_);
  if (pending == 0 || bottom < 1) return;
  const int count = static_cast<int>(std::min<std::uint64_t>(pending, bottom));
  // Each scroll's blank row in the colours it was made with, so rows that
  // stay blank need no rewriting afterwards.
  for (int i = count; i >= 1; --i) {
    const Attribute attr = screen.scroll_attribute(screen.scroll_count() - i + 1);
    terminal_.scroll_up(out.bytes, erase_pen(attr, terminal_.mode()));
  }
}

void Renderer::shift_folded_lines(Out& out, const Screen& screen, const FoldLayout& now) {
  const std::uint64_t pending = screen.scroll_count() - scrolls_seen_;
  scrolls_seen_ = screen.scroll_count();
  const FoldShift shift = plan_fold_shift(screen, layout_, now, pending, terminal_);
  if (shift.bottom == 0) return;
  if (terminal_.region_bottom() != shift.bottom) terminal_.set_region(out.bytes, shift.bottom);
  for (int line = shift.bottom - shift.lines + 1; line <= shift.bottom; ++line) {
    terminal_.scroll_up(out.bytes,
                        new_line_pen(screen, now, line, terminal_.pen(), terminal_.mode()));
  }
}

void Renderer::draw_line(Out& out, const Screen& screen, int line, FoldedLine folded) {
  const int width = layout_.width();
  const ColourMode mode = terminal_.mode();
  // The line shows screen columns first.. of its row in its first cells;
  // the cells after them lie beside the grid.
  const int first = folded.segment * width + 1;
  const int in_grid = folded.row == 0 ? 0 : std::clamp(Screen::width - first + 1, 0, width);
  const Cell* cells = in_grid > 0 ? &screen.cell(folded.row, first) : nullptr;
  const Cell* shown = terminal_.line(line);
  bool drawn = false;
  for (int column = 1; column <= in_grid; ++column) {
    const Cell want = as_shown(cells[column - 1], mode);
    if (want == shown[column - 1]) continue;
    terminal_.write(out.bytes, TerminalSpot{line, column}, want);
    drawn = true;
  }
  for (int column = in_grid + 1; column <= width; ++column) {
    if (shown[column - 1].ch == 32) continue;
    const int pen = terminal_.pen();
    terminal_.write(out.bytes, TerminalSpot{line, column},
                    Cell{32, static_cast<Attribute>(pen >= 0 ? pen : 7)});
    drawn = true;
  }
  if (drawn) ++out.rows_drawn;
}

void Renderer::place_cursor(Out& out, const Screen& screen) {
  if (!screen.cursor_visible()) return;
  terminal_.move_to(out.bytes, layout_.spot(screen.row(), cursor_screen_column(screen)));
  terminal_.show_cursor(out.bytes);
}

std::string Renderer::update(const Screen& screen, TerminalSize size) {
  if (size.rows < 1 || size.columns < 1) {
    // Nothing fits; draw everything once the terminal has a size again.
    terminal_.forget();
    return {};
  }
  Out out;
  const bool fresh = !terminal_.known() || size != terminal_.size();
  const FoldLayout now = lay_out(screen, size, layout_.top(), fresh);
  const bool band_moved = now.top() != layout_.top();
  if (fresh) {
    layout_ = now;
    repaint_setup(out, screen, size);
  } else if (band_moved && !now.folds()) {
    // The band moved: every row shows another screen row now.
    layout_ = now;
    out.erased_or_redrew_all = true;
    terminal_.set_region(out.bytes, region_bottom(now));
    scrolls_seen_ = screen.scroll_count();
  }
  if (clears_seen_ != screen.clear_count()) {
    clears_seen_ = screen.clear_count();
    scrolls_seen_ = screen.scroll_count();
    out.erased_or_redrew_all = true;
    terminal_.erase_all(out.bytes, erase_pen(screen.last_clear_attribute(), terminal_.mode()));
  } else if (now.folds()) {
    // Where rows fold, scrolls and band moves alike shift lines.
    shift_folded_lines(out, screen, now);
  } else {
    replay_scrolls(out, screen);
  }
  layout_ = now;
  if (!screen.cursor_visible()) terminal_.hide_cursor(out.bytes);
  FoldedLine folded = layout_.top();
  for (int line = 1; line <= terminal_.lines(); ++line) {
    draw_line(out, screen, line, folded);
    folded = layout_.next(folded);
  }
  place_cursor(out, screen);
  // Synchronized output keeps a terminal from showing an update half drawn.
  // A scroll is atomic on the terminal, so one that draws at most a line
  // besides needs no wrapper, nor does an update of one line.
  if (!out.erased_or_redrew_all && out.rows_drawn <= 1) return std::move(out.bytes);
  std::string wrapped;
  wrapped.reserve(out.bytes.size() + vt::kSyncBegin.size() + vt::kSyncEnd.size());
  wrapped += vt::kSyncBegin;
  wrapped += out.bytes;
  wrapped += vt::kSyncEnd;
  return wrapped;
}

std::string Renderer::give_back(const Screen& screen, TerminalSize size) const {
  // A synchronized update cut short by a signal is ended first.
  std::string out;
  out += vt::kSyncEnd;
  out += vt::kSgrReset;
  out += vt::kRegionReset;
  out += vt::kAutowrapOn;
  if (size.rows >= 1 && size.columns >= 1) {
    const bool same = size == terminal_.size();
    const FoldLayout layout = lay_out(screen, size, same ? layout_.top() : FoldedLine{}, !same);
    // From an unknown place: the cursor may stand anywhere after a signal.
    if (screen.deferred_scroll_outstanding()) {
      // The last output filled the window's last cell: the shell goes on
      // at the start of a new line below it.
      append_move(out, TerminalSpot{},
                  TerminalSpot{layout.spot(screen.row(), Screen::width).line, 1}, MoveContext{});
      out += '\n';
    } else {
      append_move(out, TerminalSpot{}, layout.spot(screen.row(), screen.column()), MoveContext{});
    }
  }
  out += vt::kCursorShow;
  return out;
}

}  // namespace sweet
