// The whole program on a Windows console of its own, checked cell by cell
// with colours and the cursor against the screens the terminal tests expect,
// and the console given back as it was found. Skipped while the build makes
// no Windows program.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <regex>

#include "tests/support/program_grids.hpp"
#include "tests/windows/console_grid.hpp"
#include "tests/windows/console_host.hpp"

namespace sweet::test {
namespace {

bool exists(const char* path) {
  return GetFileAttributesW(windows_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Modes and colours as a shell leaves them, different from the program's own.
constexpr DWORD kShellInputMode =
    ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_INSERT_MODE;
constexpr DWORD kShellOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
constexpr WORD kShellAttribute = 0x1F;  // white on blue

// The console the program starts on: its size, and the lines a shell wrote
// before, which leave the window further down a buffer taller than it.
struct StartingConsole {
  ConsoleSize size;
  int lines_before = 0;
};
// As a user's console is: room for 300 lines, 40 of them written, so the
// window shows the buffer's rows 16 to 40.
constexpr StartingConsole kUsersConsole{{80, 25, 300}, 40};

class ProgramOnConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!exists(SWEET_PROGRAM)) GTEST_SKIP() << "no Windows program built: " << SWEET_PROGRAM;
  }

  // The console with the shell's modes and colours, then the program.
  void start(StartingConsole console = kUsersConsole, std::vector<std::wstring> command = {},
             ProgramStreams streams = {}, StartedAs as = StartedAs::usual) {
    host_.emplace(console.size);
    host_->print_lines(console.lines_before);
    host_->set_modes(kShellInputMode, kShellOutputMode);
    host_->set_text_attribute(kShellAttribute);
    before_ = host_->snapshot();
    if (command.empty()) command = {windows_path(SWEET_PROGRAM)};
    host_->start(command, streams, as);
  }

  ConsoleHost& host() { return *host_; }

  // The window shows the grid from its row `first_row` on.
  ::testing::AssertionResult shows(const ExpectedGrid& g, int first_row = 1) {
    if (host_->wait_until([&](const ConsoleSnapshot& s) {
          return console_differences(s, g, first_row).empty();
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << console_differences(host_->last(), g, first_row)
                                         << host_->failure_message();
  }

  ::testing::AssertionResult at_first_prompt() {
    ExpectedGrid g = titled();
    g.put(3, 1, "Name 1: ", kYellow);
    g.set_cursor(3, 9);
    return shows(g);
  }

  // Keys go to the program as key events from now on: Ctrl+C as character 3.
  ::testing::AssertionResult reads_keys() {
    if (host_->wait_until(
            [](const ConsoleSnapshot& s) { return (s.input_mode & ENABLE_PROCESSED_INPUT) == 0; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "processed input still on\n" << host_->failure_message();
  }

  ::testing::AssertionResult ended_with_status(DWORD status) {
    const std::optional<DWORD> ended = host_->wait_exit();
    if (ended == status) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "want status " << status << "\n"
                                         << host_->failure_message();
  }

  // The modes, the cursor's size and visibility and the text attribute as
  // they were before the program started.
  ::testing::AssertionResult given_back() {
    const ConsoleSnapshot now = host_->snapshot();
    std::string why;
    if (now.input_mode != before_.input_mode) why += "input mode differs\n";
    if (now.output_mode != before_.output_mode) why += "output mode differs\n";
    if (now.cursor_visible != before_.cursor_visible) why += "cursor visibility differs\n";
    if (now.cursor_size != before_.cursor_size) why += "cursor size differs\n";
    if (now.text_attribute != before_.text_attribute) why += "text attribute differs\n";
    if (why.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why << "before:\n"
                                         << describe(before_) << "after:\n"
                                         << describe(now);
  }

  std::optional<ConsoleHost> host_;
  ConsoleSnapshot before_;
};

TEST_F(ProgramOnConsole, FirstPromptBelowTheTitle) {
  start();
  EXPECT_TRUE(at_first_prompt());
}

TEST_F(ProgramOnConsole, OneCycle) {
  start();
  host().type(typed("Alice\rBob\r"));
  EXPECT_TRUE(shows(alice_and_bob()));
}

TEST_F(ProgramOnConsole, WarningAndRepromptForAnEmptySecondName) {
  start();
  host().type(typed("Alice\r\rBob\r"));
  EXPECT_TRUE(shows(second_name_asked_again()));
}

// At the bottom of the window the output scrolls within the window, whether
// or not the buffer holds more rows than the window shows, and wherever the
// window is in it.
TEST_F(ProgramOnConsole, ManyCyclesScrollTheWindowAndLeaveRow25Blank) {
  for (const StartingConsole console :
       {StartingConsole{{80, 25, 0}, 0}, StartingConsole{{80, 25, 300}, 0}, kUsersConsole}) {
    SCOPED_TRACE(std::to_string(console.size.buffer_rows) + " rows, " +
                 std::to_string(console.lines_before) + " written");
    start(console);
    host().type(typed(typed_cycles(10)));
    EXPECT_TRUE(shows(after_cycles(10)));
  }
}

// At the window's bottom each line end moves the lines up: the first name's
// Enter by one line, the second's by four. Typed a step at a time, each
// step's scroll is one of its own; in a low window the band of rows 15 to 24
// scrolls the same way.
TEST_F(ProgramOnConsole, EachLineEndAtTheBottomScrollsTheLinesUp) {
  for (const StartingConsole console : {kUsersConsole, StartingConsole{{80, 10, 300}, 40}}) {
    SCOPED_TRACE(std::to_string(console.size.rows) + " rows");
    const int first_row = console.size.rows < 24 ? 25 - console.size.rows : 1;
    start(console);
    host().type(typed(typed_cycles(5)));
    ASSERT_TRUE(shows(after_cycles(5), first_row));
    for (int c = 5; c < 8; ++c) {
      SCOPED_TRACE(c);
      host().type(typed(first_name(c) + "\r"));
      EXPECT_TRUE(shows(at_second_name(c, first_name(c)), first_row));
      host().type(typed("Kim\r"));
      EXPECT_TRUE(shows(after_cycles(c + 1), first_row));
    }
  }
}

// The user scrolled the window over the buffer (to read what a command wrote
// before, say): the next key draws the whole grid in the window where it is.
TEST_F(ProgramOnConsole, AWindowMovedOverTheBufferIsDrawnAgainAtTheNextKey) {
  for (const int top : {0, 10, 30}) {
    SCOPED_TRACE(top);
    start();
    ASSERT_TRUE(at_first_prompt());
    host().scroll_window_to(top);
    host().type(typed("A"));
    ExpectedGrid g = titled();
    put_prompt(g, 3, "Name 1: ", "A");
    g.set_cursor(3, 10);
    EXPECT_TRUE(shows(g));
    EXPECT_EQ(host().last().window_top, top);
  }
}

// The cursor shows in the size the user chose for the console, not a
// default one.
TEST_F(ProgramOnConsole, TheCursorKeepsTheSizeFound) {
  for (const int size : {10, 50, 100}) {
    SCOPED_TRACE(size);
    host_.emplace(kUsersConsole.size);
    host_->set_cursor_size(size);
    host_->start({windows_path(SWEET_PROGRAM)});
    ASSERT_TRUE(at_first_prompt());
    EXPECT_EQ(host().last().cursor_size, size);
    host().type(typed("Alice\rBob\r"));
    ASSERT_TRUE(shows(alice_and_bob()));
    EXPECT_EQ(host().last().cursor_size, size);
  }
}

struct InputModeCase {
  const char* name;
  DWORD found;
  DWORD running;
};
void PrintTo(const InputModeCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramInputMode : public ProgramOnConsole,
                         public ::testing::WithParamInterface<InputModeCase> {};

// Whatever input mode the program finds, it reads in a mode of its own:
// key events one by one and size changes, nothing else; quick edit and
// insert mode stay as the user set them. The mode found comes back at the end.
TEST_P(ProgramInputMode, IsItsOwnWhileItRunsAndGivenBack) {
  host_.emplace(kUsersConsole.size);
  host_->set_modes(GetParam().found, kShellOutputMode);
  before_ = host_->snapshot();
  ASSERT_EQ(before_.input_mode, GetParam().found) << "the console did not take the mode";
  host_->start({windows_path(SWEET_PROGRAM)});
  ASSERT_TRUE(at_first_prompt());
  EXPECT_EQ(host().last().input_mode, GetParam().running);
  host().type(escape() + typed("\r\r"));
  ASSERT_TRUE(ended_with_status(0));
  EXPECT_TRUE(given_back());
}

constexpr DWORD kCooked = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
constexpr DWORD kEdit = ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;

INSTANTIATE_TEST_SUITE_P(
    Found, ProgramInputMode,
    ::testing::Values(
        InputModeCase{"Cooked", kCooked, ENABLE_WINDOW_INPUT},
        InputModeCase{"CookedWithQuickEditAndInsert", kCooked | kEdit, ENABLE_WINDOW_INPUT | kEdit},
        InputModeCase{"VirtualTerminalInput", kCooked | ENABLE_VIRTUAL_TERMINAL_INPUT,
                      ENABLE_WINDOW_INPUT},
        InputModeCase{"MouseInput", kCooked | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS,
                      ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS},
        InputModeCase{"Nothing", 0, ENABLE_WINDOW_INPUT},
        InputModeCase{"Everything",
                      kCooked | kEdit | ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT |
                          ENABLE_AUTO_POSITION | ENABLE_VIRTUAL_TERMINAL_INPUT,
                      ENABLE_WINDOW_INPUT | kEdit}),
    [](const auto& info) { return std::string(info.param.name); });

// A name longer than the first row goes on at the next row's start, and
// Backspace and Escape bring the cursor back across it.
TEST_F(ProgramOnConsole, LongNameAcrossTheRowStart) {
  start();
  ASSERT_TRUE(at_first_prompt());
  struct Step {
    Keys keys;
    int typed;  // name length afterwards
  };
  const Step steps[] = {
      {typed(std::string(72, 'x')), 72},  // the cursor at the next row's start
      {typed("x"), 73},
      {backspace(2), 71},
      {backspace(), 70},
      {typed(std::string(90, 'x')), 160},
      {escape(), 0},
      {typed("Bo"), 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.typed);
    host().type(step.keys);
    ExpectedGrid g = name_of_xs(step.typed);
    if (step.typed == 2) put_prompt(g, 3, "Name 1: ", "Bo");
    EXPECT_TRUE(shows(g));
  }
}

// The 256th character and any after it are not taken; editing still is.
TEST_F(ProgramOnConsole, AtMost255Characters) {
  start();
  host().type(typed(std::string(260, 'x')));
  ExpectedGrid g = name_at_the_limit();
  ASSERT_TRUE(shows(g));
  host().type(backspace() + typed("yz"));
  g.put(6, 23, "y", kGreen);
  EXPECT_TRUE(shows(g));
}

struct TypedCase {
  const char* name;
  std::function<Keys()> keys;
  const char* shown;  // the name as it shows
};
void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramKeys : public ProgramOnConsole, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(ProgramKeys, ShowAsTheirCodePage437Glyphs) {
  start();
  host().type(GetParam().keys());
  ExpectedGrid g = titled();
  put_prompt(g, 3, "Name 1: ", GetParam().shown);
  g.set_cursor(3, 9 + static_cast<int>(decode_utf8(GetParam().shown).size()));
  EXPECT_TRUE(shows(g));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ProgramKeys,
    ::testing::Values(
        TypedCase{"AltWithTheKeypad",
                  [] { return alt_numpad("3", L'\u2665') + alt_numpad("130", L'\u00e9'); },
                  "\u2665\u00e9"},
        TypedCase{"AltGr", [] { return altgr('Q', 0x10, L'@') + altgr('2', 0x03, L'\u00b2'); },
                  "@\u00b2"},
        TypedCase{"InputMethod", [] { return packet(L'\u03a9') + packet(L'\u00f1'); },
                  "\u03a9\u00f1"},
        TypedCase{"OutsideCodePage437OneBlank", [] { return typed("A\u20acB\U0001F600C"); },
                  "A B C"},
        TypedCase{"KeysWithoutACodeOneBlank",
                  [] { return typed("a") + key_press(VK_HOME, 0x47, 0, ENHANCED_KEY) + typed("b"); },
                  "a b"},
        TypedCase{"ModifiersAloneNothing",
                  [] {
                    return typed("a") + key_press(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED) +
                           key_press(VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED) +
                           key_press(VK_MENU, 0x38, 0, LEFT_ALT_PRESSED) + typed("b");
                  },
                  "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  std::function<void(ConsoleHost&)> end;
  ExpectedGrid (*screen)();  // at the end, the cursor right after the last output
};
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramEnds : public ProgramOnConsole, public ::testing::WithParamInterface<EndCase> {};

// Every way to end gives the console back as it was found, status 0.
TEST_P(ProgramEnds, WithStatus0AndTheConsoleGivenBack) {
  start();
  ASSERT_TRUE(reads_keys());
  host().type(typed("Alice\rBob\rAli"));
  ASSERT_TRUE(shows(while_typing_ali()));
  GetParam().end(host());
  ASSERT_TRUE(ended_with_status(0));
  EXPECT_EQ(console_differences(host().snapshot(), GetParam().screen()), "");
  EXPECT_TRUE(given_back());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ProgramEnds,
    ::testing::Values(EndCase{"CtrlC", [](ConsoleHost& h) { h.type(ctrl_c()); }, while_typing_ali},
                      EndCase{"CtrlBreak", [](ConsoleHost& h) { ASSERT_TRUE(h.ctrl_break()); },
                              while_typing_ali},
                      EndCase{"BothNamesEmpty", [](ConsoleHost& h) { h.type(escape() + typed("\r\r")); },
                              both_empty_after_alice_and_bob}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing the window, logging off and shutting down end the program as a
// break does, at once: the system ends the process once the handler returns.
INSTANTIATE_TEST_SUITE_P(
    ControlEvents, ProgramEnds,
    ::testing::Values(
        EndCase{"WindowClosed", [](ConsoleHost& h) { ASSERT_TRUE(h.control_event(CTRL_CLOSE_EVENT)); },
                while_typing_ali},
        EndCase{"LogOff", [](ConsoleHost& h) { ASSERT_TRUE(h.control_event(CTRL_LOGOFF_EVENT)); },
                while_typing_ali},
        EndCase{"ShutDown",
                [](ConsoleHost& h) { ASSERT_TRUE(h.control_event(CTRL_SHUTDOWN_EVENT)); },
                while_typing_ali}),
    [](const auto& info) { return std::string(info.param.name); });

// A parent (or `start /b`) may start the program with Ctrl+C ignored; the
// break key ends it all the same.
TEST_F(ProgramOnConsole, StartedWithCtrlCIgnoredEndsOnCtrlC) {
  start(kUsersConsole, {}, {}, StartedAs::ctrl_c_ignored);
  ASSERT_TRUE(reads_keys());
  host().type(typed("Alice\rBob\rAli"));
  ASSERT_TRUE(shows(while_typing_ali()));
  ASSERT_TRUE(host().control_event(CTRL_C_EVENT));
  ASSERT_TRUE(ended_with_status(0));
  EXPECT_EQ(console_differences(host().snapshot(), while_typing_ali()), "");
  EXPECT_TRUE(given_back());
}

// The window closed while the program is busy (its main thread stopped): the
// handler waits for the program's own end as long as the system allows it
// time, then gives the console back itself with the cursor right after the
// last output the program showed.
TEST_F(ProgramOnConsole, ClosedWhileBusyTheConsoleIsGivenBackAfterAWait) {
  start();
  ASSERT_TRUE(reads_keys());
  host().type(typed("Alice\rBob\rAli"));
  ASSERT_TRUE(shows(while_typing_ali()));
  host().suspend();
  const auto asked = ConsoleHost::Clock::now();
  const bool delivered = host().control_event(CTRL_CLOSE_EVENT);
  const auto waited = ConsoleHost::Clock::now() - asked;
  const ConsoleSnapshot after = host().snapshot();
  host().resume();
  ASSERT_TRUE(delivered);
  EXPECT_GE(waited, std::chrono::seconds(2));
  EXPECT_EQ(console_differences(after, while_typing_ali()), "");
  EXPECT_TRUE(given_back());
  EXPECT_TRUE(host().wait_exit().has_value()) << host().failure_message();
}

struct TypedAheadCase {
  const char* name;
  std::function<void(ConsoleHost&, const Keys& ahead)> end;  // with keys typed ahead
  ExpectedGrid (*screen)();
  bool dropped;
};
void PrintTo(const TypedAheadCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramEndsWithKeysTypedAhead : public ProgramOnConsole,
                                      public ::testing::WithParamInterface<TypedAheadCase> {};

// Keys typed ahead, far more than one read of the program takes: a break
// ends before any of them shows and drops them all, so none reaches the
// shell; the end by both names empty leaves the keys it did not read to the
// shell.
TEST_P(ProgramEndsWithKeysTypedAhead, DropsThemAtABreakOnly) {
  start();
  host().type(typed("Alice\rBob\rAli"));
  ASSERT_TRUE(shows(while_typing_ali()));
  GetParam().end(host(), typed("ce\rBob\r" + std::string(500, 'x')));
  ASSERT_TRUE(ended_with_status(0));
  EXPECT_EQ(console_differences(host().snapshot(), GetParam().screen()), "");
  if (GetParam().dropped) {
    EXPECT_EQ(host().pending_input(), 0u);
  } else {
    EXPECT_GT(host().pending_input(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramEndsWithKeysTypedAhead,
    ::testing::Values(
        TypedAheadCase{"CtrlCThenKeys", [](ConsoleHost& h, const Keys& ahead) { h.type(ctrl_c() + ahead); },
                       while_typing_ali, true},
        // Typed while the program is busy; the break comes before it reads them.
        TypedAheadCase{"KeysThenCtrlBreak",
                       [](ConsoleHost& h, const Keys& ahead) {
                         h.suspend();
                         h.type(ahead);
                         const bool broke = h.control_event(CTRL_BREAK_EVENT);
                         h.resume();
                         ASSERT_TRUE(broke);
                       },
                       while_typing_ali, true},
        TypedAheadCase{"BothNamesEmptyThenKeys",
                       [](ConsoleHost& h, const Keys& ahead) {
                         h.type(escape() + typed("\r\r") + ahead);
                       },
                       both_empty_after_alice_and_bob, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BottomEndCase {
  const char* name;
  StartingConsole console;
  std::string last_name;     // typed at the last "Name 1: ", on row 24
  Keys (*end)();             // then typed to end
  ExpectedGrid (*screen)();  // at the end, the cursor on the line below the last output
  int first_row;             // the grid's row on the window's first line at the end
};
void PrintTo(const BottomEndCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramEndsAtTheBottom : public ProgramOnConsole,
                               public ::testing::WithParamInterface<BottomEndCase> {};

// Both names left empty, the screen scrolled once more: the cursor on row 24.
ExpectedGrid ended_by_empty_names() {
  ExpectedGrid g = at_second_name(10, "");
  g.set_cursor(25, 1);
  return g;
}

// The first name typed to row 24's last cell, then Ctrl+C: the cursor on the
// line below that row, a line of the buffer as it was.
ExpectedGrid ended_after_a_full_row() {
  ExpectedGrid g = after_cycles(10);
  g.put(24, 9, std::string(72, 'y'), kGreen);
  g.set_cursor(25, 1);
  return g;
}

// The same, on a line the buffer scrolled in, in the shell's colours.
ExpectedGrid ended_after_a_full_row_on_a_new_line() {
  ExpectedGrid g = ended_after_a_full_row();
  g.put_background(25, 1, 80, kShellAttribute >> 4);
  return g;
}

// The end at the window's bottom gives the console back with the cursor at
// the start of the line below the last output. Where that line is past the
// buffer's last, the buffer scrolls up one line to make it; only there.
TEST_P(ProgramEndsAtTheBottom, WithTheCursorOnTheLineBelow) {
  const BottomEndCase& c = GetParam();
  start(c.console);
  host().type(typed(typed_cycles(10) + c.last_name));
  const std::string row_24 = c.last_name.empty() ? "Name 1:" : "Name 1: " + c.last_name;
  ASSERT_TRUE(host().wait_until([&](const ConsoleSnapshot& s) { return row_text(s, 24) == row_24; }))
      << host().failure_message();
  host().type(c.end());
  ASSERT_TRUE(ended_with_status(0));
  const ConsoleSnapshot s = host().snapshot();
  EXPECT_EQ(console_differences(s, c.screen(), c.first_row), "") << describe(s);
  EXPECT_TRUE(given_back());
}

Keys both_names_empty() {
  return typed("\r\r");
}

INSTANTIATE_TEST_SUITE_P(
    Consoles, ProgramEndsAtTheBottom,
    ::testing::Values(
        BottomEndCase{"OnTheBuffersLastLine", {{80, 24, 0}, 0}, "", both_names_empty,
                      ended_by_empty_names, 2},
        BottomEndCase{"AboveTheBuffersLastLine", kUsersConsole, "", both_names_empty,
                      ended_by_empty_names, 2},
        BottomEndCase{"PastTheBuffersLastLine", {{80, 24, 0}, 0}, std::string(72, 'y'), ctrl_c,
                      ended_after_a_full_row_on_a_new_line, 2},
        BottomEndCase{"PastTheWindowInsideATallBuffer", {{80, 24, 300}, 40}, std::string(72, 'y'),
                      ctrl_c, ended_after_a_full_row, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A size change measures again and repaints: a low or narrow window shows a
// band of the grid around the cursor (rows folded when narrower than 80),
// a large one the whole grid from its top-left.
TEST_F(ProgramOnConsole, SizeChangeRepaints) {
  start();
  host().type(typed(std::string(kLongName) + "\rBob\r"));
  const ExpectedGrid g = long_names_cycle();
  ASSERT_TRUE(shows(g));

  host().resize({80, 6});
  EXPECT_TRUE(host().wait_until([&](const ConsoleSnapshot& s) {
    return matching_console_band(s, g) != 0;
  })) << host().failure_message();

  host().resize({50, 20});
  const std::vector<FoldedRow> lines = folded_rows(g, 50);
  EXPECT_TRUE(host().wait_until([&](const ConsoleSnapshot& s) {
    for (int first = 0; first < static_cast<int>(lines.size()); ++first) {
      if (console_differences(s, folded_view(g, lines, 20, 50, first)).empty()) return true;
    }
    return false;
  })) << host().failure_message();

  host().resize({100, 30});
  EXPECT_TRUE(shows(g));
}

class ProgramErrorReport : public ProgramOnConsole, public ::testing::WithParamInterface<ReportCase> {};

// A run-time error: one line in light grey, then the end with status 0 and
// the cursor right after the line.
TEST_P(ProgramErrorReport, OneLineInLightGreyThenTheEnd) {
  if (!exists(SWEET_ERROR_PROGRAM)) GTEST_SKIP() << "no Windows error program built";
  const ReportCase& c = GetParam();
  start(kUsersConsole, {windows_path(SWEET_ERROR_PROGRAM), std::wstring(c.mode, c.mode + std::strlen(c.mode))});
  ASSERT_TRUE(ended_with_status(0));
  const ConsoleSnapshot s = host().snapshot();
  const std::string line = row_text(s, c.row);
  EXPECT_TRUE(std::regex_match(line, std::regex(c.report))) << describe(s);
  for (int col = 1; col <= static_cast<int>(line.size()); ++col) {
    EXPECT_EQ(s.cell(c.row, col).attr, kGrey) << "column " << col;
  }
  EXPECT_EQ(s.cursor_row - s.window_top + 1, c.row);
  EXPECT_EQ(s.cursor_column - s.window_left + 1, static_cast<int>(line.size()) + 1);
  EXPECT_TRUE(given_back());
}

INSTANTIATE_TEST_SUITE_P(Modes, ProgramErrorReport,
                         ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.mode); });

struct RefusalCase {
  const char* name;
  ProgramStreams streams;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramRefused : public ProgramOnConsole, public ::testing::WithParamInterface<RefusalCase> {};

// Standard input or output not a console: one line on standard error,
// status 1, nothing on the console and its modes untouched.
TEST_P(ProgramRefused, WithStatus1) {
  start(kUsersConsole, {}, GetParam().streams);
  ASSERT_TRUE(ended_with_status(1));
  std::string err = host().error_output();
  err = std::regex_replace(err, std::regex("\r\n"), "\n");
  EXPECT_GT(err.size(), 1u);
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: \"" << err << "\"";
  EXPECT_EQ(host().output(), "");
  const ConsoleSnapshot now = host().snapshot();
  EXPECT_EQ(now.cells, before_.cells) << "wrote to the console\n" << describe(now);
  EXPECT_EQ(now.input_mode, before_.input_mode);
  EXPECT_EQ(now.output_mode, before_.output_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ProgramRefused,
    ::testing::Values(RefusalCase{"InputFromAFile", {Stream::file, Stream::console, Stream::file}},
                      RefusalCase{"InputFromAPipe", {Stream::pipe, Stream::console, Stream::file}},
                      RefusalCase{"OutputToAFile", {Stream::console, Stream::file, Stream::file}},
                      RefusalCase{"OutputToAPipe", {Stream::console, Stream::pipe, Stream::pipe}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sweet::test
