#pragma once
// Brings a terminal in line with the screen model: computes the bytes that
// turn what the terminal shows (as last drawn by this renderer) into what the
// model holds. Pure: no system calls.

#include <array>
#include <cstdint>
#include <string>

#include "console/cursor_motion.hpp"
#include "console/fold_layout.hpp"
#include "console/pen.hpp"
#include "console/screen.hpp"
#include "console/terminal_size.hpp"

namespace sweet {

// Whether a cell, as the terminal shows it in `mode`, is content: anything
// but a blank on the black background (without colour every blank looks
// alike, so none is content). Trailing non-content never folds a row.
bool is_content(Cell cell, ColourMode mode);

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

  // Where the grid stands on the terminal as of the last update: the folded
  // rows of a narrow terminal and the band shown of them (see fold_layout).
  const FoldLayout& layout() const { return layout_; }

 private:
  static constexpr int kRows = Screen::height;
  static constexpr int kColumns = Screen::width;
  // Enough for every terminal line the grid can take at any width, each as
  // wide as the terminal: 25 rows of at most 80 + width - 1 cells.
  static constexpr int kMostShownCells = kRows * (2 * kColumns - 2);

  struct Out;
  FoldLayout lay_out(const Screen& screen, TerminalSize size, FoldedLine previous_top,
                     bool fresh) const;
  Cell* shown_line(int line) { return shown_.data() + (line - 1) * layout_.width(); }
  void repaint_setup(Out& out, const Screen& screen);
  void replay_scrolls(Out& out, const Screen& screen);
  void shift_folded_lines(Out& out, const Screen& screen, const FoldLayout& now);
  // Moves the terminal's cursor the cheapest way, to `column` of terminal line `line`.
  void move_to(std::string& out, int line, int column);
  // Draws `want` at `column` of terminal line `line`.
  void draw_cell(Out& out, int line, int column, Cell want);
  // Draws what differs on terminal line `line`, which shows `place`.
  void draw_line(Out& out, const Screen& screen, int line, FoldedLine place);
  void place_cursor(Out& out, const Screen& screen);

  ColourMode mode_;
  bool valid_ = false;       // shown_ and the terminal's modes are known
  TerminalSize size_{0, 0};  // the size the terminal had at the last update
  FoldLayout layout_;        // the layout of the last update
  int shown_lines_ = 0;      // terminal lines that shown_ holds
  // What the terminal shows, line by line, layout_.width() cells a line.
  std::array<Cell, kMostShownCells> shown_{};
  int region_ = 0;     // bottom of the terminal's scroll region; 0 unknown
  int pen_ = -1;       // attribute the terminal draws with; -1 unknown
  CursorSpot cursor_;  // the terminal's cursor, where known
  bool cursor_shown_ = false;
  std::uint64_t scrolls_seen_ = 0;
  std::uint64_t clears_seen_ = 0;
};

}  // namespace sweet
