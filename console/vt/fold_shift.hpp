#pragma once
// Where rows fold, neither a scroll nor a band move maps terminal lines one
// to one onto a scroll of the region. But the window's part of the band
// often still shows, some lines further down, much of what it has to show
// now: then scrolling the region up by that many lines and redrawing what
// still differs can be cheaper than redrawing all of it. Pure.

#include <cstdint>
#include <string>

#include "console/layout/fold_layout.hpp"
#include "console/model/screen.hpp"
#include "console/vt/drawn_terminal.hpp"

namespace sweet {

// A scroll of the region of lines 1 to `bottom` by `lines` line feeds;
// bottom 0 for none.
struct FoldShift {
  int bottom = 0;
  int lines = 0;
  friend bool operator==(const FoldShift&, const FoldShift&) = default;
};

// The scroll, if any, that brings `terminal`, which shows `screen` as it was
// laid out `before`, `scrolled` window scrolls ago, to show `screen` laid
// out `now` in the fewest bytes. The region ends where the window's part of
// the band ends now, or where it ended. Each plan is priced by the exact
// bytes of the rest of the update: the region, the move to its last line,
// the pens, the line feeds, the redrawing of what still differs, the cursor
// and the synchronized output around it. A scroll is planned only when
// strictly cheaper than none, the region ending where it ends now when both
// cost the same.
FoldShift plan_fold_shift(const Screen& screen, const FoldLayout& before, const FoldLayout& now,
                          std::uint64_t scrolled, const DrawnTerminal& terminal);

// Appends `shift` (nothing for none): the region set where it is not there
// yet, then each line feed in the pen of the line it makes for `now`, the
// colours of the blanks that end what that line will show (which are those
// its screen row was scrolled in with), or the current pen when it ends in
// none.
void apply_fold_shift(std::string& out, DrawnTerminal& terminal, const Screen& screen,
                      const FoldLayout& now, FoldShift shift);

}  // namespace sweet
