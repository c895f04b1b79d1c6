#pragma once
// The terminal as this program's bytes left it: what each cell of the lines
// the grid can reach shows, the pen, the cursor, the scroll region and
// whether the cursor shows. Each operation appends its bytes and records
// what they change in one step, so the record never parts from the bytes.
// Pure: it only appends to strings.

#include <array>
#include <string>

#include "console/layout/display_size.hpp"
#include "console/layout/display_spot.hpp"
#include "console/model/screen.hpp"
#include "console/vt/cursor_motion.hpp"
#include "console/vt/pen.hpp"
#include "console/vt/terminal_kind.hpp"

namespace sweet {

class DrawnTerminal {
 public:
  // Without colour a blank in the default colours looks like any other, so
  // erases count as taking the pen's background then.
  explicit DrawnTerminal(TerminalKind kind)
      : mode_(kind.colours),
        defaults_are_grey_on_black_(kind.defaults_are_grey_on_black),
        erase_takes_background_(kind.erase_takes_background || kind.colours == ColourMode::none),
        sets_cursor_colour_(kind.sets_cursor_colour && kind.colours != ColourMode::none) {}
  // For tests: a terminal whose erases take the pen's background.
  explicit DrawnTerminal(ColourMode mode) : DrawnTerminal(TerminalKind{mode, true}) {}

  ColourMode mode() const { return mode_; }
  // Whether the take-over makes the cursor light grey (and so the give-back
  // has to make it the terminal's own again): not without colour, and not
  // where the terminal cannot give it back.
  bool sets_cursor_colour() const { return sets_cursor_colour_; }
  // Whether the record holds: false before take_over() and after forget().
  bool known() const { return known_; }
  // The size the terminal had when it was taken over.
  DisplaySize size() const { return size_; }
  // Cells kept per line: the terminal's columns, at most the grid's width.
  int width() const { return width_; }
  // Lines kept: the terminal's rows, at most as many as the grid can take
  // at this width. Beyond them the terminal holds what the last erase left.
  int lines() const { return lines_; }
  // What terminal line `line` (1 to lines()) shows, width() cells.
  const Cell* line(int line) const { return cells_.data() + (line - 1) * width_; }
  // The scroll region's last line (it starts at line 1); 0 not known.
  int region_bottom() const { return region_bottom_; }
  // The attribute the terminal draws with, if known.
  Pen pen() const { return pen_; }
  DisplaySpot cursor() const { return cursor_; }
  // For tests: whether the cursor shows (the operations keep it themselves).
  bool cursor_shown() const { return cursor_shown_; }
  // What a cursor move to line `line` may rely on.
  MoveContext move_context(int line) const;

  // The terminal's content and modes are no longer known (resize, resume).
  void forget() { known_ = false; }
  // Takes over a terminal of `size` (at least 1x1) whose content and modes
  // are not known: autowrap off, cursor hidden and in light grey (where
  // sets_cursor_colour()), the scroll region set as by set_region(), everything
  // erased in `pen`.
  void take_over(std::string& out, DisplaySize size, int region_bottom, Attribute pen);
  // Sets the scroll region to lines 1 to `bottom` (at most lines()), so
  // that the lines it scrolls are all kept; 0 sends nothing and
  // leaves the region not known. Terminals move the cursor then: it is not
  // known afterwards.
  void set_region(std::string& out, int bottom);
  void set_pen(std::string& out, Attribute pen);
  // Erases every cell in `pen`.
  void erase_all(std::string& out, Attribute pen);
  // Moves the cursor the cheapest way.
  void move_to(std::string& out, DisplaySpot to);
  // One line feed on the region's last line (known, at least 2) in `pen`,
  // after moving to its first column: the region's lines move up one and
  // its last shows blanks in `pen`.
  void scroll_up(std::string& out, Attribute pen);
  // Writes `cell` at `at`. At the terminal's last column the cursor stays
  // put or waits to wrap, depending on the terminal: it is not known then.
  void write(std::string& out, DisplaySpot at, Cell cell);
  void show_cursor(std::string& out);
  void hide_cursor(std::string& out);

 private:
  // Enough for every terminal line the grid can take at any width, each as
  // wide as the terminal: 25 rows of at most 80 + width - 1 cells.
  static constexpr int kMostCells = Screen::height * (2 * Screen::width - 2);

  Cell* cells_of(int line) { return cells_.data() + (line - 1) * width_; }

  ColourMode mode_;
  bool defaults_are_grey_on_black_;
  // Whether an erase leaves blanks in the pen's background; otherwise in the
  // terminal's default colours (kDefaultColours), which drawing paints over.
  bool erase_takes_background_;
  bool sets_cursor_colour_;
  bool known_ = false;
  DisplaySize size_{0, 0};
  int width_ = Screen::width;
  int lines_ = 0;
  std::array<Cell, kMostCells> cells_{};
  int region_bottom_ = 0;
  Pen pen_;
  DisplaySpot cursor_;
  bool cursor_shown_ = false;
};

}  // namespace sweet
