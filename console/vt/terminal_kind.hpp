#pragma once
// What the environment tells about the terminal the program draws on, beyond
// what every VT terminal does: the colours it takes, whether an erase fills
// cells with the pen's background colour, whether the cursor's colour can be
// set and set back, and whether its default colours are the palette's light
// grey on black. Pure.

#include "console/vt/pen.hpp"

namespace sweet {

struct TerminalKind {
  ColourMode colours = ColourMode::palette16;
  // Whether an erase (the whole screen, the line a scroll brings in) leaves
  // blanks in the pen's background colour. Where it does not, they are in
  // the terminal's default colours and the program paints them itself.
  bool erase_takes_background = true;
  // Whether the cursor is made light grey while the program runs: only where
  // the terminal can also be told to give it back its own colour.
  bool sets_cursor_colour = true;
  // Whether the terminal's default colours are exactly the text palette's
  // light grey on black (a terminal whose theme the program sets, as the
  // web page's). Light grey text and black backgrounds are then drawn in the
  // default colours: the same to see, and such a terminal skips the blanks
  // at a line's end when they are in its default colours, so drawing a
  // mostly blank screen costs it far less.
  bool defaults_are_grey_on_black = false;
  friend bool operator==(const TerminalKind&, const TerminalKind&) = default;
};

// From the environment variables, each null when unset: TERM; COLORTERM and
// NO_COLOR as colour_mode_from_environment reads them; STY, set inside
// GNU screen, and TMUX, set inside tmux (which may run inside screen and
// then is the terminal the program draws on). GNU screen by default has no
// background-colour erase and, in its version 4, no 24-bit colour.
// rxvt-unicode (TERM rxvt*) has no way to give the cursor its own colour
// back: it shows the end of that request as a stray backslash.
TerminalKind terminal_kind_from_environment(const char* term, const char* colorterm,
                                            const char* no_color, const char* sty,
                                            const char* tmux);

}  // namespace sweet
