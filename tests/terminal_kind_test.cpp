/*
 * Checks how five environment values (TERM, COLORTERM, NO_COLOR, STY, TMUX) are turned into one
 * TerminalKind. A table pairs each combination with the expected result, and a single loop passes
 * every row to terminal_kind_from_environment and compares the whole value. The values go in as
 * arguments, so the test neither reads nor changes the environment it runs in.
 */
#include "console/vt/terminal_kind.hpp"

#include <gtest/gtest.h>

namespace sweet {
namespace {

TEST(TerminalKind, FromTheEnvironment) {
  struct Case {
    // Null stands for a variable that is not set; a null TERM gives the same result here as
    // xterm-256color.
    const char* term;
    const char* colorterm;
    const char* no_color;
    const char* sty;
    const char* tmux;
    // In the rows below the first flag is false just where STY is set and TMUX is not, and the
    // second just where TERM begins with "rxvt".
    TerminalKind expected;
  };
  constexpr const char* kXterm = "xterm-256color";
  constexpr const char* kRxvt = "rxvt-unicode-256color";
  constexpr const char* kSty = "1234.pts-0.host";
  constexpr const char* kTmux = "/tmp/tmux-0/default,99,0";
  const Case cases[] = {
      {kXterm, nullptr, nullptr, nullptr, nullptr, {ColourMode::palette16, true, true}},
      {nullptr, nullptr, nullptr, nullptr, nullptr, {ColourMode::palette16, true, true}},
      {kXterm, "truecolor", nullptr, nullptr, nullptr, {ColourMode::truecolor, true, true}},
      {kXterm, "truecolor", "1", nullptr, nullptr, {ColourMode::none, true, true}},
      // GNU screen: COLORTERM inherited from the terminal outside is not followed.
      {"screen", nullptr, nullptr, kSty, nullptr, {ColourMode::palette16, false, true}},
      {"screen", "truecolor", nullptr, kSty, nullptr, {ColourMode::palette16, false, true}},
      {"screen.xterm", "24bit", nullptr, kSty, nullptr, {ColourMode::palette16, false, true}},
      {"screen", "truecolor", "1", kSty, nullptr, {ColourMode::none, false, true}},
      // tmux started inside GNU screen: tmux is the terminal drawn on.
      {"tmux-256color", "truecolor", nullptr, kSty, kTmux, {ColourMode::truecolor, true, true}},
      {"tmux-256color", nullptr, nullptr, nullptr, kTmux, {ColourMode::palette16, true, true}},
      // rxvt-unicode cannot give the cursor its own colour back.
      {kRxvt, nullptr, nullptr, nullptr, nullptr, {ColourMode::palette16, true, false}},
      {"rxvt-unicode", "24bit", nullptr, nullptr, nullptr, {ColourMode::truecolor, true, false}},
      {"rxvt", nullptr, "1", nullptr, nullptr, {ColourMode::none, true, false}},
  };
  for (const Case& c : cases) {
    const TerminalKind kind =
        terminal_kind_from_environment(c.term, c.colorterm, c.no_color, c.sty, c.tmux);
    // STY and TMUX are shown by name alone, since the rows differ only in whether they are set.
    EXPECT_EQ(kind, c.expected) << (c.term ? c.term : "-") << " "
                                << (c.colorterm ? c.colorterm : "-") << " "
                                << (c.no_color ? c.no_color : "-") << " " << (c.sty ? "STY" : "-")
                                << " " << (c.tmux ? "TMUX" : "-");
  }
}

}  // namespace
}  // namespace sweet
