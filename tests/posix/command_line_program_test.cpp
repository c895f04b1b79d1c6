// The command line of the real program on a pseudo-terminal: what it writes
// where, its exit status, and that the terminal is left untouched: nothing
// drawn, no control sequence sent, the settings as they were.

#include <gtest/gtest.h>
#include <termios.h>

#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/expected_answers.hpp"
#include "tests/posix/program_under_test.hpp"
#include "tests/posix/pty_program.hpp"

namespace sweet::test {
namespace {

// What the terminal receives for a text written to it: its output
// processing (ONLCR) turns each line end into CR LF.
std::string as_received(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

::testing::AssertionResult settings_untouched(const PtyProgram& p) {
  if (termios_equal(p.termios_now(), p.termios_before())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "before: " << describe(p.termios_before())
                                       << "\nafter:  " << describe(p.termios_now());
}

struct AnswerCase {
  const char* name;
  std::vector<std::string> arguments;
  bool help;  // otherwise the version
  bool stdout_piped;
  bool no_terminal_at_all;  // stdin from /dev/null and TERM=dumb as well
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class Answer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answer, OnStandardOutputWithStatus0AndNothingElse) {
  const AnswerCase& c = GetParam();
  const std::vector<std::string> argv = program_command(c.arguments);
  PtyOptions o;
  o.stdout_not_terminal = c.stdout_piped;
  o.stderr_captured = true;
  if (c.no_terminal_at_all) {
    o.stdin_not_terminal = true;
    o.term = "dumb";
  }
  PtyProgram p(argv, o);
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();

  const std::string expected(c.help ? kExpectedHelp : kExpectedVersion);
  if (c.stdout_piped) {
    EXPECT_EQ(p.captured_stdout(), expected);
    EXPECT_EQ(p.screen().log(), "") << "wrote to the terminal";
  } else {
    EXPECT_EQ(p.screen().log(), as_received(expected));
  }
  EXPECT_EQ(p.captured_stderr(), "");
  EXPECT_TRUE(settings_untouched(p));
}

INSTANTIATE_TEST_SUITE_P(
    HelpAndVersion, Answer,
    ::testing::Values(AnswerCase{"HelpOnTheTerminal", {"--help"}, true, false, false},
                      AnswerCase{"HelpIntoAPipe", {"--help"}, true, true, false},
                      AnswerCase{"HelpWithoutAnyTerminal", {"--help"}, true, true, true},
                      AnswerCase{"HelpBeforeVersion", {"--help", "--version"}, true, false, false},
                      AnswerCase{"VersionOnTheTerminal", {"--version"}, false, false, false},
                      AnswerCase{"VersionIntoAPipe", {"--version"}, false, true, false},
                      AnswerCase{"VersionBeforeHelp", {"--version", "--help"}, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The texts themselves, as a user reads them.
TEST(Answer, HelpTellsUsageKeysEnvironmentAndExitStatuses) {
  PtyOptions o;
  o.stdout_not_terminal = true;
  PtyProgram p(program_command({"--help"}), o);
  ASSERT_TRUE(p.wait_exit().exited) << p.failure_message();
  const std::string& help = p.captured_stdout();
  EXPECT_EQ(help.rfind("Usage: sweethearometer", 0), 0u) << help;
  for (const char* wanted : {"--help", "--version", "Ctrl+C", "Ctrl+Z", "NO_COLOR", "COLORTERM",
                             "TERM", "Exit status", "  0  ", "  1  ", "  2  "}) {
    EXPECT_NE(help.find(wanted), std::string::npos) << wanted;
  }
}

TEST(Answer, VersionIsTheProjectsWithTheLicense) {
  PtyOptions o;
  o.stdout_not_terminal = true;
  PtyProgram p(program_command({"--version"}), o);
  ASSERT_TRUE(p.wait_exit().exited) << p.failure_message();
  const std::string& version = p.captured_stdout();
  EXPECT_EQ(version.substr(0, version.find('\n')), "sweethearometer " SWEET_PROJECT_VERSION);
  EXPECT_NE(version.find("MIT License"), std::string::npos) << version;
  // Where the license's text is, for each way the program comes: the files
  // the release and make install put it in (read across line ends).
  const std::string words = std::regex_replace(version, std::regex("\n *"), " ");
  for (const char* where :
       {"the license that came with this program", "LICENSE.txt in the Windows zip",
        "LICENSE in a Linux tarball", "/usr/share/doc/sweethearometer/copyright",
        "share/doc/sweethearometer/LICENSE", "https://opensource.org/licenses/MIT"}) {
    EXPECT_NE(words.find(where), std::string::npos) << where << " in\n" << version;
  }
  for (std::size_t start = 0, end; (end = version.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LT(end - start, 80u) << version.substr(start, end - start);
  }
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* shown;  // the argument as the line shows it
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// The line goes to the terminal as the user's shell has it: standard error.
TEST_P(Refusal, OneLineOnStandardErrorAndStatus2) {
  const RefusalCase& c = GetParam();
  const std::vector<std::string> argv = program_command(c.arguments);
  PtyOptions o;
  o.stdout_not_terminal = true;
  PtyProgram p(argv, o);
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 2) << r.describe() << "\n" << p.failure_message();
  EXPECT_EQ(p.screen().log(), "sweethearometer: unknown argument '" + std::string(c.shown) +
                                  "'; try 'sweethearometer --help'\r\n");
  EXPECT_EQ(p.captured_stdout(), "");
  EXPECT_TRUE(settings_untouched(p));
}

INSTANTIATE_TEST_SUITE_P(
    UnknownArguments, Refusal,
    ::testing::Values(
        RefusalCase{"ShortOption", {"-x"}, "-x"},
        RefusalCase{"AbbreviatedOption", {"--hel"}, "--hel"},
        RefusalCase{"Empty", {""}, ""},
        RefusalCase{"AfterAValidOne", {"--help", "extra", "more"}, "extra"},
        RefusalCase{"ControlSequences",
                    {"\x1b[2J\x1b]0;owned\x07\r\n\xc2\x9b" "31m\x9b" "1m"},
                    "\\x1b[2J\\x1b]0;owned\\x07\\x0d\\x0a\\xc2\\x9b31m\\x9b1m"}),
    [](const auto& info) { return std::string(info.param.name); });

// A help that cannot be written is no success: status 1 and one line saying
// so on standard error, the terminal here.
TEST(Answer, WriteFailureIsStatus1WithAMessage) {
  for (const char* redirect : {">/dev/full", ">&-"}) {
    SCOPED_TRACE(redirect);
    const std::string script = std::string("exec \"$0\" \"$@\" --help ").append(redirect);
    std::vector<std::string> argv = {"/bin/sh", "-c", script};
    const std::vector<std::string> program = program_command();
    argv.insert(argv.end(), program.begin(), program.end());
    PtyProgram p(argv);
    const ExitResult r = p.wait_exit();
    EXPECT_TRUE(r.exited && r.status == 1) << r.describe() << "\n" << p.failure_message();
    const std::string& log = p.screen().log();
    EXPECT_EQ(log.rfind("sweethearometer: cannot write to standard output: ", 0), 0u) << log;
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "not one line: " << log;
    EXPECT_TRUE(settings_untouched(p));
  }
}

}  // namespace
}  // namespace sweet::test
