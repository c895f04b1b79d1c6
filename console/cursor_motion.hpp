#pragma once
// The cheapest bytes that move a terminal's cursor to a cell, as VT/xterm
// terminals in use today all understand them: an absolute position (CUP,
// with its parameters left out where they are 1), carriage return,
// backspaces, line feeds, relative moves with a count (CUU, CUD, CUF, CUB),
// absolute column or row (CHA, VPA), or writing the cells in between again.
// Each candidate's cost is counted in bytes as they reach the terminal,
// without building it; only the cheapest is written. Pure.

#include <string>

#include "console/screen.hpp"

namespace sweet {

// Where the terminal's cursor is; 0 for a row or column not known.
struct CursorSpot {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorSpot&, const CursorSpot&) = default;
};

// What a move may rely on besides absolute positioning.
struct MoveContext {
  // The scroll region's last row, 0 when not known. A line feed there
  // scrolls and CUD stops there, so neither is used to pass it; unknown,
  // neither moves down at all. The terminal's output processing is left as
  // the user has it, so a line feed may also return the carriage (and then
  // reaches the terminal as two bytes): it is used only where the column is
  // 1 or is set afterwards, and counted as two bytes.
  int region_bottom = 0;
  // What the target row shows from column 1 on (`known` cells), and the
  // attribute the terminal draws with (-1: not known): cells already in that
  // pen can be written again to move right.
  const Cell* row = nullptr;
  int known = 0;
  int pen = -1;
};

// The cost in bytes of the cheapest move from `from` to `to` (known), a
// line feed counted as two.
int move_cost(CursorSpot from, CursorSpot to, const MoveContext& context);
// Appends that move to `out`.
void append_move(std::string& out, CursorSpot from, CursorSpot to, const MoveContext& context);

}  // namespace sweet
