#include "program/frame.hpp"

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "console/console_binding.hpp"
#include "console/console_session.hpp"
#include "runtime/errors/errors.hpp"

namespace sweet {
namespace {

constexpr Attribute kReportAttribute = 7;  // light grey on black

void complain(std::string_view problem) {
  write_standard_error("sweethearometer: " + std::string(problem) + "\n");
}

// The body's end, whichever way it came.
Task<ProgramEnd> run_body(ProgramBody body, ConsoleSession& session, FloatErrors& float_errors) {
  try {
    co_await body(session, float_errors);
    co_return ProgramEnd{};
  } catch (const ProgramEnd& end) {
    co_return end;
  } catch (const std::bad_alloc&) {
    co_return ProgramEnd{ProgramEnd::Why::error, error_number::out_of_memory, ProgramPosition::none};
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

Task<int> run_in_console(ProgramBody body) {
  FloatErrors float_errors;
  float_errors.reset();
  const OpenedConsole console = open_console();
  if (!console.binding) {
    complain(console.problem);
    co_return 1;
  }
  ConsoleSession session(*console.binding, float_errors);

  ProgramEnd end = float_errors.settle(co_await run_body(body, session, float_errors));
  if (end.why == ProgramEnd::Why::error) {
    try {
      write_error_report(session.screen(), end);
    } catch (const std::bad_alloc&) {
      // Not even the report fits: the end itself still gives the console back.
    }
  }
  session.finish(end.why == ProgramEnd::Why::broken);
  co_return 0;
}

}  // namespace

int run_program(ProgramBody body) {
  Task<int> run = run_in_console(body);
  if (run.done()) return std::move(run).get();
  std::move(run).detach();
  return 0;
}

}  // namespace sweet
