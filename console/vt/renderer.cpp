#include "console/vt/renderer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "console/layout/screen_layout.hpp"
#include "console/vt/band_drawing.hpp"
#include "console/vt/cursor_motion.hpp"
#include "console/vt/erased_cell.hpp"
#include "console/vt/fold_shift.hpp"
#include "console/vt/sequences.hpp"

namespace sweet {
namespace {

// The last terminal row of the scrolling window's part of the band; 0 when
// that part is less than two rows: terminals ignore a one-row scroll region,
// so such a band shows scrolls by redrawing.
int region_bottom(const FoldLayout& layout) {
  const int bottom = layout.window_lines();
  return bottom >= 2 ? bottom : 0;
}

// Whether two rows hold the same cells: their bytes (a cell is its two
// bytes, nothing else) compared eight at a time, as the web's C library
// compares byte by byte.
bool same_cells(const Cell* a, const Cell* b) {
  static_assert(std::has_unique_object_representations_v<Cell>);
  constexpr std::size_t kBytes = sizeof(Cell) * Screen::width;
  static_assert(kBytes % sizeof(std::uint64_t) == 0);
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < kBytes; i += sizeof(std::uint64_t)) {
    std::uint64_t u = 0;
    std::uint64_t v = 0;
    std::memcpy(&u, x + i, sizeof u);
    std::memcpy(&v, y + i, sizeof v);
    if (u != v) return false;
  }
  return true;
}

}  // namespace

// The bytes of one update, and what it did: whether it erased or redrew
// everything, and how many terminal lines it drew on.
struct Renderer::Out {
  std::string bytes;
  bool erased_or_redrew_all = false;
  int lines_drawn = 0;
};

void Renderer::invalidate() {
  terminal_.forget();
  band_drawn_ = false;
}

RowsShown Renderer::compare_rows(const Screen& screen) {
  RowsShown unchanged{};
  for (int r = 1; r <= Screen::height; ++r) {
    unchanged[r - 1] = rows_known_ && same_cells(&screen.cell(r, 1), rows_[r - 1].data());
    if (!unchanged[r - 1]) extents_[r - 1] = row_extent(screen, r, terminal_.mode());
  }
  return unchanged;
}

void Renderer::keep_rows(const Screen& screen, const RowsShown& unchanged) {
  for (int r = 1; r <= Screen::height; ++r) {
    if (!unchanged[r - 1]) std::memcpy(rows_[r - 1].data(), &screen.cell(r, 1), sizeof(rows_[0]));
  }
  rows_known_ = true;
}

void Renderer::repaint_setup(Out& out, const Screen& screen, DisplaySize size) {
  out.erased_or_redrew_all = true;
  // The clear's colours are the best guess for most cells.
  terminal_.take_over(out.bytes, size, region_bottom(layout_),
                      erase_pen(screen.last_clear_attribute(), terminal_.mode()));
  shown_.take_all(screen);
}

void Renderer::replay_scrolls(Out& out, const Screen& screen) {
  const std::uint64_t pending = shown_.take_scrolls(screen);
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
  const std::uint64_t pending = shown_.take_scrolls(screen);
  const FoldShift shift = plan_fold_shift(screen, layout_, now, pending, terminal_);
  apply_fold_shift(out.bytes, terminal_, screen, now, shift);
}

std::string Renderer::update(const Screen& screen, DisplaySize size) {
  if (size.rows < 1 || size.columns < 1) {
    // Nothing fits; draw everything once the terminal has a size again.
    invalidate();
    return {};
  }
  Out out;
  const bool fresh = !terminal_.known() || size != terminal_.size();
  const RowsShown unchanged = compare_rows(screen);
  const FoldLayout now = screen_layout(screen, extents_, size, layout_.top());
  const bool band_moved = now.top() != layout_.top();
  // Lines of unchanged rows show them still where nothing moved on the
  // terminal since the last update: no repaint, scroll, clear or shift, the
  // same layout. (Folded rows shift lines with any change of extent.)
  const bool only_changed_rows = band_drawn_ && !fresh && now == layout_ && !now.folds() &&
                                 !shown_.clear_pending(screen) && !shown_.scrolls_pending(screen);
  if (fresh) {
    layout_ = now;
    repaint_setup(out, screen, size);
  } else if (band_moved && !now.folds()) {
    // The band moved: every row shows another screen row now.
    layout_ = now;
    out.erased_or_redrew_all = true;
    terminal_.set_region(out.bytes, region_bottom(now));
    shown_.take_scrolls(screen);
  }
  if (shown_.clear_pending(screen)) {
    shown_.take_all(screen);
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
  out.lines_drawn = draw_band(out.bytes, terminal_, screen, layout_,
                              only_changed_rows ? &unchanged : nullptr);
  keep_rows(screen, unchanged);
  band_drawn_ = true;
  place_cursor(out.bytes, terminal_, screen, layout_);
  return as_sent(std::move(out.bytes), out.erased_or_redrew_all, out.lines_drawn);
}

std::string Renderer::restore_bytes(const Screen& screen, DisplaySize size) const {
  // A synchronized update cut short by a signal is ended first.
  std::string out;
  out += vt::kSyncEnd;
  out += vt::kSgrReset;
  if (terminal_.sets_cursor_colour()) out += vt::kCursorColourReset;
  out += vt::kRegionReset;
  out += vt::kAutowrapOn;
  if (size.rows >= 1 && size.columns >= 1) {
    const bool same = size == terminal_.size();
    const FoldLayout layout =
        screen_layout(screen, terminal_.mode(), size, same ? layout_.top() : FoldedLine{});
    // From an unknown place: the cursor may stand anywhere after a signal.
    if (screen.deferred_scroll_outstanding()) {
      // The last output filled the window's last cell: the shell goes on
      // at the start of a new line below it.
      append_move(out, DisplaySpot{},
                  DisplaySpot{layout.spot(screen.row(), Screen::width).line, 1}, MoveContext{});
      out += '\n';
    } else {
      append_move(out, DisplaySpot{}, layout.spot(screen.row(), screen.column()), MoveContext{});
    }
  }
  out += vt::kCursorShow;
  return out;
}

}  // namespace sweet
