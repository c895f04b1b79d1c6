#pragma once
// The answers to --help and --version exactly as a user gets them, written out
// here rather than taken from the functions that make them, so a change to
// either text (a lost final line end included) shows in the tests.

#include <string_view>

namespace sweet::test {

#if defined(_WIN32)
inline constexpr std::string_view kExpectedHelp =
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
    "  Ctrl+C      ends the program at once, leaving the screen as it is\n"
    "  Ctrl+Break  the same\n"
    "  Alt+digits  on the numeric keypad: the code page 437 character of the number\n"
    "\n"
    "Options:\n"
    "  --help      shows this help and exits\n"
    "  --version   shows the version, the copyright and the license and exits\n"
    "\n"
    "Exit status:\n"
    "  0  the program ended by itself (both names empty, Ctrl+C, an error\n"
    "     report on the screen), or --help or --version answered\n"
    "  1  standard input or output is not a console, or the text of --help\n"
    "     or --version could not be written\n"
    "  2  an unknown argument\n";
#elif defined(__EMSCRIPTEN__)
inline constexpr std::string_view kExpectedHelp =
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
    "  Ctrl+C      ends the program at once, leaving the screen as it is\n"
    "\n"
    "Options:\n"
    "  --help      shows this help and exits\n"
    "  --version   shows the version, the copyright and the license and exits\n"
    "\n"
    "Exit status:\n"
    "  0  the program ended by itself (both names empty, Ctrl+C, an error\n"
    "     report on the screen), or --help or --version answered\n"
    "  1  the page has no terminal to draw on, or the text of --help or\n"
    "     --version could not be written\n"
    "  2  an unknown argument\n";
#else
inline constexpr std::string_view kExpectedHelp =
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
    "  Ctrl+C      ends the program at once, leaving the screen as it is\n"
    "  Ctrl+Z      suspends it; 'fg' resumes it and redraws the screen\n"
    "\n"
    "Options:\n"
    "  --help      shows this help and exits\n"
    "  --version   shows the version, the copyright and the license and exits\n"
    "\n"
    "Environment:\n"
    "  TERM        must not be 'dumb'; unset is taken as a VT terminal\n"
    "  COLORTERM   'truecolor' or '24bit': the exact 24-bit colours\n"
    "  NO_COLOR    set and not empty: no colour at all\n"
    "\n"
    "Exit status:\n"
    "  0  the program ended by itself (both names empty, Ctrl+C, an error\n"
    "     report on the screen), or --help or --version answered\n"
    "  1  standard input or output is not a terminal, TERM is dumb, or the\n"
    "     text of --help or --version could not be written\n"
    "  2  an unknown argument\n";
#endif

// SWEET_PROJECT_VERSION: the project's version, given by the build.
inline constexpr std::string_view kExpectedVersion =
    "sweethearometer " SWEET_PROJECT_VERSION "\n"
    "Copyright (C) 2026 the sweethearometer authors\n"
    "MIT License (https://opensource.org/licenses/MIT); its text is in the\n"
    "license that came with this program:\n"
    "  LICENSE.txt in the Windows zip,\n"
    "  LICENSE in a Linux tarball and in the web page's zip,\n"
    "  /usr/share/doc/sweethearometer/copyright from the Debian package,\n"
    "  share/doc/sweethearometer/LICENSE below the prefix of make install.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace sweet::test
