#pragma once
// The size of the terminal the grid is drawn on, in character cells.

namespace sweet {

struct TerminalSize {
  int rows = 24;
  int columns = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

}  // namespace sweet
