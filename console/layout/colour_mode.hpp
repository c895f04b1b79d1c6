#pragma once
// How much colour a display shows of the cell attributes: the sixteen text
// colours in the display's own numbering, their exact 24-bit values, or none
// (only blinking remains).

namespace sweet {

enum class ColourMode { palette16, truecolor, none };

}  // namespace sweet
