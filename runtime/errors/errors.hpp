#pragma once
// Run-time errors and the one way out of the program.

#include <cstdint>
#include <string>

namespace sweet {

// 1 to 255; the report shows the number only.
using ErrorNumber = unsigned;

// The error numbers the program's own operations raise.
namespace error_number {
inline constexpr ErrorNumber bad_argument = 5;  // a code, position or colour out of range
inline constexpr ErrorNumber overflow = 6;
inline constexpr ErrorNumber out_of_memory = 7;
inline constexpr ErrorNumber text_too_long = 15;
}  // namespace error_number

// A place in the program that invokes an operation which can fail. Each such
// place has its own positive number, shown in the error report.
enum class ProgramPosition : std::uint16_t { none = 0 };

// Thrown for every end of the program and caught once, in the frame, which
// writes the error report when there is one and then gives the console back.
struct ProgramEnd {
  enum class Why { finished, broken, error };
  Why why = Why::finished;
  ErrorNumber error = 0;
  ProgramPosition where = ProgramPosition::none;
};

// Ends the program with the error report of `number`, invoked from `where`.
[[noreturn]] void raise_error(ErrorNumber number, ProgramPosition where);

// The program's own end: both names empty.
[[noreturn]] void orderly_end();

// The report line: "Error 5 at pgm-ctr: 329"; from 241 on only "Error 242".
std::string error_report_text(ErrorNumber number, ProgramPosition where);

}  // namespace sweet
