#include "app/text.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "app/exact_scientific.hpp"

namespace sweet {
namespace {

// Builds the bytes of a new text; running out of memory on the way is error 7.
template <typename Build>
Text make_text(ProgramPosition where, Build build) {
  try {
    const std::string bytes = build();
    return Text::from(bytes, where);
  } catch (const std::bad_alloc&) {
    raise_error(error_number::out_of_memory, where);
  }
}

constexpr std::array<unsigned char, 256> kUpperCase = [] {
  std::array<unsigned char, 256> table{};
  for (int code = 0; code < 256; ++code) table[code] = static_cast<unsigned char>(code);
  for (int code = 'a'; code <= 'z'; ++code) table[code] = static_cast<unsigned char>(code - 32);
  // The code page 437 lower-case letters that have a capital in the page.
  constexpr std::pair<int, int> kAccented[] = {{132, 142}, {148, 153}, {129, 154}, {130, 144},
                                               {164, 165}, {134, 143}, {135, 128}};
  for (const auto& [lower, upper] : kAccented) table[lower] = static_cast<unsigned char>(upper);
  return table;
}();

// The digits of |value| rounded half up to `count` significant digits, and the
// power of ten of the first one. `value` is finite and not zero.
struct Rounded {
  std::string digits;  // exactly `count` digits, the first not 0
  int exponent = 0;
};

Rounded round_half_up(double magnitude, int count) {
  // A double's exact decimal expansion has at most 767 significant digits, so
  // this precision shows every one of them and the digit after the last kept
  // one is read exactly, not already rounded.
  constexpr int kExactPrecision = 780;
  std::array<char, kExactPrecision + 16> buffer{};
  const std::string_view text = exact_scientific(magnitude, kExactPrecision, buffer);
  const std::size_t e_at = text.find('e');
  Rounded rounded;
  std::from_chars(text.data() + e_at + 1 + (text[e_at + 1] == '+'), text.data() + text.size(),
                  rounded.exponent);
  // "d.ddd...": the first digit, then the fraction digits after the point.
  std::string all(1, text[0]);
  all.append(text.substr(2, e_at - 2));
  rounded.digits = all.substr(0, static_cast<std::size_t>(count));
  if (all[static_cast<std::size_t>(count)] >= '5') {
    int at = count - 1;
    while (at >= 0 && rounded.digits[static_cast<std::size_t>(at)] == '9') {
      rounded.digits[static_cast<std::size_t>(at)] = '0';
      --at;
    }
    if (at >= 0) {
      ++rounded.digits[static_cast<std::size_t>(at)];
    } else {
      rounded.digits.insert(rounded.digits.begin(), '1');
      rounded.digits.pop_back();
      ++rounded.exponent;
    }
  }
  return rounded;
}

std::string format_number(double value, int significant_digits) {
  std::string out(1, value < 0 ? '-' : ' ');
  if (value == 0) {
    out += '0';
    return out;
  }
  significant_digits = std::clamp(significant_digits, 1, 17);
  // The common case, a whole number of at most n digits, needs no rounding.
  const double magnitude = std::fabs(value);
  if (magnitude < std::pow(10.0, std::min(significant_digits, 15)) &&
      magnitude == std::trunc(magnitude)) {
    out.append(std::to_string(static_cast<long long>(magnitude)));
    return out;
  }
  const Rounded rounded = round_half_up(magnitude, significant_digits);
  std::string digits = rounded.digits;
  digits.erase(digits.find_last_not_of('0') + 1);
  const int exponent = rounded.exponent;
  const auto size = static_cast<int>(digits.size());

  // A whole number of at most n digits after rounding shows all its digits;
  // everything else in the E form.
  if (exponent >= 0 && exponent < significant_digits && size <= exponent + 1) {
    out.append(digits);
    out.append(static_cast<std::size_t>(exponent + 1 - size), '0');
    return out;
  }
  out += digits[0];
  if (size > 1) out.append(".").append(digits, 1);
  out += exponent < 0 ? "E-" : "E+";
  out += std::to_string(std::abs(exponent));
  return out;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t skip_digits(std::string_view s, std::size_t at) {
  while (at < s.size() && is_digit(s[at])) ++at;
  return at;
}

// The value of a decimal number already checked to be digits, an optional
// fraction and an optional exponent, correctly rounded to the nearest double:
// HUGE_VAL when it is too large, the nearest subnormal or 0 when too small.
// strtod reads it in the C locale's notation with '.' as the decimal point;
// the program never calls setlocale, so that locale is the one in force. The
// floating-point flags strtod raises on the way and its errno are not this
// conversion's business: both are put back as they were. The flags are
// cleared and raised again rather than restored with a saved environment or
// saved flags: with mingw-w64, fesetenv puts back only the x87 unit's state,
// leaving the flags strtod raised in the SSE unit, and fesetexceptflag
// overwrites the SSE unit's exception masks (the exceptions then trap).
double decimal_to_double(std::string_view decimal) noexcept {
  std::array<char, Text::limit + 1> terminated;  // no allocation for any text
  decimal.copy(terminated.data(), decimal.size());
  terminated[decimal.size()] = '\0';
  const int saved_errno = errno;
  const int raised_before = std::fetestexcept(FE_ALL_EXCEPT);
  const int rounding = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double value = std::strtod(terminated.data(), nullptr);
  std::feclearexcept(FE_ALL_EXCEPT);
  if (raised_before != 0) std::feraiseexcept(raised_before);
  std::fesetround(rounding);
  errno = saved_errno;
  return value;
}

}  // namespace

Text Text::from(std::string_view bytes, ProgramPosition where) {
  if (bytes.size() > limit) raise_error(error_number::text_too_long, where);
  Text text;
  try {
    text.bytes_.assign(bytes);
  } catch (const std::bad_alloc&) {
    raise_error(error_number::out_of_memory, where);
  }
  return text;
}

Text concatenate(const Text& left, const Text& right, ProgramPosition where) {
  if (left.bytes().size() + right.bytes().size() > Text::limit)
    raise_error(error_number::text_too_long, where);
  return make_text(where, [&] {
    std::string joined;
    joined.reserve(left.bytes().size() + right.bytes().size());
    joined.append(left.bytes()).append(right.bytes());
    return joined;
  });
}

bool text_equal(const Text& a, const Text& b) noexcept {
  return a.bytes() == b.bytes();
}

Text character_at(const Text& text, std::int16_t position, ProgramPosition where) {
  if (position < 1) raise_error(error_number::bad_argument, where);
  const auto index = static_cast<std::size_t>(position - 1);
  if (index >= text.bytes().size()) return Text{};
  return Text::from(text.bytes().substr(index, 1), where);
}

std::int16_t text_length(const Text& text) noexcept {
  return static_cast<std::int16_t>(text.bytes().size());
}

Text upper_case_copy(const Text& text, ProgramPosition where) {
  return make_text(where, [&] {
    std::string upper(text.bytes());
    for (char& c : upper) c = static_cast<char>(kUpperCase[static_cast<unsigned char>(c)]);
    return upper;
  });
}

Text text_from_code(std::int16_t code, ProgramPosition where) {
  if (code < 0 || code > 255) raise_error(error_number::bad_argument, where);
  const char byte = static_cast<char>(code);
  return Text::from(std::string_view(&byte, 1), where);
}

Text trim_leading_blanks(const Text& text, ProgramPosition where) {
  const std::string_view bytes = text.bytes();
  const std::size_t first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos) return Text{};
  return Text::from(bytes.substr(first), where);
}

Text number_to_text(double value, int significant_digits, ProgramPosition where) {
  if (!std::isfinite(value)) raise_error(error_number::overflow, where);
  return make_text(where, [&] { return format_number(value, significant_digits); });
}

// Leading blanks, an optional sign, then the longest decimal number at the
// start: digits, an optional fraction, an optional exponent. A text with no
// such number gives 0.
double text_to_number(const Text& text) noexcept {
  const std::string_view s = text.bytes();
  std::size_t at = s.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  const bool negative = s[at] == '-';
  if (s[at] == '-' || s[at] == '+') ++at;
  const std::size_t start = at;
  std::size_t end = skip_digits(s, at);
  if (end < s.size() && s[end] == '.') end = skip_digits(s, end + 1);
  if (end - start == 0 || (end - start == 1 && s[start] == '.')) return 0;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    // Without digits the E belongs to whatever follows the number.
    if (const std::size_t e_end = skip_digits(s, e); e_end > e) end = e_end;
  }
  const double value = decimal_to_double(s.substr(start, end - start));
  return negative ? -value : value;
}

}  // namespace sweet
