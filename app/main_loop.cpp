#include "app/main_loop.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/match_score.hpp"
#include "app/program_positions.hpp"

namespace sweet {
namespace {

// Colours of the screen script (foreground numbers of the text palette).
constexpr int kGreen = 2;
constexpr int kCyan = 3;
constexpr int kRed = 4;
constexpr int kLightGrey = 7;
constexpr int kLightBlue = 9;
constexpr int kLightGreen = 10;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;

constexpr std::int16_t kHeart = 3;

// The fixed texts of the screen, made once at the start.
struct ScriptTexts {
  Text title_blanks;
  Text title;
  std::array<Text, 2> prompts;  // "Name 1: ", "Name 2: "
  Text warning;
  Text reprompt_name;
  std::array<Text, 2> reprompt_numbers;  // "1: ", "2: "
  Text and_text;
  Text colon_text;
  Text percent;
};

ScriptTexts make_script_texts() {
  ScriptTexts t;
  t.title_blanks = Text::from(std::string(25, ' '), position_of(site::title_blanks_text));
  const Text name = Text::from(" The Sweethearometer ", position_of(site::title_name_text));
  const Text left = text_from_code(kHeart, position_of(site::title_left_heart));
  const Text right = text_from_code(kHeart, position_of(site::title_right_heart));
  t.title = concatenate(concatenate(left, name, position_of(site::title_join_left_heart)), right,
                        position_of(site::title_join_right_heart));
  t.prompts = {Text::from("Name 1: ", position_of(site::name_1_prompt_text)),
               Text::from("Name 2: ", position_of(site::name_2_prompt_text))};
  t.warning = Text::from("*** Please enter both names", position_of(site::warning_text));
  t.reprompt_name = Text::from("Name ", position_of(site::reprompt_name_text));
  t.reprompt_numbers = {Text::from("1: ", position_of(site::reprompt_1_text)),
                        Text::from("2: ", position_of(site::reprompt_2_text))};
  t.and_text = Text::from(" & ", position_of(site::and_text));
  t.colon_text = Text::from(" : ", position_of(site::colon_text));
  t.percent = Text::from("%", position_of(site::percent_text));
  return t;
}

// The validation: ends the program when both names are empty; otherwise asks
// again for the first empty name and starts over, until neither is empty.
// Once one name was given, an empty answer at the re-prompt cannot end the
// program: it only brings the warning back.
Task<> validate(ProgramOps& ops, const ScriptTexts& t, std::array<Text, 2>& names) {
  const Text empty;
  for (;;) {
    if (text_equal(names[0], empty) && text_equal(names[1], empty)) {
      ops.set_colour(kLightGrey, position_of(site::end_colour));
      ops.orderly_end();
    }
    const std::size_t n = text_equal(names[0], empty) ? 0 : 1;
    if (!text_equal(names[n], empty)) co_return;
    ops.set_colour(kRed, position_of(site::warning_colour));
    ops.display_text(t.warning);
    ops.line_end();
    ops.set_colour(kYellow, position_of(site::reprompt_colour));
    ops.display_text(t.reprompt_name);
    ops.display_text(t.reprompt_numbers[n]);
    ops.set_colour(kLightGrey, position_of(site::reprompt_entry_colour));
    names[n] = co_await ops.line_entry(position_of(site::reprompt_entry));
  }
}

}  // namespace

Task<> main_loop(ProgramOps& ops) {
  ops.program_start();
  const ScriptTexts t = make_script_texts();

  ops.clear_screen();
  ops.display_text(t.title_blanks);
  ops.set_colour(kLightRed, position_of(site::title_colour));
  ops.display_text(t.title);
  ops.line_end();

  for (;;) {
    std::array<Text, 2> names;
    ops.set_colour(kYellow, position_of(site::name_1_prompt_colour));
    ops.line_end();
    ops.display_text(t.prompts[0]);
    ops.set_colour(kGreen, position_of(site::name_1_entry_colour));
    names[0] = co_await ops.line_entry(position_of(site::name_1_entry));
    ops.set_colour(kYellow, position_of(site::name_2_prompt_colour));
    ops.display_text(t.prompts[1]);
    ops.set_colour(kGreen, position_of(site::name_2_entry_colour));
    names[1] = co_await ops.line_entry(position_of(site::name_2_entry));

    co_await validate(ops, t, names);
    ops.line_end();

    // The digit string lives for one cycle only, so every score starts empty.
    const Text digits = match_score(names[0], names[1]);

    ops.set_colour(kCyan, position_of(site::result_name_1_colour));
    ops.display_text(names[0]);
    ops.set_colour(kLightBlue, position_of(site::result_and_colour));
    ops.display_text(t.and_text);
    ops.set_colour(kCyan, position_of(site::result_name_2_colour));
    ops.display_text(names[1]);
    ops.set_colour(kLightBlue, position_of(site::result_colon_colour));
    ops.display_text(t.colon_text);
    ops.set_colour(kLightGreen, position_of(site::result_score_colour));
    ops.display_text(concatenate(digits, t.percent, position_of(site::result_score_text)));
    ops.line_end();
  }
}

}  // namespace sweet
