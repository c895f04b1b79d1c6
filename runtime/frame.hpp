#pragma once
// The frame around a program body: checks that a terminal is there, takes it
// over, runs the body with the console operations, then performs the end the
// body's ProgramEnd names (error report, discarding typed-ahead keys after a
// break) and gives the terminal back.

#include "app/console_ops.hpp"
#include "runtime/float_errors.hpp"

namespace sweet {

using ProgramBody = void (*)(ConsoleOps& ops, FloatErrors& float_errors);

// Returns the process exit status: 0 for every end of the program itself, 1
// when the console cannot be prepared (one line on standard error, terminal untouched).
int run_program(ProgramBody body);

}  // namespace sweet
