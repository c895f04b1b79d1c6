#pragma once
// The program positions of the main loop and the match score: one number for
// each site in the code that invokes an operation which can fail. The error
// report shows it, so each site is told apart. Numbering is automatic from 1,
// so the numbers are distinct and positive.

#include <cstdint>

#include "runtime/errors/errors.hpp"

namespace sweet {
namespace site {

enum Site : std::uint16_t {
  // Start: the constant texts, the title.
  title_blanks_text = 1,
  title_name_text,
  title_left_heart,
  title_right_heart,
  title_join_left_heart,
  title_join_right_heart,
  title_colour,
  name_1_prompt_text,
  name_2_prompt_text,
  warning_text,
  reprompt_name_text,
  reprompt_1_text,
  reprompt_2_text,
  and_text,
  colon_text,
  percent_text,
  // A cycle.
  name_1_prompt_colour,
  name_1_entry_colour,
  name_1_entry,
  name_2_prompt_colour,
  name_2_entry_colour,
  name_2_entry,
  // Validation.
  end_colour,
  warning_colour,
  reprompt_colour,
  reprompt_entry_colour,
  reprompt_entry,
  // Result line.
  result_name_1_colour,
  result_and_colour,
  result_name_2_colour,
  result_colon_colour,
  result_score_colour,
  result_score_text,
  // Match score.
  upper_case_name_1,
  upper_case_name_2,
  tally_count_text,
  tally_count_trim,
  tally_append,
  fold_pass,
  fold_result,
  pass_limit_result,
  end_of_sites
};

static_assert(end_of_sites <= UINT16_MAX);

}  // namespace site

constexpr ProgramPosition position_of(site::Site s) {
  return static_cast<ProgramPosition>(s);
}

}  // namespace sweet
