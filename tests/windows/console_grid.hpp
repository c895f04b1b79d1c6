#pragma once
// The comparison of a console's window with the program's expected grid: a
// cell's character is the console's UTF-16 character, its foreground the
// attribute's bits 0-3 and its background bits 4-6. Bit 7 (a bright
// background) and the attribute's upper byte (grid lines, reverse video)
// never belong to the grid and count as differences.

#include <string>

#include "tests/support/expected_grid_model.hpp"
#include "tests/windows/console_snapshot.hpp"

namespace sweet::test {

// Empty when the window shows the grid with grid row `first_row` on its
// first row (the columns that fit; cells beyond the grid must be blank) and
// the cursor where the grid has it; otherwise the first differences. Blank
// cells are compared by background only; blinking shows as the same colours.
std::string console_differences(const ConsoleSnapshot& screen, const ExpectedGrid& grid,
                                int first_row = 1);

// The grid row shown on the window's first row when the window shows a band
// of the grid's rows, or 0 when no band matches.
int matching_console_band(const ConsoleSnapshot& screen, const ExpectedGrid& grid);

}  // namespace sweet::test
