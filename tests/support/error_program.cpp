// A test-only program on the real run-time: the frame takes the terminal,
// then the body named by argv[1] draws a little and fails in one particular
// way, so the tests can watch the error report and the end on a terminal.
//
//   colour     set_colour(32) at position 329            -> Error 5 at pgm-ctr: 329
//   divide     1 / 0 collected, then a deferred check    -> Error 11
//   overflow   a product beyond the double range         -> Error 6
//   two        overflow, then 1 / 0, before one check    -> Error 6 (the first)
//   damaged    raise_error(242)                          -> Error 242
//   memory     an allocation that cannot be satisfied    -> Error 7
//              (under AddressSanitizer only with allocator_may_return_null=1)
//   column1    text and a line end, then error 5         -> report one row further down
//   blink      blinking text, then error 5
//   break      text, SIGINT, a colour change, more text  -> ends before the second text

#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "app/text.hpp"
#include "program/frame.hpp"

namespace {

using sweet::ProgramOps;
using sweet::FloatErrors;
using sweet::FloatOp;
using sweet::ProgramPosition;
using sweet::Text;

constexpr ProgramPosition pos(unsigned n) {
  return static_cast<ProgramPosition>(n);
}

// What every body shows first: a cleared screen and one line in light red.
void begin(ProgramOps& ops, std::string_view line) {
  ops.program_start();
  ops.clear_screen();
  ops.set_colour(12, pos(1));
  ops.display_text(Text::from(line, pos(2)));
}

void colour(ProgramOps& ops, FloatErrors&) {
  begin(ops, "Some text");
  ops.set_colour(32, pos(329));
}

void divide(ProgramOps& ops, FloatErrors& fe) {
  begin(ops, "Dividing");
  volatile double one = 1.0;
  volatile double zero = 0.0;
  volatile double result = one / zero;
  (void)result;
  fe.collect(FloatOp::division);
  fe.deferred_check(pos(41));
}

void overflow(ProgramOps& ops, FloatErrors& fe) {
  begin(ops, "Multiplying");
  volatile double big = 1e308;
  volatile double result = big * big;
  (void)result;
  fe.collect(FloatOp::other);
  fe.deferred_check(pos(42));
}

void two(ProgramOps& ops, FloatErrors& fe) {
  begin(ops, "Twice");
  volatile double big = 1e308;
  volatile double zero = 0.0;
  volatile double product = big * big;
  fe.collect(FloatOp::other);
  volatile double quotient = big / zero;
  fe.collect(FloatOp::division);
  (void)product;
  (void)quotient;
  fe.deferred_check(pos(43));
}

void damaged(ProgramOps& ops, FloatErrors&) {
  begin(ops, "Damaged");
  sweet::raise_error(242, pos(44));
}

void memory(ProgramOps& ops, FloatErrors&) {
  begin(ops, "Allocating");
  // Called as a function, not through a new-expression, so the compiler
  // cannot leave the allocation out; the failure ends in std::bad_alloc as a
  // container's would (the nothrow form, so AddressSanitizer lets it fail).
  // Three quarters of the address space, more than a 32-bit process has;
  // read through volatile, as the compiler rightly warns about such a size.
  const volatile std::size_t size = std::numeric_limits<std::size_t>::max() / 4 * 3;
  void* hog = ::operator new(size, std::nothrow);
  if (hog == nullptr) throw std::bad_alloc();
  ::operator delete(hog);
  ops.display_text(Text::from("unreachable", pos(3)));
}

void column1(ProgramOps& ops, FloatErrors&) {
  begin(ops, "A whole line");
  ops.line_end();
  ops.set_colour(32, pos(329));
}

void blink(ProgramOps& ops, FloatErrors&) {
  ops.program_start();
  ops.clear_screen();
  ops.set_colour(28, pos(1));  // yellow, blinking
  ops.display_text(Text::from("Blink", pos(2)));
  ops.set_colour(32, pos(329));
}

void broken(ProgramOps& ops, FloatErrors&) {
  begin(ops, "before");
  std::raise(SIGINT);
  ops.set_colour(10, pos(4));
  ops.display_text(Text::from("after", pos(5)));
  ops.line_end();
  ops.display_text(Text::from("never", pos(6)));
}

// No body waits for a key: each runs as a program step that ends at once.
template <void (*Body)(ProgramOps&, FloatErrors&)>
sweet::Task<> step(ProgramOps& ops, FloatErrors& fe) {
  Body(ops, fe);
  co_return;
}

struct Mode {
  const char* name;
  sweet::ProgramBody body;
};

constexpr Mode kModes[] = {
    {"colour", step<colour>},   {"divide", step<divide>},   {"overflow", step<overflow>},
    {"two", step<two>},         {"damaged", step<damaged>}, {"memory", step<memory>},
    {"column1", step<column1>}, {"blink", step<blink>},     {"break", step<broken>}};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    for (const Mode& mode : kModes) {
      if (std::strcmp(argv[1], mode.name) == 0) return sweet::run_program(mode.body);
    }
  }
  static constexpr char usage[] =
      "usage: error_program colour|divide|overflow|two|damaged|memory|column1|blink|break\n";
  std::fputs(usage, stderr);
  return 2;
}
