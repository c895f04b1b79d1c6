// The help's lines for the Windows console: Ctrl+Break, and Alt with the
// numeric keypad; no environment variable plays a part there.

#include "console/console_binding.hpp"

namespace sweet {

ConsoleHelp console_help() {
  return {
      .keys = "  Ctrl+Break  the same\n"
              "  Alt+digits  on the numeric keypad: the code page 437 character of the number\n",
      .environment = "",
      .cannot_start = "  1  standard input or output is not a console, or the text of --help\n"
                      "     or --version could not be written\n",
  };
}

}  // namespace sweet
