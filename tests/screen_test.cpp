/*
 * Exercises the character screen model by driving a fresh Screen through cursor moves, writes,
 * line ends and colour changes, then reading back cells, cursor, attribute and scroll count. Rows
 * and columns count from 1. The state that ties the tests together is row 24, column 0: it means
 * row 24 has been filled and a scroll is owed but not yet made. Later calls either make that
 * scroll, leave it owed or drop it, and the scroll count tells these outcomes apart.
 */
#include "console/model/screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>


namespace sweet {
namespace {

constexpr int W = Screen::width;

// n bytes "abc...zabc..." so the position of every byte can be told apart.
std::string letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

std::string row_text(const Screen& s, int row) {
  std::string out;
  for (int c = 1; c <= W; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

// Compares the attribute as well as the character, so spaces in the wrong colour count as not
// blank.
bool row_blank(const Screen& s, int row, Attribute attr) {
  for (int c = 1; c <= W; ++c) {
    if (s.cell(row, c) != Cell{32, attr}) return false;
  }
  return true;
}

// Every row holds its own number as its first byte, so scrolling shows.
Screen numbered_rows() {
  // One byte per row at column 1 causes no wrap, so nothing scrolls while filling. Row 1 gets 'A',
  // row 24 'X' and row 25 'Y'. The cursor is left on the last row, so callers must place it
  // themselves.
  Screen s;
  for (int r = 1; r <= Screen::height; ++r) {
    s.move_cursor(r, 1);
    s.write_text(std::string(1, static_cast<char>('A' + r - 1)));
  }
  return s;
}

struct CursorAt {
  int row;
  int column;
};

void expect_cursor(const Screen& s, CursorAt at) {
  EXPECT_EQ(s.row(), at.row);
  EXPECT_EQ(s.column(), at.column);
}

// Text too long for the rest of the row starts on the next row if it fits within 80 columns;
// longer text wraps where it stands. 10 bytes at 75 would end at column 84, so they move; 6 end
// exactly at 80 and stay. 100 bytes at 50 put 31 on row 5 and 69 on row 6, leaving the cursor at
// column 70.
TEST(ScreenDisplayText, KeepTogetherRule) {
  struct Case {
    const char* name;
    int column;  // start column, on row 5
    int length;
    CursorAt first;  // where the first byte lands
    CursorAt after;  // cursor afterwards
  };
  const Case cases[] = {
      {"25 at 1", 1, 25, {5, 1}, {5, 26}},
      {"23 at 26", 26, 23, {5, 26}, {5, 49}},
      {"10 at 75 moves", 75, 10, {6, 1}, {6, 11}},
      {"80 at 1", 1, 80, {5, 1}, {6, 1}},
      {"80 at 2 moves", 2, 80, {6, 1}, {7, 1}},
      {"81 at 2 wraps", 2, 81, {5, 2}, {6, 3}},
      {"100 at 50 wraps", 50, 100, {5, 50}, {6, 70}},
      {"6 at 75 fits", 75, 6, {5, 75}, {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.move_cursor(5, c.column);
    s.display_text(letters(c.length));
    EXPECT_EQ(s.cell(c.first.row, c.first.column).ch, 'a');
    // When the text moved down, the cell it left must still be a space.
    if (c.first.row != 5 || c.first.column != c.column) {
      EXPECT_EQ(s.cell(5, c.column).ch, 32);
    }
    expect_cursor(s, c.after);
    EXPECT_EQ(s.scroll_count(), 0u);
  }
}

TEST(ScreenDisplayText, EmptyTextChangesNothingEvenWithDeferredScroll) {
  Screen s;
  s.move_cursor(24, 1);
  s.write_text(letters(W));
  ASSERT_TRUE(s.deferred_scroll_outstanding());
  s.display_text("");
  expect_cursor(s, {24, 0});
  EXPECT_EQ(s.scroll_count(), 0u);
  EXPECT_EQ(row_text(s, 24), letters(W));

  s.move_cursor(3, 79);
  s.display_text("");
  expect_cursor(s, {3, 79});
}

TEST(ScreenDisplayText, DeferredScrollNeverMovesTheText) {
  Screen s;
  s.move_cursor(24, 1);
  s.write_text(letters(W));
  // The owed scroll has to come first, putting the cursor at column 1, where 80 bytes fit exactly.
  // The single scroll counted below is that one; this text fills row 24 again and leaves its own
  // scroll owed.
  s.display_text(letters(80));  // would not fit "at column 0": no extra line end
  EXPECT_EQ(s.scroll_count(), 1u);
  EXPECT_EQ(row_text(s, 23), letters(W));
  EXPECT_EQ(row_text(s, 24), letters(W));
  expect_cursor(s, {24, 0});
}

TEST(ScreenWriteText, ControlBytesAreOrdinaryCells) {
  Screen s;
  s.set_attribute(0x1E);
  // The explicit length keeps the bytes from the embedded zero onwards, which would otherwise end
  // the string.
  s.write_text(std::string("\a\b\t\n\r\0\x1b", 7));
  const std::uint8_t expected[] = {7, 8, 9, 10, 13, 0, 27};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(s.cell(1, i + 1), (Cell{expected[i], 0x1E}));
  expect_cursor(s, {1, 8});
}

TEST(ScreenWriteText, WrapsAtTheRightMargin) {
  Screen s;
  s.move_cursor(1, 79);
  s.write_text("xyz");
  EXPECT_EQ(s.cell(1, 80).ch, 'y');
  EXPECT_EQ(s.cell(2, 1).ch, 'z');
  expect_cursor(s, {2, 2});
}

TEST(ScreenBottom, FillingRow24LeavesADeferredScroll) {
  Screen s = numbered_rows();
  s.move_cursor(24, 1);
  s.write_text(letters(W));
  EXPECT_EQ(s.scroll_count(), 0u);
  expect_cursor(s, {24, 0});
  EXPECT_EQ(s.cell(1, 1).ch, 'A');

  // The next text scrolls once, in the attribute current at that moment.
  s.set_colour(std::nullopt, 1, std::nullopt, ProgramPosition::none);
  s.write_text("y");
  EXPECT_EQ(s.scroll_count(), 1u);
  EXPECT_EQ(s.cell(1, 1).ch, 'B');
  EXPECT_EQ(row_text(s, 23), letters(W));
  EXPECT_EQ(s.cell(24, 1), (Cell{'y', 0x17}));
  EXPECT_EQ(s.cell(24, 2), (Cell{32, 0x17}));
  EXPECT_EQ(s.scroll_attribute(s.scroll_count()), 0x17);
  expect_cursor(s, {24, 2});
}

TEST(ScreenBottom, LineEndAfterAFullRow24ScrollsTwice) {
  Screen s;
  s.move_cursor(24, 1);
  s.write_text(letters(W));
  // The owed scroll lifts the text to row 23, then the line end's own scroll lifts it to row 22.
  s.line_end();
  EXPECT_EQ(s.scroll_count(), 2u);
  EXPECT_EQ(row_text(s, 22), letters(W));
  EXPECT_TRUE(row_blank(s, 23, 7));
  EXPECT_TRUE(row_blank(s, 24, 7));
  expect_cursor(s, {24, 1});
}

TEST(ScreenBottom, EightyOneBytesAtRow24ScrollOnceDuringTheWrite) {
  Screen s;
  s.move_cursor(24, 1);
  s.write_text(letters(81));
  EXPECT_EQ(s.scroll_count(), 1u);
  EXPECT_EQ(row_text(s, 23), letters(W));
  // Index 80 is 80 % 26 = 2, so the byte that forced the scroll is 'c'.
  EXPECT_EQ(s.cell(24, 1).ch, letters(81)[80]);
  EXPECT_EQ(s.cell(24, 2).ch, 32);
  expect_cursor(s, {24, 2});
}

TEST(ScreenBottom, FullRowThenLineEndLeavesOneEmptyRowAnywhere) {
  // Filling a row already moves the cursor down one, and the line end moves it again. From row 22
  // that reaches row 24 without scrolling; from row 23 it scrolls once and the text ends on row
  // 22. Row 24 is left out because it scrolls twice.
  for (int row = 1; row <= 23; ++row) {
    SCOPED_TRACE(row);
    Screen s;
    s.move_cursor(row, 1);
    s.write_text(letters(W));
    s.line_end();
    expect_cursor(s, {std::min(row + 2, 24), 1});
    EXPECT_EQ(s.scroll_count(), row + 2 > 24 ? 1u : 0u);
    const int text_row = row + 2 > 24 ? row - 1 : row;
    EXPECT_EQ(row_text(s, text_row), letters(W));
    EXPECT_TRUE(row_blank(s, text_row + 1, 7));
  }
}

TEST(ScreenBottom, ScrollingNeverTouchesRow25) {
  Screen s = numbered_rows();
  s.move_cursor(24, 5);
  s.set_attribute(0x2A);
  s.line_end();
  EXPECT_EQ(s.scroll_count(), 1u);
  // Each row now shows the letter of the row below it: row 1 has 'B', row 23 has 'X'.
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(s.cell(r, 1).ch, 'A' + r) << r;
  EXPECT_TRUE(row_blank(s, 24, 0x2A));
  EXPECT_EQ(s.cell(25, 1), (Cell{'Y', 7}));
  expect_cursor(s, {24, 1});
}

TEST(ScreenBottom, Row25BehavesLikeTheWindowBottom) {
  Screen s;
  s.move_cursor(25, 80);
  s.write_text("z");
  EXPECT_EQ(s.cell(25, 80).ch, 'z');
  // Filling the last column of row 25 puts the cursor on row 24 with a scroll owed, not past the
  // last row.
  expect_cursor(s, {24, 0});
  EXPECT_EQ(s.scroll_count(), 0u);

  Screen t;
  t.move_cursor(25, 3);
  t.line_end();
  EXPECT_EQ(t.scroll_count(), 1u);
  expect_cursor(t, {24, 1});
}

TEST(ScreenClear, AllRowsInTheCurrentBackgroundAndDeferredScrollDropped) {
  Screen s = numbered_rows();
  s.move_cursor(24, 1);
  s.write_text(letters(W));
  ASSERT_TRUE(s.deferred_scroll_outstanding());
  s.set_colour(std::nullopt, 1, std::nullopt, ProgramPosition::none);
  s.show_cursor();
  s.clear_screen();
  for (int r = 1; r <= Screen::height; ++r) EXPECT_TRUE(row_blank(s, r, 0x17)) << r;
  expect_cursor(s, {1, 1});
  // Zero shows that clearing discards the owed scroll instead of making it.
  EXPECT_EQ(s.scroll_count(), 0u);
  EXPECT_EQ(s.attribute(), 0x17);
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(s.clear_count(), 1u);
  EXPECT_EQ(s.last_clear_attribute(), 0x17);
}

// The low four bits hold the foreground, the next three the background and the top bit blinking.
// Foreground 31 is 15 plus blinking, so 0x8F; background 9 keeps only its low three bits, giving
// 1. Values apply in the order foreground, background, border, and a failure keeps what was
// applied before it.
TEST(ScreenSetColour, Cases) {
  struct Case {
    const char* name;
    Attribute before;
    std::optional<int> fg, bg, border;
    Attribute after;
    int border_after;
    bool fails;
  };
  const auto none = std::nullopt;
  const Case cases[] = {
      {"fg 16 blinking black", 0x07, 16, none, none, 0x80, 0, false},
      {"fg 31 blinking white", 0x07, 31, none, none, 0x8F, 0, false},
      {"fg keeps background", 0x47, 2, none, none, 0x42, 0, false},
      {"fg 32", 0x07, 32, none, none, 0x07, 0, true},
      {"fg -1", 0x07, -1, none, none, 0x07, 0, true},
      {"bg 9 shows as 1", 0x07, none, 9, none, 0x17, 0, false},
      {"bg keeps fg and blink", 0x8E, none, 15, none, 0xFE, 0, false},
      {"bg 16", 0x07, none, 16, none, 0x07, 0, true},
      {"bg -1", 0x07, none, -1, none, 0x07, 0, true},
      {"fg applied, then bg 16 fails", 0x07, 2, 16, none, 0x02, 0, true},
      {"fg 12 drops blinking", 0x9E, 12, none, none, 0x1C, 0, false},
      {"all three", 0x07, 14, 4, 3, 0x4E, 3, false},
      {"border 16 fails after both colours", 0x07, 1, 2, 16, 0x21, 0, true},
      {"nothing given", 0x35, none, none, none, 0x35, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.set_attribute(c.before);
    bool failed = false;
    try {
      // The position is passed in so the handler can check that the exception carries the same one
      // back.
      s.set_colour(c.fg, c.bg, c.border, static_cast<ProgramPosition>(329));
    } catch (const ProgramEnd& end) {
      failed = true;
      EXPECT_EQ(end.why, ProgramEnd::Why::error);
      EXPECT_EQ(end.error, 5u);
      EXPECT_EQ(end.where, static_cast<ProgramPosition>(329));
    }
    EXPECT_EQ(failed, c.fails);
    EXPECT_EQ(s.attribute(), c.after);
    EXPECT_EQ(s.border(), c.border_after);
  }
}

TEST(ScreenSetColour, TouchesNeitherCursorNorCells) {
  Screen s;
  s.write_text("ab");
  s.set_colour(4, 2, std::nullopt, ProgramPosition::none);
  EXPECT_EQ(s.cell(1, 1), (Cell{'a', 7}));
  expect_cursor(s, {1, 3});
  s.write_text("c");
  EXPECT_EQ(s.cell(1, 3), (Cell{'c', 0x24}));
}

TEST(ScreenCursor, MakeDeferredScrollOnlyWhenOutstanding) {
  Screen s;
  s.move_cursor(10, 7);
  s.make_deferred_scroll();
  expect_cursor(s, {10, 7});
  EXPECT_EQ(s.scroll_count(), 0u);
  // Column 0 on row 24 is itself the owed state, so moving there is enough to make a scroll
  // outstanding.
  s.move_cursor(24, 0);
  s.make_deferred_scroll();
  expect_cursor(s, {24, 1});
  EXPECT_EQ(s.scroll_count(), 1u);
}

TEST(ScreenCursor, PositionsOutsideTheScreenAreBroughtInside) {
  struct Case {
    int row, column;
    CursorAt at;
  };
  // Rows are limited to 1 to 25 and columns to 1 to 80, except that column 0 survives on row 24,
  // where it has a meaning.
  const Case cases[] = {
      {0, 5, {1, 5}},   {26, 3, {25, 3}}, {5, 0, {5, 1}},     {24, 0, {24, 0}},
      {3, 81, {3, 80}}, {-4, -4, {1, 1}}, {25, 80, {25, 80}}, {999, 999, {25, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    Screen s;
    s.move_cursor(c.row, c.column);
    expect_cursor(s, c.at);
    // Writing from there stays within the cells.
    s.write_text("xy");
    EXPECT_GE(s.column(), 0);
  }
}

}  // namespace
}  // namespace sweet
