#pragma once
// The terminal's pen: the SGR bytes that make it draw in the colours and
// blinking of a cell attribute, in the colour mode the environment asks for.

#include <optional>
#include <string>

#include "console/layout/colour_mode.hpp"
#include "console/model/screen.hpp"

namespace sweet {

// COLORTERM truecolor or 24bit: exact 24-bit colours; NO_COLOR set and not
// empty: no colour at all. Either argument may be null (variable unset).
ColourMode colour_mode_from_environment(const char* colorterm, const char* no_color);

// The attribute a terminal draws with, as far as the program knows it:
// nullopt when not known (before the program has set one).
using Pen = std::optional<Attribute>;

// How the pen's colours are sent: the colour mode, and whether light grey
// text and black backgrounds are sent as the terminal's default colours
// (where those are exactly them: TerminalKind::defaults_are_grey_on_black).
struct PenColours {
  ColourMode mode = ColourMode::palette16;
  bool defaults_are_grey_on_black = false;
};

// Appends what changes the pen from `old` to `attr`: nothing when it draws
// that way already, everything from the reset on when `old` is not known.
void append_pen(std::string& out, Attribute attr, Pen old, PenColours colours);

}  // namespace sweet
