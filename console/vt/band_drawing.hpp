#pragma once
// Draws the band of the grid that a layout shows onto the drawn terminal:
// every cell that differs from what the screen has there, then the cursor.
// Pure: it only appends to strings.

#include <array>
#include <string>

#include "console/layout/fold_layout.hpp"
#include "console/model/screen.hpp"
#include "console/vt/drawn_terminal.hpp"

namespace sweet {

// The bytes of an update as they reach the terminal: as synchronized output,
// which keeps a terminal from showing it half drawn, when it erased or redrew
// everything or drew on more than one line. A scroll is atomic on the
// terminal, so one that draws at most a line besides needs none.
std::string as_sent(std::string bytes, bool erased_or_redrew_all, int lines_drawn);

// Per screen row: whether the terminal's lines show it as `layout` places
// it already, so they need no look.
using RowsShown = std::array<bool, Screen::height>;

// Draws what differs on each line the terminal keeps, as `layout` places
// the screen's rows; cells beside or below the grid only have to be blank,
// but not in the default colours an erase may leave (kDefaultColours).
// With `shown`, only the lines of rows not shown already are looked at (the
// lines below the grid are then taken as shown too). Returns how many lines
// it drew on.
int draw_band(std::string& out, DrawnTerminal& terminal, const Screen& screen,
              const FoldLayout& layout, const RowsShown* shown = nullptr);

// Moves the cursor to where the screen has it and shows it, if the screen
// shows it.
void place_cursor(std::string& out, DrawnTerminal& terminal, const Screen& screen,
                  const FoldLayout& layout);

}  // namespace sweet
