#include "runtime/frame.hpp"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "console/console_session.hpp"
#include "console/terminal.hpp"
#include "console/terminal_signals.hpp"
#include "runtime/errors.hpp"
#include "runtime/write_all.hpp"

namespace sweet {
namespace {

constexpr Attribute kReportAttribute = 7;  // light grey on black

void complain(std::string_view problem) {
  write_all(STDERR_FILENO, "sweethearometer: " + std::string(problem) + "\n");
}

// The body's end, whichever way it came.
ProgramEnd run_body(ProgramBody body, ConsoleSession& session, FloatErrors& float_errors) {
  try {
    body(session, float_errors);
    return ProgramEnd{};
  } catch (const ProgramEnd& end) {
    return end;
  } catch (const std::bad_alloc&) {
    return ProgramEnd{ProgramEnd::Why::error, error_number::out_of_memory, Pos::none};
  }
}

// The report line on a row of its own in light grey on black, with the cursor
// hidden while it is written and no line end after it.
void write_error_report(Screen& screen, const ProgramEnd& end) {
  screen.hide_cursor();
  screen.set_attribute(kReportAttribute);
  screen.line_end();
  screen.write_text(error_report_text(end.error, end.where));
}

int run_on_terminal(ProgramBody body) {
  FloatErrors float_errors;
  float_errors.reset();
  SignalHandlers handlers;
  ConsoleSession session(float_errors);

  ProgramEnd end = float_errors.settle(run_body(body, session, float_errors));
  if (end.why == ProgramEnd::Why::error) {
    try {
      write_error_report(session.screen(), end);
    } catch (const std::bad_alloc&) {
      // Not even the report fits: the end itself still gives the terminal back.
    }
  }
  session.finish(end.why == ProgramEnd::Why::broken);
  return 0;
}

}  // namespace

int run_program(ProgramBody body) {
  if (const std::optional<std::string> problem = console_problem(
          isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1, std::getenv("TERM"))) {
    complain(*problem);
    return 1;
  }
  try {
    return run_on_terminal(body);
  } catch (const std::system_error& error) {
    // The wake-up pipe could not be made or the terminal's settings could
    // not be taken: nothing was changed.
    complain(error.what());
    return 1;
  } catch (...) {
    // Anything unforeseen: unwinding to here has already given the terminal
    // back; the process then ends abnormally as it would have.
    throw;
  }
}

}  // namespace sweet
