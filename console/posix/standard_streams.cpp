// Standard output and error for the texts that are not the screen: --help,
// --version and the one-line complaints.

#include <unistd.h>

#include "console/console_binding.hpp"
#include "console/posix/write_fully.hpp"

namespace sweet {

bool write_standard_output(std::string_view bytes) noexcept {
  return write_fully(STDOUT_FILENO, bytes, true);
}

bool write_standard_error(std::string_view bytes) noexcept {
  return write_fully(STDERR_FILENO, bytes, true);
}

}  // namespace sweet
