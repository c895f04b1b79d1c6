#pragma once
#include "app/program_ops.hpp"

namespace sweet {

// The screen script: title, then cycle after cycle of two names and their
// score. Never ends normally: every end is a ProgramEnd thrown by `ops`.
Task<> main_loop(ProgramOps& ops);

}  // namespace sweet
