#include "program/command_line.hpp"

#include <cstddef>
#include <cstdio>
#include <optional>

#include "console/console_binding.hpp"
#include "console/model/utf8.hpp"

namespace sweet {
namespace {

// The help in the parts every platform shares; the binding gives the rest
// (console_help): its keys, its environment, why it cannot start.
constexpr std::string_view kHelpUsage =
    "Usage: sweethearometer [--help | --version]\n"
    "\n"
    "A love-match calculator for the terminal. It clears the screen, asks for\n"
    "two names over and over, counts how often the letters L, O, V, E and S\n"
    "occur in both together, and shows the match as a percentage. Leave both\n"
    "names empty to end.\n"
    "\n"
    "Keys:\n"
    "  Enter       ends a name\n"
    "  Backspace   erases the last character; Escape erases the whole name\n"
    "  Ctrl+C      ends the program at once, leaving the screen as it is\n";

constexpr std::string_view kHelpOptions =
    "\n"
    "Options:\n"
    "  --help      shows this help and exits\n"
    "  --version   shows the version, the copyright and the license and exits\n"
    "\n";

constexpr std::string_view kHelpEnded =
    "Exit status:\n"
    "  0  the program ended by itself (both names empty, Ctrl+C, an error\n"
    "     report on the screen), or --help or --version answered\n";

constexpr std::string_view kHelpWrongArgument = "  2  an unknown argument\n";

bool printable_ascii(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7f;
}

// The length of the valid UTF-8 sequence of a character from U+00A0 on at the
// start of `bytes` (C1 controls excluded), or 0.
std::size_t shown_character_length(std::string_view bytes) {
  const std::optional<Utf8Character> character = decode_utf8(bytes);
  if (!character || character->code_point < 0xA0) return 0;
  return character->length;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine command;
  for (const std::string_view argument : arguments) {
    CommandLine::Action asked = CommandLine::Action::refuse;
    if (argument == "--help") asked = CommandLine::Action::help;
    if (argument == "--version") asked = CommandLine::Action::version;
    if (asked == CommandLine::Action::refuse) return {CommandLine::Action::refuse, argument};
    if (command.action == CommandLine::Action::play) command.action = asked;
  }
  return command;
}

std::string help_text(const ConsoleHelp& platform) {
  std::string help;
  for (const std::string_view part : {kHelpUsage, platform.keys, kHelpOptions, platform.environment,
                                      kHelpEnded, platform.cannot_start, kHelpWrongArgument}) {
    help += part;
  }
  return help;
}

std::string version_text() {
  return "sweethearometer " SWEET_VERSION
         "\n"
         "Copyright (C) 2026 the sweethearometer authors\n"
         // Where each way of getting the program puts the license's text.
         "MIT License (https://opensource.org/licenses/MIT); its text is in the\n"
         "license that came with this program:\n"
         "  LICENSE.txt in the Windows zip,\n"
         "  LICENSE in a Linux tarball and in the web page's zip,\n"
         "  /usr/share/doc/sweethearometer/copyright from the Debian package,\n"
         "  share/doc/sweethearometer/LICENSE below the prefix of make install.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string refusal_line(std::string_view argument) {
  return "sweethearometer: unknown argument '" + shown_argument(argument) +
         "'; try 'sweethearometer --help'\n";
}

std::string shown_argument(std::string_view bytes) {
  std::string shown;
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    std::size_t taken = 1;
    if (byte == '\\') {
      shown += "\\\\";
    } else if (printable_ascii(byte)) {
      shown += bytes[0];
    } else if (const std::size_t length = shown_character_length(bytes); length > 0) {
      shown.append(bytes.substr(0, length));
      taken = length;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    }
    bytes.remove_prefix(taken);
  }
  return shown;
}

}  // namespace sweet
