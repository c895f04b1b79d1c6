#pragma once
// How a cell of the screen model looks on a terminal, and what the terminal
// leaves in a cell it erases. Pure.

#include "console/cp437.hpp"
#include "console/pen.hpp"
#include "console/screen.hpp"

namespace sweet {

// What a cell looks like on the terminal in `mode`: the blank bytes are one
// space, and without colour only blinking remains of the attribute.
inline Cell as_shown(Cell cell, ColourMode mode) {
  if (shows_as_space(cell.ch)) cell.ch = 32;
  if (mode == ColourMode::none) cell.attr = with_blinking(0, blinking(cell.attr));
  return cell;
}

// Whether a cell, as the terminal shows it in `mode`, is content: anything
// but a blank on the black background (without colour every blank looks
// alike, so none is content). Trailing non-content never folds a row.
inline bool is_content(Cell cell, ColourMode mode) {
  const Cell shown = as_shown(cell, mode);
  return shown.ch != 32 || background(shown.attr) != 0;
}

// The pen to erase or scroll with for blanks in `attr`. Terminals differ in
// whether erased cells take the pen's blinking, so it is never on then.
inline int erase_pen(Attribute attr, ColourMode mode) {
  return with_blinking(as_shown(Cell{32, attr}, mode).attr, false);
}

// A blank in the terminal's own default colours, as an erase leaves it on a
// terminal without background-colour erase. No cell of the screen model
// shows like it (the blank bytes show as a space), so drawing compares it
// unequal to every cell and paints over it.
inline constexpr Cell kDefaultColours{0, 0};

// What the terminal leaves in a cell it erases or scrolls in with `pen`:
// a blank in the pen's colours where erases take the pen's background,
// otherwise one in its default colours.
inline Cell erased(int pen, bool erase_takes_background) {
  return erase_takes_background ? Cell{32, static_cast<Attribute>(pen)} : kDefaultColours;
}

}  // namespace sweet
