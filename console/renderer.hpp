#pragma once
// Brings a terminal in line with the screen model: computes the bytes that
// turn what the terminal shows (as last drawn by this renderer) into what the
// model holds. Pure: no system calls.

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.hpp"

namespace sweet {

enum class ColourMode { palette16, truecolor, none };

// COLORTERM truecolor or 24bit: exact 24-bit colours; NO_COLOR set and not
// empty: no colour at all. Either argument may be null (variable unset).
ColourMode colour_mode_from_environment(const char* colorterm, const char* no_color);

struct TerminalSize {
  int rows = 24;
  int columns = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

class Renderer {
 public:
  explicit Renderer(ColourMode mode) : mode_(mode) {}

  // Bytes that take the terminal over: autowrap off, cursor hidden.
  std::string take_over() const;
  // Bytes that bring the terminal up to date with `screen`; one write's worth.
  std::string update(const Screen& screen, TerminalSize size);
  // The terminal's content is unknown (start, resize, resume): the next
  // update repaints everything.
  void invalidate();
  // Bytes that give the terminal back after the last update: colours reset,
  // scroll region reset, autowrap on, cursor visible right after the
  // program's last output (on a new line below when a deferred scroll is
  // outstanding). Precomputed so a signal handler can write them.
  std::string give_back(const Screen& screen, TerminalSize size) const;

  // The screen row shown on the terminal's first row. 1 unless the terminal
  // has fewer rows than the grid; then the band of rows shown follows the
  // cursor.
  int view_top() const { return top_; }

 private:
  static constexpr int kRows = Screen::height;
  static constexpr int kColumns = Screen::width;
  // The part of the terminal the grid is drawn on, in terminal coordinates
  // (row t shows screen row top_ + t - 1).
  using Row = std::array<Cell, kColumns>;
  using Grid = std::array<Row, kRows>;

  struct Out;
  void repaint_setup(Out& out, const Screen& screen);
  void replay_scrolls(Out& out, const Screen& screen);
  void move_right(std::string& out, const Row& shown, int column) const;
  void draw_row(Out& out, const Screen& screen, int terminal_row);
  void place_cursor(Out& out, const Screen& screen);

  ColourMode mode_;
  bool valid_ = false;       // shown_ and the terminal's modes are known
  TerminalSize size_{0, 0};  // the size the terminal had at the last update
  int top_ = 1;
  Grid shown_{};        // what the terminal shows, as cells
  int pen_ = -1;        // attribute the terminal draws with; -1 unknown
  int cursor_row_ = 0;  // the terminal's cursor; 0 unknown
  int cursor_column_ = 0;
  bool cursor_shown_ = false;
  std::uint64_t scrolls_seen_ = 0;
  std::uint64_t clears_seen_ = 0;
};

}  // namespace sweet
