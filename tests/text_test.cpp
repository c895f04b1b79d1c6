/*
 * Checks the text operations on bytes: building, joining, picking, trimming, upper-casing, and
 * converting numbers both ways. Most cases are rows of a table, each holding an operation as a
 * callable; run() turns its result or its ProgramEnd into an Outcome, and check() compares that
 * with the row. The global operator new is replaced so that the last test can make allocations
 * fail on demand through a shared threshold. That test has to put the threshold back before
 * anything else allocates.
 */
#include "app/text.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/printable_bytes.hpp"

// Allocations of at least this many bytes fail while a test asks for it, so
// running out of memory can be shown for each operation that makes a text.
// The replacement pair below is the whole of the global allocation functions:
// the array, nothrow and sized forms forward to these two by default, and the
// over-aligned forms keep their own matching default pair.
static std::size_t fail_allocations_from = std::numeric_limits<std::size_t>::max();

void* operator new(std::size_t size) {
  // With the threshold at its default, the largest size_t, no realistic request is refused; with
  // 1000, a request for 999 bytes still succeeds and one for 1000 throws.
  if (size >= fail_allocations_from) throw std::bad_alloc();
  // malloc(0) may return null, which would look like a failure here, while operator new must
  // return a non-null pointer even for size 0; hence at least one byte is asked for.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Not inlined: once inlined into a caller, the compiler sees free() applied to
// the result of operator new and takes the matching pair for a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
// The size is not needed, as free() finds the block from the pointer alone. Both forms must
// release with free(), because every block from the operator new above comes from malloc().
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace sweet {
namespace {

// Differs from the position 1 that text() uses, so an error raised while an operand is being built
// cannot pass for one raised by the operation under test.
constexpr ProgramPosition kWhere{4711};

Text text(std::string_view bytes) {
  return Text::from(bytes, ProgramPosition{1});
}

using test::printable_bytes;

// What an operation gave: its bytes, or the error it raised and where.
struct Outcome {
  // Empty when the operation raised an error; an operation that gave the empty text holds ""
  // instead, so the two stay distinct.
  std::optional<std::string> bytes;
  ErrorNumber error = 0;
  ProgramPosition where = ProgramPosition::none;
};

// Only ProgramEnd is turned into an Outcome. Any other exception leaves this function and fails
// the test through the test framework.
Outcome run(const std::function<Text()>& operation) {
  try {
    // The bytes are copied into a string of their own, since the Text is a temporary that is gone
    // once this statement ends.
    return {std::string(operation().bytes())};
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.why, ProgramEnd::Why::error);
    return {std::nullopt, end.error, end.where};
  }
}

// One row of the table: either bytes is set and error stays 0, or bytes is empty and error holds
// the expected number. gives() and raises() build the two shapes.
struct Case {
  std::string name;
  std::function<Text()> operation;
  std::optional<std::string> bytes;  // expected text, or
  ErrorNumber error = 0;             // the expected error, raised at kWhere
};

Case gives(std::string name, std::function<Text()> op, std::string bytes) {
  return {std::move(name), std::move(op), std::move(bytes)};
}
Case raises(std::string name, std::function<Text()> op, ErrorNumber error) {
  return {std::move(name), std::move(op), std::nullopt, error};
}

// An ASSERT that fails returns from this function only, so the caller's loop still goes on to the
// remaining cases.
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Outcome got = run(c.operation);
  if (c.bytes) {
    ASSERT_TRUE(got.bytes) << "raised error " << got.error;
    // The printable form makes a mismatch readable when the bytes are control or code page 437
    // codes; the raw comparison after it is the exact one.
    EXPECT_EQ(printable_bytes(*got.bytes), printable_bytes(*c.bytes));
    EXPECT_EQ(*got.bytes, *c.bytes);
  } else {
    // The message is evaluated only when the assertion fails, that is when bytes does hold a
    // value, so the dereference is valid.
    ASSERT_FALSE(got.bytes) << "gave \"" << printable_bytes(*got.bytes) << "\"";
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.where, kWhere);
  }
}

// The number rows fix the format: a blank stands in for the sign of a value that is not negative,
// and a value stays plain only if, rounded to the given digits, it is whole and fits in them. So
// 1234568.5 with 7 digits gives " 1234569", while 12.5 gives " 1.25E+1". Rounding can carry into a
// new digit: 99999995 is 9.9999995E+7, which at seven digits becomes 10.00000E+7 and is written "
// 1E+8".
TEST(Text, OperationsAndTheirErrors) {
  // One byte short of the limit: adding "x" lands exactly on it, adding "xy" goes one past and
  // raises error 15.
  const std::string almost(Text::limit - 1, 'x');
  const std::string full(Text::limit, 'x');
  // clang-format off
  const std::vector<Case> cases = {
      // The text length limit.
      gives("from, exactly the limit", [&] { return Text::from(full, kWhere); }, full),
      raises("from, one past the limit", [&] { return Text::from(full + "x", kWhere); }, 15),
      gives("concatenate to exactly the limit",
            [&] { return concatenate(text(almost), text("x"), kWhere); }, full),
      raises("concatenate one byte past the limit",
             [&] { return concatenate(text(full), text("x"), kWhere); }, 15),
      raises("concatenate of two halves past the limit",
             [&] { return concatenate(text(almost), text("xy"), kWhere); }, 15),
      gives("concatenate of empties", [] { return concatenate(Text{}, Text{}, kWhere); }, ""),
      gives("concatenate keeps code 0",
            [] { return concatenate(text(std::string("a\0", 2)), text("b"), kWhere); },
            std::string("a\0b", 3)),
      // character at
      gives("character at 1", [] { return character_at(text("abc"), 1, kWhere); }, "a"),
      gives("character at the end", [] { return character_at(text("abc"), 3, kWhere); }, "c"),
      gives("character at one past the end", [] { return character_at(text("abc"), 4, kWhere); },
            ""),
      gives("character at in the empty text", [] { return character_at(Text{}, 1, kWhere); }, ""),
      raises("character at 0", [] { return character_at(text("abc"), 0, kWhere); }, 5),
      raises("character at -1", [] { return character_at(text("abc"), -1, kWhere); }, 5),
      // text from code
      gives("text from code 3 (heart)", [] { return text_from_code(3, kWhere); }, "\x03"),
      gives("text from code 0", [] { return text_from_code(0, kWhere); }, std::string(1, '\0')),
      gives("text from code 255", [] { return text_from_code(255, kWhere); }, "\xff"),
      raises("text from code -1", [] { return text_from_code(-1, kWhere); }, 5),
      raises("text from code 256", [] { return text_from_code(256, kWhere); }, 5),
      // trim leading blanks
      gives("trim a blank then 12", [] { return trim_leading_blanks(text(" 12"), kWhere); }, "12"),
      gives("trim blanks only", [] { return trim_leading_blanks(text("   "), kWhere); }, ""),
      gives("trim keeps a leading tab", [] { return trim_leading_blanks(text("\t12"), kWhere); },
            "\t12"),
      gives("trim keeps inner and trailing blanks",
            [] { return trim_leading_blanks(text("  a b "), kWhere); }, "a b "),
      gives("trim the empty text", [] { return trim_leading_blanks(Text{}, kWhere); }, ""),
      // upper-case copy, in code page 437 bytes
      gives("upper-case of \xe9mile", [] { return upper_case_copy(text("\x82mile"), kWhere); },
            "\x90MILE"),
      gives("upper-case of \xe0" "b leaves \xe0",
            [] { return upper_case_copy(text("\x85" "b"), kWhere); }, "\x85" "B"),
      gives("upper-case of the seven accented letters",
            [] { return upper_case_copy(text("\x84\x94\x81\x82\xa4\x86\x87"), kWhere); },
            "\x8e\x99\x9a\x90\xa5\x8f\x80"),
      gives("upper-case leaves the neighbours of a-z",
            [] { return upper_case_copy(text("`az{@AZ[09"), kWhere); }, "`AZ{@AZ[09"),
      gives("upper-case leaves other accented letters and capitals",
            [] { return upper_case_copy(text("\x83\x88\x89\x8a\x91\x90\x8e"), kWhere); },
            "\x83\x88\x89\x8a\x91\x90\x8e"),
      // number to text
      gives("0 with 7 digits", [] { return number_to_text(0, 7, kWhere); }, " 0"),
      gives("negative zero", [] { return number_to_text(-0.0, 7, kWhere); }, " 0"),
      gives("7 with 7 digits", [] { return number_to_text(7, 7, kWhere); }, " 7"),
      gives("510 with 7 digits", [] { return number_to_text(510, 7, kWhere); }, " 510"),
      gives("18 with 15 digits", [] { return number_to_text(18, 15, kWhere); }, " 18"),
      gives("seven digits stay plain", [] { return number_to_text(9999999, 7, kWhere); },
            " 9999999"),
      gives("12345678 with 7 digits", [] { return number_to_text(12345678, 7, kWhere); },
            " 1.234568E+7"),
      gives("20000000 with 7 digits", [] { return number_to_text(20000000, 7, kWhere); },
            " 2E+7"),
      gives("rounding up into a new digit", [] { return number_to_text(99999995, 7, kWhere); },
            " 1E+8"),
      gives("12345678 with 15 digits", [] { return number_to_text(12345678, 15, kWhere); },
            " 12345678"),
      gives("fifteen digits stay plain",
            [] { return number_to_text(123456789012345, 15, kWhere); }, " 123456789012345"),
      gives("sixteen digits with 15",
            [] { return number_to_text(1234567890123456, 15, kWhere); },
            " 1.23456789012346E+15"),
      gives("-7", [] { return number_to_text(-7, 7, kWhere); }, "-7"),
      gives("-510", [] { return number_to_text(-510, 7, kWhere); }, "-510"),
      gives("-12345678", [] { return number_to_text(-12345678, 7, kWhere); }, "-1.234568E+7"),
      gives("a half rounds up, not to even",
            [] { return number_to_text(1234568.5, 7, kWhere); }, " 1234569"),
      gives("a fraction", [] { return number_to_text(12.5, 7, kWhere); }, " 1.25E+1"),
      gives("a fraction below 1", [] { return number_to_text(0.25, 7, kWhere); }, " 2.5E-1"),
      gives("a third", [] { return number_to_text(1.0 / 3, 7, kWhere); }, " 3.333333E-1"),
      gives("a tiny value", [] { return number_to_text(-1.5e-9, 7, kWhere); }, "-1.5E-9"),
      raises("infinity", [] { return number_to_text(HUGE_VAL, 7, kWhere); }, 6),
      raises("minus infinity", [] { return number_to_text(-HUGE_VAL, 15, kWhere); }, 6),
      raises("not a number", [] { return number_to_text(std::nan(""), 7, kWhere); }, 6),
  };
  // clang-format on
  for (const Case& c : cases) check(c);
}

TEST(Text, EqualityIsExact) {
  const Text empty;
  EXPECT_TRUE(text_equal(empty, text("")));
  EXPECT_FALSE(text_equal(empty, text(" ")));
  // The count and character are given because a string built from a plain "\0" literal would stop
  // at the zero byte and be empty.
  EXPECT_FALSE(text_equal(empty, text(std::string(1, '\0'))));
  EXPECT_FALSE(text_equal(text(" "), text(std::string(1, '\0'))));
  EXPECT_FALSE(text_equal(text("a"), text("A")));
  EXPECT_FALSE(text_equal(text("ab"), text("ab ")));
  // The explicit length 3 keeps the bytes after code 0; without it both sides would be just "a".
  EXPECT_TRUE(text_equal(text(std::string("a\0b", 3)), text(std::string("a\0b", 3))));
}

TEST(Text, LengthCountsEveryByte) {
  EXPECT_EQ(text_length(Text{}), 0);
  EXPECT_EQ(text_length(text(std::string("\0\0", 2))), 2);
  // The literal pins the value of Text::limit itself, which the other tests use only by name.
  EXPECT_EQ(text_length(text(std::string(Text::limit, 'x'))), 32750);
}

TEST(Text, TextToNumber) {
  for (int digit = 0; digit <= 9; ++digit) {
    EXPECT_EQ(text_to_number(text(std::to_string(digit))), digit);
  }
  // The longest leading part that reads as a number counts, and the rest is ignored: "12ab" gives
  // 12, and "3E" gives 3 as the exponent has no digits. With no such part the result is 0, not an
  // error. Leading blanks are skipped but a tab is not, and the hexadecimal and "inf" forms that
  // strtod accepts are not followed: "0x10" stops after the 0.
  const std::vector<std::pair<std::string, double>> cases = {
      {"", 0},
      {" 12", 12},
      {"-3", -3},
      {"+4", 4},
      {"1.5", 1.5},
      {".5", 0.5},
      {"12ab", 12},
      {"x", 0},
      {".", 0},
      {"2E3", 2000},
      {"2e-1", 0.2},
      {"3E", 3},
      {"0x10", 0},
      {"inf", 0},
      {"\t5", 0},
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
      {"1e-999", 0},
      {std::string(400, '9'), HUGE_VAL},
      {"0." + std::string(400, '0') + "1", 0},
  };
  for (const auto& [bytes, value] : cases) {
    // Infinities compare equal to HUGE_VAL of the same sign, so the overflow rows need no separate
    // check.
    EXPECT_EQ(text_to_number(text(bytes)), value) << '"' << printable_bytes(bytes) << '"';
  }
}

// Where a double's range ends the nearest double is taken: subnormals are
// kept, half of the smallest one is the edge to 0, and past the largest
// double's upper half-way point lies infinity.
TEST(Text, TextToNumberAtTheEndsOfTheRange) {
  const double smallest = std::numeric_limits<double>::denorm_min();
  const double largest = std::numeric_limits<double>::max();
  // The last two rows have digits that alone lie outside the range but a value of 1: 330 zeros
  // after the point and then a 1 make 1e-331, times 1e331. Digits and exponent must therefore be
  // combined before the range is judged.
  const std::vector<std::pair<std::string, double>> cases = {
      {"4.9406564584124654e-324", smallest},
      {"2.4703282292062328e-324", smallest},
      {"2.4703282292062327e-324", 0},
      {"-2.4703282292062328e-324", -smallest},
      {"1e-400", 0},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"1.7976931348623158e308", largest},
      {"1.7976931348623159e308", HUGE_VAL},
      {std::string("0.").append(330, '0') + "1e331", 1},
      {std::string("1").append(320, '0') + "e-320", 1},
  };
  for (const auto& [bytes, value] : cases) {
    EXPECT_EQ(text_to_number(text(bytes)), value) << bytes;
  }
}

// A conversion that overflows or underflows raises no floating-point flag
// and sets no errno: a flag left behind would turn into a run-time error at
// the next floating-point check.
TEST(Text, TextToNumberLeavesTheFloatingPointStateAlone) {
  // "0.1" is in range but has no exact double, so it shows that the inexact flag, also part of
  // FE_ALL_EXCEPT, is not left set either.
  for (const std::string bytes : {"1e999", "1e-999", "5e-324", "0.1"}) {
    // Flags and errno are sticky, so both are cleared for each text; otherwise an earlier
    // conversion could be blamed on this one.
    std::feclearexcept(FE_ALL_EXCEPT);
    errno = 0;
    text_to_number(text(bytes));
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << bytes;
    EXPECT_EQ(errno, 0) << bytes;
  }
}

// Each operation that makes a text reports running out of memory as error 7
// at its caller's position, instead of letting the failure escape.
TEST(Text, RunningOutOfMemoryIsError7) {
  // Both operands are made while allocation still works. At 20000 bytes they are under the text
  // limit, so error 15 cannot come first, yet well over the threshold of 1000.
  const Text big = text(std::string(20000, 'x'));
  const Text blank_big = text(std::string(" ").append(20000, 'x'));
  struct MemoryCase {
    std::string name;
    // 1000 lets small operands such as "y" be built and refuses only the large result. The
    // number's text is short, so its row uses 1, which refuses every request that is not for zero
    // bytes.
    std::size_t fail_from;
    std::function<Text()> operation;
  };
  const std::vector<MemoryCase> cases = {
      {"from", 1000, [&] { return Text::from(big.bytes(), kWhere); }},
      {"concatenate", 1000, [&] { return concatenate(big, text("y"), kWhere); }},
      {"upper-case copy", 1000, [&] { return upper_case_copy(big, kWhere); }},
      {"trim leading blanks", 1000, [&] { return trim_leading_blanks(blank_big, kWhere); }},
      {"number to text", 1, [] { return number_to_text(1.0 / 3, 15, kWhere); }},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set after SCOPED_TRACE, which may itself allocate.
    fail_allocations_from = c.fail_from;
    Outcome got;
    try {
      got.bytes = std::string(c.operation().bytes());
    } catch (const ProgramEnd& end) {
      got.error = end.error;
      got.where = end.where;
    } catch (...) {
      // Any other exception, such as a bare std::bad_alloc, is recorded as a number no case
      // expects. Catching it here also ensures that the threshold is reset below.
      got.error = 9999;
    }
    // Must come before the checks: a failing one builds its message with allocations, which would
    // then fail too.
    fail_allocations_from = std::numeric_limits<std::size_t>::max();
    EXPECT_FALSE(got.bytes);
    EXPECT_EQ(got.error, 7u);
    EXPECT_EQ(got.where, kWhere);
  }
}

}  // namespace
}  // namespace sweet
