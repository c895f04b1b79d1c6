// A test-only interposer, loaded into the program with LD_PRELOAD: every
// other call of tcsetattr fails with EINTR before it reaches the terminal,
// the first one included. A caller that tries again when interrupted gets
// through on its second attempt; one that does not is left with a failed
// call, and the terminal shows it (not taken, or not given back).
//
// Each attempt is logged as one byte to the file named by
// SWEET_TCSETATTR_LOG, so a test can tell that the interposer was there:
// 'F' failed here with EINTR, '+' passed on and succeeded, '-' passed on and
// failed. Async-signal-safe, like the tcsetattr it replaces: the program
// calls it from its signal handlers too.

#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

using TcsetattrFn = int (*)(int, int, const termios*);

TcsetattrFn real_tcsetattr = nullptr;
int log_fd = -1;
std::atomic<unsigned> attempts{0};

void log_attempt(char what) {
  if (log_fd >= 0) (void)!write(log_fd, &what, 1);
}

// Looked up before main: dlsym is no call for a signal handler.
__attribute__((constructor)) void set_up() {
  real_tcsetattr = reinterpret_cast<TcsetattrFn>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (const char* path = std::getenv("SWEET_TCSETATTR_LOG")) {
    log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
}

}  // namespace

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
  if (attempts.fetch_add(1) % 2 == 0 || real_tcsetattr == nullptr) {
    log_attempt('F');
    errno = EINTR;
    return -1;
  }
  const int result = real_tcsetattr(fd, when, settings);
  const int error = errno;
  log_attempt(result == 0 ? '+' : '-');
  errno = error;
  return result;
}
