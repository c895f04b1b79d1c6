#include "console/posix/write_fully.hpp"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace sweet {

bool write_fully(int fd, std::string_view bytes, bool wait_when_full) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_when_full && fd < FD_SETSIZE) {
      // select rather than poll, as the key wait does (macOS's poll does not
      // support terminals). A hangup shows as writable; the next write reports it.
      fd_set out;
      FD_ZERO(&out);
      FD_SET(fd, &out);
      if (select(fd + 1, nullptr, &out, nullptr, nullptr) >= 0 || errno == EINTR) continue;
      return false;
    }
    if (n == 0) errno = EIO;  // nothing written and no reason given
    return false;
  }
  return true;
}

}  // namespace sweet
