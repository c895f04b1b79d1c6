#pragma once
// The comparison of the program's expected grid with what a VtermScreen shows.

#include <string>

#include "tests/support/expected_grid_model.hpp"
#include "tests/posix/vterm_screen.hpp"

namespace sweet::test {

// How the program's colour attributes reach the terminal.
enum class ColourCheck {
  palette16,  // SGR 30-37 / 90-97 / 40-47: indexed colours
  truecolor,  // exact 24-bit colours of the standard text palette
  none,       // no colour at all: the terminal's default colours
};

// Empty when the screen shows the grid with grid row `first_row` on terminal
// row 1 (the columns that fit; cells beyond the grid must be blank);
// otherwise the first differences. Blank cells are compared by background only.
std::string grid_differences(const VtermScreen& screen, const ExpectedGrid& grid,
                             ColourCheck colours, int first_row = 1);

// The grid row shown on terminal row 1 when the screen shows a band of the
// grid's rows, or 0 when no band matches.
int matching_band(const VtermScreen& screen, const ExpectedGrid& grid, ColourCheck colours);

}  // namespace sweet::test
