#pragma once
// A cell of the terminal: `line` counts the terminal's rows from its first
// (1), `column` its columns from the left (1); 0 for one not known.

namespace sweet {

struct DisplaySpot {
  int line = 0;
  int column = 0;
  friend bool operator==(const DisplaySpot&, const DisplaySpot&) = default;
};

}  // namespace sweet
