#include "console/posix/terminal_signals.hpp"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <system_error>

#include "console/posix/write_fully.hpp"
#include "runtime/errors/break_flag.hpp"

namespace sweet {
namespace {

constexpr std::size_t kRestoreBytesMax = 512;

// Ints, not bools: a handler may use only lock-free atomics, and some
// processors have none of one byte (riscv64 with g++ 12 calls libatomic).
static_assert(std::atomic<int>::is_always_lock_free, "the flags are set from signal handlers");

// Global because a signal handler can reach nothing else: everything needed to
// give the terminal back from inside a handler. Handlers use only
// async-signal-safe calls on it.
struct TerminalRestore {
  volatile std::sig_atomic_t armed = 0;
  int input_fd = -1;
  int output_fd = -1;
  termios saved{};
  // Two buffers: the flow fills the one not published and then flips
  // `published`, so a handler always finds complete bytes.
  char bytes[2][kRestoreBytesMax] = {};
  std::size_t length[2] = {0, 0};
  volatile std::sig_atomic_t published = 0;
  volatile std::sig_atomic_t output_in_progress = 0;
};
TerminalRestore terminal_restore;

// What the wake-up handlers leave for the program's flow: the flags, taken by
// the flow with exchange, and the self-pipe that ends its key wait.
struct SignalEventState {
  std::atomic<int> resized{0};
  std::atomic<int> resumed{0};
  std::atomic<int> stop_requested{0};
  // Both ends non-blocking and close-on-exec; -1 without handlers.
  volatile std::sig_atomic_t wake_read = -1;
  volatile std::sig_atomic_t wake_write = -1;
};
SignalEventState signal_events;

constexpr int kHandled[] = {SIGINT,  SIGTSTP, SIGCONT, SIGWINCH, SIGTERM, SIGHUP,
                            SIGQUIT, SIGSEGV, SIGBUS,  SIGILL,   SIGFPE,  SIGABRT};
// Only flag an event and wake the key wait.
constexpr int kWakeUp[] = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH};

sigset_t set_of(const int* first, const int* last) noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (; first != last; ++first) sigaddset(&set, *first);
  return set;
}

sigset_t handled_set() noexcept {
  return set_of(std::begin(kHandled), std::end(kHandled));
}

// Async-signal-safe: the published bytes, then the settings found at start.
void restore_terminal_from_handler() noexcept {
  if (!terminal_restore.armed) return;
  // CAN ends a control sequence an interrupted write may have left open.
  if (terminal_restore.output_in_progress) write_fully(terminal_restore.output_fd, "\x18", false);
  std::atomic_signal_fence(std::memory_order_acquire);
  const int i = terminal_restore.published;
  write_fully(terminal_restore.output_fd, {terminal_restore.bytes[i], terminal_restore.length[i]}, false);
  set_terminal_settings(terminal_restore.input_fd, TCSANOW, terminal_restore.saved);
}

// After the flag is set: one byte in the pipe ends the key wait. A full pipe
// refuses it (EAGAIN) and is left so: one byte pending wakes the wait as well
// as many would, and the flags say what happened.
void wake_the_wait() noexcept {
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the flag before the byte
  const int fd = signal_events.wake_write;
  if (fd < 0) return;
  const int saved_errno = errno;
  const char byte = 0;
  while (write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

void set_disposition(int sig, void (*handler)(int)) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled_set();
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

void unblock(int sig) noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void on_interrupt(int) {
  request_break();
  wake_the_wait();
}

void on_resize(int) {
  signal_events.resized.store(1, std::memory_order_relaxed);
  wake_the_wait();
}

void on_continue(int) {
  signal_events.resumed.store(1, std::memory_order_relaxed);
  wake_the_wait();
}

// Ctrl+Z only asks: the flow stops the process at its next key wait, between
// two updates (stop_until_continued).
void on_stop(int) {
  signal_events.stop_requested.store(1, std::memory_order_relaxed);
  wake_the_wait();
}

// Terminating and crash signals: give the terminal back, then die by the same
// signal so the parent sees the true cause.
void on_fatal(int sig) {
  restore_terminal_from_handler();
  terminal_restore.armed = 0;
  set_disposition(sig, SIG_DFL);
  unblock(sig);
  raise(sig);
}

void close_pipe(int read_end, int write_end) noexcept {
  if (read_end >= 0) close(read_end);
  if (write_end >= 0) close(write_end);
}

bool make_nonblocking_and_cloexec(int fd) noexcept {
  const int status = fcntl(fd, F_GETFL);
  const int descriptor = fcntl(fd, F_GETFD);
  return status != -1 && descriptor != -1 && fcntl(fd, F_SETFL, status | O_NONBLOCK) != -1 &&
         fcntl(fd, F_SETFD, descriptor | FD_CLOEXEC) != -1;
}

}  // namespace

SignalHandlers::SignalHandlers() {
  static_assert(std::size(kHandled) == kCount);
  // The pipe first, so a failure leaves nothing installed. pipe() and fcntl
  // rather than pipe2, which POSIX.1-2008 does not have.
  int ends[2];
  if (pipe(ends) != 0) {
    throw std::system_error(errno, std::generic_category(), "making the wake-up pipe");
  }
  // The key wait uses select(), which takes descriptors below FD_SETSIZE only.
  if (!make_nonblocking_and_cloexec(ends[0]) || !make_nonblocking_and_cloexec(ends[1]) ||
      ends[0] >= FD_SETSIZE) {
    const int error = ends[0] >= FD_SETSIZE ? EMFILE : errno;
    close_pipe(ends[0], ends[1]);
    throw std::system_error(error, std::generic_category(), "making the wake-up pipe");
  }
  signal_events.wake_read = ends[0];
  signal_events.wake_write = ends[1];

  for (int i = 0; i < kCount; ++i) {
    const int sig = kHandled[i];
    void (*handler)(int) = on_fatal;
    if (sig == SIGINT) handler = on_interrupt;
    if (sig == SIGTSTP) handler = on_stop;
    if (sig == SIGCONT) handler = on_continue;
    if (sig == SIGWINCH) handler = on_resize;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled_set();
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, &previous_[i]);
  }
  // Nothing is blocked outside the key wait any more: the wake-up handlers
  // only set a flag and write a byte, so they may interrupt an update at any
  // moment (writes go on after EINTR, and SA_RESTART restarts most calls), and
  // the flow acts on the flags only between updates. A mask inherited from the
  // parent that holds any of them off is lifted for the run.
  const sigset_t wake_up = set_of(std::begin(kWakeUp), std::end(kWakeUp));
  sigprocmask(SIG_UNBLOCK, &wake_up, &previous_mask_);
}

SignalHandlers::~SignalHandlers() {
  for (int i = 0; i < kCount; ++i) sigaction(kHandled[i], &previous_[i], nullptr);
  const int read_end = signal_events.wake_read;
  const int write_end = signal_events.wake_write;
  signal_events.wake_read = -1;
  signal_events.wake_write = -1;
  close_pipe(read_end, write_end);
  sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
  // A Ctrl+Z that came too late for the last key wait: the terminal is given
  // back already, so the stop now takes its ordinary course.
  if (signal_events.stop_requested.exchange(0, std::memory_order_relaxed) != 0) raise(SIGTSTP);
}

int wake_descriptor() noexcept {
  return signal_events.wake_read;
}

void drain_wake_ups() noexcept {
  const int fd = signal_events.wake_read;
  if (fd < 0) return;
  char bytes[64];
  for (;;) {
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: empty
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the drain before the flags are read
}

SignalEvents take_signal_events() noexcept {
  SignalEvents events;
  events.resized = signal_events.resized.exchange(0, std::memory_order_relaxed) != 0;
  events.resumed = signal_events.resumed.exchange(0, std::memory_order_relaxed) != 0;
  return events;
}

bool take_stop_request() noexcept {
  return signal_events.stop_requested.exchange(0, std::memory_order_relaxed) != 0;
}

bool signal_event_pending() noexcept {
  return break_requested() || signal_events.resized.load(std::memory_order_relaxed) != 0 ||
         signal_events.resumed.load(std::memory_order_relaxed) != 0 ||
         signal_events.stop_requested.load(std::memory_order_relaxed) != 0;
}

void stop_until_continued() noexcept {
  // SIGTSTP's own default action, so the shell sees the job stopped by it; in
  // an orphaned process group that action is to do nothing, and then so do we.
  set_disposition(SIGTSTP, SIG_DFL);
  unblock(SIGTSTP);
  raise(SIGTSTP);  // stops here until continued
  set_disposition(SIGTSTP, on_stop);
  // The SIGCONT that ended the stop has run its handler by now: that resume
  // is the caller's, not one more for the next key wait.
  signal_events.resumed.store(0, std::memory_order_relaxed);
}

int set_terminal_settings(int fd, int when, const termios& settings) noexcept {
  int result;
  do {
    result = tcsetattr(fd, when, &settings);
  } while (result != 0 && errno == EINTR);
  return result;
}

void arm_terminal_restore(int input_fd, int output_fd, const termios& saved) noexcept {
  terminal_restore.input_fd = input_fd;
  terminal_restore.output_fd = output_fd;
  terminal_restore.saved = saved;
  std::atomic_signal_fence(std::memory_order_release);
  terminal_restore.armed = 1;
}

void disarm_terminal_restore() noexcept {
  terminal_restore.armed = 0;
}

void rearm_terminal_restore() noexcept {
  if (terminal_restore.input_fd >= 0) terminal_restore.armed = 1;
}

void publish_restore_bytes(std::string_view bytes) noexcept {
  const int next = 1 - terminal_restore.published;
  const std::size_t length = std::min(bytes.size(), kRestoreBytesMax);
  std::copy_n(bytes.data(), length, terminal_restore.bytes[next]);
  terminal_restore.length[next] = length;
  std::atomic_signal_fence(std::memory_order_release);
  terminal_restore.published = next;
}

std::string_view published_restore_bytes() noexcept {
  const int i = terminal_restore.published;
  return {terminal_restore.bytes[i], terminal_restore.length[i]};
}

void mark_output_in_progress(bool in_progress) noexcept {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  terminal_restore.output_in_progress = in_progress ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace sweet
