#pragma once
// Text values: 0 to 32,750 bytes of code page 437 with copy semantics, and the
// operations and conversions the program applies to them. Every operation
// that can fail takes the program position of its caller.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/errors/errors.hpp"

namespace sweet {

class Text {
 public:
  static constexpr std::size_t limit = 32750;

  Text() = default;
  // The bytes as a text value; error 15 when longer than the limit.
  static Text from(std::string_view bytes, ProgramPosition where);

  std::string_view bytes() const noexcept { return bytes_; }
  bool empty() const noexcept { return bytes_.empty(); }
  friend bool operator==(const Text&, const Text&) = default;

 private:
  std::string bytes_;
};

// The text operations of the run-time, each as the text values define it.
// The match score counts letters and folds digits on the bytes directly, so
// character_at, text_length and text_to_number are called by tests only;
// they stay as part of what a text value offers.
// Each operation below that makes a text raises error 7 when no memory is left.
Text concatenate(const Text& left, const Text& right, ProgramPosition where);  // error 15
bool text_equal(const Text& a, const Text& b) noexcept;
Text character_at(const Text& text, std::int16_t position, ProgramPosition where);  // error 5
std::int16_t text_length(const Text& text) noexcept;
Text upper_case_copy(const Text& text, ProgramPosition where);
Text text_from_code(std::int16_t code, ProgramPosition where);  // error 5
Text trim_leading_blanks(const Text& text, ProgramPosition where);
// significant_digits is 7 or 15. Whole numbers as the program converts them;
// a value with a fraction (which the program never converts) is written in
// the E form of its significant digits.
Text number_to_text(double value, int significant_digits, ProgramPosition where);  // error 6
double text_to_number(const Text& text) noexcept;

}  // namespace sweet
