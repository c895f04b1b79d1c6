// The whole program on a pseudo-terminal, checked cell by cell with colours
// and the cursor against the screen a user should see.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tests/posix/expected_grid.hpp"
#include "tests/support/program_grids.hpp"
#include "tests/posix/program_under_test.hpp"
#include "tests/posix/pty_program.hpp"

namespace sweet::test {
namespace {

// Waits until the terminal shows the grid (from its top-left).
::testing::AssertionResult shows(PtyProgram& p, const ExpectedGrid& g,
                                 ColourCheck colours = ColourCheck::palette16) {
  if (p.wait_until([&](const VtermScreen& s) { return grid_differences(s, g, colours).empty(); })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << grid_differences(p.screen(), g, colours) << "\n"
                                       << p.failure_message();
}

::testing::AssertionResult ended_with_status_0(PtyProgram& p) {
  const ExitResult r = p.wait_exit();
  if (r.exited && r.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << r.describe() << "\n" << p.failure_message();
}

std::vector<std::string> program() {
  return program_command();
}

// Output processing as the user has it: a line feed that also returns the
// carriage (ONLCR, the usual default) or one that does not.
struct OutputCase {
  const char* name;
  bool onlcr;
};
constexpr OutputCase kOutputCases[] = {{"LF as CR LF", true}, {"LF alone", false}};

PtyOptions with_output(PtyOptions o, bool onlcr) {
  if (!onlcr) {
    o.initial_settings = [](termios& t) { t.c_oflag &= ~static_cast<tcflag_t>(ONLCR); };
  }
  return o;
}

// Keys typed before the program has set up its terminal would pass through
// the terminal's line editing (Enter turned into Ctrl+J): wait for it first.
::testing::AssertionResult taken_over(PtyProgram& p) {
  if (p.wait_taken_over()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << p.failure_message();
}

// Keys typed once the program has the terminal, and the screen they bring.
struct TypedCase {
  const char* name;
  const char* keys;
  ExpectedGrid (*screen)();
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const TypedCase& c, std::ostream* os) {
  *os << c.name;
}

class TypedKeys : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedKeys, ShowTheirScreen) {
  PtyProgram p(program());
  ASSERT_TRUE(taken_over(p));
  p.type(GetParam().keys);
  EXPECT_TRUE(shows(p, GetParam().screen()));
}

INSTANTIATE_TEST_SUITE_P(Program, TypedKeys,
                         ::testing::Values(TypedCase{"FirstPromptBelowTheTitle", "",
                                                     [] {
                                                       ExpectedGrid g = titled();
                                                       g.put(3, 1, "Name 1: ", kYellow);
                                                       g.set_cursor(3, 9);
                                                       return g;
                                                     }},
                                           TypedCase{"OneCycle", "Alice\rBob\r", alice_and_bob},
                                           TypedCase{"SecondNameEmptyTheFirstTime",
                                                     "Alice\r\rBob\r", second_name_asked_again}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty answer at the re-prompt brings the warning and the same prompt
// again; it never ends the program.
TEST(Program, EmptyAnswerAtTheRepromptAsksAgain) {
  PtyProgram p(program());
  ASSERT_TRUE(taken_over(p));
  p.type("Alice\r\r\r");
  ExpectedGrid g = titled();
  put_prompt(g, 3, "Name 1: ", "Alice");
  put_prompt(g, 4, "Name 2: ", "");
  g.put(5, 1, "*** Please enter both names", kRed);
  g.put(6, 1, "Name 2: ", kYellow);
  g.put(7, 1, "*** Please enter both names", kRed);
  g.put(8, 1, "Name 2: ", kYellow);
  g.set_cursor(8, 9);
  ASSERT_TRUE(shows(p, g));
  EXPECT_FALSE(p.ended());

  p.type("Bob\r");
  g.put(8, 9, "Bob", kGrey);
  put_result(g, 10, "Alice", "Bob", "54");
  g.put(12, 1, "Name 1: ", kYellow);
  g.set_cursor(12, 9);
  EXPECT_TRUE(shows(p, g));
}

struct EndCase {
  const char* name;
  const char* keys;
  ExpectedGrid (*screen)();
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class BothNamesEmpty : public ::testing::TestWithParam<EndCase> {};

TEST_P(BothNamesEmpty, EndsBelowTheSecondPrompt) {
  PtyProgram p(program());
  ASSERT_TRUE(taken_over(p));
  p.type(GetParam().keys);
  ASSERT_TRUE(ended_with_status_0(p));
  EXPECT_EQ(grid_differences(p.screen(), GetParam().screen(), ColourCheck::palette16), "");
}

INSTANTIATE_TEST_SUITE_P(Cycles, BothNamesEmpty,
                         ::testing::Values(EndCase{"FirstCycle", "\r\r",
                                                   [] {
                                                     ExpectedGrid g = titled();
                                                     g.put(3, 1, "Name 1: ", kYellow);
                                                     g.put(4, 1, "Name 2: ", kYellow);
                                                     g.set_cursor(5, 1);
                                                     return g;
                                                   }},
                                           EndCase{"LaterCycle", "Alice\rBob\r\r\r",
                                                   [] {
                                                     ExpectedGrid g = alice_and_bob();
                                                     g.put(9, 1, "Name 2: ", kYellow);
                                                     g.set_cursor(10, 1);
                                                     return g;
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Long names: each piece of the result line that fits on a row but would
// cross the right margin starts on a new row; a piece longer than a row
// starts at the cursor and wraps.
struct LongNameCase {
  const char* name;
  std::string first;
  std::string second;
  std::function<void(ExpectedGrid&)> rows;  // everything below the title
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const LongNameCase& c, std::ostream* os) {
  *os << c.name;
}

class LongNames : public ::testing::TestWithParam<LongNameCase> {};

TEST_P(LongNames, WrapPieceByPiece) {
  const LongNameCase& c = GetParam();
  PtyProgram p(program());
  ASSERT_TRUE(taken_over(p));
  p.type(c.first + "\r" + c.second + "\r");
  ExpectedGrid g = titled();
  c.rows(g);
  EXPECT_TRUE(shows(p, g));
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, LongNames,
    ::testing::Values(
        // The second name (12) would cross the margin at column 74: it moves.
        LongNameCase{"ShortPieceMoves", std::string(70, 'k'), std::string(12, 'm'),
                     [](ExpectedGrid& g) {
                       put_prompt(g, 3, "Name 1: ", std::string(70, 'k'));
                       put_prompt(g, 4, "Name 2: ", std::string(12, 'm'));
                       g.put(6, 1, std::string(70, 'k'), kCyan);
                       g.put(6, 71, " & ", kLightBlue);
                       g.put(7, 1, std::string(12, 'm'), kCyan);
                       g.put(7, 13, " : ", kLightBlue);
                       g.put(7, 16, "00%", kLightGreen);
                       g.put(9, 1, "Name 1: ", kYellow);
                       g.set_cursor(9, 9);
                     }},
        // " & " would cross at column 79 and moves; the second name (100)
        // starts right after it and wraps; the echo wraps at column 80.
        LongNameCase{"LongPieceWraps", std::string(78, 'x'), std::string(100, 'y'),
                     [](ExpectedGrid& g) {
                       put_prompt(g, 3, "Name 1: ", std::string(72, 'x'));
                       g.put(4, 1, std::string(6, 'x'), kGreen);
                       put_prompt(g, 5, "Name 2: ", std::string(72, 'y'));
                       g.put(6, 1, std::string(28, 'y'), kGreen);
                       g.put(8, 1, std::string(78, 'x'), kCyan);
                       g.put(9, 1, " & ", kLightBlue);
                       g.put(9, 4, std::string(77, 'y'), kCyan);
                       g.put(10, 1, std::string(23, 'y'), kCyan);
                       g.put(10, 24, " : ", kLightBlue);
                       g.put(10, 27, "00%", kLightGreen);
                       g.put(12, 1, "Name 1: ", kYellow);
                       g.set_cursor(12, 9);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Program, ManyCyclesScrollTheWindowAndLeaveRow25Blank) {
  for (const OutputCase& output : kOutputCases) {
    SCOPED_TRACE(output.name);
    PtyProgram p(program(), with_output({}, output.onlcr));
    ASSERT_TRUE(taken_over(p));
    p.type(typed_cycles(10));
    EXPECT_TRUE(shows(p, after_cycles(10)));
  }
}

// A line end reaches the terminal as CR LF and nothing more, whatever output
// processing the user had: never LF CR, nor CR LF CR where the terminal's
// own output processing added a CR to a line feed.
TEST(Program, EachEnterReachesTheTerminalAsCarriageReturnLineFeed) {
  for (const OutputCase& output : kOutputCases) {
    SCOPED_TRACE(output.name);
    PtyProgram p(program(), with_output({}, output.onlcr));
    ASSERT_TRUE(taken_over(p));
    const std::string first = first_name(0) + "\r";
    p.type(first);
    ASSERT_TRUE(p.wait_until([](const VtermScreen& s) {
      return s.row_text(4, 8) == "Name 2: " && s.cursor_row() == 4 && s.cursor_column() == 9;
    })) << p.failure_message();
    EXPECT_NE(p.screen().log().find(first + "\n"), std::string::npos);
    // Then on to the bottom of the window, where each line end scrolls it.
    p.type(typed_cycles(10).substr(first.size()));
    ASSERT_TRUE(shows(p, after_cycles(10)));
    EXPECT_EQ(p.screen().log().find("\n\r"), std::string::npos);
  }
}

// Keys typed before the program has even started are taken in order.
TEST(Program, WholeRunTypedAheadBeforeTheFirstPrompt) {
  PtyOptions o;
  o.initial_settings = [](termios& t) {
    // No line editing by the terminal, so the keys arrive as typed.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  };
  PtyProgram p(program(), o);
  p.type("Alice\rBob\r\r\r");
  ASSERT_TRUE(ended_with_status_0(p));
  ExpectedGrid g = alice_and_bob();
  g.put(9, 1, "Name 2: ", kYellow);
  g.set_cursor(10, 1);
  EXPECT_EQ(grid_differences(p.screen(), g, ColourCheck::palette16), "");
}

TEST(Program, CtrlCWhileWaitingEndsAtOnce) {
  PtyProgram p(program());
  ASSERT_TRUE(taken_over(p));
  p.type("Alice\rBob\rAli");
  ExpectedGrid g = alice_and_bob();
  g.put(8, 9, "Ali", kGreen);
  g.set_cursor(8, 12);
  ASSERT_TRUE(shows(p, g));
  p.type("\x03");
  const ExitResult r = p.wait_exit();
  EXPECT_TRUE(r.exited && r.status == 0) << r.describe() << "\n" << p.failure_message();
  EXPECT_EQ(r.unread_input, "");
  EXPECT_EQ(grid_differences(p.screen(), g, ColourCheck::palette16), "");
}

// A Left arrow whose bytes come in two reads, a pause apart that is shorter
// than the Escape timeout (as over a slow link): still one Left arrow, which
// erases one character; no Escape erases the name, and no rest of it is typed.
struct SplitKeyCase {
  const char* name;
  const char* first;
  const char* rest;
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const SplitKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class SplitKey : public ::testing::TestWithParam<SplitKeyCase> {};

TEST_P(SplitKey, IsOneLeftArrow) {
  const SplitKeyCase& c = GetParam();
  using Clock = std::chrono::steady_clock;
  // The program waits this long after the last byte for the rest of a key.
  constexpr auto kEscapeTimeout = 30ms;
  constexpr auto kPause = 5ms;
  // Both parts must be in well within the timeout (the terminal passes them
  // on after the writes return). A machine too busy for that makes the
  // attempt say nothing, and it is made again.
  constexpr auto kConclusive = kEscapeTimeout * 2 / 3;

  ExpectedGrid typed = titled();
  put_prompt(typed, 3, "Name 1: ", "Alice");
  typed.set_cursor(3, 14);
  ExpectedGrid erased = titled();
  put_prompt(erased, 3, "Name 1: ", "Alic");
  erased.set_cursor(3, 13);
  for (int attempt = 1; attempt <= 5; ++attempt) {
    PtyProgram p(program());
    ASSERT_TRUE(taken_over(p));
    p.type("Alice");
    ASSERT_TRUE(shows(p, typed));

    const Clock::time_point start = Clock::now();
    p.type(c.first);
    std::this_thread::sleep_for(kPause);
    p.type(c.rest);
    const Clock::duration took = Clock::now() - start;

    // Taken one way or the other: the Left arrow, or the last byte typed as a character.
    const auto settled = [&](const VtermScreen& s) {
      return grid_differences(s, erased, ColourCheck::palette16).empty() ||
             s.row_text(3, 80).find('D') != std::string::npos;
    };
    ASSERT_TRUE(p.wait_until(settled)) << p.failure_message();
    if (grid_differences(p.screen(), erased, ColourCheck::palette16).empty()) return;
    if (took < kConclusive) {
      FAIL() << "both parts were in after "
             << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n"
             << grid_differences(p.screen(), erased, ColourCheck::palette16);
    }
  }
  GTEST_SKIP() << "the machine was too busy to send the parts within the timeout";
}

INSTANTIATE_TEST_SUITE_P(Splits, SplitKey,
                         ::testing::Values(SplitKeyCase{"AfterTheEscape", "\x1b", "[D"},
                                           SplitKeyCase{"BeforeTheFinalByte", "\x1b[", "D"},
                                           SplitKeyCase{"KeypadModeBeforeTheFinalByte", "\x1bO", "D"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Typed control bytes land in the name and show as glyphs; the sequence
// ESC [ 2 J is one key without a code (a blank cell) and clears nothing; code
// 155 (typed as its glyph) must not go out as the C1 byte 0x9B.
TEST(Program, ControlBytesInANameShowGlyphsAndSteerNothing) {
  PtyProgram p(program());
  ASSERT_TRUE(taken_over(p));
  p.type("\x1b[2J\x07\x0a\u00a2[2J\rKim\r");
  const std::string shown = " \u2022\u25d9\u00a2[2J";
  ExpectedGrid g = titled();
  put_prompt(g, 3, "Name 1: ", shown);
  put_prompt(g, 4, "Name 2: ", "Kim");
  put_result(g, 6, shown, "Kim", "00");
  g.put(8, 1, "Name 1: ", kYellow);
  g.set_cursor(8, 9);
  EXPECT_TRUE(shows(p, g));
  EXPECT_EQ(p.screen().log().find('\x9b'), std::string::npos);
}

struct SizeCase {
  const char* name;
  int rows;
  int columns;
  int cycles;
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

class DisplaySize : public ::testing::TestWithParam<SizeCase> {};

// 80x24 and more show the grid from the top-left; a smaller terminal shows
// a band of rows holding the cursor (these cycles stay within 60 columns, so
// no row folds).
TEST_P(DisplaySize, ShowsTheGridOrABandAroundTheCursor) {
  const SizeCase& c = GetParam();
  PtyOptions o;
  o.rows = c.rows;
  o.columns = c.columns;
  PtyProgram p(program(), o);
  ASSERT_TRUE(taken_over(p));
  p.type(typed_cycles(c.cycles));
  const ExpectedGrid g = after_cycles(c.cycles);
  const bool whole = c.rows >= 24 && c.columns >= 80;
  int top = 0;
  const bool ok = p.wait_until([&](const VtermScreen& s) {
    top = whole ? (grid_differences(s, g, ColourCheck::palette16).empty() ? 1 : 0)
                : matching_band(s, g, ColourCheck::palette16);
    return top != 0;
  });
  EXPECT_TRUE(ok) << grid_differences(p.screen(), g, ColourCheck::palette16) << p.failure_message();
}

INSTANTIATE_TEST_SUITE_P(Sizes, DisplaySize,
                         ::testing::Values(SizeCase{"Rows24", 24, 80, 1},
                                           SizeCase{"Large", 40, 100, 1},
                                           SizeCase{"Small", 20, 60, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Program, ResizeRepaints) {
  PtyProgram p(program());
  ASSERT_TRUE(taken_over(p));
  p.type("Alice\rBob\r");
  const ExpectedGrid g = alice_and_bob();
  ASSERT_TRUE(shows(p, g));

  // The emulator is emptied first: what shows afterwards is the repaint.
  p.screen().feed("\x1b[0m\x1b[H\x1b[2J");
  p.resize(20, 60);
  EXPECT_TRUE(p.wait_until([&](const VtermScreen& s) {
    return matching_band(s, g, ColourCheck::palette16) != 0;
  })) << p.failure_message();

  p.screen().feed("\x1b[0m\x1b[H\x1b[2J");
  p.resize(40, 100);
  EXPECT_TRUE(shows(p, g));
}

// A band kept from a small terminal does not outlive it: grown back to
// 80x24 the terminal shows rows 1-24, title on top, not rows 2-25.
TEST(Program, GrowingBackToFullSizeShowsTheGridFromTheTop) {
  PtyOptions o;
  o.rows = 24;
  PtyProgram p(program(), o);
  ASSERT_TRUE(taken_over(p));
  p.type(typed_cycles(4));
  const ExpectedGrid g = after_cycles(4);
  ASSERT_EQ(g.cursor_row(), 23);
  ASSERT_TRUE(shows(p, g));

  p.screen().feed("\x1b[0m\x1b[H\x1b[2J");
  p.resize(20, 50);
  ASSERT_TRUE(p.wait_until([&](const VtermScreen& s) {
    return matching_band(s, g, ColourCheck::palette16) > 1;
  })) << p.failure_message();

  p.screen().feed("\x1b[0m\x1b[H\x1b[2J");
  p.resize(24, 80);
  EXPECT_TRUE(shows(p, g));
}

// Two cycles and a name being typed, the cursor on row 13.
ExpectedGrid romeo_and_juliet_then_zebra() {
  ExpectedGrid g = alice_and_bob();
  put_prompt(g, 8, "Name 1: ", "Romeo");
  put_prompt(g, 9, "Name 2: ", "Juliet");
  put_result(g, 11, "Romeo", "Juliet", "98");
  put_prompt(g, 13, "Name 1: ", "Zebra");
  g.set_cursor(13, 14);
  return g;
}

// What a terminal of rows x width shows of `g`: the band of its folded lines
// from the top, or, where they do not all fit up to the cursor's, the band
// that ends on the cursor's line (nothing of the program lies below it), so
// no blank line shows below the last one while lines above are out of sight.
ExpectedGrid band_to_the_cursor(const ExpectedGrid& g, int rows, int width) {
  const std::vector<FoldedRow> lines = folded_rows(g, width);
  int cursor = 0;
  while (lines[static_cast<std::size_t>(cursor)].row != g.cursor_row() ||
         lines[static_cast<std::size_t>(cursor)].segment != (g.cursor_column() - 1) / width) {
    ++cursor;
  }
  return folded_view(g, lines, rows, width, std::max(0, cursor - rows + 1));
}

// Shrunk below what the rows need and grown again, the terminal shows what
// it showed before the shrink: the band slides up to fill the window again,
// rather than keep the top the small window had and show blank lines below
// the prompt while the title is out of sight.
TEST(Program, TheBandFillsTheWindowAgainAfterItGrows) {
  struct Size {
    int rows, columns;
  };
  struct Case {
    const char* name;
    Size start, small;
  };
  const Case cases[] = {
      {"80x15 to 80x5 and back", {15, 80}, {5, 80}},
      {"30x10 to 10x3 and back", {10, 30}, {3, 10}},
  };
  const ExpectedGrid g = romeo_and_juliet_then_zebra();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions o;
    o.rows = c.start.rows;
    o.columns = c.start.columns;
    PtyProgram p(program(), o);
    ASSERT_TRUE(taken_over(p));
    p.type("Alice\rBob\rRomeo\rJuliet\rZebra");
    ASSERT_TRUE(shows(p, band_to_the_cursor(g, c.start.rows, c.start.columns)));
    for (const Size size : {c.small, c.start}) {
      SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
      // The emulator is emptied first: what shows afterwards is the repaint.
      p.screen().feed("\x1b[0m\x1b[H\x1b[2J");
      p.resize(size.rows, size.columns);
      EXPECT_TRUE(shows(p, band_to_the_cursor(g, size.rows, size.columns)));
    }
  }
}

// On a low, narrow terminal the band follows the cursor across the edge and
// back: typed past the edge the row folds and the band moves down a line;
// erased back, the row unfolds and the band moves up again, rather than show
// a blank line below the prompt.
TEST(Program, TheBandEndsOnTheCursorsLineAcrossTheEdge) {
  PtyOptions o;
  o.rows = 4;
  o.columns = 20;
  PtyProgram p(program(), o);
  ASSERT_TRUE(taken_over(p));
  p.type("Alice\rBob\r");
  struct Step {
    std::string keys;
    int typed;  // name length afterwards
  };
  const Step steps[] = {
      {std::string(11, 'x'), 11},  // the cursor on column 20, the last
      {"x", 12},                   // on column 21: the next line
      {"\x7f", 11},                // back on the row's one line
      {"xx", 13},
      {"\x1b", 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.typed);
    p.type(step.keys);
    ExpectedGrid g = alice_and_bob();
    put_prompt(g, 8, "Name 1: ", std::string(static_cast<std::size_t>(step.typed), 'x'));
    g.set_cursor(8, 9 + step.typed);
    EXPECT_TRUE(shows(p, band_to_the_cursor(g, o.rows, o.columns)));
  }
}

// Waits until a narrow terminal shows a band of the folded grid that holds
// the cursor, every cell in its colours.
::testing::AssertionResult shows_folded(PtyProgram& p, const ExpectedGrid& g) {
  const int rows = p.screen().rows();
  const int width = p.screen().columns();
  const std::vector<FoldedRow> lines = folded_rows(g, width);
  const int last = static_cast<int>(lines.size()) - 1;
  const auto band = [&](const VtermScreen& s) {
    for (int first = 0; first <= last; ++first) {
      const ExpectedGrid view = folded_view(g, lines, rows, width, first);
      if (grid_differences(s, view, ColourCheck::palette16).empty()) return first;
    }
    return -1;
  };
  if (p.wait_until([&](const VtermScreen& s) { return band(s) >= 0; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "no band of the folded grid matches; from its first line:\n"
         << grid_differences(p.screen(), folded_view(g, lines, rows, width, 0),
                             ColourCheck::palette16)
         << p.failure_message();
}

PtyOptions narrow(bool onlcr = true) {
  PtyOptions o;
  o.rows = 20;
  o.columns = 50;
  return with_output(o, onlcr);
}

// On 50 columns a row that reaches past the edge goes on on the next line:
// the whole result line shows, the score on the line below its names.
TEST(NarrowTerminal, TheResultLineFoldsAndItsScoreShows) {
  PtyProgram p(program(), narrow());
  ASSERT_TRUE(taken_over(p));
  p.type(std::string(kLongName) + "\rBob\r");
  ASSERT_TRUE(shows_folded(p, long_names_cycle()));
  EXPECT_EQ(p.screen().row_text(6, 50), std::string(kLongName) + " & Bob : ");
  EXPECT_EQ(p.screen().row_text(7, 3), "39%");
}

// Typing past the terminal's edge goes on on the next line, and Backspace
// brings the cursor back across the fold.
TEST(NarrowTerminal, TypingAndErasingAcrossTheEdge) {
  for (const OutputCase& output : kOutputCases) {
    SCOPED_TRACE(output.name);
    PtyProgram p(program(), narrow(output.onlcr));
    ASSERT_TRUE(taken_over(p));
    struct Step {
      std::string keys;
      int typed;  // name length afterwards
    };
    const Step steps[] = {
        {"", 0},
        // The cursor on column 51: on the next line.
        {std::string(42, 'x'), 42},
        {"x", 43},
        // Back to column 50: one line again.
        {"\x7f\x7f", 41},
        {"\x7f", 40},
        // On to the next screen row.
        {std::string(61, 'x'), 101},
        // Escape erases it all.
        {"\x1b", 0},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.typed);
      p.type(step.keys);
      ExpectedGrid g = titled();
      put_prompt(g, 3, "Name 1: ", std::string(std::min(step.typed, 72), 'x'));
      if (step.typed > 72) g.put(4, 1, std::string(step.typed - 72, 'x'), kGreen);
      const int end = 9 + step.typed;
      g.set_cursor(3 + (end - 1) / 80, (end - 1) % 80 + 1);
      EXPECT_TRUE(shows_folded(p, g));
    }
  }
}

// Cycles of long names fold two rows each and soon scroll the window: the
// band at the bottom shows the last of them whole.
TEST(NarrowTerminal, TheWindowScrollsWithFoldedRows) {
  for (const OutputCase& output : kOutputCases) {
    SCOPED_TRACE(output.name);
    PtyProgram p(program(), narrow(output.onlcr));
    ASSERT_TRUE(taken_over(p));
    int typed = 0;
    for (const int cycles : {3, 6, 10}) {
      SCOPED_TRACE(cycles);
      std::string keys;
      for (; typed < cycles; ++typed) keys += long_first_name(typed) + "\rKim\r";
      p.type(keys);
      EXPECT_TRUE(shows_folded(p, after_cycles(cycles, long_first_name)));
    }
  }
}

// Between narrow and wide the screen is drawn again once, folded or not.
TEST(NarrowTerminal, ResizeBetweenNarrowAndWide) {
  PtyProgram p(program(), narrow());
  ASSERT_TRUE(taken_over(p));
  p.type(std::string(kLongName) + "\rBob\r");
  const ExpectedGrid g = long_names_cycle();
  ASSERT_TRUE(shows_folded(p, g));

  const auto repaints_since = [&p](std::size_t from) {
    std::size_t n = 0;
    for (std::size_t at = p.screen().log().find("\x1b[2J", from); at != std::string::npos;
         at = p.screen().log().find("\x1b[2J", at + 1)) {
      ++n;
    }
    return n;
  };
  std::size_t before = p.screen().log().size();
  p.screen().feed("\x1b[0m\x1b[H\x1b[2J");
  p.resize(20, 100);
  EXPECT_TRUE(shows(p, g));
  EXPECT_EQ(repaints_since(before), 2u);  // the emptying above and one repaint

  before = p.screen().log().size();
  p.screen().feed("\x1b[0m\x1b[H\x1b[2J");
  p.resize(20, 50);
  EXPECT_TRUE(shows_folded(p, g));
  EXPECT_EQ(repaints_since(before), 2u);
}

struct ColourCase {
  const char* name;
  std::optional<std::string> colorterm;
  std::optional<std::string> no_color;
  ColourCheck check;
};
// Shown by the test runner instead of the bytes of the case.
void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

class ColourModes : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourModes, OneCycle) {
  const ColourCase& c = GetParam();
  PtyOptions o;
  o.colorterm = c.colorterm;
  o.no_color = c.no_color;
  PtyProgram p(program(), o);
  ASSERT_TRUE(taken_over(p));
  p.type("Alice\rBob\r");
  EXPECT_TRUE(shows(p, alice_and_bob(), c.check));
}

INSTANTIATE_TEST_SUITE_P(
    Environment, ColourModes,
    ::testing::Values(ColourCase{"Truecolor", "truecolor", std::nullopt, ColourCheck::truecolor},
                      ColourCase{"TwentyFourBit", "24bit", std::nullopt, ColourCheck::truecolor},
                      ColourCase{"NoColor", std::nullopt, "1", ColourCheck::none},
                      ColourCase{"EmptyNoColor", std::nullopt, "", ColourCheck::palette16}),
    [](const auto& info) { return std::string(info.param.name); });

// Blinking is not a colour: it stays with NO_COLOR.
TEST(Program, BlinkingStaysWithoutColour) {
  PtyOptions o;
  o.no_color = "1";
  PtyProgram p(error_program_command("blink"), o);
  ASSERT_TRUE(ended_with_status_0(p));
  for (int col = 1; col <= 5; ++col) {
    const SeenCell cell = p.screen().cell(1, col);
    EXPECT_TRUE(cell.blink) << "column " << col;
    EXPECT_EQ(cell.fg.kind, Colour::Kind::default_colour) << "column " << col;
  }
  EXPECT_EQ(p.screen().row_text(1, 5), "Blink");
}

// GNU screen between the program and the terminal, as configured by default:
// no background-colour erase, so whatever the program erases shows the
// terminal's default background unless it is painted; and no 24-bit colour,
// whatever COLORTERM says.
class InsideGnuScreen : public ::testing::TestWithParam<ColourCase> {
 protected:
  void SetUp() override {
    // The directories the program's environment searches.
    for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
      const std::string path = std::string(dir) + "/screen";
      if (access(path.c_str(), X_OK) == 0) {
        screen_ = path;
        break;
      }
    }
    if (screen_.empty()) GTEST_SKIP() << "GNU screen is not installed";
    const char* tmp = std::getenv("TMPDIR");
    std::string dir =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sweet-screen-XXXXXX";
    // mkdtemp makes it 0700, as screen wants its socket directory.
    ASSERT_NE(mkdtemp(dir.data()), nullptr) << std::strerror(errno);
    dir_ = dir;
    std::ofstream rc(dir_ / "screenrc");
    // autodetach off: screen ends, and ends the program, when its terminal
    // goes away, instead of detaching and keeping both running for ever.
    rc << "startup_message off\ndefbce off\ndefutf8 on\ndeflogin off\nvbell off\n"
          "autodetach off\n";
  }
  // Before the folder goes (the session's socket is in it), nothing of the
  // test may survive: the session is asked to quit, and whatever is still
  // there afterwards is killed by its process id.
  void TearDown() override {
    if (dir_.empty()) return;
    end_what_is_left();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The program inside screen inside the test terminal; screen's own
  // configuration files are left out, only the test's settings apply.
  PtyOptions options() const {
    PtyOptions o;
    o.colorterm = GetParam().colorterm;
    o.extra_environment = {{"SCREENDIR", (dir_ / "sockets").string()},
                           {"SYSSCREENRC", "/dev/null"},
                           {"HOME", dir_.string()},
                           {"SHELL", "/bin/sh"}};
    return o;
  }
  std::vector<std::string> argv() const {
    // A shell that notes its process id and becomes the program, so the
    // tear-down knows the program's process.
    const std::string note_and_become = "echo $$ >\"$0\" && exec \"$@\"";
    std::vector<std::string> argv = {screen_, "-U", "-c", (dir_ / "screenrc").string(),
                                     "/bin/sh", "-c", note_and_become, program_pid_file().string()};
    const std::vector<std::string> inside = program_command();
    argv.insert(argv.end(), inside.begin(), inside.end());
    return argv;
  }
  std::filesystem::path program_pid_file() const { return dir_ / "program.pid"; }

  // The session's server (its socket is named after its process id) and the
  // program: asked to quit, waited for, and killed when still there.
  void end_what_is_left() const {
    std::vector<pid_t> left;
    std::error_code error;
    for (const auto& socket : std::filesystem::directory_iterator(dir_ / "sockets", error)) {
      const std::string name = socket.path().filename().string();
      left.push_back(static_cast<pid_t>(std::atol(name.c_str())));
      run_screen({"-S", name, "-X", "quit"});
    }
    std::ifstream pid_file(program_pid_file());
    pid_t program = 0;
    if (pid_file >> program) left.push_back(program);
    // A process id is followed only while it is seen alive: once gone, it
    // may be given to another process.
    const auto gone = [](pid_t pid) { return pid <= 1 || kill(pid, 0) != 0; };
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
      left.erase(std::remove_if(left.begin(), left.end(), gone), left.end());
      if (left.empty() || std::chrono::steady_clock::now() >= until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const pid_t pid : left) {
      ADD_FAILURE() << "process " << pid << " of the test was still running; killed";
      kill(pid, SIGKILL);
    }
  }

  // Runs screen with `arguments` on the test's sessions and waits for it.
  void run_screen(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {screen_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = {"SCREENDIR=" + (dir_ / "sockets").string(),
                                    "HOME=" + dir_.string()};
    std::vector<char*> argv_ptrs, env_ptrs;
    for (std::string& a : argv) argv_ptrs.push_back(a.data());
    for (std::string& e : env) env_ptrs.push_back(e.data());
    argv_ptrs.push_back(nullptr);
    env_ptrs.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (const int fd : {0, 1, 2}) {
      posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, screen_.c_str(), &quiet, nullptr, argv_ptrs.data(), env_ptrs.data()) ==
        0) {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    posix_spawn_file_actions_destroy(&quiet);
  }

  std::string screen_;
  std::filesystem::path dir_;
};

TEST_P(InsideGnuScreen, BlackWhereverTheProgramDrawsInIndexedColours) {
  PtyProgram p(argv(), options());
  ExpectedGrid first = titled();
  first.put(3, 1, "Name 1: ", kYellow);
  first.set_cursor(3, 9);
  // Keys typed before the program inside has taken its own terminal over
  // would pass through that terminal's line editing: its prompt shows after.
  ASSERT_TRUE(shows(p, first));

  // Ten cycles scroll the window five times; then a name typed and erased.
  struct Step {
    const char* name;
    std::string keys;
    ExpectedGrid screen;
  };
  ExpectedGrid typed = after_cycles(10);
  typed.put(typed.cursor_row(), 9, "Xyz", kGreen);
  typed.set_cursor(typed.cursor_row(), 12);
  const Step steps[] = {
      {"one cycle", typed_cycles(1), after_cycles(1)},
      {"scrolled", typed_cycles(10).substr(typed_cycles(1).size()), after_cycles(10)},
      {"typed", "Xyz", typed},
      {"erased", "\x7f\x1b", after_cycles(10)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    p.type(step.keys);
    EXPECT_TRUE(shows(p, step.screen));
  }
  // Both names empty end the program, and screen with it.
  p.type("\r\r");
  EXPECT_TRUE(ended_with_status_0(p));
}

INSTANTIATE_TEST_SUITE_P(Environment, InsideGnuScreen,
                         ::testing::Values(ColourCase{"NoColorterm", std::nullopt, std::nullopt,
                                                      ColourCheck::palette16},
                                           ColourCase{"TruecolorInherited", "truecolor",
                                                      std::nullopt, ColourCheck::palette16}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sweet::test
