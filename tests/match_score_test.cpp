#include "app/match_score.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_positions.hpp"

namespace sweet {
namespace {

Text text(std::string_view bytes) {
  return Text::from(bytes, ProgramPosition{1});
}

std::string score(std::string_view first, std::string_view second) {
  return std::string(match_score(text(first), text(second)).bytes());
}

std::string tally(std::string_view first, std::string_view second) {
  return std::string(letter_tally(text(first), text(second)).bytes());
}

std::string fold_once(std::string_view digits) {
  std::string folded;
  fold_pass(digits, folded, ProgramPosition{1});
  return folded;
}

struct Example {
  std::string first;
  std::string second;
  std::string tally;
  std::vector<std::string> passes;  // the first passes of the folding
  std::string score;
};

TEST(MatchScore, WorkedExamples) {
  const std::vector<Example> examples = {
      {"ALICE", "BOB", "11010", {"2111", "322", "54"}, "54"},
      {"alice", "bob", "11010", {"2111", "322", "54"}, "54"},
      {"Ann", "Kim", "00000", {"0000", "000", "00"}, "00"},
      {"Ellie", "Leo", "31030", {"4133", "546", "910", "101", "11"}, "11"},
      {"Ovo", "Vov", "03300", {"3630", "993", "1812", "993", "1812"}, "0"},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.first + " & " + e.second);
    EXPECT_EQ(tally(e.first, e.second), e.tally);
    std::string digits = e.tally;
    for (const std::string& pass : e.passes) {
      digits = fold_once(digits);
      EXPECT_EQ(digits, pass);
    }
    EXPECT_EQ(score(e.first, e.second), e.score);
  }
}

TEST(MatchScore, TallyCountsBothNamesInEitherCase) {
  EXPECT_EQ(tally("lOvEs", "LoVeS"), "22222");
  EXPECT_EQ(tally("", "loves"), "11111");
  EXPECT_EQ(tally("", ""), "00000");
  // A count of 10 or more contributes all its digits.
  EXPECT_EQ(tally(std::string(7, 'l'), std::string(5, 'L')), "120000");
  EXPECT_EQ(fold_once("120000"), "32000");
  EXPECT_EQ(tally(std::string(255, 's'), std::string(255, 'S')), "0000510");
}

TEST(MatchScore, AccentedLettersDoNotCount) {
  // Code page 437: é ë è ê ö ô É Ö, and code 0.
  EXPECT_EQ(tally("\x82\x89\x8a\x88", "\x94\x93\x90\x99"), "00000");
  EXPECT_EQ(tally(std::string("\0l", 2), "\xe9"), "10000");
}

TEST(MatchScore, FoldPassWritesEachSumInDecimal) {
  EXPECT_EQ(fold_once("99"), "18");
  EXPECT_EQ(fold_once("546"), "910");
  EXPECT_EQ(fold_once("09"), "9");
  EXPECT_EQ(fold_once("5"), "");
}

TEST(MatchScore, FoldPassStopsAtTheTextLimit) {
  // n nines fold into n-1 sums of 18, two digits each.
  const std::size_t fits = Text::limit / 2 + 1;
  std::string folded;
  fold_pass(std::string(fits, '9'), folded, ProgramPosition{1});
  EXPECT_EQ(folded.size(), Text::limit);

  for (const std::size_t nines : {fits + 1, std::size_t{30000}}) {
    SCOPED_TRACE(nines);
    try {
      fold_pass(std::string(nines, '9'), folded, position_of(site::fold_pass));
      ADD_FAILURE() << "no error for " << folded.size() << " digits";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.why, ProgramEnd::Why::error);
      EXPECT_EQ(end.error, 15u);
      EXPECT_EQ(end.where, position_of(site::fold_pass));
    }
  }
  // A last sum below 10 needs one byte only, and fits where two would not.
  fold_pass(std::string(fits - 1, '9') + "00", folded, ProgramPosition{1});
  EXPECT_EQ(folded.size(), Text::limit);
}

// Of the 100,000 tallies of five counts below 10, 84,204 reach the pass limit.
TEST(MatchScore, MostFiveDigitTalliesEndAtThePassLimit) {
  int pass_limit_scores = 0;
  int two_digit_scores = 0;
  std::string digits(5, '0');
  for (int tally = 0; tally < 100000; ++tally) {
    int rest = tally;
    for (int i = 4; i >= 0; --i, rest /= 10) digits[i] = static_cast<char>('0' + rest % 10);
    const Text result = fold_digits(digits);
    if (result.bytes() == "0") {
      ++pass_limit_scores;
    } else if (result.bytes().size() == 2) {
      ++two_digit_scores;
    }
  }
  EXPECT_EQ(pass_limit_scores, 84204);
  EXPECT_EQ(two_digit_scores, 100000 - 84204);
}

// Five counts of 99: ten nines grow to 28,676 digits in pass 23 and 28,675 in
// pass 24, and the score is "0".
TEST(MatchScore, WorstCaseGrowthStaysWithinTheLimit) {
  std::string first;
  std::string second;
  for (const char letter : std::string_view("LOVES")) {
    first.append(50, letter);
    second.append(49, static_cast<char>(letter + 32));
  }
  ASSERT_LE(first.size(), 255u);
  ASSERT_LE(second.size(), 255u);
  ASSERT_EQ(tally(first, second), "9999999999");

  std::string digits = "9999999999";
  std::vector<std::size_t> lengths;
  for (int pass = 1; pass <= 24; ++pass) {
    std::string folded;
    fold_pass(digits, folded, ProgramPosition{1});
    digits = folded;
    lengths.push_back(digits.size());
  }
  EXPECT_EQ(lengths[22], 28676u);
  EXPECT_EQ(lengths[23], 28675u);
  EXPECT_EQ(score(first, second), "0");
}

}  // namespace
}  // namespace sweet
