#pragma once
// What the environment tells about the terminal the program draws on, beyond
// what every VT terminal does: the colours it takes, and whether an erase
// fills cells with the pen's background colour. Pure.

#include "console/vt/pen.hpp"

namespace sweet {

struct TerminalKind {
  ColourMode colours = ColourMode::palette16;
  // Whether an erase (the whole screen, the line a scroll brings in) leaves
  // blanks in the pen's background colour. Where it does not, they are in
  // the terminal's default colours and the program paints them itself.
  bool erase_takes_background = true;
  friend bool operator==(const TerminalKind&, const TerminalKind&) = default;
};

// From the environment variables, each null when unset: COLORTERM and
// NO_COLOR as colour_mode_from_environment reads them; STY, set inside
// GNU screen, and TMUX, set inside tmux (which may run inside screen and
// then is the terminal the program draws on). GNU screen by default has no
// background-colour erase and, in its version 4, no 24-bit colour.
TerminalKind terminal_kind_from_environment(const char* colorterm, const char* no_color,
                                            const char* sty, const char* tmux);

}  // namespace sweet
