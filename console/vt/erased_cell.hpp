#pragma once
// What a VT terminal leaves in a cell it erases or scrolls in, and the pen
// the program erases with. Pure.

#include "console/layout/shown_cell.hpp"
#include "console/model/screen.hpp"

namespace sweet {

// The pen to erase or scroll with for blanks in `attr`. Terminals differ in
// whether erased cells take the pen's blinking, so it is never on then.
inline Attribute erase_pen(Attribute attr, ColourMode mode) {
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
inline Cell erased(Attribute pen, bool erase_takes_background) {
  return erase_takes_background ? Cell{32, pen} : kDefaultColours;
}

}  // namespace sweet
