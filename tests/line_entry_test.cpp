/*
 * Checks how a typed line is edited, drawn and cut down to its first field. first_field() is
 * tested directly on strings; the other tests run line_entry() on a real Screen, with ScriptedKeys
 * in place of the keyboard. ScriptedKeys records the screen before it hands out each key, so
 * waits[0] is the starting state and waits[n] shows the effect of the first n keys. The fixture
 * fills the window with marker letters in another attribute, which makes scrolls and stray writes
 * visible.
 */
#include "console/model/line_entry.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace sweet {

// Prints numbers because an 8-bit character sent to a stream would appear as a glyph or a control
// code. GoogleTest finds this function by argument-dependent lookup, so it stays outside the
// unnamed namespace.
void PrintTo(const Cell& cell, std::ostream* os) {
  *os << "byte " << int{cell.ch} << " attribute " << int{cell.attr};
}

namespace {

using ::testing::Each;

// --- Field extraction ---------------------------------------------------------

TEST(FirstField, TakesTheFirstFieldOfTheTypedLine) {
  // Spaces, tabs and newlines are skipped only in front of the field; trailing spaces stay. A
  // comma ends an unquoted field. A quote counts only as the field's first character, so O"Brien
  // keeps its quote; an unclosed quote runs to the end of the line, and text after a closing quote
  // is dropped.
  const struct {
    std::string_view typed;
    std::string_view field;
  } cases[] = {
      {"Alice", "Alice"},
      {"", ""},
      {"   Bob  ", "Bob  "},
      {"Smith, John", "Smith"},
      {"\"Smith, John\"", "Smith, John"},
      {"\"Smith", "Smith"},
      {"\"Bob\" Jr", "Bob"},
      {"O\"Brien", "O\"Brien"},
      {"\"\"", ""},
      {",Bob", ""},
      {"   ", ""},
      {" \t\n ", ""},
      {"\tBob", "Bob"},
      {"\n \"Bob, Jr\",x", "Bob, Jr"},
      {"a,b,c", "a"},
      {std::string_view("\0Bob", 4), std::string_view("\0Bob", 4)},  // code 0 is not skipped
      {"\x0d\x0b"
       "Bob",
       "\x0d\x0b"
       "Bob"},  // nor other controls
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_field(c.typed), c.field) << "typed: \"" << c.typed << '"';
  }
}

// --- Line entry over a screen ---------------------------------------------------

constexpr Key character(int code) {
  return {Key::Kind::character, static_cast<std::uint8_t>(code)};
}
constexpr Key enter = character(13);
constexpr Key backspace = character(8);
constexpr Key escape = character(27);
constexpr Key left{Key::Kind::left_arrow, 0};
constexpr Key no_code{Key::Kind::no_code, 0};

// The two attributes differ so that a cell shows who wrote it: even a blank drawn by the line
// entry can be told from an untouched cell.
constexpr Attribute marker_attribute = 0x07;
constexpr Attribute entry_attribute = 0x1E;

// A copy of the screen state by value, so later keys cannot change it. The defaulted comparison
// covers cells, cursor and scroll count together, which lets a test state that a key changed
// nothing.
struct Snapshot {
  std::vector<Cell> cells;
  int row;
  int column;
  bool cursor_visible;
  std::uint64_t scrolls;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Cells are stored row by row from coordinates that start at 1, so (r, c) is at index (r - 1) * 80
// + c - 1; (23, 80) is 22 * 80 + 79. The tests write out such indexes.
Snapshot snapshot(const Screen& screen) {
  Snapshot s{{}, screen.row(), screen.column(), screen.cursor_visible(), screen.scroll_count()};
  for (int r = 1; r <= Screen::height; ++r) {
    for (int c = 1; c <= Screen::width; ++c) s.cells.push_back(screen.cell(r, c));
  }
  return s;
}

// Hands out scripted keys and records the screen each time a key is awaited.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(const Screen& screen) : screen_(screen) {}

  void add(Key key) { keys_.push_back(key); }
  void type(std::string_view text) {
    for (const char c : text) add(character(static_cast<unsigned char>(c)));
  }

  Task<Key> next_key() override {
    // The screen is recorded before the key is taken, which is what makes waits[n] the state after
    // n keys.
    waits.push_back(snapshot(screen_));
    // Running out of keys fails the test but still answers with Enter, so the line entry finishes
    // instead of asking forever.
    if (keys_.empty()) {
      ADD_FAILURE() << "the line entry asked for more keys than scripted";
      co_return enter;
    }
    const Key key = keys_.front();
    keys_.pop_front();
    co_return key;
  }

  bool all_used() const { return keys_.empty(); }

  std::vector<Snapshot> waits;  // the screen at every key wait

 private:
  const Screen& screen_;
  std::deque<Key> keys_;
};

class LineEntry : public ::testing::Test {
 protected:
  // Every row of the window holds its own marker letter ('A' on row 1 ...),
  // row 25 holds '#', so scrolls and stray writes show.
  LineEntry() {
    screen_.set_attribute(marker_attribute);
    for (int r = 1; r <= Screen::height; ++r) {
      // The cursor is placed anew for each row. Filling row 24 to its last column leaves a scroll
      // pending, and simply writing on would move the markers up; the tests count scrolls from 0.
      screen_.move_cursor(r, 1);
      screen_.write_text(std::string(Screen::width, r < Screen::height ? 'A' + r - 1 : '#'));
    }
    screen_.set_attribute(entry_attribute);
    screen_.move_cursor(1, 1);
  }

  // Places the cursor as a prompt would leave it; column 0 is the deferred scroll.
  void start_at(int row, int column) { screen_.move_cursor(row, column); }

  std::string run() {
    std::string result = line_entry(screen_, keys_).get();
    // Leftover keys mean that the entry ended too early, which the returned text alone might not
    // show.
    EXPECT_TRUE(keys_.all_used());
    return result;
  }

  Cell typed(char c) const { return {static_cast<std::uint8_t>(c), entry_attribute}; }
  Cell blank() const { return {32, entry_attribute}; }
  // An untouched cell of the row first drawn as `original_row`.
  Cell marker(int original_row) const {
    // Takes the row where the marker was first drawn, not where it is now: after one scroll, row
    // 23 shows marker(24), an 'X'. It does not fit row 25, which holds '#'.
    return {static_cast<std::uint8_t>('A' + original_row - 1), marker_attribute};
  }
  const Cell& at(int row, int column) const { return screen_.cell(row, column); }
  void expect_cursor(int row, int column) const {
    EXPECT_EQ(screen_.row(), row);
    EXPECT_EQ(screen_.column(), column);
  }

  // Declared before keys_, which keeps a reference to it, so the screen is constructed first and
  // destroyed last.
  Screen screen_;
  ScriptedKeys keys_{screen_};
};

// Only "Bob" is returned, but all seven characters stay on the screen, in columns 9 to 15; column
// 16 shows that Enter drew nothing.
TEST_F(LineEntry, EchoesInTheCurrentColourAndReturnsTheFirstField) {
  start_at(5, 9);
  keys_.type("Bob, Jr");
  keys_.add(enter);
  EXPECT_EQ(run(), "Bob");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(at(5, 9 + i), typed("Bob, Jr"[i])) << i;
  EXPECT_EQ(at(5, 16), marker(5));  // Enter is not echoed
  expect_cursor(6, 1);
  EXPECT_EQ(at(6, 1), marker(6));
}

TEST_F(LineEntry, EnterOnAnEmptyLineReturnsEmptyAndEndsTheLine) {
  start_at(12, 40);
  keys_.add(enter);
  EXPECT_EQ(run(), "");
  expect_cursor(13, 1);
  EXPECT_EQ(screen_.scroll_count(), 0u);
}

// Both starting states are tried, because an entry that always hid the cursor at the end would
// pass the first half alone.
TEST_F(LineEntry, CursorIsVisibleWhileWaitingAndItsVisibilityRestoredAfterEnter) {
  keys_.type("ab");
  keys_.add(enter);
  run();
  ASSERT_EQ(keys_.waits.size(), 3u);
  for (const Snapshot& wait : keys_.waits) EXPECT_TRUE(wait.cursor_visible);
  EXPECT_FALSE(screen_.cursor_visible());

  // An entry begun with the cursor shown leaves it shown.
  screen_.show_cursor();
  keys_.add(enter);
  run();
  EXPECT_TRUE(screen_.cursor_visible());
}

TEST_F(LineEntry, BackspaceInColumnOneBlanksTheLastCellOfTheRowAbove) {
  start_at(3, 80);
  keys_.type("a");  // fills (3, 80); the cursor wraps to (4, 1)
  keys_.add(backspace);
  keys_.add(enter);
  EXPECT_EQ(run(), "");
  ASSERT_EQ(keys_.waits.size(), 3u);
  // waits[2] follows "a" and Backspace: the cursor has gone back over the row boundary to the cell
  // it blanked. Enter then moves it down to (4, 1).
  EXPECT_EQ(keys_.waits[2].row, 3);
  EXPECT_EQ(keys_.waits[2].column, 80);
  EXPECT_EQ(at(3, 80), blank());
  EXPECT_EQ(at(3, 79), marker(3));
  EXPECT_EQ(at(4, 1), marker(4));
  expect_cursor(4, 1);
}

// Column 0 marks the scroll still owed after z fills the last cell. Backspace has to carry it out
// first, which moves z to (23, 80), and then blank it there. q refills that cell and the cursor
// wraps to (24, 1), so the second scroll comes from Enter and leaves "yq" in row 22.
TEST_F(LineEntry, BackspaceAfterADeferredScrollScrollsFirstThenBlanksTheCharacter) {
  start_at(24, 79);
  keys_.type("yz");  // z fills (24, 80): deferred scroll outstanding
  keys_.add(backspace);
  keys_.type("q");
  keys_.add(enter);
  EXPECT_EQ(run(), "yq");
  ASSERT_EQ(keys_.waits.size(), 5u);
  const Snapshot& after_z = keys_.waits[2];
  EXPECT_EQ(after_z.column, 0);
  EXPECT_EQ(after_z.scrolls, 0u);
  const Snapshot& after_backspace = keys_.waits[3];
  EXPECT_EQ(after_backspace.scrolls, 1u);
  EXPECT_EQ(after_backspace.row, 23);
  EXPECT_EQ(after_backspace.column, 80);
  EXPECT_EQ(after_backspace.cells[22 * 80 + 79], blank());     // (23, 80): z blanked
  EXPECT_EQ(after_backspace.cells[22 * 80 + 78], typed('y'));  // (23, 79)
  EXPECT_EQ(after_backspace.cells[23 * 80 + 0], blank());      // (24, 1): the new row
  EXPECT_EQ(after_backspace.cells[21 * 80 + 0], marker(23));   // row 23 moved up once
  // q goes where z was, with no second scroll; Enter then makes the line end.
  EXPECT_EQ(at(22, 79), typed('y'));
  EXPECT_EQ(at(22, 80), typed('q'));
  EXPECT_EQ(screen_.scroll_count(), 2u);
  expect_cursor(24, 1);
}

TEST_F(LineEntry, EscapeErasesEveryTypedCharacterAndTypingGoesOn) {
  start_at(2, 5);
  keys_.type("abc");
  keys_.add(escape);
  keys_.type("d");
  keys_.add(enter);
  EXPECT_EQ(run(), "d");
  // Three letters and Escape are four keys, so this is the screen just before "d" is typed over
  // the blanked "a".
  const Snapshot& after_escape = keys_.waits[4];
  EXPECT_EQ(after_escape.row, 2);
  EXPECT_EQ(after_escape.column, 5);
  EXPECT_EQ(at(2, 5), typed('d'));
  EXPECT_EQ(at(2, 6), blank());
  EXPECT_EQ(at(2, 7), blank());
  EXPECT_EQ(at(2, 8), marker(2));
  EXPECT_EQ(at(2, 4), marker(2));
}

// The line begins at (24, 78), but the scroll caused by d moves that start to (23, 78). Escape
// must return to the moved position and blank both d and e in row 24 and a to c in row 23; index
// 22 * 80 + 76 is (23, 77), just left of the line.
TEST_F(LineEntry, EscapeFollowsTheLineUpAcrossAScrollAndARowStart) {
  start_at(24, 78);
  keys_.type("abcde");  // c fills row 24; d scrolls and starts the new row 24
  keys_.add(escape);
  keys_.add(enter);
  EXPECT_EQ(run(), "");
  const Snapshot& after_escape = keys_.waits[6];
  EXPECT_EQ(after_escape.scrolls, 1u);
  EXPECT_EQ(after_escape.row, 23);
  EXPECT_EQ(after_escape.column, 78);
  for (int c = 78; c <= 80; ++c) EXPECT_EQ(after_escape.cells[22 * 80 + c - 1], blank()) << c;
  EXPECT_EQ(after_escape.cells[22 * 80 + 76], marker(24));
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(after_escape.cells[23 * 80 + c - 1], blank()) << c;
}

TEST_F(LineEntry, The256thKeyIsIgnoredAndEditingKeysStillWork) {
  start_at(1, 1);
  keys_.type(std::string(255, 'a'));
  keys_.type("b");            // ignored
  keys_.add(no_code);         // ignored
  keys_.add(character(','));  // ignored
  // No key has been awaited yet, so this is 255: the wait reached once the line holds its 255
  // characters. The next three waits follow the ignored keys and must equal it. As 255 = 3 * 80 +
  // 15, the cursor is then at (4, 16).
  const std::size_t full_wait = keys_.waits.size() + 255;
  keys_.add(backspace);
  keys_.type("c");
  keys_.add(enter);
  EXPECT_EQ(run(), std::string(254, 'a') + "c");
  // 255 codes take rows 1 to 3 and 15 cells of row 4.
  const Snapshot& full = keys_.waits[full_wait];
  EXPECT_EQ(full.row, 4);
  EXPECT_EQ(full.column, 16);
  for (std::size_t i = full_wait + 1; i < full_wait + 4; ++i) EXPECT_EQ(keys_.waits[i], full) << i;
  EXPECT_EQ(at(4, 15), typed('c'));
  EXPECT_EQ(at(4, 16), marker(4));
  expect_cursor(5, 1);
}

TEST_F(LineEntry, TheFullLineIsReturnedWhole) {
  keys_.type(std::string(300, 'x'));
  keys_.add(enter);
  EXPECT_EQ(run(), std::string(255, 'x'));
}

TEST_F(LineEntry, EditingKeysOnAnEmptyLineChangeNothing) {
  const struct {
    int row;
    int column;
  } starts[] = {{1, 1}, {7, 1}, {9, 30}, {24, 0}};
  // Each start gets its own ScriptedKeys, so waits[0] belongs to that start. At (24, 0) a scroll
  // is pending, and editing an empty line must not trigger it: column and scroll count have to
  // stay as they were.
  for (const auto& start : starts) {
    start_at(start.row, start.column);
    ScriptedKeys keys(screen_);
    for (const Key key : {backspace, left, escape, backspace}) keys.add(key);
    keys.add(enter);
    line_entry(screen_, keys).get();
    ASSERT_EQ(keys.waits.size(), 5u);
    EXPECT_THAT(keys.waits, Each(keys.waits[0])) << start.row << ", " << start.column;
    EXPECT_EQ(keys.waits[0].column, start.column);
  }
}

TEST_F(LineEntry, ErasingTheWholeLineAfterBackspaceAndLeftArrow) {
  start_at(10, 10);
  keys_.type("xyz");
  keys_.add(left);
  keys_.add(backspace);
  keys_.add(backspace);
  keys_.add(backspace);  // line empty: nothing
  keys_.add(enter);
  EXPECT_EQ(run(), "");
  // Six keys have been handled here: three letters, Left arrow and two Backspaces. The line is
  // already empty, which shows that Left arrow erases a character just as Backspace does.
  const Snapshot& empty = keys_.waits[6];
  EXPECT_EQ(empty.row, 10);
  EXPECT_EQ(empty.column, 10);
  for (int c = 10; c <= 12; ++c) EXPECT_EQ(at(10, c), blank()) << c;
  EXPECT_EQ(at(10, 9), marker(10));
}

// c fills (7, 80) and the cursor wraps to (8, 1). Enter ends the line from there, so the cursor
// lands in row 9 and row 8 is passed over without being drawn on.
TEST_F(LineEntry, ALineEndingInTheLastColumnLeavesTheRowBelowUntouched) {
  start_at(7, 78);
  keys_.type("abc");
  keys_.add(enter);
  EXPECT_EQ(run(), "abc");
  EXPECT_EQ(at(7, 80), typed('c'));
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(at(8, c), marker(8)) << c;
  expect_cursor(9, 1);
}

// Enter first carries out the scroll left pending by c, then ends the line in the bottom row,
// which scrolls again. That takes c from row 24 to row 22, while row 25 lies outside the scrolled
// area.
TEST_F(LineEntry, ALineEndingInTheLastCellOfTheWindowScrollsTwiceAtEnter) {
  start_at(24, 78);
  keys_.type("abc");
  keys_.add(enter);
  EXPECT_EQ(run(), "abc");
  EXPECT_EQ(screen_.scroll_count(), 2u);
  EXPECT_EQ(at(22, 80), typed('c'));
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(at(23, c), blank()) << c;
    EXPECT_EQ(at(24, c), blank()) << c;
    EXPECT_EQ(at(25, c), (Cell{'#', marker_attribute})) << c;
  }
  expect_cursor(24, 1);
}

TEST_F(LineEntry, KeysWithoutACodeAndControlCodesAreOrdinaryCharacters) {
  start_at(3, 1);
  keys_.type("a");
  keys_.add(no_code);
  keys_.add(character(3));  // the heart
  keys_.add(character(9));  // Tab: one cell, its glyph
  keys_.add(character(127));
  keys_.add(character(255));
  keys_.type("b");
  keys_.add(enter);
  // The explicit length keeps the code 0 that the key without a code contributes. The literal is
  // split before b because \xff would otherwise take it in as another hex digit.
  EXPECT_EQ(run(), std::string("a\0\x03\x09\x7f\xff"
                               "b",
                               7));
  const std::string shown(
      "a\0\x03\x09\x7f\xff"
      "b",
      7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(at(3, 1 + i), typed(shown[i])) << i;
  EXPECT_EQ(at(3, 8), marker(3));
}

// The Tab is drawn as one cell and remains on the screen; only the returned field leaves it out.
TEST_F(LineEntry, ALeadingTabIsSkippedByTheFieldExtraction) {
  keys_.type("\tBob");
  keys_.add(enter);
  EXPECT_EQ(run(), "Bob");
  EXPECT_EQ(at(1, 1), typed('\t'));
}

}  // namespace
}  // namespace sweet
