#include "console/posix/raw_terminal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sweet {
namespace {

TEST(ConsoleProblem, NamesWhatIsMissing) {
  struct Case {
    bool input;
    bool output;
    const char* term;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {true, true, "xterm-256color", std::nullopt},
      {true, true, nullptr, std::nullopt},  // unset TERM: a VT terminal
      {true, true, "", std::nullopt},
      {true, true, "dumber", std::nullopt},
      {true, true, "dumb", "the terminal cannot show a full screen (TERM is dumb)"},
      {false, true, "xterm", "standard input is not a terminal"},
      {true, false, "xterm", "standard output is not a terminal"},
      {false, false, "dumb", "standard input is not a terminal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console_problem(c.input, c.output, c.term), c.expected)
        << c.input << c.output << (c.term ? c.term : "(unset)");
  }
}

// Settings as a line-editing shell leaves them.
termios cooked() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IXANY | IMAXBEL | IUTF8 | BRKINT | ISTRIP | INLCR | IGNCR;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CREAD | CS7 | PARENB;
  t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN | ECHONL;
  t.c_cc[VINTR] = 3;
  t.c_cc[VQUIT] = 28;
  t.c_cc[VSUSP] = 26;
  t.c_cc[VERASE] = 127;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 5;
  return t;
}

TEST(RawSettings, KeysArriveOneByOneUntranslated) {
  const termios raw = raw_settings(cooked());
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(raw.c_cflag & PARENB, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
}

TEST(RawSettings, OnlyInterruptAndSuspendRaiseSignals) {
  const termios raw = raw_settings(cooked());
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  EXPECT_NE(raw.c_lflag & NOFLSH, 0u) << "Ctrl+C must not drop output not yet shown";
  EXPECT_EQ(raw.c_cc[VINTR], 3);
  EXPECT_EQ(raw.c_cc[VSUSP], 26);
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
}

TEST(RawSettings, KeepsWhatItNeedNotChange) {
  const termios found = cooked();
  const termios raw = raw_settings(found);
  EXPECT_NE(raw.c_iflag & IUTF8, 0u);
  EXPECT_NE(raw.c_cflag & CREAD, 0u);
  EXPECT_EQ(raw.c_cc[VERASE], 127);
}

// Whatever the user's output processing, a line feed reaches the terminal
// as a line feed alone.
TEST(RawSettings, NoOutputProcessing) {
  for (const tcflag_t found : {tcflag_t{OPOST | ONLCR}, tcflag_t{OPOST}, tcflag_t{0}}) {
    termios t = cooked();
    t.c_oflag = found;
    EXPECT_EQ(raw_settings(t).c_oflag & OPOST, 0u) << found;
  }
}

TEST(SizeOrDefault, FallsBackPerDimension) {
  EXPECT_EQ(size_or_default(30, 100), (DisplaySize{30, 100}));
  EXPECT_EQ(size_or_default(0, 0), (DisplaySize{24, 80}));
  EXPECT_EQ(size_or_default(0, 132), (DisplaySize{24, 132}));
  EXPECT_EQ(size_or_default(50, 0), (DisplaySize{50, 80}));
}

}  // namespace
}  // namespace sweet
