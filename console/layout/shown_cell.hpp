#pragma once
// How a cell of the screen model looks on a display in a colour mode, and
// which cells are content (what folds a row). Pure.

#include "console/layout/colour_mode.hpp"
#include "console/model/cp437.hpp"
#include "console/model/screen.hpp"

namespace sweet {

// What a cell looks like on the terminal in `mode`: the blank bytes are one
// space, and without colour only blinking remains of the attribute.
inline Cell as_shown(Cell cell, ColourMode mode) {
  if (shows_as_space(cell.ch)) cell.ch = 32;
  if (mode == ColourMode::none) cell.attr = with_blinking(0, blinking(cell.attr));
  return cell;
}

// Whether a cell, as a display shows it in `mode`, is content: anything
// but a blank on the black background (without colour every blank looks
// alike, so none is content). Trailing non-content never folds a row.
inline bool is_content(Cell cell, ColourMode mode) {
  const Cell shown = as_shown(cell, mode);
  return shown.ch != 32 || background(shown.attr) != 0;
}

}  // namespace sweet
