#pragma once
// The size of the terminal the grid is drawn on, in character cells.

namespace sweet {

struct DisplaySize {
  int rows = 24;
  int columns = 80;
  friend bool operator==(const DisplaySize&, const DisplaySize&) = default;
};

}  // namespace sweet
