#include "program/command_line.hpp"

#include <gtest/gtest.h>

#include "console/console_binding.hpp"
#include "tests/support/expected_answers.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sweet {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, WhatTheArgumentsAskFor) {
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    std::string_view refused;
  };
  const Case cases[] = {
      {{}, Action::play, ""},
      {{"--help"}, Action::help, ""},
      {{"--version"}, Action::version, ""},
      {{"--help", "--version"}, Action::help, ""},
      {{"--version", "--help"}, Action::version, ""},
      {{"--help", "--help"}, Action::help, ""},
      {{"-x"}, Action::refuse, "-x"},
      {{""}, Action::refuse, ""},
      {{"-h"}, Action::refuse, "-h"},
      {{"--hel"}, Action::refuse, "--hel"},
      {{"--HELP"}, Action::refuse, "--HELP"},
      {{"--help="}, Action::refuse, "--help="},
      {{"--"}, Action::refuse, "--"},
      {{"help"}, Action::refuse, "help"},
      {{"--help", "extra"}, Action::refuse, "extra"},
      {{"--version", "--help", "-v", "-w"}, Action::refuse, "-v"},
      {{"first", "--help"}, Action::refuse, "first"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string_view a : c.arguments) shown.append("[").append(a).append("]");
    const CommandLine got = parse_command_line(c.arguments);
    EXPECT_EQ(got.action, c.action) << shown;
    EXPECT_EQ(got.refused, c.refused) << shown;
  }
}

// Each text whole, its final line end too: without it the shell's prompt
// would be glued to the last line. The help is this build's platform's, with
// the lines its binding gives: a page's names no Ctrl+Z and no TERM.
TEST(CommandLine, HelpAndVersionTextsAreExactlyTheAnswers) {
  EXPECT_EQ(help_text(console_help()), test::kExpectedHelp);
  EXPECT_EQ(version_text(), test::kExpectedVersion);
}

TEST(CommandLine, ArgumentsAreShownWithControlBytesEscaped) {
  struct Case {
    std::string_view bytes;
    std::string_view shown;
  };
  const Case cases[] = {
      {"-x", "-x"},
      {"", ""},
      {"a b'c\"~", "a b'c\"~"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
      {std::string_view("\0z", 2), "\\x00z"},
      {"\x7f", "\\x7f"},
      {"\\x1b", "\\\\x1b"},                            // a backslash cannot forge an escape
      {"\xc3\xa9t\xc3\xa9 \xe2\x99\xa5 \xf0\x9f\x98\x80", "\xc3\xa9t\xc3\xa9 \xe2\x99\xa5 \xf0\x9f\x98\x80"},
      {"\xc2\xa0", "\xc2\xa0"},                        // U+00A0, the first shown as it is
      {"\xc2\x9b" "1m", "\\xc2\\x9b" "1m"},            // U+009B, CSI as a C1 control
      {"\xc2\x85", "\\xc2\\x85"},                      // U+0085, NEL
      {"\x9b" "1m", "\\x9b" "1m"},                     // CSI as a lone byte
      {"\xc0\x9b", "\\xc0\\x9b"},                      // overlong
      {"\xe0\x82\x9b", "\\xe0\\x82\\x9b"},             // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},             // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},    // beyond U+10FFFF
      {"\xe2\x99", "\\xe2\\x99"},                      // cut short at the end
      {"\xe2\x99z", "\\xe2\\x99z"},                    // cut short before a letter
      {"\xe2\x1b[2J", "\\xe2\\x1b[2J"},                // the lead byte does not swallow ESC
      {"\xff\xfe", "\\xff\\xfe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_argument(c.bytes), c.shown) << shown_argument(c.shown);
  }
}

// Whatever byte the argument holds, the refusal is one line of printable
// ASCII: nothing in it can move the cursor, clear or retitle the terminal. A
// byte from 0x80 on, followed here by a lead byte, is never valid UTF-8.
TEST(CommandLine, RefusalIsOneLineOfPrintableAsciiForEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string line =
        refusal_line(std::string("-").append(1, static_cast<char>(byte)).append("\xc2"));
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << byte << " gives " << int{c} << " at " << i;
    }
  }
  EXPECT_EQ(refusal_line("-x"),
            "sweethearometer: unknown argument '-x'; try 'sweethearometer --help'\n");
}

}  // namespace
}  // namespace sweet
