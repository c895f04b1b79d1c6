#include "console/vt/terminal_kind.hpp"

#include <gtest/gtest.h>

namespace sweet {
namespace {

TEST(TerminalKind, FromTheEnvironment) {
  struct Case {
    const char* colorterm;
    const char* no_color;
    const char* sty;
    const char* tmux;
    TerminalKind expected;
  };
  constexpr const char* kSty = "1234.pts-0.host";
  constexpr const char* kTmux = "/tmp/tmux-0/default,99,0";
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, {ColourMode::palette16, true}},
      {"truecolor", nullptr, nullptr, nullptr, {ColourMode::truecolor, true}},
      {"truecolor", "1", nullptr, nullptr, {ColourMode::none, true}},
      // GNU screen: COLORTERM inherited from the terminal outside is not followed.
      {nullptr, nullptr, kSty, nullptr, {ColourMode::palette16, false}},
      {"truecolor", nullptr, kSty, nullptr, {ColourMode::palette16, false}},
      {"24bit", nullptr, kSty, nullptr, {ColourMode::palette16, false}},
      {"truecolor", "1", kSty, nullptr, {ColourMode::none, false}},
      // tmux started inside GNU screen: tmux is the terminal drawn on.
      {"truecolor", nullptr, kSty, kTmux, {ColourMode::truecolor, true}},
      {nullptr, nullptr, nullptr, kTmux, {ColourMode::palette16, true}},
  };
  for (const Case& c : cases) {
    const TerminalKind kind =
        terminal_kind_from_environment(c.colorterm, c.no_color, c.sty, c.tmux);
    EXPECT_EQ(kind, c.expected) << (c.colorterm ? c.colorterm : "-") << " "
                                << (c.no_color ? c.no_color : "-") << " " << (c.sty ? "STY" : "-")
                                << " " << (c.tmux ? "TMUX" : "-");
  }
}

}  // namespace
}  // namespace sweet
