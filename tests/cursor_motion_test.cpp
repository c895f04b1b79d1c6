/*
 * Checks the exact bytes sent to move a terminal's cursor, and that move_cost predicts their
 * number. Each case gives a start, a target and a context: the bottom of the scroll region, the
 * cells of the target row and the current pen, which decide whether line feeds and rewriting cells
 * may be used.
 */
#include "console/vt/cursor_motion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "console/vt/erased_cell.hpp"

namespace sweet {
namespace {

// A row of plain letters in pen 7, with a heart (three UTF-8 bytes) in
// column 15 and a cell in another pen in column 18.
std::array<Cell, 80> sample_row() {
  // Column 1 holds 'b', since 1 % 26 is 1; this is why the rewriting cases send "bcd" from there.
  std::array<Cell, 80> row{};
  for (int c = 1; c <= 80; ++c) row[c - 1] = Cell{static_cast<std::uint8_t>('a' + c % 26), 7};
  row[14] = Cell{3, 7};
  row[17] = Cell{'x', 0x1E};
  return row;
}

TEST(CursorMotion, TakesTheCheapestMove) {
  const std::array<Cell, 80> row = sample_row();
  struct Case {
    const char* name;
    DisplaySpot from, to;
    // A line feed on this line would scroll instead of just moving down. With 0 the region is
    // unknown and no line feed is used.
    int region_bottom;
    Pen pen;
    std::string sent;
  };
  // The shortest sequence wins. Three left is three backspaces, but five left is the 4-byte
  // "\x1b[5D"; from column 75 to 9, "\x1b[9G" beats "\x1b[66D" by a byte. Rewriting costs each
  // cell's UTF-8 length, so the heart's three bytes only tie with "\x1b[C", and the tie goes to
  // the move.
  const Case cases[] = {
      {"unknown: absolute", {0, 0}, {5, 7}, 24, 7, "\x1b[5;7H"},
      {"unknown: home", {0, 0}, {1, 1}, 24, 7, "\x1b[H"},
      {"unknown: first column", {0, 0}, {12, 1}, 24, 7, "\x1b[12H"},
      {"unknown: first row", {0, 0}, {1, 30}, 24, 7, "\x1b[;30H"},
      {"one left", {3, 12}, {3, 11}, 24, 7, "\b"},
      {"three left", {3, 12}, {3, 9}, 24, 7, "\b\b\b"},
      {"five left", {3, 75}, {3, 70}, 24, 7, "\x1b[5D"},
      {"far left to a short column", {3, 75}, {3, 9}, 24, 7, "\x1b[9G"},
      {"to the first column", {3, 40}, {3, 1}, 24, 7, "\r"},
      {"right over cells in the pen", {3, 1}, {3, 4}, 24, 7, "bcd"},
      {"right over cells in the pen mid-row", {3, 11}, {3, 13}, 24, 7, "lm"},
      {"right over a cell in another pen", {3, 17}, {3, 19}, 24, 7, "\x1b[2C"},
      {"right over a heart: as long as CUF", {3, 15}, {3, 16}, 24, 7, "\x1b[C"},
      {"no rewriting in an unknown pen", {3, 11}, {3, 13}, 24, std::nullopt, "\x1b[2C"},
      {"back to the start and rewrite", {3, 60}, {3, 3}, 24, 7, "\rbc"},
      {"next line's start", {3, 1}, {4, 1}, 24, 7, "\n"},
      // A line end: the return first, as CR LF.
      {"next line's start from mid-row", {3, 30}, {4, 1}, 24, 7, "\r\n"},
      {"two lines down", {3, 1}, {5, 1}, 24, 7, "\n\n"},
      {"two lines down from mid-row", {3, 30}, {5, 1}, 24, 7, "\r\n\n"},
      {"down keeping the column", {3, 30}, {4, 30}, 24, 7, "\n"},
      {"down and back", {3, 30}, {4, 28}, 24, 7, "\n\b\b"},
      {"down and rewrite", {3, 1}, {4, 3}, 24, 7, "\nbc"},
      {"many lines down: CUD", {3, 30}, {10, 30}, 24, 7, "\x1b[7B"},
      {"up", {10, 30}, {7, 30}, 24, 7, "\x1b[3A"},
      {"up and back", {10, 30}, {9, 29}, 24, 7, "\x1b[A\b"},
      {"far up to a short row", {60, 40}, {2, 40}, 24, 7, "\x1b[2d"},
      {"no line feed at the region's bottom", {24, 1}, {25, 1}, 24, 7, "\x1b[25H"},
      {"below the region line feeds again", {25, 1}, {26, 1}, 24, 7, "\n"},
      {"a region not known: nothing down", {3, 1}, {4, 1}, 0, 7, "\x1b[4H"},
      {"no move", {3, 9}, {3, 9}, 24, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MoveContext context{c.region_bottom, row.data(), 80, c.pen};
    std::string sent;
    append_move(sent, c.from, c.to, context);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(move_cost(c.from, c.to, context), static_cast<int>(c.sent.size()));
  }
}

// Blanks an erase left in the terminal's default colours: no pen draws them,
// so writing them again to move right would paint them.
TEST(CursorMotion, NoRewritingOverTheDefaultColours) {
  std::array<Cell, 80> row{};
  row.fill(kDefaultColours);
  // Two spaces would be cheaper than the four bytes expected, so the result shows that rewriting
  // was ruled out and not merely outbid. Pens 0 and 7 are both tried because either might be taken
  // for the pen of such a blank.
  for (const Attribute pen : {Attribute{0}, Attribute{7}}) {
    const MoveContext context{24, row.data(), 80, pen};
    std::string sent;
    append_move(sent, DisplaySpot{3, 1}, DisplaySpot{3, 3}, context);
    EXPECT_EQ(sent, "\x1b[3G") << pen;
  }
}

}  // namespace
}  // namespace sweet
