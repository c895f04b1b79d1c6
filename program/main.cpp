// The process entry: the command line first, before anything looks at the
// terminal, so --help, --version and a refusal touch nothing but their text;
// without arguments the main loop runs inside the frame.

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_loop.hpp"
#include "console/console_binding.hpp"
#include "program/command_line.hpp"
#include "program/frame.hpp"

namespace {

sweet::Task<> main_loop_body(sweet::ProgramOps& ops, sweet::FloatErrors&) {
  return sweet::main_loop(ops);
}

// The text on standard output; a failed write (a full disk, a closed
// descriptor) is said on standard error and ends with status 1 rather than
// passing for success. A closed pipe ends the process by SIGPIPE, as it
// does any filter's.
int answer(std::string_view text) {
  if (sweet::write_standard_output(text)) return 0;
  const std::string problem =
      std::string("sweethearometer: cannot write to standard output: ") + std::strerror(errno) + "\n";
  sweet::write_standard_error(problem);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const sweet::CommandLine command = sweet::parse_command_line(arguments);
  switch (command.action) {
    case sweet::CommandLine::Action::help:
      return answer(sweet::help_text(sweet::console_help()));
    case sweet::CommandLine::Action::version:
      return answer(sweet::version_text());
    case sweet::CommandLine::Action::refuse:
      sweet::write_standard_error(sweet::refusal_line(command.refused));
      return 2;
    case sweet::CommandLine::Action::play:
      break;
  }
  return sweet::run_program(main_loop_body);
}
