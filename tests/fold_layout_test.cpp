#include "console/layout/fold_layout.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace sweet {
namespace {

// Extents of the rows named, every other row empty.
RowExtents extents(std::initializer_list<std::pair<int, int>> rows) {
  RowExtents e{};
  for (const auto& [row, extent] : rows) e[row - 1] = extent;
  return e;
}

TEST(FoldLayout, RowsTakeTheLinesTheirContentAndCursorNeed) {
  struct Case {
    const char* name;
    int width;
    RowExtents extents;
    int cursor_row, cursor_column;
    int lines;            // of row 3
    DisplaySpot cursor;  // where the cursor stands
  };
  const Case cases[] = {
      {"wide: one line whatever the content", 120, extents({{3, 80}}), 3, 80, 1, {3, 80}},
      {"fits exactly", 50, extents({{3, 50}}), 3, 50, 1, {3, 50}},
      {"one cell past the edge", 50, extents({{3, 51}}), 1, 1, 2, {1, 1}},
      {"the cursor past the edge folds an empty row", 50, extents({}), 3, 51, 2, {4, 1}},
      {"the cursor on the last cell", 79, extents({}), 3, 80, 2, {4, 1}},
      {"a full row on 20 columns", 20, extents({{3, 80}}), 3, 45, 4, {5, 5}},
      {"a full row on 1 column", 1, extents({{3, 80}}), 4, 1, 80, {83, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FoldLayout layout =
        fold_layout(c.extents, c.cursor_row, c.cursor_column, {200, c.width}, {});
    EXPECT_EQ(layout.lines(3), c.lines);
    EXPECT_EQ(layout.spot(c.cursor_row, c.cursor_column), c.cursor);
    // Row 4 starts on the line after row 3's last.
    EXPECT_EQ(layout.at(2 + c.lines), (FoldedLine{3, c.lines - 1}));
    EXPECT_EQ(layout.at(3 + c.lines), (FoldedLine{4, 0}));
  }
}

TEST(FoldLayout, LinesBelowTheGridShowNoRow) {
  const FoldLayout layout = fold_layout(extents({{1, 60}}), 1, 1, {30, 50}, {});
  EXPECT_EQ(layout.total_lines(), 26);
  EXPECT_EQ(layout.at(2), (FoldedLine{1, 1}));
  EXPECT_EQ(layout.at(26), (FoldedLine{25, 0}));
  EXPECT_EQ(layout.at(27), (FoldedLine{0, 0}));
  EXPECT_EQ(layout.window_lines(), 25);  // rows 1 to 24 on lines 1 to 25
}

// The band on 20 terminal rows of 50 columns, over rows 1 to 25 of which
// some fold into two lines.
TEST(FoldLayout, TheBandHoldsTheCursorAndEndsNoLowerThanTheContent) {
  const RowExtents rows_10_22 = extents({{10, 70}, {22, 70}});  // 27 lines
  // Row 5 on lines 5 and 6, and content on row 24.
  const RowExtents rows_5_22_24 = extents({{5, 70}, {22, 70}, {24, 10}});
  // Content below the cursor down to row 24: 34 lines with row 10 folded,
  // 33 without.
  RowExtents rows_10_16_to_24 = extents({{10, 70}});
  RowExtents rows_16_to_24{};
  for (int r = 16; r <= 24; ++r) rows_10_16_to_24[r - 1] = rows_16_to_24[r - 1] = 70;
  struct Case {
    const char* name;
    RowExtents extents;
    int cursor_row, cursor_column;
    FoldedLine previous;
    FoldedLine top;
  };
  const Case cases[] = {
      {"the cursor in the band: it stays", rows_10_22, 12, 1, {3, 0}, {3, 0}},
      {"the cursor above: the band starts on its row", rows_10_22, 2, 5, {3, 0}, {2, 0}},
      {"the cursor below: the first row start that shows it", rows_10_22, 24, 1, {1, 0}, {7, 0}},
      {"the cursor on a fold's second line", rows_10_22, 22, 60, {1, 0}, {5, 0}},
      {"no band starts inside a fold when a row start fits", rows_5_22_24, 23, 1, {1, 0}, {6, 0}},
      {"a band inside a row stays there", rows_10_16_to_24, 12, 1, {10, 1}, {10, 1}},
      // A top kept from a smaller terminal, or from before rows unfolded.
      {"a band ending below the grid slides up to its last line",
       rows_10_22,
       12,
       1,
       {20, 0},
       {5, 0}},
      {"a band ending below the cursor's line, the last, slides up to it",
       rows_10_22,
       22,
       60,
       {12, 0},
       {5, 0}},
      {"a top inside a row that unfolded: the row's last line",
       rows_16_to_24,
       14,
       1,
       {10, 1},
       {10, 0}},
      {"a top past the grid's rows: the last row's", rows_16_to_24, 14, 1, {40, 3}, {14, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FoldLayout layout =
        fold_layout(c.extents, c.cursor_row, c.cursor_column, {20, 50}, c.previous);
    EXPECT_EQ(layout.top(), c.top);
    const int cursor_line = layout.spot(c.cursor_row, c.cursor_column).line;
    EXPECT_GE(cursor_line, 1);
    EXPECT_LE(cursor_line, 20);
  }
}

TEST(FoldLayout, TheBandSlidesUpWhenTheCursorsRowUnfolds) {
  // Row 24 folds while the cursor is on its second line: the band shows rows
  // 7 to 24. Back on its first line the row unfolds; the band slides up one
  // line, to end on row 24 again rather than on blank row 25.
  const FoldLayout folded = fold_layout(extents({{10, 70}, {24, 50}}), 24, 51, {20, 50}, {1, 0});
  EXPECT_EQ(folded.top(), (FoldedLine{7, 0}));
  EXPECT_EQ(folded.at(20), (FoldedLine{24, 1}));
  const FoldLayout unfolded =
      fold_layout(extents({{10, 70}, {24, 49}}), 24, 50, {20, 50}, folded.top());
  EXPECT_EQ(unfolded.top(), (FoldedLine{6, 0}));
  EXPECT_EQ(unfolded.at(20), (FoldedLine{24, 0}));
}

TEST(FoldLayout, ARowTallerThanTheTerminalShowsTheCursorsPart) {
  // 80 cells on 20 columns are four lines; two terminal rows show the two
  // around the cursor.
  const FoldLayout layout = fold_layout(extents({{5, 80}}), 5, 70, {2, 20}, {1, 0});
  EXPECT_EQ(layout.spot(5, 70), (DisplaySpot{2, 10}));
  EXPECT_EQ(layout.top(), (FoldedLine{5, 2}));
}

// Row 25 is blank in this program: where the lines of rows 1 to 24 fit
// (80x24 or more, or a narrower terminal tall enough for their folds) they
// show from the top whatever band an earlier size left; where they do not,
// the band ends on the cursor's line.
TEST(FoldLayout, RowsOneTo24ShowFromTheTopWhereTheyFit) {
  struct Case {
    const char* name;
    DisplaySize size;
    int folding_row;  // a row whose content reaches column 80; 0 for none
    int cursor_row;
    FoldedLine top;
  };
  const Case cases[] = {
      {"80x24 after a smaller size", {24, 80}, 0, 23, {1, 0}},
      {"wider and taller", {30, 120}, 0, 23, {1, 0}},
      {"the cursor on row 25 shows it", {24, 80}, 0, 25, {2, 0}},
      {"one row fewer, the cursor on row 24: the band stays", {23, 80}, 0, 24, {2, 0}},
      {"one row fewer, the cursor on row 23: from the top", {23, 80}, 0, 23, {1, 0}},
      {"narrower, nothing folds: from the top", {24, 79}, 0, 23, {1, 0}},
      {"narrower, a row folds, the cursor on row 24: the band stays", {24, 79}, 10, 24, {2, 0}},
      {"narrower, a row folds, the cursor on row 23: from the top", {24, 79}, 10, 23, {1, 0}},
      {"narrower and tall enough for the fold", {25, 79}, 10, 23, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RowExtents reach = c.folding_row == 0 ? extents({}) : extents({{c.folding_row, 80}});
    const FoldLayout layout = fold_layout(reach, c.cursor_row, 9, c.size, {2, 0});
    EXPECT_EQ(layout.top(), c.top);
  }
}

TEST(FoldLayout, EverythingThatFitsShowsFromTheTop) {
  const FoldLayout layout = fold_layout(extents({{10, 70}}), 24, 1, {26, 50}, {15, 0});
  EXPECT_EQ(layout.top(), (FoldedLine{1, 0}));
}

}  // namespace
}  // namespace sweet
