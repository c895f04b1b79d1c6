#pragma once
// The colour a cell of the terminal emulator reads as for a text colour, in
// each colour mode the renderer draws in.

#include "console/vt/pen.hpp"

namespace sweet::test {

// What palette_index reads for text colour `colour` (0 to 15): the
// terminal's sixteen colours count red, green, yellow, blue where the text
// palette counts blue, green, cyan, red; 24-bit colours read as the text
// palette's own numbers; without colour, the default colour (-1).
inline int expected_colour(ColourMode mode, int colour) {
  constexpr int kTerminalNumber[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  switch (mode) {
    case ColourMode::palette16:
      return kTerminalNumber[colour];
    case ColourMode::truecolor:
      return colour;
    case ColourMode::none:
      return -1;
  }
  return -3;
}

}  // namespace sweet::test
