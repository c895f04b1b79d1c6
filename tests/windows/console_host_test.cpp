// The console host against a small program of its own: what it types
// arrives as the keys a user presses, what it reads back is every cell in
// its colours with the cursor, and the break keys, size changes, exit status
// and redirected standard handles reach the program as they do on Windows.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "tests/windows/console_grid.hpp"
#include "tests/windows/console_host.hpp"

namespace sweet::test {
namespace {

constexpr int kEchoColour = 14;  // yellow on black
constexpr DWORD kEchoInputMode = ENABLE_WINDOW_INPUT;

std::vector<std::wstring> echo_program() {
  return {windows_path(SWEET_ECHO_PROGRAM)};
}

// The echo program's title: four cells of four colour pairs.
ExpectedGrid titled() {
  ExpectedGrid g;
  g.put(1, 1, "E", 12);
  g.put(1, 2, "c", 14);
  g.put_background(1, 2, 1, 1);
  g.put(1, 3, "h", 15);
  g.put_background(1, 3, 1, 2);
  g.put(1, 4, "o", 0);
  g.put_background(1, 4, 1, 7);
  g.set_cursor(3, 1);
  return g;
}

::testing::AssertionResult shows(ConsoleHost& host, const ExpectedGrid& g) {
  if (host.wait_until([&](const ConsoleSnapshot& s) { return console_differences(s, g).empty(); })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << console_differences(host.last(), g)
                                       << host.failure_message();
}

// The program has set its own input mode: it reads key events from now on.
::testing::AssertionResult taken_over(ConsoleHost& host) {
  if (host.wait_until([](const ConsoleSnapshot& s) { return s.input_mode == kEchoInputMode; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << host.failure_message();
}

struct SizeCase {
  const char* name;
  ConsoleSize size;
  std::function<void(ConsoleHost&)> before;  // what happens on the console before the program
  int window_top;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

class ConsoleSizes : public ::testing::TestWithParam<SizeCase> {};

// The program draws at the window's top-left wherever the window is in the
// buffer; the host compares the window, not the buffer's first rows.
TEST_P(ConsoleSizes, ReadsTheWindowInItsColours) {
  const SizeCase& c = GetParam();
  ConsoleHost host(c.size);
  c.before(host);
  host.start(echo_program());
  ASSERT_TRUE(shows(host, titled()));
  EXPECT_EQ(host.last().window_top, c.window_top);
  EXPECT_EQ(host.last().window_columns, c.size.columns);
  EXPECT_EQ(host.last().window_rows, c.size.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ConsoleSizes,
    ::testing::Values(
        SizeCase{"Window80x25", {80, 25, 0}, [](ConsoleHost&) {}, 0},
        SizeCase{"Window100x30", {100, 30, 0}, [](ConsoleHost&) {}, 0},
        SizeCase{"ScrolledIntoATallBuffer", {80, 25, 60}, [](ConsoleHost& h) { h.scroll_window_to(10); },
                 10},
        // 40 lines end on the buffer's row 40, the window's last row.
        SizeCase{"AfterLinesOfOutput", {80, 25, 300}, [](ConsoleHost& h) { h.print_lines(40); }, 16},
        SizeCase{"AfterLinesThatFillTheBuffer", {80, 25, 60},
                 [](ConsoleHost& h) { h.print_lines(70); }, 35}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypingCase {
  const char* name;
  std::function<Keys()> keys;
  std::function<void(ExpectedGrid&)> echo;  // what shows below the title
};
void PrintTo(const TypingCase& c, std::ostream* os) {
  *os << c.name;
}

class Typing : public ::testing::TestWithParam<TypingCase> {};

// Each key reaches the program as a user's key press would: the echo
// shows it once the program has read every event and the screen is still.
TEST_P(Typing, EchoesTheKeys) {
  ConsoleHost host;
  host.start(echo_program());
  ASSERT_TRUE(taken_over(host));
  host.type(GetParam().keys());
  ASSERT_TRUE(host.wait_settled()) << host.failure_message();
  ExpectedGrid g = titled();
  GetParam().echo(g);
  EXPECT_EQ(console_differences(host.last(), g), "") << host.failure_message();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    ::testing::Values(
        TypingCase{"TextWithShiftedSigns", [] { return typed("Hi, you! (42) ~_~"); },
                   [](ExpectedGrid& g) {
                     g.put(3, 1, "Hi, you! (42) ~_~", kEchoColour);
                     g.set_cursor(3, 18);
                   }},
        TypingCase{"EnterStartsARow", [] { return typed("ab\rc"); },
                   [](ExpectedGrid& g) {
                     g.put(3, 1, "ab", kEchoColour);
                     g.put(4, 1, "c", kEchoColour);
                     g.set_cursor(4, 2);
                   }},
        TypingCase{"BackspaceWithItsRepeatCount", [] { return typed("abcd") + backspace(3); },
                   [](ExpectedGrid& g) {
                     g.put(3, 1, "a", kEchoColour);
                     g.set_cursor(3, 2);
                   }},
        TypingCase{"EscapeErasesTheRow", [] { return typed("abc\x1b" "d"); },
                   [](ExpectedGrid& g) {
                     g.put(3, 1, "d", kEchoColour);
                     g.set_cursor(3, 2);
                   }},
        TypingCase{"LeftArrowMovesBack", [] { return typed("ab") + left_arrow() + typed("X"); },
                   [](ExpectedGrid& g) {
                     g.put(3, 1, "aX", kEchoColour);
                     g.set_cursor(3, 3);
                   }},
        TypingCase{"AltWithTheKeypadOnAltsRelease",
                   [] { return alt_numpad("3", L'\u2665') + alt_numpad("130", L'\u00e9'); },
                   [](ExpectedGrid& g) {
                     g.put(3, 1, "\u2665\u00e9", kEchoColour);
                     g.set_cursor(3, 3);
                   }},
        TypingCase{"AltGr", [] { return altgr('Q', 0x10, L'@') + altgr('E', 0x12, L'\u20ac'); },
                   [](ExpectedGrid& g) {
                     g.put(3, 1, "@\u20ac", kEchoColour);
                     g.set_cursor(3, 3);
                   }},
        TypingCase{"InputMethod", [] { return typed("\u00df\u03a9"); },
                   [](ExpectedGrid& g) {
                     g.put(3, 1, "\u00df\u03a9", kEchoColour);
                     g.set_cursor(3, 3);
                   }},
        TypingCase{"InsertHidesTheCursor", [] { return key_press(VK_INSERT, 0x52, 0, ENHANCED_KEY); },
                   [](ExpectedGrid& g) { g.set_cursor(3, 1, false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Modes as a shell leaves them, different from the program's own.
constexpr DWORD kShellInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
constexpr DWORD kShellOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

struct BreakCase {
  const char* name;
  std::function<void(ConsoleHost&)> press;
  DWORD status;
};
void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

class BreakKeys : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakKeys, EndTheProgramWhichGivesTheConsoleBack) {
  ConsoleHost host;
  host.set_modes(kShellInputMode, kShellOutputMode);
  const ConsoleSnapshot before = host.snapshot();
  host.start(echo_program());
  ASSERT_TRUE(taken_over(host));
  host.type(key_press(VK_INSERT, 0x52, 0, ENHANCED_KEY));
  ASSERT_TRUE(host.wait_until([](const ConsoleSnapshot& s) { return !s.cursor_visible; }))
      << host.failure_message();
  GetParam().press(host);
  EXPECT_EQ(host.wait_exit(), std::optional<DWORD>(GetParam().status)) << host.failure_message();
  const ConsoleSnapshot after = host.snapshot();
  EXPECT_EQ(after.input_mode, before.input_mode);
  EXPECT_EQ(after.output_mode, before.output_mode);
  EXPECT_EQ(after.cursor_visible, before.cursor_visible);
  EXPECT_EQ(after.cursor_size, before.cursor_size);
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakKeys,
                         ::testing::Values(BreakCase{"CtrlC", [](ConsoleHost& h) { h.type(ctrl_c()); }, 3},
                                           BreakCase{"CtrlBreak",
                                                     [](ConsoleHost& h) { ASSERT_TRUE(h.ctrl_break()); },
                                                     4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleHost, SizeChangeReachesTheProgram) {
  ConsoleHost host;
  host.start(echo_program());
  ASSERT_TRUE(taken_over(host));
  host.resize({100, 30});
  ExpectedGrid g = titled();
  g.put(1, 11, "size 100x30", 7);
  EXPECT_TRUE(shows(host, g));
  EXPECT_EQ(host.last().window_columns, 100);
  EXPECT_EQ(host.last().window_rows, 30);
}

struct StreamCase {
  const char* name;
  ProgramStreams streams;
};
void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

class NotAConsole : public ::testing::TestWithParam<StreamCase> {};

const std::string kRefusal = "echo_program: standard input and output must be a console";

TEST_P(NotAConsole, RefusedWithStatus1) {
  ConsoleHost host;
  host.start(echo_program(), GetParam().streams);
  EXPECT_EQ(host.wait_exit(), std::optional<DWORD>(1)) << host.failure_message();
  if (GetParam().streams.error == Stream::console) {
    ASSERT_TRUE(host.wait_until([](const ConsoleSnapshot& s) {
      return row_text(s, 1) == kRefusal;
    })) << host.failure_message();
  } else {
    // Written through the C run-time in text mode: the line ends in CR LF.
    EXPECT_EQ(host.error_output(), kRefusal + "\r\n");
  }
  EXPECT_EQ(host.output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, NotAConsole,
    ::testing::Values(
        StreamCase{"InputFromAFile", {Stream::file, Stream::console, Stream::file}},
        StreamCase{"InputFromAPipe", {Stream::pipe, Stream::console, Stream::pipe}},
        StreamCase{"OutputToAFile", {Stream::console, Stream::file, Stream::file}},
        StreamCase{"OutputToAPipeErrorOnTheConsole", {Stream::console, Stream::pipe, Stream::console}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sweet::test
