#pragma once
// The frame around a program body: opens the console (the platform binding),
// runs the body with the console operations, then performs the end the
// body's ProgramEnd names (error report, discarding typed-ahead keys after a
// break) and gives the console back.

#include "app/program_ops.hpp"
#include "runtime/errors/float_errors.hpp"
#include "runtime/errors/task.hpp"

namespace sweet {

using ProgramBody = Task<> (*)(ProgramOps& ops, FloatErrors& float_errors);

// Returns the process exit status: 0 for every end of the program itself, 1
// when the console cannot be used (one line on standard error, console untouched).
// Where the key wait pauses the program (a web page) it returns 0 at the
// first pause; the program goes on as the page resumes it, and ends there.
int run_program(ProgramBody body);

}  // namespace sweet
