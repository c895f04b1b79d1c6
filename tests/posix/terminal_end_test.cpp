// Every way the program ends, watched on a pseudo-terminal: what the next
// program on the terminal finds afterwards (settings, cursor, colours,
// autowrap, scroll region) and how the process ended.

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/posix/expected_grid.hpp"
#include "tests/support/program_grids.hpp"
#include "tests/posix/program_under_test.hpp"
#include "tests/posix/pty_program.hpp"

namespace sweet::test {
namespace {

// Settings no program would choose as its default, so restoring "something
// sane" cannot pass for restoring what was found.
void unusual_settings(termios& t) {
  t.c_cc[VKILL] = 0x0b;
  t.c_cc[VWERASE] = 0x0e;
  t.c_iflag ^= IXANY;
  t.c_lflag |= ECHOKE;
}

PtyOptions options() {
  PtyOptions o;
  o.initial_settings = unusual_settings;
  return o;
}

std::vector<std::string> program() {
  return program_command();
}

// For test names (sigabbrev_np is glibc's alone).
std::string signal_name(int sig) {
  switch (sig) {
    case SIGTERM: return "TERM";
    case SIGHUP: return "HUP";
    case SIGQUIT: return "QUIT";
    case SIGSEGV: return "SEGV";
    case SIGBUS: return "BUS";
    case SIGILL: return "ILL";
    case SIGFPE: return "FPE";
    case SIGABRT: return "ABRT";
    default: return "SIG" + std::to_string(sig);
  }
}

// Full repaints in the output from `from` on: each one erases the whole screen first.
int repaints_since(const VtermScreen& s, std::size_t from) {
  int count = 0;
  for (std::size_t at = s.log().find("\x1b[2J", from); at != std::string::npos;
       at = s.log().find("\x1b[2J", at + 1)) {
    ++count;
  }
  return count;
}

bool cursor_shown_at(const VtermScreen& s, int row, int column) {
  return s.cursor_visible() && s.cursor_row() == row && s.cursor_column() == column;
}

// Waits for the first "Name 1: " prompt with the cursor after it.
::testing::AssertionResult at_first_prompt(PtyProgram& p) {
  if (p.wait_until([](const VtermScreen& s) {
        return s.row_text(3, 8) == "Name 1: " && cursor_shown_at(s, 3, 9);
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << p.failure_message();
}

// "Ali" typed at the first prompt, the cursor waiting after it: the screen
// the stop tests compare against after a resume.
::testing::AssertionResult typed_ali(PtyProgram& p, ScreenSnapshot& shown) {
  if (::testing::AssertionResult ready = at_first_prompt(p); !ready) return ready;
  p.type("Ali");
  if (!p.wait_until([](const VtermScreen& s) { return cursor_shown_at(s, 3, 12); })) {
    return ::testing::AssertionFailure() << p.failure_message();
  }
  shown = snapshot(p.screen());
  return ::testing::AssertionSuccess();
}

// After a continue: the screen shows `before` again, raw mode is back, and
// the name, `typed` so far at the first prompt, goes on where it stopped.
::testing::AssertionResult resumed_as_before(PtyProgram& p, const ScreenSnapshot& before,
                                             const std::string& typed = "Ali") {
  if (!p.wait_continued()) return ::testing::AssertionFailure() << p.failure_message();
  if (!p.wait_until([&](const VtermScreen& s) { return differences(before, snapshot(s)).empty(); })) {
    return ::testing::AssertionFailure() << differences(before, snapshot(p.screen()))
                                         << p.failure_message();
  }
  // The kept screen matches at once; raw mode comes back with the repaint.
  if (!p.wait_taken_over()) {
    return ::testing::AssertionFailure() << "not raw again: " << describe(p.termios_now());
  }
  const termios raw = p.termios_now();
  if ((raw.c_lflag & (ICANON | ECHO)) != 0) {
    return ::testing::AssertionFailure() << "not raw again: " << describe(raw);
  }
  p.type("ce");
  const std::string row = "Name 1: " + typed + "ce";
  const int columns = static_cast<int>(decode_utf8(row).size());
  if (!p.wait_until([&](const VtermScreen& s) { return s.row_text(3, columns) == row; })) {
    return ::testing::AssertionFailure() << p.failure_message();
  }
  return ::testing::AssertionSuccess();
}

// What the next program on the terminal finds: the settings from before the
// start, the cursor visible at (row, column), and a terminal in its ordinary
// state: default colours, autowrap on, the whole screen as scroll region.
void expect_given_back(PtyProgram& p, int row, int column) {
  const termios now = p.termios_now();
  EXPECT_TRUE(termios_equal(now, p.termios_before()))
      << "before: " << describe(p.termios_before()) << "\nafter:  " << describe(now);
  VtermScreen& s = p.screen();
  EXPECT_TRUE(cursor_shown_at(s, row, column)) << dump(s);

  s.feed("X");
  const SeenCell x = s.cell(row, column);
  EXPECT_EQ(x.ch, U'X');
  EXPECT_EQ(x.fg.kind, Colour::Kind::default_colour) << "SGR 0 missing after the last output";
  EXPECT_EQ(x.bg.kind, Colour::Kind::default_colour) << "SGR 0 missing after the last output";
  EXPECT_FALSE(x.blink);

  s.feed("\x1b[3;" + std::to_string(s.columns()) + "Hab");
  EXPECT_EQ(s.cell(4, 1).ch, U'b') << "autowrap left off";

  s.feed("\x1b[1;1HTOP\x1b[" + std::to_string(s.rows()) + ";1H\n");
  EXPECT_NE(s.row_text(1, 3), "TOP") << "scroll region left set";
}

// The program ends on a key: the terminal is given back with the cursor
// where the last output left it, and the screen stays as it was.
struct EndKeyCase {
  const char* name;
  const char* typed;  // before the last key, shown first
  int row;            // where the cursor then stands
  int column;
  const char* last_key;
  int end_row;  // where the terminal is given back
  int end_column;
  const char* row_text;  // the start of the row the end leaves, or nullptr
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const EndKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class EndKey : public ::testing::TestWithParam<EndKeyCase> {};

TEST_P(EndKey, GivesTheTerminalBackWhereTheOutputEnded) {
  const EndKeyCase& c = GetParam();
  PtyProgram p(program(), options());
  ASSERT_TRUE(at_first_prompt(p));
  p.type(c.typed);
  ASSERT_TRUE(p.wait_until([&](const VtermScreen& s) { return cursor_shown_at(s, c.row, c.column); }))
      << p.failure_message();
  p.type(c.last_key);
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
  if (c.row_text != nullptr) {
    const std::string text(c.row_text);
    EXPECT_EQ(p.screen().row_text(c.end_row, static_cast<int>(text.size())), text);
  }
  expect_given_back(p, c.end_row, c.end_column);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalEnd, EndKey,
    ::testing::Values(EndKeyCase{"BothNamesEmpty", "\r", 4, 9, "\r", 5, 1, nullptr},
                      EndKeyCase{"CtrlCWhileANameIsTyped", "Ali", 3, 12, "\x03", 3, 12,
                                 "Name 1: Ali "}),
    [](const auto& info) { return std::string(info.param.name); });

// A break signal that finds a whole cycle typed ahead: the program ends at its
// next look at the keyboard, before any of those keys, and drops them.
TEST(TerminalEnd, BreakWithKeysTypedAhead) {
  PtyProgram p(program(), options());
  ASSERT_TRUE(at_first_prompt(p));
  p.type("Ali");
  ASSERT_TRUE(p.wait_until([](const VtermScreen& s) { return cursor_shown_at(s, 3, 12); }))
      << p.failure_message();
  p.send_signal(SIGSTOP);
  ASSERT_TRUE(p.wait_stopped()) << p.failure_message();
  p.type("ce\rBob\r");
  p.send_signal(SIGINT);
  p.send_signal(SIGCONT);
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
  EXPECT_EQ(r.unread_input, "");
  EXPECT_EQ(p.screen().row_text(3, 12), "Name 1: Ali ");
  EXPECT_EQ(p.screen().row_text(4, 10), std::string(10, ' '));
  expect_given_back(p, 3, 12);
}

// A break while output is being produced ends at the next display text,
// before any character of it.
TEST(TerminalEnd, BreakDuringOutput) {
  PtyProgram p(error_program_command("break"), options());
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
  EXPECT_EQ(p.screen().row_text(1, 12), "before      ");
  EXPECT_EQ(p.screen().row_text(2, 5), "     ");
  expect_given_back(p, 1, 7);
}

class ErrorReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReport, OneLineInLightGreyThenTheEnd) {
  const ReportCase& c = GetParam();
  PtyOptions o = options();
  // An allocation that cannot be satisfied fails with std::bad_alloc under
  // AddressSanitizer too (other builds ignore the variable).
  o.extra_environment = {{"ASAN_OPTIONS", "allocator_may_return_null=1"}};
  PtyProgram p(error_program_command(c.mode), o);
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
  const VtermScreen& s = p.screen();
  std::string line = s.row_text(c.row, s.columns());
  line.erase(line.find_last_not_of(' ') + 1);
  EXPECT_TRUE(std::regex_match(line, std::regex(c.report))) << "report row: \"" << line << "\"\n"
                                                            << dump(s);
  for (int col = 1; col <= static_cast<int>(line.size()); ++col) {
    EXPECT_EQ(palette_index(s.cell(c.row, col).fg), 7) << "column " << col;
  }
  expect_given_back(p, c.row, static_cast<int>(line.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ErrorReport,
                         ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.mode); });

class DeadlySignal : public ::testing::TestWithParam<int> {};

TEST_P(DeadlySignal, GivesTheTerminalBackThenDiesByIt) {
  if (const std::string why = why_signal_end_unseen(GetParam()); !why.empty()) GTEST_SKIP() << why;
  PtyProgram p(program(), options());
  ASSERT_TRUE(at_first_prompt(p));
  p.send_signal(GetParam());
  const ExitResult r = p.wait_exit();
  EXPECT_FALSE(r.exited) << r.describe();
  EXPECT_EQ(r.signal, GetParam()) << r.describe() << "\n" << p.failure_message();
  expect_given_back(p, 3, 9);
}

INSTANTIATE_TEST_SUITE_P(Signals, DeadlySignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGILL,
                                           SIGFPE, SIGABRT),
                         [](const auto& info) { return signal_name(info.param); });

struct HangupCase {
  const char* name;
  bool forward_hangup;  // the shell passes SIGHUP on, or the program only loses its terminal
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const HangupCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosedTerminal : public ::testing::TestWithParam<HangupCase> {};

TEST_P(ClosedTerminal, Ends) {
  PtyOptions o = options();
  o.forward_hangup = GetParam().forward_hangup;
  PtyProgram p(program(), o);
  ASSERT_TRUE(at_first_prompt(p));
  p.close_terminal();
  const ExitResult r = p.wait_exit();
  // With the hangup passed on, the signal and the terminal's end race each
  // other as on a real terminal: the program dies by SIGHUP or, having seen
  // its terminal go first, ends as a break does. Either way it ends.
  const bool ended_as_break = r.exited && r.status == 0;
  if (GetParam().forward_hangup) {
    EXPECT_TRUE(r.signal == SIGHUP || ended_as_break) << r.describe() << "\n"
                                                      << p.failure_message();
  } else {
    EXPECT_TRUE(ended_as_break) << r.describe() << "\n" << p.failure_message();
  }
}

INSTANTIATE_TEST_SUITE_P(Hangups, ClosedTerminal,
                         ::testing::Values(HangupCase{"HangupSignal", true},
                                           HangupCase{"TerminalGone", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class Suspend : public ::testing::TestWithParam<bool> {};

TEST_P(Suspend, GivesBackWhileStoppedAndRepaintsExactlyOnResume) {
  const bool clear_while_stopped = GetParam();
  PtyProgram p(program(), options());
  ScreenSnapshot before;
  ASSERT_TRUE(typed_ali(p, before));

  p.type("\x1a");
  ASSERT_TRUE(p.wait_stopped()) << p.failure_message();
  EXPECT_TRUE(termios_equal(p.termios_now(), p.termios_before()))
      << "while stopped: " << describe(p.termios_now());
  EXPECT_TRUE(cursor_shown_at(p.screen(), 3, 12)) << dump(p.screen());
  if (clear_while_stopped) p.screen().feed("\x1b[0m\x1b[H\x1b[2Jshell output\r\n");

  const std::size_t resumed_at = p.screen().log().size();
  p.send_signal(SIGCONT, true);
  ASSERT_TRUE(resumed_as_before(p, before));
  EXPECT_EQ(repaints_since(p.screen(), resumed_at), 1) << dump(p.screen());
}

// Stopped and continued from outside (kill -STOP, kill -CONT), with the
// settings changed meanwhile as a shell may: raw mode is taken again and the
// screen repainted once.
TEST(ExternalStop, ContinuedTakesRawModeAgainAndRepaintsOnce) {
  PtyProgram p(program(), options());
  ScreenSnapshot before;
  ASSERT_TRUE(typed_ali(p, before));

  p.send_signal(SIGSTOP);
  ASSERT_TRUE(p.wait_stopped()) << p.failure_message();
  p.set_termios(p.termios_before());
  p.screen().feed("\x1b[0m\x1b[H\x1b[2Jshell output\r\n");
  const std::size_t resumed_at = p.screen().log().size();
  p.send_signal(SIGCONT);
  ASSERT_TRUE(resumed_as_before(p, before));
  EXPECT_EQ(repaints_since(p.screen(), resumed_at), 1) << dump(p.screen());
}

INSTANTIATE_TEST_SUITE_P(Resume, Suspend, ::testing::Values(false, true), [](const auto& info) {
  return std::string(info.param ? "ScreenClearedWhileStopped" : "ScreenKept");
});

// Stopped and continued, then ended by a signal whose handler gives the
// terminal back: the resume must have armed that give-back again, or the
// shell is left without echo.
struct ResumedEnd {
  const char* name;
  bool stop_by_key;  // Ctrl+Z and fg; otherwise kill -STOP and kill -CONT
  int signal;
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const ResumedEnd& c, std::ostream* os) {
  *os << c.name;
}

class ResumedThenEnded : public ::testing::TestWithParam<ResumedEnd> {};

TEST_P(ResumedThenEnded, GivesTheTerminalBackThenDiesByTheSignal) {
  const ResumedEnd& c = GetParam();
  PtyProgram p(program(), options());
  ScreenSnapshot before;
  ASSERT_TRUE(typed_ali(p, before));

  if (c.stop_by_key) {
    p.type("\x1a");
  } else {
    p.send_signal(SIGSTOP);
  }
  ASSERT_TRUE(p.wait_stopped()) << p.failure_message();
  p.send_signal(SIGCONT, c.stop_by_key);
  ASSERT_TRUE(resumed_as_before(p, before));

  p.send_signal(c.signal);
  const ExitResult r = p.wait_exit();
  EXPECT_FALSE(r.exited) << r.describe();
  EXPECT_EQ(r.signal, c.signal) << r.describe() << "\n" << p.failure_message();
  expect_given_back(p, 3, 14);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ResumedThenEnded,
    ::testing::Values(ResumedEnd{"CtrlZThenTerm", true, SIGTERM},
                      ResumedEnd{"CtrlZThenHangup", true, SIGHUP},
                      ResumedEnd{"ExternalStopThenTerm", false, SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// Killed while stopped after Ctrl+Z, as the shell's `kill %1` does it (the
// signal, then SIGCONT so the stopped job takes it): the terminal was given
// back at the stop and belongs to the shell now, so nothing more may reach
// it, neither bytes over the shell's output nor the settings found at start
// over the shell's own.
class KilledWhileStopped : public ::testing::TestWithParam<int> {};

TEST_P(KilledWhileStopped, LeavesTheShellsTerminalAlone) {
  const int signal = GetParam();
  if (const std::string why = why_signal_end_unseen(signal); !why.empty()) GTEST_SKIP() << why;
  PtyProgram p(program(), options());
  ScreenSnapshot before;
  ASSERT_TRUE(typed_ali(p, before));
  p.type("\x1a");
  ASSERT_TRUE(p.wait_stopped()) << p.failure_message();
  // The shell's line editor, as it waits for a command.
  termios shell = p.termios_now();
  shell.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  p.set_termios(shell);
  const std::size_t stopped_at = p.screen().log().size();

  p.send_signal(signal, true);
  p.send_signal(SIGCONT, true);
  const ExitResult r = p.wait_exit();
  EXPECT_FALSE(r.exited) << r.describe();
  EXPECT_EQ(r.signal, signal) << r.describe() << "\n" << p.failure_message();
  EXPECT_EQ(p.screen().log().substr(stopped_at), "") << "written after the stop";
  EXPECT_TRUE(termios_equal(p.termios_now(), shell))
      << "settings now: " << describe(p.termios_now());
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileStopped, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) { return signal_name(info.param); });

// Every end path again with tcsetattr interrupted (EINTR) at the first
// attempt of each call, by the interposer tests/posix/tcsetattr_eintr.cpp:
// a call site that does not try again leaves the terminal not taken (the
// program ends at once) or not given back (the settings differ afterwards).
class InterruptedSettings : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef __APPLE__
    // The interposer is loaded through LD_PRELOAD, which macOS's loader
    // does not honour (it has DYLD_INSERT_LIBRARIES, limited by SIP).
    GTEST_SKIP() << "needs LD_PRELOAD";
#endif
    if (const std::string why = why_no_preload(); !why.empty()) GTEST_SKIP() << why;
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") +
                       "/sweet-tcsetattr-XXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0) << "mkstemp: " << std::strerror(errno);
    close(fd);
    log_path_ = path;
  }
  void TearDown() override {
    if (!log_path_.empty()) unlink(log_path_.c_str());
  }

  PtyOptions interrupted() const {
    PtyOptions o = options();
    // AddressSanitizer wants to come first among the loaded libraries; the
    // interposer must come first to be seen. An allocation that cannot be
    // satisfied fails with std::bad_alloc (the "memory" error report).
    o.extra_environment = {{"LD_PRELOAD", SWEET_TCSETATTR_EINTR},
                           {"SWEET_TCSETATTR_LOG", log_path_},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0:allocator_may_return_null=1"}};
    return o;
  }

  // One byte per attempt: 'F' interrupted by the interposer, '+' or '-' passed on.
  std::string attempts() const {
    std::ifstream in(log_path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The interposer was there and interrupted at least `calls` calls.
  void expect_interrupted_calls(std::size_t calls) const {
    const std::string log = attempts();
    EXPECT_GE(static_cast<std::size_t>(std::count(log.begin(), log.end(), 'F')), calls)
        << "attempts: \"" << log << "\"";
  }

  std::string log_path_;
};

// The ends that leave a terminal to look at: the program plays, then ends
// as the case says and must give the terminal back exactly.
struct InterruptedEnd {
  const char* name;
  const char* error_mode;  // runs the error program in this mode; nullptr: the program
  const char* keys;        // typed at the first prompt, then the cursor waits at (row, column)
  int row;
  int column;
  const char* end_keys;  // then typed to end it
  int signal;            // or sent to end it: it dies by the signal
  int end_row;           // where the terminal is given back
  int end_column;
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const InterruptedEnd& c, std::ostream* os) {
  *os << c.name;
}

class InterruptedSettingsEnd : public InterruptedSettings,
                               public ::testing::WithParamInterface<InterruptedEnd> {};

TEST_P(InterruptedSettingsEnd, GivesTheTerminalBackExactly) {
  const InterruptedEnd& c = GetParam();
  std::vector<std::string> argv = program();
  if (c.error_mode != nullptr) argv = error_program_command(c.error_mode);
  PtyProgram p(argv, interrupted());
  if (c.error_mode == nullptr) {
    ASSERT_TRUE(at_first_prompt(p));
    p.type(c.keys);
    ASSERT_TRUE(p.wait_until([&](const VtermScreen& s) {
      return cursor_shown_at(s, c.row, c.column);
    })) << p.failure_message();
  }
  if (c.end_keys != nullptr) p.type(c.end_keys);
  if (c.signal != 0) p.send_signal(c.signal);
  const ExitResult r = p.wait_exit();
  if (c.signal != 0) {
    EXPECT_EQ(r.signal, c.signal) << r.describe() << "\n" << p.failure_message();
  } else {
    EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
  }
  expect_given_back(p, c.end_row, c.end_column);
  expect_interrupted_calls(2);  // the take-over and the give-back
}

INSTANTIATE_TEST_SUITE_P(
    Ends, InterruptedSettingsEnd,
    ::testing::Values(
        InterruptedEnd{"BothNamesEmpty", nullptr, "Alice\rBob\r", 8, 9, "\r\r", 0, 10, 1},
        InterruptedEnd{"CtrlC", nullptr, "Ali", 3, 12, "\x03", 0, 3, 12},
        InterruptedEnd{"ErrorReport", "colour", nullptr, 0, 0, nullptr, 0, 2, 24},
        InterruptedEnd{"Term", nullptr, "Ali", 3, 12, nullptr, SIGTERM, 3, 12},
        InterruptedEnd{"Hangup", nullptr, "Ali", 3, 12, nullptr, SIGHUP, 3, 12},
        InterruptedEnd{"Quit", nullptr, "Ali", 3, 12, nullptr, SIGQUIT, 3, 12},
        InterruptedEnd{"Crash", nullptr, "Ali", 3, 12, nullptr, SIGSEGV, 3, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// The terminal goes away: nothing to give back to, but the program still ends.
TEST_F(InterruptedSettings, TerminalGone) {
  PtyOptions o = interrupted();
  o.forward_hangup = false;
  PtyProgram p(program(), o);
  ASSERT_TRUE(at_first_prompt(p));
  p.close_terminal();
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
}

// Ctrl+Z gives back, fg takes again; then Ctrl+C gives back for good.
TEST_F(InterruptedSettings, SuspendAndResume) {
  PtyProgram p(program(), interrupted());
  ScreenSnapshot before;
  ASSERT_TRUE(typed_ali(p, before));

  p.type("\x1a");
  ASSERT_TRUE(p.wait_stopped()) << p.failure_message();
  EXPECT_TRUE(termios_equal(p.termios_now(), p.termios_before()))
      << "while stopped: " << describe(p.termios_now());

  p.send_signal(SIGCONT, true);
  ASSERT_TRUE(resumed_as_before(p, before));

  p.type("\x03");
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
  expect_given_back(p, 3, 14);
  expect_interrupted_calls(4);
}

// Signals raised inside the program, by the interposer
// tests/posix/raise_at_output.cpp, at the two moments the key wait must not
// miss one: inside the write of an update (here the echo of a typed key),
// and at the entry of select, after the wait has looked at the flags. Each is
// acted on at once: no further key comes.
enum class Moment { in_the_write, at_the_wait };

// The key typed at the first prompt; its echo is the only output that holds
// these bytes.
constexpr const char* kTriggerKey = "\u00a2";

// What the program does about the signal, checked from just after the key
// was typed (`typed_at`: the length of the output log then).
using ActedOn = ::testing::AssertionResult (*)(PtyProgram& p, std::size_t typed_at);

// The screen is drawn again whole, showing what it showed.
::testing::AssertionResult repainted(PtyProgram& p, std::size_t typed_at) {
  if (p.wait_until([&](const VtermScreen& s) {
        return repaints_since(s, typed_at) >= 1 && s.row_text(3, 9) == "Name 1: \u00a2" &&
               cursor_shown_at(s, 3, 10);
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no repaint: " << p.failure_message();
}

// The program ends as a break does: status 0, the terminal given back.
::testing::AssertionResult ended_as_break(PtyProgram& p, std::size_t) {
  const ExitResult r = p.wait_exit();
  if (!r.exited || r.status != 0) {
    return ::testing::AssertionFailure() << r.describe() << "\n" << p.failure_message();
  }
  expect_given_back(p, 3, 10);
  return ::testing::AssertionSuccess();
}

// The job stops with the terminal given back, and goes on when continued.
::testing::AssertionResult stopped_then_resumed(PtyProgram& p, std::size_t) {
  if (!p.wait_stopped()) return ::testing::AssertionFailure() << p.failure_message();
  if (!termios_equal(p.termios_now(), p.termios_before())) {
    return ::testing::AssertionFailure() << "while stopped: " << describe(p.termios_now());
  }
  const ScreenSnapshot before = snapshot(p.screen());
  p.send_signal(SIGCONT, true);
  return resumed_as_before(p, before, kTriggerKey);
}

struct SignalMoment {
  const char* name;
  Moment moment;
  int signal;
  ActedOn acted_on;
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const SignalMoment& c, std::ostream* os) {
  *os << c.name;
}

class SignalAtAMoment : public ::testing::TestWithParam<SignalMoment> {
 protected:
  void SetUp() override {
#ifdef __APPLE__
    GTEST_SKIP() << "needs LD_PRELOAD";
#endif
    if (const std::string why = why_no_preload(); !why.empty()) GTEST_SKIP() << why;
  }
};

TEST_P(SignalAtAMoment, IsActedOnWithoutAKey) {
  const SignalMoment& c = GetParam();
  PtyOptions o = options();
  // AddressSanitizer wants to come first among the loaded libraries; the
  // interposer must come first to be seen.
  o.extra_environment = {{"LD_PRELOAD", SWEET_RAISE_AT_OUTPUT},
                         {"SWEET_RAISE_SIGNAL", std::to_string(c.signal)},
                         {"SWEET_RAISE_AFTER", kTriggerKey},
                         {"SWEET_RAISE_AT", c.moment == Moment::in_the_write ? "write" : "select"},
                         {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  PtyProgram p(program(), o);
  ASSERT_TRUE(at_first_prompt(p));
  const std::size_t typed_at = p.screen().log().size();
  p.type(kTriggerKey);
  EXPECT_TRUE(c.acted_on(p, typed_at));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SignalAtAMoment,
    ::testing::Values(
        SignalMoment{"ResizeInTheWrite", Moment::in_the_write, SIGWINCH, repainted},
        SignalMoment{"ResizeAtTheWait", Moment::at_the_wait, SIGWINCH, repainted},
        SignalMoment{"BreakInTheWrite", Moment::in_the_write, SIGINT, ended_as_break},
        SignalMoment{"BreakAtTheWait", Moment::at_the_wait, SIGINT, ended_as_break},
        SignalMoment{"StopInTheWrite", Moment::in_the_write, SIGTSTP, stopped_then_resumed},
        SignalMoment{"StopAtTheWait", Moment::at_the_wait, SIGTSTP, stopped_then_resumed}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal left non-blocking whose reader is slow: writes to it take part
// of their bytes or none (the interposer tests/posix/slow_terminal.cpp
// makes them so in turn). The program waits until the terminal takes more
// and plays on to the usual end, every byte shown.
TEST(SlowTerminal, TheProgramWaitsForItAndPlaysOn) {
#ifdef __APPLE__
  GTEST_SKIP() << "needs LD_PRELOAD";
#endif
  if (const std::string why = why_no_preload(); !why.empty()) GTEST_SKIP() << why;
  PtyOptions o = options();
  o.nonblocking = true;
  o.extra_environment = {{"LD_PRELOAD", SWEET_SLOW_TERMINAL},
                         {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  PtyProgram p(program(), o);
  ASSERT_TRUE(at_first_prompt(p));
  p.type("Alice\rBob\r");
  EXPECT_TRUE(p.wait_until([](const VtermScreen& s) {
    return grid_differences(s, alice_and_bob(), ColourCheck::palette16).empty();
  })) << grid_differences(p.screen(), alice_and_bob(), ColourCheck::palette16)
      << p.failure_message();
  p.type("\r\r");
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
  expect_given_back(p, 10, 1);
}

// The cells showing `ch`, and the last terminal row that holds one (0: none).
int count_of(const VtermScreen& s, char32_t ch) {
  int n = 0;
  for (int r = 1; r <= s.rows(); ++r) {
    for (int c = 1; c <= s.columns(); ++c) n += s.cell(r, c).ch == ch ? 1 : 0;
  }
  return n;
}
int last_row_with(const VtermScreen& s, char32_t ch) {
  int last = 0;
  for (int r = 1; r <= s.rows(); ++r) {
    for (int c = 1; c <= s.columns(); ++c) {
      if (s.cell(r, c).ch == ch) last = r;
    }
  }
  return last;
}

// The last output fills row 24 to its last cell (a name typed to the edge at
// the prompt on row 24), then Ctrl+C: the terminal is given back at the start
// of a new line below all of it, however many lines the row folds into.
class LastRowFilled : public ::testing::TestWithParam<int> {};

TEST_P(LastRowFilled, GivesBackBelowItsLastLine) {
  PtyOptions o = options();
  o.rows = 20;
  o.columns = GetParam();
  PtyProgram p(program(), o);
  ASSERT_TRUE(p.wait_taken_over()) << p.failure_message();
  // Four cycles bring the next "Name 1: " to row 23, so "Name 2: " is on row 24.
  std::string keys;
  for (int c = 0; c < 4; ++c) keys += "Ann" + std::to_string(c) + "\rKim\r";
  constexpr int kFill = 72;  // columns 9 to 80
  keys += "Ann4\r" + std::string(kFill, 'y');
  p.type(keys);
  ASSERT_TRUE(p.wait_until([](const VtermScreen& s) { return count_of(s, U'y') == kFill; }))
      << p.failure_message();

  p.type("\x03");
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
  EXPECT_EQ(count_of(p.screen(), U'y'), kFill) << dump(p.screen());
  expect_given_back(p, last_row_with(p.screen(), U'y') + 1, 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, LastRowFilled, ::testing::Values(80, 50, 30),
                         [](const auto& info) {
                           return std::to_string(info.param) + "Columns";
                         });

// The cursor's colour: light grey while the program runs, so it shows on a
// light theme too, and the terminal's own again whenever the program gives
// the terminal back. Both sequences end with ST.
constexpr std::string_view kCursorGrey = "\x1b]12;rgb:aa/aa/aa\x1b\\";
constexpr std::string_view kCursorOwn = "\x1b]112\x1b\\";

enum class CursorColour { untouched, grey, own };
void PrintTo(CursorColour c, std::ostream* os) {
  *os << (c == CursorColour::untouched ? "untouched" : c == CursorColour::grey ? "grey" : "own");
}

// What the log from `from` on leaves the cursor's colour at.
CursorColour cursor_colour(const VtermScreen& s, std::size_t from = 0) {
  const std::string_view log = std::string_view(s.log()).substr(from);
  const std::size_t grey = log.rfind(kCursorGrey);
  const std::size_t own = log.rfind(kCursorOwn);
  if (grey == std::string_view::npos && own == std::string_view::npos) {
    return CursorColour::untouched;
  }
  if (grey == std::string_view::npos) return CursorColour::own;
  if (own == std::string_view::npos) return CursorColour::grey;
  return grey > own ? CursorColour::grey : CursorColour::own;
}

// No other colour of the terminal is set: every operating system command in
// the log is one of the two.
::testing::AssertionResult only_cursor_colour_commands(const VtermScreen& s) {
  const std::string_view log = s.log();
  for (std::size_t at = log.find("\x1b]"); at != std::string_view::npos;
       at = log.find("\x1b]", at + 1)) {
    const std::string_view rest = log.substr(at);
    if (rest.substr(0, kCursorGrey.size()) == kCursorGrey) continue;
    if (rest.substr(0, kCursorOwn.size()) == kCursorOwn) continue;
    return ::testing::AssertionFailure()
           << "another command: " << ::testing::PrintToString(std::string(rest.substr(0, 24)));
  }
  return ::testing::AssertionSuccess();
}

struct CursorColourEnd {
  const char* name;
  const char* keys;  // typed at the first prompt to end the program, or
  int signal;        // sent to it
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const CursorColourEnd& c, std::ostream* os) {
  *os << c.name;
}

// Where the program sets the cursor's colour and where it leaves it alone:
// rxvt-unicode cannot be told to give the cursor its own colour back.
struct CursorColourTerminal {
  const char* name;
  const char* term;
  const char* colorterm;  // nullptr: unset
  const char* no_color;   // nullptr: unset
  bool sets_colour;
};
void PrintTo(const CursorColourTerminal& t, std::ostream* os) {
  *os << t.name;
}
constexpr CursorColourTerminal kXterm{"Xterm", "xterm-256color", nullptr, nullptr, true};
constexpr CursorColourTerminal kTruecolor{"Truecolor", "xterm-256color", "truecolor", nullptr,
                                          true};
constexpr CursorColourTerminal kNoColor{"NoColor", "xterm-256color", nullptr, "1", false};
constexpr CursorColourTerminal kRxvtUnicode{"RxvtUnicode", "rxvt-unicode-256color", nullptr,
                                            nullptr, false};
constexpr CursorColourTerminal kRxvtTruecolor{"RxvtUnicodeTruecolor", "rxvt-unicode", "truecolor",
                                              nullptr, false};

PtyOptions options(const CursorColourTerminal& t) {
  PtyOptions o = options();
  o.term = t.term;
  if (t.colorterm != nullptr) o.colorterm = t.colorterm;
  if (t.no_color != nullptr) o.no_color = t.no_color;
  return o;
}

class CursorColourAtTheEnd
    : public ::testing::TestWithParam<std::tuple<CursorColourTerminal, CursorColourEnd>> {};

TEST_P(CursorColourAtTheEnd, GreyWhileRunningTheTerminalsOwnAfterwards) {
  const auto& [t, c] = GetParam();
  PtyProgram p(program(), options(t));
  ASSERT_TRUE(at_first_prompt(p));
  EXPECT_EQ(cursor_colour(p.screen()),
            t.sets_colour ? CursorColour::grey : CursorColour::untouched);
  if (c.keys != nullptr) p.type(c.keys);
  if (c.signal != 0) p.send_signal(c.signal);
  p.wait_exit();
  EXPECT_EQ(cursor_colour(p.screen()), t.sets_colour ? CursorColour::own : CursorColour::untouched)
      << dump(p.screen());
  EXPECT_TRUE(only_cursor_colour_commands(p.screen()));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CursorColourAtTheEnd,
    ::testing::Combine(::testing::Values(kXterm, kTruecolor, kRxvtUnicode, kRxvtTruecolor),
                       ::testing::Values(CursorColourEnd{"BothNamesEmpty", "\r\r", 0},
                                         CursorColourEnd{"CtrlC", "\x03", 0},
                                         CursorColourEnd{"Term", nullptr, SIGTERM},
                                         CursorColourEnd{"Crash", nullptr, SIGSEGV})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

class CursorColourAcrossAStop : public ::testing::TestWithParam<CursorColourTerminal> {};

// Given back before a stop, grey again with the repaints of a resume and of
// a size change.
TEST_P(CursorColourAcrossAStop, OwnWhileStoppedGreyAgainAtEveryRepaint) {
  const CursorColourTerminal& t = GetParam();
  PtyProgram p(program(), options(t));
  ScreenSnapshot before;
  ASSERT_TRUE(typed_ali(p, before));
  p.type("\x1a");
  ASSERT_TRUE(p.wait_stopped()) << p.failure_message();
  EXPECT_EQ(cursor_colour(p.screen()), t.sets_colour ? CursorColour::own : CursorColour::untouched);

  std::size_t from = p.screen().log().size();
  p.send_signal(SIGCONT, true);
  ASSERT_TRUE(resumed_as_before(p, before));
  const CursorColour running = t.sets_colour ? CursorColour::grey : CursorColour::untouched;
  EXPECT_EQ(cursor_colour(p.screen(), from), running);

  from = p.screen().log().size();
  p.resize(30, 90);
  EXPECT_TRUE(p.wait_until([&](const VtermScreen& s) {
    return cursor_colour(s, from) == running && cursor_shown_at(s, 3, 14);
  })) << p.failure_message();
  p.type("\x03");
  p.wait_exit();
  EXPECT_EQ(cursor_colour(p.screen()), t.sets_colour ? CursorColour::own : CursorColour::untouched)
      << dump(p.screen());
  EXPECT_TRUE(only_cursor_colour_commands(p.screen()));
}

// NO_COLOR asks for the terminal's own colours: the cursor's too.
INSTANTIATE_TEST_SUITE_P(Terminals, CursorColourAcrossAStop,
                         ::testing::Values(kXterm, kTruecolor, kNoColor, kRxvtUnicode),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  bool stdin_redirected;
  bool stdout_redirected;
  const char* term;
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class StartRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(StartRefused, OneLineOnStandardErrorAndStatus1) {
  const RefusalCase& c = GetParam();
  PtyOptions o = options();
  o.stdin_not_terminal = c.stdin_redirected;
  o.stdout_not_terminal = c.stdout_redirected;
  o.term = c.term;
  o.stderr_captured = true;
  PtyProgram p(program(), o);
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 1) << r.describe() << "\n" << p.failure_message();
  const std::string& err = p.captured_stderr();
  EXPECT_GT(err.size(), 1u);
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: \"" << err << "\"";
  EXPECT_EQ(p.captured_stdout(), "");
  EXPECT_EQ(p.screen().log(), "") << "wrote to the terminal";
  EXPECT_TRUE(termios_equal(p.termios_now(), p.termios_before()))
      << "settings touched: " << describe(p.termios_now());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StartRefused,
    ::testing::Values(RefusalCase{"StdinNotATerminal", true, false, "xterm-256color"},
                      RefusalCase{"StdoutNotATerminal", false, true, "xterm-256color"},
                      RefusalCase{"DumbTerminal", false, false, "dumb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, UnsetTermIsTakenAsAVtTerminal) {
  PtyOptions o = options();
  o.term = std::nullopt;
  PtyProgram p(program(), o);
  EXPECT_TRUE(at_first_prompt(p));
}

}  // namespace
}  // namespace sweet::test
