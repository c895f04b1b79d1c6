#include "console/vt/terminal_kind.hpp"

namespace sweet {

TerminalKind terminal_kind_from_environment(const char* colorterm, const char* no_color,
                                            const char* sty, const char* tmux) {
  const bool gnu_screen = sty != nullptr && tmux == nullptr;
  if (!gnu_screen) return TerminalKind{colour_mode_from_environment(colorterm, no_color), true};
  return TerminalKind{colour_mode_from_environment(nullptr, no_color), false};
}

}  // namespace sweet
