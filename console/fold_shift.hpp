#pragma once
// Where rows fold, neither a scroll nor a band move maps terminal lines one
// to one onto a scroll of the region. But the window's part of the band
// often still shows, some lines further down, much of what it has to show
// now: then scrolling the region up by that many lines and redrawing what
// still differs is cheaper than redrawing all of it. Pure.

#include <cstdint>

#include "console/drawn_terminal.hpp"
#include "console/fold_layout.hpp"
#include "console/screen.hpp"

namespace sweet {

// A scroll of the region of lines 1 to `bottom` by `lines` line feeds;
// bottom 0 when no scroll pays.
struct FoldShift {
  int bottom = 0;
  int lines = 0;
  friend bool operator==(const FoldShift&, const FoldShift&) = default;
};

// The scroll, if any, that saves the most bytes in bringing `terminal`,
// which shows `screen` as it was laid out `before`, `scrolled` window
// scrolls ago, to show `screen` laid out `now`. The region ends where the
// window's part of the band ends now, or where it ended. Its price is the
// exact bytes of the region, the move to its last line, the pens and the
// line feeds (each counted as two, as output processing may make it CR LF);
// its saving, the glyph bytes of the cells that no longer need redrawing.
FoldShift plan_fold_shift(const Screen& screen, const FoldLayout& before, const FoldLayout& now,
                          std::uint64_t scrolled, const DrawnTerminal& terminal);

// The pen of the blank line a line feed makes for terminal line `line` of
// `now`: the colours of the blanks that end what it will show, which are
// those its screen row was scrolled in with; `current` (the terminal's pen,
// -1: not known) when it ends in none.
int new_line_pen(const Screen& screen, const FoldLayout& now, int line, int current,
                 ColourMode mode);

}  // namespace sweet
