#pragma once
// Brings a terminal in line with the screen model: decides the bytes that
// turn what the terminal shows into what the model holds. What the terminal
// holds is kept by a DrawnTerminal, which every byte sent goes through.
// Pure: no system calls.

#include <array>
#include <cstdint>
#include <string>

#include "console/layout/display_size.hpp"
#include "console/layout/fold_layout.hpp"
#include "console/model/screen.hpp"
#include "console/model/shown_changes.hpp"
#include "console/vt/band_drawing.hpp"
#include "console/vt/drawn_terminal.hpp"
#include "console/vt/pen.hpp"
#include "console/vt/terminal_kind.hpp"

namespace sweet {

class Renderer {
 public:
  explicit Renderer(TerminalKind kind) : terminal_(kind) {}
  // For tests and benchmarks: a terminal whose erases take the pen's background.
  explicit Renderer(ColourMode mode) : Renderer(TerminalKind{mode, true}) {}

  // Bytes that bring the terminal up to date with `screen`; one write's worth.
  std::string update(const Screen& screen, DisplaySize size);
  // The terminal's content is unknown (start, resize, resume): the next
  // update repaints everything, and takes the terminal over first (autowrap
  // off, cursor hidden).
  void invalidate();
  // The bytes that undo the take-over after the last update: colours reset,
  // the cursor's colour the terminal's own again (where the take-over set it),
  // scroll region reset, autowrap on, cursor visible right after the
  // program's last output (on a new line below when a deferred scroll is
  // outstanding). Precomputed so a signal handler can write them.
  std::string restore_bytes(const Screen& screen, DisplaySize size) const;

  // For tests: where the grid stands on the terminal as of the last update,
  // the folded rows of a narrow terminal and the band shown of them.
  const FoldLayout& layout() const { return layout_; }

 private:
  struct Out;
  void repaint_setup(Out& out, const Screen& screen, DisplaySize size);
  void replay_scrolls(Out& out, const Screen& screen);
  void shift_folded_lines(Out& out, const Screen& screen, const FoldLayout& now);
  // Which rows hold what they held at the last update, and the extents of
  // the others worked out anew. A key's echo changes one row: the rest need
  // no look, which keeps an update's work to what changed.
  RowsShown compare_rows(const Screen& screen);
  void keep_rows(const Screen& screen, const RowsShown& unchanged);

  DrawnTerminal terminal_;  // what the terminal holds as of the last update
  FoldLayout layout_;       // the layout of the last update
  ShownChanges shown_;      // the screen's scrolls and clears drawn so far
  // The screen's rows as of the last update, with their extents; whether
  // that update left every line as its layout shows them (no update since
  // the terminal was forgotten, or a size with no room, leaves it so).
  std::array<std::array<Cell, Screen::width>, Screen::height> rows_{};
  RowExtents extents_{};
  bool rows_known_ = false;
  bool band_drawn_ = false;
};

}  // namespace sweet
