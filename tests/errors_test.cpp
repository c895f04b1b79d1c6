/*
 * Checks how a failure inside a running program turns into a ProgramEnd carrying a reason, an
 * error number and a position. Arithmetic faults take an indirect path: the operation sets
 * floating-point flags, collect() turns them into one pending number, and take(), deferred_check()
 * or settle() consumes it. The order matters, because the flags belong to the thread and the
 * pending slot keeps its first error. The break flag is polled instead: request_break() sets it
 * and break_check() throws.
 */
#include "runtime/errors/errors.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "runtime/errors/break_flag.hpp"
#include "runtime/errors/float_errors.hpp"

namespace sweet {
namespace {

TEST(ErrorReportText, ShowsThePositionUpTo240Only) {
  struct Case {
    ErrorNumber number;
    unsigned where;
    const char* expected;
  };
  // 240 and 241 share position 12, so only the error number can decide whether the position is
  // printed.
  const Case cases[] = {
      {5, 329, "Error 5 at pgm-ctr: 329"},
      {7, 1, "Error 7 at pgm-ctr: 1"},
      {15, 65535, "Error 15 at pgm-ctr: 65535"},
      {240, 12, "Error 240 at pgm-ctr: 12"},
      {241, 12, "Error 241"},
      {242, 0, "Error 242"},
      {255, 7, "Error 255"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_report_text(c.number, static_cast<ProgramPosition>(c.where)), c.expected)
        << "error " << c.number;
  }
}

TEST(RaiseError, ThrowsTheEndWithNumberAndPosition) {
  try {
    raise_error(9, static_cast<ProgramPosition>(44));
    FAIL() << "raise_error returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.why, ProgramEnd::Why::error);
    EXPECT_EQ(end.error, 9u);
    EXPECT_EQ(end.where, static_cast<ProgramPosition>(44));
  }
}

// WebAssembly has no floating-point exception flags: nothing to test there.
#if defined(FE_INVALID)

// Operands the compiler cannot fold, so each operation really runs and
// raises its exception in the floating-point environment.
volatile double zero = 0.0;
volatile double one = 1.0;
volatile double minus_one = -1.0;
volatile double huge = std::numeric_limits<double>::max();
// Beyond the range of even a 64-bit long (about 9.2e18), so converting it raises the invalid
// exception.
volatile double too_big_for_integer = 1e30;
volatile double sink = 0.0;
volatile long integer_sink = 0;

class FloatErrorsTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture, but the floating-point flags outlive it on the thread.
  void SetUp() override { errors.reset(); }
  void TearDown() override { std::feclearexcept(FE_ALL_EXCEPT); }
  FloatErrors errors;
};

TEST_F(FloatErrorsTest, ClassifiesEachException) {
  struct Case {
    const char* what;
    std::function<void()> operation;
    FloatOp op;
    ErrorNumber expected;
  };
  // The same invalid exception gives 11, 5 or 6 depending on the FloatOp passed to collect(),
  // while division by zero gives 11 even under FloatOp::other. The last row yields about 3.3e-321,
  // a subnormal: underflow and inexact are raised, yet the number stays 0.
  const Case cases[] = {
      {"0 / 0 in a division", [] { sink = zero / zero; }, FloatOp::division, 11},
      {"1 / 0", [] { sink = one / zero; }, FloatOp::division, 11},
      {"1 / 0 reported as another operation", [] { sink = one / zero; }, FloatOp::other, 11},
      {"overflow", [] { sink = huge * huge; }, FloatOp::other, 6},
      {"square root of -1", [] { sink = std::sqrt(minus_one); }, FloatOp::other, 5},
      {"NaN stored to an integer", [] { integer_sink = std::lrint(std::sqrt(minus_one)); },
       FloatOp::store_to_integer, 6},
      {"out of range store to an integer", [] { integer_sink = std::lrint(too_big_for_integer); },
       FloatOp::store_to_integer, 6},
      {"exact arithmetic", [] { sink = one + one; }, FloatOp::other, 0},
      {"inexact and underflow pass", [] { sink = one / 3.0 * 1e-320; }, FloatOp::other, 0},
  };
  for (const Case& c : cases) {
    // Without this the 11 pending from the first row would hide the 6 expected from the overflow
    // row.
    errors.reset();
    c.operation();
    errors.collect(c.op);
    EXPECT_EQ(errors.pending(), c.expected) << c.what;
  }
}

TEST_F(FloatErrorsTest, InvalidOperationDecidesWhenSeveralAreRaised) {
  sink = huge * huge;  // overflow
  sink = zero / zero;  // invalid, in a division
  // Flags don't record which came first, so a fixed priority picks 11 over the overflow's 6.
  errors.collect(FloatOp::division);
  EXPECT_EQ(errors.pending(), 11u);
}

TEST_F(FloatErrorsTest, FirstExceptionWinsUntilTaken) {
  sink = huge * huge;
  errors.collect(FloatOp::other);
  sink = std::sqrt(minus_one);
  // The slot already holds 6, so this 5 is dropped, but its flag is still cleared and can't
  // resurface after take().
  errors.collect(FloatOp::other);
  EXPECT_EQ(errors.pending(), 6u);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_OVERFLOW), 0) << "flags cleared after collecting";

  EXPECT_EQ(errors.take(), 6u);
  EXPECT_EQ(errors.pending(), 0u);
  sink = std::sqrt(minus_one);
  errors.collect(FloatOp::other);
  EXPECT_EQ(errors.pending(), 5u);
}

TEST_F(FloatErrorsTest, DeferredCheckRaisesThePendingErrorAtItsOwnPlace) {
  EXPECT_NO_THROW(errors.deferred_check(static_cast<ProgramPosition>(3)));
  sink = one / zero;
  errors.collect(FloatOp::division);
  try {
    // collect() was given no position, so the error reports the place of this check, not of the
    // division.
    errors.deferred_check(static_cast<ProgramPosition>(3));
    FAIL() << "no error raised";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.why, ProgramEnd::Why::error);
    EXPECT_EQ(end.error, 11u);
    EXPECT_EQ(end.where, static_cast<ProgramPosition>(3));
  }
  EXPECT_EQ(errors.pending(), 0u);
  EXPECT_NO_THROW(errors.deferred_check(static_cast<ProgramPosition>(3)));
}

TEST_F(FloatErrorsTest, SettleLetsAPendingErrorReplaceTheNumber) {
  sink = huge * huge;
  errors.collect(FloatOp::other);
  // The pending 6 replaces the 5 while position 17 is kept; with the slot then empty, the second
  // call returns 5 untouched.
  const ProgramEnd settled =
      errors.settle(ProgramEnd{ProgramEnd::Why::error, 5, static_cast<ProgramPosition>(17)});
  EXPECT_EQ(settled.error, 6u);
  EXPECT_EQ(settled.where, static_cast<ProgramPosition>(17));
  EXPECT_EQ(errors.pending(), 0u);

  const ProgramEnd unchanged =
      errors.settle(ProgramEnd{ProgramEnd::Why::error, 5, static_cast<ProgramPosition>(17)});
  EXPECT_EQ(unchanged.error, 5u);
}

TEST_F(FloatErrorsTest, SettleResetsTheArithmeticAndLeavesOtherEndsAlone) {
  sink = one / zero;
  errors.collect(FloatOp::division);
  std::fesetround(FE_UPWARD);
  sink = zero / zero;  // raised after the collect: still in the flags

  // An 11 is pending here, but an end that isn't an error keeps its number 0 and the 11 is
  // discarded.
  const ProgramEnd broken = errors.settle(ProgramEnd{ProgramEnd::Why::broken, 0, ProgramPosition::none});
  EXPECT_EQ(broken.why, ProgramEnd::Why::broken);
  EXPECT_EQ(broken.error, 0u);
  EXPECT_EQ(errors.pending(), 0u) << "the pending slot is cleared";
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}
#endif

TEST(BreakFlag, SetTwiceActsOnce) {
  EXPECT_NO_THROW(break_check());
  request_break();
  request_break();
  EXPECT_TRUE(break_requested());
  try {
    break_check();
    FAIL() << "break_check returned with the flag set";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.why, ProgramEnd::Why::broken);
  }
  // Throwing consumed both requests: the flag holds no count, so the next check passes.
  EXPECT_FALSE(break_requested());
  EXPECT_NO_THROW(break_check());
}

}  // namespace
}  // namespace sweet
