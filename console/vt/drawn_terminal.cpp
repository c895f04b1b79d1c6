#include "console/vt/drawn_terminal.hpp"

#include <algorithm>

#include "console/layout/fold_layout.hpp"
#include "console/model/cp437.hpp"
#include "console/vt/erased_cell.hpp"
#include "console/vt/sequences.hpp"

namespace sweet {

MoveContext DrawnTerminal::move_context(int line) const {
  return MoveContext{region_bottom_, this->line(line), width_, pen_};
}

void DrawnTerminal::take_over(std::string& out, DisplaySize size, int region_bottom,
                              Attribute pen) {
  size_ = size;
  width_ = std::clamp(size.columns, 1, Screen::width);
  lines_ = std::min(size.rows, FoldLayout::most_lines(width_));
  out += vt::kAutowrapOff;
  out += vt::kCursorHide;
  // A cursor in the terminal's default foreground is black on the black
  // screen of a light theme.
  if (sets_cursor_colour_) out += vt::kCursorColourGrey;
  cursor_shown_ = false;
  set_region(out, region_bottom);
  pen_.reset();
  erase_all(out, pen);
  known_ = true;
}

void DrawnTerminal::set_region(std::string& out, int bottom) {
  if (bottom >= 1) vt::append_region(out, bottom);
  region_bottom_ = bottom;
  cursor_ = DisplaySpot{};
}

void DrawnTerminal::set_pen(std::string& out, Attribute pen) {
  append_pen(out, pen, pen_, PenColours{mode_, defaults_are_grey_on_black_});
  pen_ = pen;
}

void DrawnTerminal::erase_all(std::string& out, Attribute pen) {
  set_pen(out, pen);
  out += vt::kEraseAll;
  std::fill_n(cells_.begin(), lines_ * width_, erased(pen, erase_takes_background_));
}

void DrawnTerminal::move_to(std::string& out, DisplaySpot to) {
  if (cursor_ == to) return;
  append_move(out, cursor_, to, move_context(to.line));
  cursor_ = to;
}

void DrawnTerminal::scroll_up(std::string& out, Attribute pen) {
  const int bottom = region_bottom_;
  move_to(out, DisplaySpot{bottom, 1});
  set_pen(out, pen);
  out += '\n';
  std::move(cells_of(2), cells_of(bottom + 1), cells_of(1));
  std::fill_n(cells_of(bottom), width_, erased(pen, erase_takes_background_));
  cursor_ = DisplaySpot{bottom, 1};
}

void DrawnTerminal::write(std::string& out, DisplaySpot at, Cell cell) {
  move_to(out, at);
  set_pen(out, cell.attr);
  out += cp437_glyph_utf8(cell.ch);
  // Kept as the terminal shows it: the blank bytes as a space, so a written
  // cell never reads as one an erase left in the default colours.
  cells_of(at.line)[at.column - 1] =
      Cell{shows_as_space(cell.ch) ? std::uint8_t{32} : cell.ch, cell.attr};
  cursor_ = at.column >= size_.columns ? DisplaySpot{} : DisplaySpot{at.line, at.column + 1};
}

void DrawnTerminal::show_cursor(std::string& out) {
  if (cursor_shown_) return;
  out += vt::kCursorShow;
  cursor_shown_ = true;
}

void DrawnTerminal::hide_cursor(std::string& out) {
  if (!cursor_shown_) return;
  out += vt::kCursorHide;
  cursor_shown_ = false;
}

}  // namespace sweet
