#pragma once
// The command line: what the arguments ask for, and the texts given in
// answer. Pure: main does the writing.

#include <span>
#include <string>
#include <string_view>

namespace sweet {

struct ConsoleHelp;  // console/console_binding.hpp

struct CommandLine {
  enum class Action { play, help, version, refuse };
  Action action = Action::play;
  std::string_view refused;  // refuse: the first argument not understood
};

// The arguments after the program's name. None plays; --help and --version
// answer (the first of them decides); any other argument is refused, even
// after one of those two, so a mistyped command is never half obeyed.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// For standard output, each ending in a line end. The help holds the
// platform's own lines, which its console binding gives (console_help).
std::string help_text(const ConsoleHelp& platform);
std::string version_text();

// The one line for standard error naming a refused argument; control bytes
// in it are shown escaped, so the argument cannot steer the terminal.
std::string refusal_line(std::string_view argument);

// The bytes as they can be shown on a terminal: printable ASCII and valid
// UTF-8 characters from U+00A0 on as they are, a backslash doubled, and every
// other byte (C0 and C1 controls, DEL, broken UTF-8) as \xHH.
std::string shown_argument(std::string_view bytes);

}  // namespace sweet
