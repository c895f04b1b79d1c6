// The help's lines in a web page: no key beyond those every console has (the
// page has no job control), no environment; the page's terminal must be there.

#include "console/console_binding.hpp"

namespace sweet {

ConsoleHelp console_help() {
  return {
      .keys = "",
      .environment = "",
      .cannot_start = "  1  the page has no terminal to draw on, or the text of --help or\n"
                      "     --version could not be written\n",
  };
}

}  // namespace sweet
