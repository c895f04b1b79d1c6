#include "runtime/write_all.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace sweet {

bool write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0) errno = EIO;  // nothing written and no reason given
      return false;
    }
  }
  return true;
}

}  // namespace sweet
