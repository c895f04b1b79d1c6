#include "console/renderer.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/cp437.hpp"
#include "console/cursor_motion.hpp"
#include "console/decimal.hpp"

namespace sweet {
namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kCursorShow = "\x1b[?25h";
constexpr std::string_view kEraseAll = "\x1b[2J";

constexpr int background(int attr) {
  return (attr >> 4) & 0x07;
}

bool shows_as_space(std::uint8_t ch) {
  return ch == 0 || ch == 32 || ch == 255;
}

// The screen column the visible cursor stands on: the last cell of row 24
// while a deferred scroll is outstanding.
int cursor_screen_column(const Screen& screen) {
  return screen.deferred_scroll_outstanding() ? Screen::width : screen.column();
}

}  // namespace

// The bytes of one update, and what it did: erased or drew everything
// (`large`), and how many terminal lines it drew on.
struct Renderer::Out {
  std::string bytes;
  bool large = false;
  int rows_drawn = 0;
};

namespace {

// What a cell looks like on the terminal in `mode`: the three blank bytes
// are one space, and without colour only blinking remains of the attribute.
Cell as_shown(Cell cell, ColourMode mode) {
  if (shows_as_space(cell.ch)) cell.ch = 32;
  if (mode == ColourMode::none) cell.attr &= 0x80;
  return cell;
}

// The pen to erase or scroll with for blanks in `attr`. Terminals differ in
// whether erased cells take the pen's blinking, so it is never on then.
int erase_pen(Attribute attr, ColourMode mode) {
  return as_shown(Cell{32, attr}, mode).attr & 0x7F;
}

// What the terminal leaves in a cell it erases or scrolls in with `pen`.
Cell erased(int pen) {
  return Cell{32, static_cast<Attribute>(pen)};
}

void append_region(std::string& out, int bottom) {
  out += "\x1b[1;";
  append_decimal(out, bottom);
  out += 'r';
}

// The last terminal row of the scrolling window's part of the band; 0 when
// that part is less than two rows: terminals ignore a one-row scroll region,
// so such a band shows scrolls by redrawing.
int region_bottom(const FoldLayout& layout) {
  const int bottom = layout.window_lines();
  return bottom >= 2 ? bottom : 0;
}

// A cell beside or below the grid: it only has to be blank.
constexpr Cell kBesideTheGrid{0, 0};

// What column `column` of a terminal line showing `line` should show.
Cell wanted(const Screen& screen, const FoldLayout& layout, FoldedLine line, int column,
            ColourMode mode) {
  if (line.row == 0) return kBesideTheGrid;
  const int screen_column = line.segment * layout.width() + column;
  if (screen_column > Screen::width) return kBesideTheGrid;
  return as_shown(screen.cell(line.row, screen_column), mode);
}

// Roughly the bytes it takes to make a terminal cell that shows `shown`
// show `want`.
std::size_t redraw_cost(Cell want, Cell shown) {
  if (want == kBesideTheGrid) return shown.ch == 32 ? 0 : 1;
  return want == shown ? 0 : cp437_glyph_utf8(want.ch).size();
}

}  // namespace

bool is_content(Cell cell, ColourMode mode) {
  const Cell shown = as_shown(cell, mode);
  return shown.ch != 32 || background(shown.attr) != 0;
}

std::string Renderer::take_over() const {
  std::string out;
  out += kAutowrapOff;
  out += kCursorHide;
  return out;
}

void Renderer::invalidate() {
  valid_ = false;
}

FoldLayout Renderer::lay_out(const Screen& screen, TerminalSize size, FoldedLine previous_top,
                             bool fresh) const {
  RowExtents extents{};
  if (size.columns < kColumns) {
    const ColourMode mode = mode_;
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

void Renderer::repaint_setup(Out& out, const Screen& screen) {
  out.large = true;
  out.bytes += kAutowrapOff;
  out.bytes += kCursorHide;
  cursor_shown_ = false;
  region_ = region_bottom(layout_);
  if (region_ >= 1) append_region(out.bytes, region_);
  cursor_ = CursorSpot{};
  pen_ = -1;
  // The clear's colours are the best guess for most cells.
  const int pen = erase_pen(screen.last_clear_attribute(), mode_);
  append_pen(out.bytes, pen, pen_, mode_);
  pen_ = pen;
  out.bytes += kEraseAll;
  shown_lines_ = std::min(size_.rows, FoldLayout::most_lines(layout_.width()));
  std::fill_n(shown_.begin(), shown_lines_ * layout_.width(), erased(pen));
  scrolls_seen_ = screen.scroll_count();
  clears_seen_ = screen.clear_count();
  valid_ = true;
}

void Renderer::replay_scrolls(Out& out, const Screen& screen) {
  const std::uint64_t pending = screen.scroll_count() - scrolls_seen_;
  scrolls_seen_ = screen.scroll_count();
  const int bottom = region_bottom(layout_);
  if (pending == 0 || bottom < 1) return;
  const int count = static_cast<int>(std::min<std::uint64_t>(pending, bottom));
  move_to(out.bytes, bottom, 1);
  // Each scroll's blank row in the colours it was made with, so rows that
  // stay blank need no rewriting afterwards.
  for (int i = count; i >= 1; --i) {
    const Attribute attr = screen.scroll_attribute(screen.scroll_count() - i + 1);
    const int pen = erase_pen(attr, mode_);
    append_pen(out.bytes, pen, pen_, mode_);
    pen_ = pen;
    out.bytes += '\n';
    std::move(shown_line(2), shown_line(bottom + 1), shown_line(1));
    std::fill_n(shown_line(bottom), layout_.width(), erased(pen));
  }
  cursor_ = CursorSpot{bottom, 1};
}

// Where rows fold, neither a scroll nor a band move maps lines one to one
// onto a scroll of the region. But the window's part of the band often still
// shows, some lines further down, much of what it has to show now: then
// scrolling the region up by that many lines and redrawing what still
// differs is cheaper than redrawing all of it.
void Renderer::shift_folded_lines(Out& out, const Screen& screen, const FoldLayout& now) {
  const std::uint64_t pending = screen.scroll_count() - scrolls_seen_;
  scrolls_seen_ = screen.scroll_count();
  if (pending >= static_cast<std::uint64_t>(kRows - 1)) return;
  const int scrolled = static_cast<int>(pending);
  const int width = now.width();
  // How far down the terminal shows the content of the first window line
  // that it shows at all.
  int shift = 0;
  for (int line = 1; line <= now.window_lines(); ++line) {
    const FoldedLine place = now.at(line);
    const int was_row = place.row + scrolled;
    if (was_row >= kRows) break;  // a row of the window only
    if (place.segment >= layout_.lines(was_row)) continue;
    const int was = layout_.spot(was_row, place.segment * width + 1).line;
    if (was < 1 || was > shown_lines_) continue;
    shift = was - line;
    break;
  }
  if (shift < 1) return;

  // Each line feed makes a blank line at the region's bottom. Its pen: the
  // colours of the blanks that end the line it will show, which are those
  // its screen row was scrolled in with.
  const auto pen_of_new_line = [&](int line) {
    const FoldedLine place = now.at(line);
    for (int column = width; column >= 1; --column) {
      const Cell want = wanted(screen, now, place, column, mode_);
      if (want == kBesideTheGrid) continue;
      if (want.ch == 32) return erase_pen(want.attr, mode_);
      break;
    }
    return pen_ >= 0 ? pen_ : erase_pen(7, mode_);
  };
  // The region ends where the window's part of the band ends now, or where
  // it ended: whichever saves more.
  int bottom = 0;
  std::ptrdiff_t best_saving = 0;
  for (const int candidate : {now.window_lines(), layout_.window_lines()}) {
    if (candidate < 2 || candidate <= shift || candidate == bottom) continue;
    // The region, a move to its last line, the pens and the line feeds.
    std::ptrdiff_t saving = -((region_ != candidate ? 8 : 0) + 8 + 8 + 2 * shift);
    for (int line = 1; line <= candidate; ++line) {
      const FoldedLine place = now.at(line);
      const Cell* here = shown_line(line);
      const Cell* below = line + shift <= candidate ? shown_line(line + shift) : nullptr;
      const Cell blank = erased(below != nullptr ? 0 : pen_of_new_line(line));
      for (int column = 1; column <= width; ++column) {
        const Cell want = wanted(screen, now, place, column, mode_);
        saving += static_cast<std::ptrdiff_t>(redraw_cost(want, here[column - 1]));
        saving -= static_cast<std::ptrdiff_t>(
            redraw_cost(want, below != nullptr ? below[column - 1] : blank));
      }
    }
    if (saving > best_saving) {
      best_saving = saving;
      bottom = candidate;
    }
  }
  if (bottom == 0) return;

  if (region_ != bottom) {
    append_region(out.bytes, bottom);
    region_ = bottom;
    cursor_ = CursorSpot{};
  }
  move_to(out.bytes, bottom, 1);
  for (int line = bottom - shift + 1; line <= bottom; ++line) {
    const int pen = pen_of_new_line(line);
    append_pen(out.bytes, pen, pen_, mode_);
    pen_ = pen;
    out.bytes += '\n';
    std::move(shown_line(2), shown_line(bottom + 1), shown_line(1));
    std::fill_n(shown_line(bottom), width, erased(pen));
  }
  cursor_ = CursorSpot{bottom, 1};
}

void Renderer::move_to(std::string& out, int line, int column) {
  const CursorSpot to{line, column};
  if (cursor_ == to) return;
  const MoveContext context{region_, shown_line(line), layout_.width(), pen_};
  append_move(out, cursor_, to, context);
  cursor_ = to;
}

void Renderer::draw_cell(Out& out, int line, int column, Cell want) {
  move_to(out.bytes, line, column);
  append_pen(out.bytes, want.attr, pen_, mode_);
  pen_ = want.attr;
  out.bytes += cp437_glyph_utf8(want.ch);
  shown_line(line)[column - 1] = want;
  // At the terminal's last column the cursor stays put or waits to wrap,
  // depending on the terminal: take it as unknown.
  cursor_ = column >= size_.columns ? CursorSpot{} : CursorSpot{line, column + 1};
}

void Renderer::draw_line(Out& out, const Screen& screen, int line, FoldedLine place) {
  const int width = layout_.width();
  const ColourMode mode = mode_;
  // The line shows screen columns first.. of its row in its first cells;
  // the cells after them lie beside the grid.
  const int first = place.segment * width + 1;
  const int in_grid = place.row == 0 ? 0 : std::clamp(Screen::width - first + 1, 0, width);
  const Cell* cells = in_grid > 0 ? &screen.cell(place.row, first) : nullptr;
  const Cell* shown = shown_line(line);
  bool drawn = false;
  for (int column = 1; column <= in_grid; ++column) {
    const Cell want = as_shown(cells[column - 1], mode);
    if (want == shown[column - 1]) continue;
    draw_cell(out, line, column, want);
    drawn = true;
  }
  for (int column = in_grid + 1; column <= width; ++column) {
    if (shown[column - 1].ch == 32) continue;
    draw_cell(out, line, column, Cell{32, static_cast<Attribute>(pen_ >= 0 ? pen_ : 7)});
    drawn = true;
  }
  if (drawn) ++out.rows_drawn;
}

void Renderer::place_cursor(Out& out, const Screen& screen) {
  if (!screen.cursor_visible()) return;
  const TerminalSpot spot = layout_.spot(screen.row(), cursor_screen_column(screen));
  move_to(out.bytes, spot.line, spot.column);
  if (!cursor_shown_) {
    out.bytes += kCursorShow;
    cursor_shown_ = true;
  }
}

std::string Renderer::update(const Screen& screen, TerminalSize size) {
  if (size.rows < 1 || size.columns < 1) {
    // Nothing fits; draw everything once the terminal has a size again.
    valid_ = false;
    return {};
  }
  Out out;
  const bool fresh = !valid_ || size != size_;
  const FoldLayout now = lay_out(screen, size, layout_.top(), fresh);
  const bool band_moved = now.top() != layout_.top();
  if (fresh) {
    size_ = size;
    layout_ = now;
    repaint_setup(out, screen);
  } else if (band_moved && !now.folds()) {
    // The band moved: every row shows another screen row now.
    layout_ = now;
    out.large = true;
    region_ = region_bottom(now);
    if (region_ >= 1) append_region(out.bytes, region_);
    cursor_ = CursorSpot{};
    scrolls_seen_ = screen.scroll_count();
  }
  if (clears_seen_ != screen.clear_count()) {
    clears_seen_ = screen.clear_count();
    scrolls_seen_ = screen.scroll_count();
    out.large = true;
    const int pen = erase_pen(screen.last_clear_attribute(), mode_);
    append_pen(out.bytes, pen, pen_, mode_);
    pen_ = pen;
    out.bytes += kEraseAll;
    std::fill_n(shown_.begin(), shown_lines_ * layout_.width(), erased(pen));
  } else if (now.folds()) {
    // Where rows fold, scrolls and band moves alike shift lines.
    shift_folded_lines(out, screen, now);
  } else {
    replay_scrolls(out, screen);
  }
  layout_ = now;
  if (cursor_shown_ && !screen.cursor_visible()) {
    out.bytes += kCursorHide;
    cursor_shown_ = false;
  }
  FoldedLine place = layout_.top();
  for (int line = 1; line <= shown_lines_; ++line) {
    draw_line(out, screen, line, place);
    place = layout_.next(place);
  }
  place_cursor(out, screen);
  // Synchronized output keeps a terminal from showing an update half drawn.
  // A scroll is atomic on the terminal, so one that draws at most a line
  // besides needs no wrapper, nor does an update of one line.
  if (!out.large && out.rows_drawn <= 1) return std::move(out.bytes);
  std::string wrapped;
  wrapped.reserve(out.bytes.size() + kSyncBegin.size() + kSyncEnd.size());
  wrapped += kSyncBegin;
  wrapped += out.bytes;
  wrapped += kSyncEnd;
  return wrapped;
}

std::string Renderer::give_back(const Screen& screen, TerminalSize size) const {
  // A synchronized update cut short by a signal is ended first.
  std::string out;
  out += kSyncEnd;
  out += "\x1b[0m\x1b[r";
  out += kAutowrapOn;
  if (size.rows >= 1 && size.columns >= 1) {
    const bool same = size == size_;
    const FoldLayout layout = lay_out(screen, size, same ? layout_.top() : FoldedLine{}, !same);
    if (screen.deferred_scroll_outstanding()) {
      // The last output filled the window's last cell: the shell goes on
      // at the start of a new line below it.
      append_move(out, CursorSpot{}, CursorSpot{layout.spot(screen.row(), Screen::width).line, 1},
                  MoveContext{});
      out += '\n';
    } else {
      const TerminalSpot spot = layout.spot(screen.row(), screen.column());
      append_move(out, CursorSpot{}, CursorSpot{spot.line, spot.column}, MoveContext{});
    }
  }
  out += kCursorShow;
  return out;
}

}  // namespace sweet
