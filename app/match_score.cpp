#include "app/match_score.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "app/program_positions.hpp"

namespace sweet {
namespace {

constexpr std::string_view kTallyLetters = "LOVES";
constexpr int kPassLimit = 24;

}  // namespace

Text letter_tally(const Text& first_name, const Text& second_name) {
  const Text copies[] = {upper_case_copy(first_name, position_of(site::upper_case_name_1)),
                         upper_case_copy(second_name, position_of(site::upper_case_name_2))};
  Text digits;
  for (const char letter : kTallyLetters) {
    int count = 0;
    for (const Text& copy : copies) {
      count += static_cast<int>(std::count(copy.bytes().begin(), copy.bytes().end(), letter));
    }
    const Text count_digits = trim_leading_blanks(
        number_to_text(count, 7, position_of(site::tally_count_text)), position_of(site::tally_count_trim));
    digits = concatenate(digits, count_digits, position_of(site::tally_append));
  }
  return digits;
}

void fold_pass(std::string_view digits, std::string& folded, ProgramPosition where) {
  folded.clear();
  if (digits.size() < 2) return;
  // Each sum takes one or two digits: room for two each, cut to size after.
  try {
    folded.resize(2 * (digits.size() - 1));
  } catch (const std::bad_alloc&) {
    raise_error(error_number::out_of_memory, where);
  }
  const char* in = digits.data();
  char* const first = folded.data();
  char* out = first;
  for (std::size_t p = 0; p + 1 < digits.size(); ++p) {
    const int sum = (in[p + 1] - '0') + (in[p] - '0');
    if (sum >= 10) *out++ = '1';
    *out++ = static_cast<char>('0' + (sum >= 10 ? sum - 10 : sum));
  }
  // The new digit string only grows, so it passes the limit exactly when one
  // of its appends would: that append is error 15.
  const auto length = static_cast<std::size_t>(out - first);
  if (length > Text::limit) raise_error(error_number::text_too_long, where);
  folded.resize(length);
}

Text fold_digits(std::string_view digits) {
  std::string current;
  std::string next;
  try {
    current.assign(digits);
  } catch (const std::bad_alloc&) {
    raise_error(error_number::out_of_memory, position_of(site::fold_pass));
  }
  // The pass counter is tested after it is increased and before the pass.
  for (int pass = 1;; ++pass) {
    if (pass > kPassLimit) return Text::from("0", position_of(site::pass_limit_result));
    fold_pass(current, next, position_of(site::fold_pass));
    current.swap(next);
    if (current.size() <= 2) return Text::from(current, position_of(site::fold_result));
  }
}

Text match_score(const Text& first_name, const Text& second_name) {
  return fold_digits(letter_tally(first_name, second_name).bytes());
}

}  // namespace sweet
