/*
 * Runs planned updates on a simulated console window and checks both what it then shows and how
 * little was written. A test draws on the screen; Console::update then plans against the drawn
 * console, applies the plan to the window and compares every cell of the two. The drawn console
 * carries over from one update to the next, so the table of changes runs a first update to get
 * past the initial repaint and judges the second by its exact scroll, spans and cursor changes.
 */
#include "console/wincon/console_update.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/model/line_entry.hpp"

namespace sweet {

// GoogleTest finds PrintTo through the namespace of the argument's type, so these two stand in
// sweet itself and not in the unnamed namespace below. The attribute goes through int to print as
// a number.
void PrintTo(const LineScroll& s, std::ostream* os) {
  *os << "lines " << s.top << "-" << s.bottom << " up " << s.count << " fill attr "
      << int{s.fill.attr};
}
void PrintTo(const DisplaySpot& s, std::ostream* os) {
  *os << "(" << s.line << ", " << s.column << ")";
}

namespace {

constexpr int W = Screen::width;
constexpr int H = Screen::height;

// A console window that carries out updates as the binding does, checking
// that every write stays inside it.
class FakeConsole {
 public:
  explicit FakeConsole(DisplaySize size) { resize(size); }

  // Throws the old contents away, so after a resize only a plan that writes every cell again
  // passes the comparison in Console::update. The tests never draw the filler, which makes a
  // missed cell stand out.
  void resize(DisplaySize size) {
    size_ = size;
    // What the console held before the program: anything at all.
    cells_.assign(static_cast<std::size_t>(size.rows * size.columns), ConsoleCell{u'?', 0x4F});
  }

  // Works in a fixed order: scroll, spans, cursor. Spans name lines as they stand after the
  // scroll, so writing them first would move them away. The function returns void because a failed
  // ASSERT leaves it at once, with the rest of the update not applied.
  void apply(const ConsoleUpdate& update) {
    if (const auto& s = update.scroll) {
      ASSERT_TRUE(1 <= s->top && s->top < s->bottom && s->bottom <= size_.rows);
      ASSERT_TRUE(1 <= s->count && s->count <= s->bottom - s->top);
      for (int line = s->top; line <= s->bottom; ++line) {
        for (int column = 1; column <= size_.columns; ++column) {
          at(line, column) = line + s->count <= s->bottom ? at(line + s->count, column) : s->fill;
        }
      }
    }
    for (const CellSpan& span : update.spans) {
      ASSERT_GE(span.line, 1);
      ASSERT_LE(span.line, size_.rows);
      ASSERT_GE(span.column, 1);
      ASSERT_FALSE(span.cells.empty());
      ASSERT_LE(span.column + static_cast<int>(span.cells.size()) - 1, size_.columns);
      for (std::size_t i = 0; i < span.cells.size(); ++i)
        at(span.line, span.column + static_cast<int>(i)) = span.cells[i];
      cells_written_ += static_cast<int>(span.cells.size());
    }
    if (update.cursor_place) cursor_ = *update.cursor_place;
    if (update.cursor_visible) cursor_visible_ = *update.cursor_visible;
  }

  ConsoleCell& at(int line, int column) {
    return cells_[static_cast<std::size_t>((line - 1) * size_.columns + column - 1)];
  }
  std::u16string text(int line) {
    std::u16string out;
    for (int column = 1; column <= size_.columns; ++column) out += at(line, column).ch;
    return out;
  }
  DisplaySpot cursor() const { return cursor_; }
  bool cursor_visible() const { return cursor_visible_; }

 private:
  DisplaySize size_;
  std::vector<ConsoleCell> cells_;
  DisplaySpot cursor_{0, 0};
  bool cursor_visible_ = true;
  int cells_written_ = 0;
};

// The screen, what the console shows, and the console itself.
struct Console {
  explicit Console(DisplaySize size) : size(size), window(size) {}

  // Plans and applies one update, then holds the window against the drawn console. This catches a
  // plan whose record and writes differ, whatever else the test compares.
  ConsoleUpdate update() {
    ConsoleUpdate u = plan_console_update(drawn, screen, size);
    window.apply(u);
    // The drawn console knows what the console shows.
    for (int line = 1; line <= size.rows; ++line)
      for (int column = 1; column <= size.columns; ++column)
        EXPECT_EQ(window.at(line, column), drawn.cell(line, column))
            << "line " << line << " column " << column;
    return u;
  }
  void resize(DisplaySize to) {
    size = to;
    window.resize(to);
  }

  DisplaySize size;
  Screen screen;
  DrawnConsole drawn;
  FakeConsole window;
};

std::u16string spaces(int n) {
  return std::u16string(static_cast<std::size_t>(n), u' ');
}

// Rows 1 to `rows` of the screen, each with its number as text.
void number_rows(Screen& screen, int rows) {
  for (int r = 1; r <= rows; ++r) {
    screen.move_cursor(r, 1);
    screen.write_text("row " + std::to_string(r));
  }
}

// Pads the text to the width: row_text(7, 80) is "row 7" and 75 spaces. The width must not be
// below the text's length, or the negative count of spaces becomes a huge size.
std::u16string row_text(int r, int width) {
  std::u16string out;
  for (const char c : "row " + std::to_string(r)) out += static_cast<char16_t>(c);
  return out + spaces(width - static_cast<int>(out.size()));
}

struct Span {
  int line, column, length;
  friend bool operator==(const Span&, const Span&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Span& s) {
    return os << "{line " << s.line << ", column " << s.column << ", " << s.length << " cells}";
  }
};

std::vector<Span> spans_of(const ConsoleUpdate& update) {
  std::vector<Span> out;
  for (const CellSpan& s : update.spans)
    out.push_back({s.line, s.column, static_cast<int>(s.cells.size())});
  return out;
}

// Every line of a window of `size`, whole.
std::vector<Span> every_line(DisplaySize size) {
  std::vector<Span> out;
  for (int line = 1; line <= size.rows; ++line) out.push_back({line, 1, size.columns});
  return out;
}

// Lines 1 to 24 after number_rows(screen, 24), written blank again.
std::vector<Span> numbered_lines_blanked() {
  // The blanks past the text are already right and are not written: "row 9" takes 5 cells, "row
  // 10" takes 6.
  std::vector<Span> out;
  for (int line = 1; line <= 24; ++line) out.push_back({line, 1, line < 10 ? 5 : 6});
  return out;
}

TEST(CellSpans, ScreenCellsAsConsoleCells) {
  struct Case {
    const char* name;
    Cell cell;
    ConsoleCell shown;
  };
  // The top attribute bit means blinking, which the console cell drops: 0x9E becomes 0x1E and 0xFF
  // becomes 0x7F.
  const Case cases[] = {
      {"ASCII", {'A', 0x1E}, {u'A', 0x1E}},
      {"a symbol of the low codes", {3, 0x04}, {u'♥', 0x04}},
      {"the upper half", {219, 0x07}, {u'█', 0x07}},
      {"DEL's glyph", {127, 0x07}, {u'⌂', 0x07}},
      {"0, 32 and 255 are spaces", {0, 0x70}, {u' ', 0x70}},
      {"255", {255, 0x07}, {u' ', 0x07}},
      {"blinking keeps its colours", {'*', 0x9E}, {u'*', 0x1E}},
      {"blinking white on white", {'*', 0xFF}, {u'*', 0x7F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(console_cell(c.cell), c.shown);
  }
}

// What one update after a first one writes, for a change of the screen
// (and perhaps of the window's size) between them.
TEST(CellSpans, UpdatesWriteOnlyWhatChanged) {
  struct Case {
    const char* name;
    DisplaySize size;
    std::function<void(Screen&)> before;  // shown by the first update
    std::function<void(Screen&)> change;  // shown by the second
    DisplaySize resized;
    // Expected of the second update; the first must repaint in every case. A repaint also states
    // the cursor's visibility again, so the resize cases expect false although the cursor was
    // hidden before.
    bool repaint;
    std::optional<LineScroll> scroll;
    std::vector<Span> spans;
    std::optional<DisplaySpot> cursor_place;
    std::optional<bool> cursor_visible;
    // Lines of the window afterwards.
    std::vector<std::pair<int, std::u16string>> lines;
  };
  const DisplaySize full{25, 80};
  // The inner lambda copies row and column because it runs after shown_at has returned, when
  // references to them would dangle.
  const auto shown_at = [](int row, int column) {
    return [=](Screen& s) {
      s.move_cursor(row, column);
      s.show_cursor();
    };
  };
  const Case cases[] = {
      {"nothing changed", full, shown_at(3, 4), [](Screen&) {}, full, false, {}, {}, {}, {}, {}},
      {"an echoed key: one cell and one cursor move",
       full,
       shown_at(3, 4),
       [](Screen& s) { s.write_text("x"); },
       full,
       false,
       {},
       {{3, 4, 1}},
       DisplaySpot{3, 5},
       {},
       {{3, spaces(3) + u"x" + spaces(76)}}},
      {"an echoed key in colour",
       full,
       shown_at(1, 1),
       [](Screen& s) {
         s.set_attribute(0x1E);
         s.write_text("\x03");
       },
       full,
       false,
       {},
       {{1, 1, 1}},
       DisplaySpot{1, 2},
       {},
       {{1, u"♥" + spaces(79)}}},
      {"the erase step: one blank and the cursor back",
       full,
       [](Screen& s) {
         // "ab" fills columns 10 and 11 and leaves the cursor at 12. The erase blanks column 11
         // and puts the cursor there.
         s.move_cursor(5, 10);
         s.write_text("ab");
         s.show_cursor();
       },
       [](Screen& s) { erase_cell_behind_cursor(s); },
       full,
       false,
       {},
       {{5, 11, 1}},
       DisplaySpot{5, 11},
       {},
       {{5, spaces(9) + u"a" + spaces(70)}}},
      {"the cursor hidden: no move, one visibility change",
       full,
       shown_at(3, 4),
       [](Screen& s) {
         s.hide_cursor();
         s.move_cursor(9, 9);
       },
       full,
       false,
       {},
       {},
       {},
       false,
       {}},
      {"the cursor shown for the first time: placed, then shown",
       full,
       [](Screen& s) { s.move_cursor(3, 4); },
       [](Screen& s) { s.show_cursor(); },
       full,
       false,
       {},
       {},
       DisplaySpot{3, 4},
       true,
       {}},
      {"cells apart on one line: one span over both",
       full,
       [](Screen&) {},
       [](Screen& s) {
         // The changes are in columns 5 and 20, so the one span has 20 - 5 + 1 = 16 cells and
         // rewrites the unchanged ones between.
         s.move_cursor(2, 5);
         s.write_text("a");
         s.move_cursor(2, 20);
         s.write_text("b");
       },
       full,
       false,
       {},
       {{2, 5, 16}},
       {},
       {},
       {}},
      {"a line end at the window's bottom scrolls the lines",
       full,
       [](Screen& s) {
         number_rows(s, 24);
         s.show_cursor();
       },
       [](Screen& s) {
         s.line_end();
         s.write_text("new");
       },
       full,
       false,
       LineScroll{1, 24, 1, {u' ', 7}},
       {{24, 1, 3}},
       DisplaySpot{24, 4},
       {},
       {{1, row_text(2, W)}, {23, row_text(24, W)}, {24, u"new" + spaces(77)}, {25, spaces(80)}}},
      {"scrolled blanks take the colour they were made with",
       full,
       [](Screen& s) { number_rows(s, 24); },
       [](Screen& s) {
         // Both line ends scroll with attribute 0x9F. The fill is 0x1F, without the blink bit, and
         // already matches the new blank lines, so no spans follow.
         s.set_attribute(0x9F);
         s.line_end();
         s.line_end();
       },
       full,
       false,
       LineScroll{1, 24, 2, {u' ', 0x1F}},
       {},
       {},
       {},
       {{22, row_text(24, W)}, {23, spaces(80)}}},
      {"one scroll fewer than the lines still moves them: one line stays",
       full,
       [](Screen& s) { number_rows(s, 24); },
       [](Screen& s) {
         for (int i = 0; i < 23; ++i) s.line_end();
       },
       full,
       false,
       LineScroll{1, 24, 23, {u' ', 7}},
       {},
       {},
       {},
       {{1, row_text(24, W)}, {2, spaces(80)}, {24, spaces(80)}}},
      {"a whole window of scrolls rewrites instead",
       full,
       [](Screen& s) { number_rows(s, 24); },
       [](Screen& s) {
         // The 24th scroll pushes the last numbered row out. With no line left to move, the plan
         // holds no scroll and blanks the old text in place.
         for (int i = 0; i < 24; ++i) s.line_end();
       },
       full,
       false,
       {},
       numbered_lines_blanked(),
       {},
       {},
       {{1, spaces(80)}, {24, spaces(80)}}},
      {"clear screen: every cell in the new colour",
       full,
       [](Screen& s) { number_rows(s, 3); },
       [](Screen& s) {
         s.set_attribute(0x20);
         s.clear_screen();
       },
       full,
       false,
       {},
       every_line({25, 80}),
       {},
       {},
       {{1, spaces(80)}}},
      {"scrolls before a clear are not replayed",
       full,
       [](Screen& s) { number_rows(s, 24); },
       [](Screen& s) {
         // The clear wipes what the scroll moved, so only the cells are compared. The attribute is
         // still 7, which leaves the blanks past each number unwritten.
         s.line_end();
         s.clear_screen();
       },
       full,
       false,
       {},
       numbered_lines_blanked(),
       {},
       {},
       {{1, spaces(80)}}},
      {"a size change repaints",
       full,
       [](Screen& s) { number_rows(s, 2); },
       [](Screen&) {},
       {30, 100},
       true,
       {},
       every_line({30, 100}),
       {},
       false,
       {{1, row_text(1, W) + spaces(20)}, {26, spaces(100)}}},
      {"a size change to fewer columns repaints folded",
       full,
       [](Screen& s) {
         s.move_cursor(1, 1);
         s.write_text(std::string(70, 'y'));
       },
       [](Screen&) {},
       {25, 60},
       true,
       {},
       every_line({25, 60}),
       {},
       false,
       {{1, std::u16string(60, u'y')}, {2, std::u16string(10, u'y') + spaces(50)}}},
      {"a row folds at 50 columns, pushing the rows below down",
       {30, 50},
       [](Screen& s) { number_rows(s, 3); },
       [](Screen& s) {
         s.move_cursor(2, 45);
         s.write_text("0123456789");
       },
       {30, 50},
       false,
       {},
       // Row 3 one line down; row 25 on the line that was below the grid.
       {{2, 45, 6}, {3, 1, 50}, {4, 1, 5}, {26, 1, 50}},
       {},
       {},
       {{2, u"row 2" + spaces(39) + u"012345"},
        {3, u"6789" + spaces(46)},  // columns 51 to 80 of row 2: the grid's blanks
        {4, row_text(3, 50)},
        {5, spaces(50)}}},
      {"an echo on a folded row's second line",
       {30, 50},
       [](Screen& s) {
         // Column 55 is column 5 of the row's second line. The shown cursor already made the blank
         // row take two lines in the first update, so the echo moves no other row.
         s.move_cursor(1, 55);
         s.show_cursor();
       },
       [](Screen& s) { s.write_text("z"); },
       {30, 50},
       false,
       {},
       {{2, 5, 1}},
       DisplaySpot{2, 6},
       {},
       {{2, spaces(4) + u"z" + spaces(45)}}},
      {"a low window shows the band with the cursor, and moves it for the cursor",
       {10, 80},
       [](Screen& s) {
         number_rows(s, 24);
         s.move_cursor(20, 1);
         s.show_cursor();
       },
       [](Screen& s) { s.move_cursor(22, 1); },
       {10, 80},
       false,
       {},
       [] {
         // Rows 13 to 22 now where rows 11 to 20 were: only the digits differ.
         std::vector<Span> s;
         for (int line = 1; line <= 10; ++line)
           s.push_back(line == 8 || line == 9 ? Span{line, 5, 2} : Span{line, 6, 1});
         return s;
       }(),
       {},
       {},
       {{1, row_text(13, W)}, {10, row_text(22, W)}}},
      {"a scroll in a low window moves its lines",
       {10, 80},
       [](Screen& s) {
         number_rows(s, 24);
         s.show_cursor();
       },
       [](Screen& s) { s.line_end(); },
       {10, 80},
       false,
       LineScroll{1, 10, 1, {u' ', 7}},
       {},
       DisplaySpot{10, 1},
       {},
       {{9, row_text(24, W)}, {10, spaces(80)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console(c.size);
    c.before(console.screen);
    const ConsoleUpdate first = console.update();
    EXPECT_TRUE(first.repaint);
    c.change(console.screen);
    if (c.resized != c.size) console.resize(c.resized);
    const ConsoleUpdate second = console.update();
    EXPECT_EQ(second.repaint, c.repaint);
    EXPECT_EQ(second.scroll, c.scroll);
    EXPECT_EQ(spans_of(second), c.spans);
    EXPECT_EQ(second.cursor_place, c.cursor_place);
    EXPECT_EQ(second.cursor_visible, c.cursor_visible);
    for (const auto& [line, text] : c.lines) {
      SCOPED_TRACE("line " + std::to_string(line));
      EXPECT_TRUE(console.window.text(line) == text);
    }
  }
}

TEST(CellSpans, TheFirstUpdatePaintsTheWholeWindow) {
  Console console({30, 100});
  console.screen.set_attribute(0x9E);
  console.screen.write_text("A");
  const ConsoleUpdate u = console.update();
  EXPECT_TRUE(u.repaint);
  EXPECT_EQ(spans_of(u), every_line({30, 100}));
  EXPECT_EQ(u.cursor_visible, false);
  EXPECT_EQ(u.cursor_place, std::nullopt);
  EXPECT_EQ(console.window.at(1, 1), (ConsoleCell{u'A', 0x1E}));
  EXPECT_EQ(console.window.at(1, 2), (ConsoleCell{u' ', 7}));   // the grid's blank
  EXPECT_EQ(console.window.at(1, 81), (ConsoleCell{u' ', 0}));  // beside it: black
  EXPECT_EQ(console.window.at(26, 1), (ConsoleCell{u' ', 0}));  // below it
  EXPECT_EQ(console.window.at(25, 80), (ConsoleCell{u' ', 7}));
}

TEST(CellSpans, AWindowWithoutCellsGetsNothingThenARepaint) {
  Console console({25, 80});
  console.update();
  for (const DisplaySize none : {DisplaySize{0, 80}, DisplaySize{25, 0}}) {
    // Planned without Console::update, so the 25 by 80 window keeps its contents. The next update
    // still repaints: after a plan for no cells, the drawn console no longer counts as what the
    // window shows.
    const ConsoleUpdate u = plan_console_update(console.drawn, console.screen, none);
    EXPECT_FALSE(u.repaint);
    EXPECT_TRUE(u.spans.empty());
    EXPECT_FALSE(u.cursor_visible.has_value());
  }
  EXPECT_TRUE(console.update().repaint);
}

TEST(CellSpans, AForgottenViewRepaints) {
  Console console({25, 80});
  console.update();
  // Without this the plan would find no change and write nothing, and the window's new contents
  // would stay.
  console.drawn.forget();
  console.window.resize({25, 80});  // written over by something else
  const ConsoleUpdate u = console.update();
  EXPECT_TRUE(u.repaint);
  EXPECT_EQ(spans_of(u), every_line({25, 80}));
}

// The band stays where it is while it shows the cursor's line, as on a
// terminal: an echo in a low window moves nothing.
TEST(CellSpans, TheBandStaysWhileItShowsTheCursor) {
  Console console({10, 80});
  number_rows(console.screen, 24);
  console.screen.move_cursor(20, 1);
  console.screen.show_cursor();
  console.update();
  console.screen.move_cursor(15, 1);
  ConsoleUpdate u = console.update();
  EXPECT_TRUE(u.spans.empty());
  EXPECT_EQ(u.cursor_place, (DisplaySpot{5, 1}));
  console.screen.write_text("x");
  u = console.update();
  EXPECT_EQ(spans_of(u), (std::vector<Span>{{5, 1, 1}}));
  EXPECT_TRUE(console.window.text(5) == u"xow 15" + spaces(74));
}

TEST(CellSpans, TheCursorAfterTheLastOutput) {
  struct Case {
    const char* name;
    DisplaySize size;
    std::function<void(Screen&)> output;
    DisplaySpot spot;
  };
  const Case cases[] = {
      {"after the text", {25, 80}, [](Screen& s) { s.write_text("abc"); }, {1, 4}},
      {"the window's last cell filled: the line below",
       {25, 80},
       [](Screen& s) {
         s.move_cursor(H - 1, 1);
         s.write_text(std::string(W, 'x'));
       },
       {25, 1}},
      {"folded: on the line the cursor stands on",
       {30, 50},
       [](Screen& s) {
         s.move_cursor(2, 1);
         s.write_text(std::string(60, 'x'));
       },
       {3, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console(c.size);
    c.output(console.screen);
    // The spot is worked out from the drawn console, so the update has to come first. None of
    // these cases shows the cursor; the spot is found all the same.
    console.update();
    EXPECT_EQ(cursor_after_output(console.drawn, console.screen), c.spot);
  }
}

}  // namespace
}  // namespace sweet
