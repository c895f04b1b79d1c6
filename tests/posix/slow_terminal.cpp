// A test-only interposer, loaded into the program with LD_PRELOAD: standard
// output behaves as a non-blocking terminal whose reader is slow, whenever
// it is non-blocking (O_NONBLOCK). Of every three writes to it then, the
// first takes only half its bytes, the second none (EAGAIN: the terminal is
// full), the third all of them; a write that waits (select) until the
// terminal takes more gets there. Other writes are only passed on.
// Async-signal-safe, like the write it replaces: the program writes from its
// signal handlers too.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);

WriteFn real_write = nullptr;
std::atomic<unsigned> writes{0};

// Looked up before main: dlsym is no call for a signal handler.
__attribute__((constructor)) void set_up() {
  real_write = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t length) {
  if (real_write == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const int flags = fd == STDOUT_FILENO ? fcntl(fd, F_GETFL) : -1;
  if (flags == -1 || (flags & O_NONBLOCK) == 0 || length == 0) {
    return real_write(fd, bytes, length);
  }
  switch (writes.fetch_add(1) % 3) {
    case 0:
      return real_write(fd, bytes, (length + 1) / 2);
    case 1:
      errno = EAGAIN;
      return -1;
    default:
      return real_write(fd, bytes, length);
  }
}
