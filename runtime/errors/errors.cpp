#include "runtime/errors/errors.hpp"

namespace sweet {

void raise_error(ErrorNumber number, ProgramPosition where) {
  throw ProgramEnd{ProgramEnd::Why::error, number, where};
}

void orderly_end() { throw ProgramEnd{ProgramEnd::Why::finished, 0, ProgramPosition::none}; }

std::string error_report_text(ErrorNumber number, ProgramPosition where) {
  std::string line = "Error " + std::to_string(number);
  if (number <= 240) line += " at pgm-ctr: " + std::to_string(static_cast<unsigned>(where));
  return line;
}

}  // namespace sweet
