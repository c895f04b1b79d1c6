#pragma once
// The cheapest bytes that move a terminal's cursor to a cell, as VT/xterm
// terminals in use today all understand them: an absolute position (CUP,
// with its parameters left out where they are 1), carriage return,
// backspaces, line feeds, relative moves with a count (CUU, CUD, CUF, CUB),
// absolute column or row (CHA, VPA), or writing the cells in between again.
// Each candidate's cost is counted in bytes as they reach the terminal,
// without building it; only the cheapest is written. Pure.

#include <string>

#include "console/layout/display_spot.hpp"
#include "console/model/screen.hpp"
#include "console/vt/pen.hpp"

namespace sweet {

// What a move may rely on besides absolute positioning.
struct MoveContext {
  // The scroll region's last line, 0 when not known. A line feed there
  // scrolls and CUD stops there, so neither is used to pass it; unknown,
  // neither moves down at all. The terminal's output processing is off
  // while the program runs, so a line feed only moves down, in its column.
  int region_bottom = 0;
  // What the target terminal line shows from column 1 on (`line_length`
  // cells), and the pen the terminal draws with: cells already in that pen
  // can be written again to move right.
  const Cell* line = nullptr;
  int line_length = 0;
  Pen pen;
};

// For tests: the cost in bytes of the cheapest move from `from` (either part
// 0 when not known) to `to` (known), as append_move() would write it.
int move_cost(DisplaySpot from, DisplaySpot to, const MoveContext& context);
// Appends that move to `out`.
void append_move(std::string& out, DisplaySpot from, DisplaySpot to, const MoveContext& context);

}  // namespace sweet
