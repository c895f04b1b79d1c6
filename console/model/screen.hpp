#pragma once
// The 80x25 colour text screen as a pure model: cells of character and
// attribute, the cursor with its deferred-scroll state, the scrolling window
// of rows 1 to 24. The renderer brings the terminal in line with it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/errors/errors.hpp"

namespace sweet {

// Bits 0-3 foreground, 4-6 background, 7 blinking.
using Attribute = std::uint8_t;

constexpr int foreground(Attribute attr) {
  return attr & 0x0F;
}
constexpr int background(Attribute attr) {
  return (attr >> 4) & 0x07;
}
constexpr bool blinking(Attribute attr) {
  return (attr & 0x80) != 0;
}
constexpr Attribute with_foreground(Attribute attr, int colour) {
  return static_cast<Attribute>((attr & 0xF0) | (colour & 0x0F));
}
constexpr Attribute with_background(Attribute attr, int colour) {
  return static_cast<Attribute>((attr & 0x8F) | ((colour & 0x07) << 4));
}
constexpr Attribute with_blinking(Attribute attr, bool on) {
  return static_cast<Attribute>(on ? attr | 0x80 : attr & 0x7F);
}

struct Cell {
  std::uint8_t ch = 32;
  Attribute attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int width = 80;   // W
  static constexpr int height = 25;  // H; rows 1 to H-1 form the scrolling window

  // The state after the console is prepared: attribute 7, border 0, cursor
  // hidden at (1, 1) (the terminal's start position is not queried), blank cells.
  Screen() = default;

  void clear_screen();
  // Each part optional; error 5 for an out-of-range part, the parts before it kept.
  void set_colour(std::optional<int> foreground, std::optional<int> background,
                  std::optional<int> border, ProgramPosition where);
  // The keep-together rule, then write_text: a text that fits on a row is
  // never split at the right margin. (The break check before it is the
  // console operation's, not the model's.)
  void display_text(std::string_view bytes);
  void write_text(std::string_view bytes);
  void line_end();
  void make_deferred_scroll();
  // Callers keep to rows 1 to H, columns 1 to W, or (H-1, 0). A position
  // outside those is brought to the nearest one (column 0 on another row
  // becomes column 1), so no later write can land outside the cells.
  void move_cursor(int row, int column);
  void show_cursor() { cursor_visible_ = true; }
  void hide_cursor() { cursor_visible_ = false; }

  int row() const { return row_; }
  // 0 while a deferred scroll is outstanding (then row() is H-1).
  int column() const { return column_; }
  bool deferred_scroll_outstanding() const { return column_ == 0; }
  Attribute attribute() const { return attribute_; }
  // The error report sets the attribute directly, without set_colour.
  void set_attribute(Attribute attribute) { attribute_ = attribute; }
  // The border colour set_colour records (the program never sets it; a
  // terminal has no border to show it on). Kept as the operation defines it.
  int border() const { return border_; }
  bool cursor_visible() const { return cursor_visible_; }
  // row 1..H, column 1..W.
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }

  // How many times the window has scrolled since construction; the renderer
  // replays the scrolls it has not yet shown through the terminal's scroll region.
  std::uint64_t scroll_count() const { return scroll_count_; }
  // How many times the screen has been cleared; the renderer erases the whole
  // terminal when it sees a new clear.
  std::uint64_t clear_count() const { return clear_count_; }
  // The attribute the blank row of scroll number `n` (counted from 1) was
  // made with, for the last `height - 1` scrolls, and the one the latest
  // clear used; the renderer lets the terminal make the same blanks.
  Attribute scroll_attribute(std::uint64_t n) const {
    return scroll_attributes_[n % scroll_attributes_.size()];
  }
  Attribute last_clear_attribute() const { return last_clear_attribute_; }

 private:
  void scroll_window();

  std::array<std::array<Cell, width>, height> cells_{};
  int row_ = 1;
  int column_ = 1;
  Attribute attribute_ = 7;
  int border_ = 0;
  bool cursor_visible_ = false;
  std::uint64_t scroll_count_ = 0;
  std::uint64_t clear_count_ = 0;
  // Enough for every scroll that can still show: one per row of the window.
  std::array<Attribute, height - 1> scroll_attributes_{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                                       7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  Attribute last_clear_attribute_ = 7;
};

}  // namespace sweet
