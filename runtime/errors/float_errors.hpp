#pragma once
// The pending floating-point error: the first floating-point exception since
// the last check, classified into an error number and raised at the next
// deferred error check. Exceptions are read from the floating-point
// environment's flags after each operation.
//
// This is the run-time's contract for floating-point faults (the numbers,
// first one wins, raised at the next check). The program's own arithmetic
// is on small whole numbers and never faults, so collect() and
// deferred_check() are called by the error test program only; reset() and
// settle() run on every start and end.

#include "runtime/errors/errors.hpp"

namespace sweet {

// What the operation that may have raised an exception was.
enum class FloatOp { other, division, store_to_integer };

class FloatErrors {
 public:
  // Clears the floating-point flags and the pending error (program start).
  void reset() noexcept;
  // Classifies the exceptions raised since the last call (invalid operation
  // decides when several are signalled) and records the number unless one is
  // already pending; then clears the flags.
  void collect(FloatOp op) noexcept;
  ErrorNumber pending() const noexcept { return pending_; }
  // Returns the pending number (0 for none) and clears it.
  ErrorNumber take() noexcept;
  // Raises the pending error, if any, as invoked from `where`.
  void deferred_check(ProgramPosition where);
  // What raise_error does with an end before it is reported: the floating-
  // point arithmetic is reset and a pending error replaces the number.
  ProgramEnd settle(ProgramEnd end) noexcept;

 private:
  ErrorNumber pending_ = 0;
};

}  // namespace sweet
