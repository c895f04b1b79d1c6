// A test-only interposer, loaded into the program with LD_PRELOAD: raises one
// signal in the program, once, at a moment a test cannot hit from outside.
//
//   SWEET_RAISE_SIGNAL   the signal's number
//   SWEET_RAISE_AFTER    a text; the moment comes with the first write(2) to
//                        standard output whose bytes hold it (the test types
//                        the text, and the echo carries it)
//   SWEET_RAISE_AT       "write": inside that write, before its bytes go out;
//                        "select": at the entry of the first select(2) after it
//
// Without all three it only passes the calls on. Async-signal-safe, like the
// write it replaces: the program writes from its signal handlers too.

#include <dlfcn.h>
#include <sys/select.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);
using SelectFn = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);

WriteFn real_write = nullptr;
SelectFn real_select = nullptr;

int signal_to_raise = 0;
bool at_select = false;
char trigger[64] = {};
std::size_t trigger_length = 0;

std::atomic<bool> trigger_seen{false};
std::atomic<bool> raised{false};

bool contains_trigger(const void* bytes, size_t length) {
  const char* p = static_cast<const char*>(bytes);
  for (size_t at = 0; at + trigger_length <= length; ++at) {
    size_t i = 0;
    while (i < trigger_length && p[at + i] == trigger[i]) ++i;
    if (i == trigger_length) return true;
  }
  return false;
}

void raise_once() {
  if (raised.exchange(true)) return;
  const int saved_errno = errno;
  raise(signal_to_raise);
  errno = saved_errno;
}

// Looked up before main: dlsym and getenv are no calls for a signal handler.
__attribute__((constructor)) void set_up() {
  real_write = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  real_select = reinterpret_cast<SelectFn>(dlsym(RTLD_NEXT, "select"));
  const char* sig = std::getenv("SWEET_RAISE_SIGNAL");
  const char* after = std::getenv("SWEET_RAISE_AFTER");
  const char* at = std::getenv("SWEET_RAISE_AT");
  if (sig == nullptr || after == nullptr || at == nullptr) return;
  const std::size_t length = std::strlen(after);
  if (length == 0 || length > sizeof trigger) return;
  std::memcpy(trigger, after, length);
  trigger_length = length;
  at_select = std::strcmp(at, "select") == 0;
  signal_to_raise = std::atoi(sig);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t length) {
  if (signal_to_raise > 0 && fd == STDOUT_FILENO && !trigger_seen.load() &&
      contains_trigger(bytes, length)) {
    trigger_seen.store(true);
    if (!at_select) raise_once();
  }
  if (real_write == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real_write(fd, bytes, length);
}

extern "C" int select(int nfds, fd_set* in, fd_set* out, fd_set* error, timeval* timeout) {
  if (at_select && trigger_seen.load()) raise_once();
  if (real_select == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real_select(nfds, in, out, error, timeout);
}
