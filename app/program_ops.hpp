#pragma once
// The operations the main loop is written against: the program's start and
// orderly end, and the console's. The program's own implementation
// (the console session) draws on the display; tests record the calls.

#include "app/text.hpp"
#include "runtime/errors/errors.hpp"
#include "runtime/errors/task.hpp"

namespace sweet {

class ProgramOps {
 public:
  virtual ~ProgramOps() = default;
  // Makes a break check and resets the error state; first action of the run.
  virtual void program_start() = 0;
  // Gives the console back and ends the program (throws ProgramEnd).
  [[noreturn]] virtual void orderly_end() = 0;
  virtual void clear_screen() = 0;
  // Foreground 0 to 31; raises error 5 outside that range.
  virtual void set_colour(int foreground, ProgramPosition where) = 0;
  // Break check first, then the text at the cursor without a line end.
  virtual void display_text(const Text& text) = 0;
  virtual void line_end() = 0;
  // One typed line, echoed; gives its first field.
  virtual Task<Text> line_entry(ProgramPosition where) = 0;
};

}  // namespace sweet
