#include "console/terminal_signals.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include "runtime/break_flag.hpp"

namespace sweet {
namespace {

constexpr std::size_t kGiveBackMax = 512;

// Global because a signal handler can reach nothing else: everything needed to
// give the terminal back from inside a handler, and the flags the handlers
// leave for the program's flow. Handlers use only async-signal-safe calls on it.
struct RestoreData {
  volatile std::sig_atomic_t armed = 0;
  int input_fd = -1;
  int output_fd = -1;
  termios saved{};
  // Two buffers: the flow fills the one not published and then flips
  // `published`, so a handler always finds complete bytes.
  char give_back[2][kGiveBackMax] = {};
  std::size_t length[2] = {0, 0};
  volatile std::sig_atomic_t published = 0;
  volatile std::sig_atomic_t output_in_progress = 0;
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t resumed = 0;
};
RestoreData restore;

constexpr int kHandled[] = {SIGINT,  SIGTSTP, SIGCONT, SIGWINCH, SIGTERM, SIGHUP,
                            SIGQUIT, SIGSEGV, SIGBUS,  SIGILL,   SIGFPE,  SIGABRT};
// Let in only during the key wait.
constexpr int kDeferred[] = {SIGTSTP, SIGCONT, SIGWINCH};

sigset_t set_of(const int* first, const int* last) noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (; first != last; ++first) sigaddset(&set, *first);
  return set;
}

sigset_t handled_set() noexcept {
  return set_of(std::begin(kHandled), std::end(kHandled));
}

void write_from_handler(int fd, const char* bytes, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal is gone or would block: nothing more can be done
    }
  }
}

// Async-signal-safe: the published bytes, then the settings found at start.
void give_back_from_handler() noexcept {
  if (!restore.armed) return;
  // CAN ends a control sequence an interrupted write may have left open.
  if (restore.output_in_progress) write_from_handler(restore.output_fd, "\x18", 1);
  std::atomic_signal_fence(std::memory_order_acquire);
  const int i = restore.published;
  write_from_handler(restore.output_fd, restore.give_back[i], restore.length[i]);
  tcsetattr(restore.input_fd, TCSANOW, &restore.saved);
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
}

void on_resize(int) {
  restore.resized = 1;
}

void on_continue(int) {
  restore.resumed = 1;
}

void on_stop(int sig) {
  const int saved_errno = errno;
  give_back_from_handler();
  set_disposition(sig, SIG_DFL);
  unblock(sig);
  raise(sig);  // stops here until continued
  set_disposition(sig, on_stop);
  restore.resumed = 1;
  errno = saved_errno;
}

// Terminating and crash signals: give the terminal back, then die by the same
// signal so the parent sees the true cause.
void on_fatal(int sig) {
  give_back_from_handler();
  restore.armed = 0;
  set_disposition(sig, SIG_DFL);
  unblock(sig);
  raise(sig);
}

}  // namespace

SignalHandlers::SignalHandlers() {
  static_assert(std::size(kHandled) == kCount);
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
  const sigset_t deferred = set_of(std::begin(kDeferred), std::end(kDeferred));
  sigprocmask(SIG_BLOCK, &deferred, &previous_mask_);
}

SignalHandlers::~SignalHandlers() {
  // The handlers first: a stop still pending then takes its ordinary course
  // once the mask lets it in, with the terminal already given back.
  for (int i = 0; i < kCount; ++i) sigaction(kHandled[i], &previous_[i], nullptr);
  sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
}

sigset_t wake_signals() noexcept {
  sigset_t set = set_of(std::begin(kDeferred), std::end(kDeferred));
  sigaddset(&set, SIGINT);
  return set;
}

SignalEvents take_signal_events() noexcept {
  SignalEvents events{restore.resized != 0, restore.resumed != 0};
  if (events.resumed) {
    // The SIGCONT that ended the stop is still pending while it is blocked;
    // taking it now spares a second repaint at the next key wait.
    sigset_t cont;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    const timespec no_wait{0, 0};
    while (sigtimedwait(&cont, nullptr, &no_wait) == SIGCONT) {
    }
  }
  restore.resized = 0;
  restore.resumed = 0;
  return events;
}

bool signal_event_pending() noexcept {
  return break_requested() || restore.resized != 0 || restore.resumed != 0;
}

void arm_terminal_restore(int input_fd, int output_fd, const termios& saved) noexcept {
  restore.input_fd = input_fd;
  restore.output_fd = output_fd;
  restore.saved = saved;
  std::atomic_signal_fence(std::memory_order_release);
  restore.armed = 1;
}

void disarm_terminal_restore() noexcept {
  restore.armed = 0;
}

void publish_give_back(std::string_view bytes) noexcept {
  const int next = 1 - restore.published;
  const std::size_t length = std::min(bytes.size(), kGiveBackMax);
  std::copy_n(bytes.data(), length, restore.give_back[next]);
  restore.length[next] = length;
  std::atomic_signal_fence(std::memory_order_release);
  restore.published = next;
}

std::string_view published_give_back() noexcept {
  const int i = restore.published;
  return {restore.give_back[i], restore.length[i]};
}

void mark_output_in_progress(bool in_progress) noexcept {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  restore.output_in_progress = in_progress ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace sweet
