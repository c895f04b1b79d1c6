// Standard output and error for the texts that are not the screen: in the
// page they go to the browser's console (the program takes no arguments there).

#include <cstdio>

#include "console/console_binding.hpp"

namespace sweet {
namespace {

bool write_whole(std::FILE* stream, std::string_view bytes) noexcept {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
         std::fflush(stream) == 0;
}

}  // namespace

bool write_standard_output(std::string_view bytes) noexcept {
  return write_whole(stdout, bytes);
}

bool write_standard_error(std::string_view bytes) noexcept {
  return write_whole(stderr, bytes);
}

}  // namespace sweet
