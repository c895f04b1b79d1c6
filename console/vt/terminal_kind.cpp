/*
 * Turns environment values passed in by the caller into terminal traits;
 * defaults_are_grey_on_black keeps its default, false.
 */
#include "console/vt/terminal_kind.hpp"

#include <string_view>

namespace sweet {

TerminalKind terminal_kind_from_environment(const char* term, const char* colorterm,
                                            const char* no_color, const char* sty,
                                            const char* tmux) {
  const bool gnu_screen = sty != nullptr && tmux == nullptr;
  // Null is tested first because a string_view cannot be built from it; a TERM under four
  // characters simply fails to match.
  const bool rxvt = term != nullptr && std::string_view(term).substr(0, 4) == "rxvt";
  TerminalKind kind;
  // Inside GNU screen COLORTERM counts as unset, while NO_COLOR still applies.
  kind.colours = colour_mode_from_environment(gnu_screen ? nullptr : colorterm, no_color);
  kind.erase_takes_background = !gnu_screen;
  kind.sets_cursor_colour = !rxvt;
  return kind;
}

}  // namespace sweet
