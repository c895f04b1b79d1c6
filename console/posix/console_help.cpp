// The help's lines for a terminal: job control, and the environment the
// terminal's kind and colours are read from.

#include "console/console_binding.hpp"

namespace sweet {

ConsoleHelp console_help() {
  return {
      .keys = "  Ctrl+Z      suspends it; 'fg' resumes it and redraws the screen\n",
      .environment = "Environment:\n"
                     "  TERM        must not be 'dumb'; unset is taken as a VT terminal\n"
                     "  COLORTERM   'truecolor' or '24bit': the exact 24-bit colours\n"
                     "  NO_COLOR    set and not empty: no colour at all\n"
                     "\n",
      .cannot_start = "  1  standard input or output is not a terminal, TERM is dumb, or the\n"
                      "     text of --help or --version could not be written\n",
  };
}

}  // namespace sweet
