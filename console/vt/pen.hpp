#pragma once
// The terminal's pen: the SGR bytes that make it draw in the colours and
// blinking of a cell attribute, in the colour mode the environment asks for.

#include <string>

#include "console/layout/colour_mode.hpp"

namespace sweet {

// COLORTERM truecolor or 24bit: exact 24-bit colours; NO_COLOR set and not
// empty: no colour at all. Either argument may be null (variable unset).
ColourMode colour_mode_from_environment(const char* colorterm, const char* no_color);

// Appends what changes the pen from attribute `old` (-1: not known) to
// `attr`: nothing when it draws that way already.
void append_pen(std::string& out, int attr, int old, ColourMode mode);

}  // namespace sweet
