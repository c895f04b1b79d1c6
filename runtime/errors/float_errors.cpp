#include "runtime/errors/float_errors.hpp"

#include <cfenv>

namespace sweet {
namespace {
// WebAssembly has no floating-point exception flags (its <cfenv> names
// none): there nothing is ever found raised.
#ifdef FE_INVALID
constexpr int kInvalid = FE_INVALID;
constexpr int kDivByZero = FE_DIVBYZERO;
constexpr int kOverflow = FE_OVERFLOW;
#else
constexpr int kInvalid = 0;
constexpr int kDivByZero = 0;
constexpr int kOverflow = 0;
#endif
constexpr int kWatched = kInvalid | kDivByZero | kOverflow;

ErrorNumber classify(int raised, FloatOp op) noexcept {
  if (raised & kInvalid) {
    switch (op) {
      case FloatOp::store_to_integer: return 6;
      case FloatOp::division: return 11;
      case FloatOp::other: return 5;
    }
  }
  if (raised & kDivByZero) return 11;
  if (raised & kOverflow) return 6;
  return 0;
}
}  // namespace

void FloatErrors::reset() noexcept {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
  pending_ = 0;
}

void FloatErrors::collect(FloatOp op) noexcept {
  const int raised = std::fetestexcept(kWatched);
  if (raised == 0) return;
  if (pending_ == 0) pending_ = classify(raised, op);
  std::feclearexcept(kWatched);
}

ErrorNumber FloatErrors::take() noexcept {
  const ErrorNumber number = pending_;
  pending_ = 0;
  return number;
}

void FloatErrors::deferred_check(ProgramPosition where) {
  if (const ErrorNumber number = take(); number != 0) raise_error(number, where);
}

ProgramEnd FloatErrors::settle(ProgramEnd end) noexcept {
  const ErrorNumber pending = take();
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
  if (end.why == ProgramEnd::Why::error && pending != 0) end.error = pending;
  return end;
}

}  // namespace sweet
