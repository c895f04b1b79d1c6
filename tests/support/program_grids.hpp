#pragma once
// The screens of the program's scenarios as expected grids, shared by the
// end-to-end tests on a terminal and on the Windows console. Pure C++.

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/expected_grid_model.hpp"

namespace sweet::test {

// Colour numbers of the text palette.
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kGrey = 7;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightRed = 12;
inline constexpr int kYellow = 14;

inline constexpr const char* kTitle = "\u2665 The Sweethearometer \u2665";

// The title alone, on the first row.
ExpectedGrid titled();

// A prompt in yellow and the name typed after it (green while typed).
void put_prompt(ExpectedGrid& g, int row, const char* prompt, const std::string& name,
                int name_colour = kGreen);

// A result line of short pieces from column 1.
void put_result(ExpectedGrid& g, int row, const std::string& a, const std::string& b,
                const std::string& score);

// The first cycle of the overview: Alice and Bob, waiting at the next prompt.
ExpectedGrid alice_and_bob();

// The screen after `cycles` cycles of the names name(c) and "Kim" (no
// letter of the tally: score 00), waiting at the next "Name 1: ". Once the
// output passes row 24 the window shows its last 24 rows; row 25 stays blank.
std::string first_name(int c);
ExpectedGrid after_cycles(int cycles, std::string (*name)(int) = first_name);
// The same cycles, then `first` typed at the next "Name 1: " with Enter: the
// screen waits at "Name 2: ".
ExpectedGrid at_second_name(int cycles, const std::string& first);
// The keys of those cycles, Enter as '\r'.
std::string typed_cycles(int cycles, std::string (*name)(int) = first_name);

// A first name of 45 characters for cycles whose rows fold on narrow screens.
std::string long_first_name(int c);

// The long-names cycle: its result line takes 53 cells.
inline constexpr const char* kLongName = "Alexandra Konstantinopoulou-Papadimitriou";
ExpectedGrid long_names_cycle();

// On a screen narrower than the grid each row of it continues on the next
// line for as far as its content, or the cursor, reaches.
struct FoldedRow {
  int row;
  int segment;  // 0: the row's first `width` columns
};
std::vector<FoldedRow> folded_rows(const ExpectedGrid& g, int width);

// What a screen of `rows` x `width` shows of the folded grid from folded
// line `first` (from 0) on, as a grid of its own.
ExpectedGrid folded_view(const ExpectedGrid& g, const std::vector<FoldedRow>& lines, int rows,
                         int width, int first);

// The first prompt with a name of `typed` x's: 72 on its row, then rows of
// 80, the cursor right after the last.
ExpectedGrid name_of_xs(int typed);
// The first prompt after 260 x's: only the first 255 are taken.
inline constexpr int kLongestName = 255;
ExpectedGrid name_at_the_limit();

// Alice and Bob, then "Ali" typed at the next prompt.
ExpectedGrid while_typing_ali();
// Alice and Bob, then both names empty: the end, the cursor below the second prompt.
ExpectedGrid both_empty_after_alice_and_bob();

// The grid after Alice, an empty second name, the warning, and Bob at the
// re-prompt (echoed in light grey), waiting at the next prompt.
ExpectedGrid second_name_asked_again();

// The error program's modes, the report line each ends with (a regular
// expression for the whole line) and the grid row it stands on.
struct ReportCase {
  const char* mode;
  const char* report;
  int row;
};
inline constexpr ReportCase kReportCases[] = {
    {"colour", "Error 5 at pgm-ctr: 329", 2},   {"divide", "Error 11 at pgm-ctr: 41", 2},
    {"overflow", "Error 6 at pgm-ctr: 42", 2},  {"two", "Error 6 at pgm-ctr: 43", 2},
    {"damaged", "Error 242", 2},                {"memory", "Error 7 at pgm-ctr: [0-9]+", 2},
    {"column1", "Error 5 at pgm-ctr: 329", 3},
};
// Shown by the test runner instead of the bytes of the case.
inline void PrintTo(const ReportCase& c, std::ostream* os) {
  *os << c.mode;
}

// One code point as UTF-8.
std::string utf8(char32_t ch);

}  // namespace sweet::test
