#pragma once
// Brings a terminal in line with the screen model: decides the bytes that
// turn what the terminal shows into what the model holds. What the terminal
// holds is kept by a DrawnTerminal, which every byte sent goes through.
// Pure: no system calls.

#include <cstdint>
#include <string>

#include "console/layout/display_size.hpp"
#include "console/layout/fold_layout.hpp"
#include "console/model/screen.hpp"
#include "console/model/shown_changes.hpp"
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

  DrawnTerminal terminal_;  // what the terminal holds as of the last update
  FoldLayout layout_;       // the layout of the last update
  ShownChanges shown_;      // the screen's scrolls and clears drawn so far
};

}  // namespace sweet
