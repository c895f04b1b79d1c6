#include "console/terminal.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "console/terminal_signals.hpp"

namespace sweet {

std::optional<std::string> console_problem(bool input_is_terminal, bool output_is_terminal,
                                           const char* term) {
  if (!input_is_terminal) return "standard input is not a terminal";
  if (!output_is_terminal) return "standard output is not a terminal";
  if (term != nullptr && std::strcmp(term, "dumb") == 0) {
    return "the terminal cannot show a full screen (TERM is dumb)";
  }
  return std::nullopt;
}

termios raw_settings(const termios& found) {
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
  // The interrupt and suspend characters still raise their signals; without
  // NOFLSH the interrupt would also throw away output not yet shown.
  raw.c_lflag |= ISIG | NOFLSH;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;  // Ctrl+\ types 28
  // A read after poll reported input returns what is there, at least one byte.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TerminalSize size_or_default(int rows, int columns) {
  const TerminalSize fallback;
  return {rows > 0 ? rows : fallback.rows, columns > 0 ? columns : fallback.columns};
}

Terminal::Terminal() : input_fd_(STDIN_FILENO), output_fd_(STDOUT_FILENO) {
  if (tcgetattr(input_fd_, &saved_) != 0) {
    throw std::system_error(errno, std::generic_category(), "reading the terminal's settings");
  }
  raw_ = raw_settings(saved_);
  arm_terminal_restore(input_fd_, output_fd_, saved_);
  if (tcsetattr(input_fd_, TCSADRAIN, &raw_) != 0) {
    const int error = errno;
    disarm_terminal_restore();
    throw std::system_error(error, std::generic_category(), "setting the terminal's settings");
  }
  taken_ = true;
}

Terminal::~Terminal() {
  give_back();
}

void Terminal::write_all(std::string_view bytes) noexcept {
  mark_output_in_progress(true);
  while (!bytes.empty() && !output_failed_) {
    const ssize_t n = write(output_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the terminal non-blocking: wait until it takes more.
      pollfd out{output_fd_, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) output_failed_ = true;
      if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) output_failed_ = true;
    } else {
      output_failed_ = true;  // hung up or broken: never retry
    }
  }
  mark_output_in_progress(false);
}

TerminalSize Terminal::size() const noexcept {
  winsize ws{};
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0) return size_or_default(0, 0);
  return size_or_default(ws.ws_row, ws.ws_col);
}

Terminal::Wait Terminal::wait_for_input(int timeout_ms) noexcept {
  // The wake-up signals are held off from the check of their events until
  // ppoll lets them in atomically: one that arrives in between still ends the wait.
  const sigset_t wake = wake_signals();
  sigset_t outside;
  sigprocmask(SIG_BLOCK, &wake, &outside);
  if (signal_event_pending()) {
    sigprocmask(SIG_SETMASK, &outside, nullptr);
    return Wait::interrupted;
  }
  sigset_t during = outside;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&wake, sig) == 1) sigdelset(&during, sig);
  }
  timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1'000'000L};
  pollfd in{input_fd_, POLLIN, 0};
  const int ready = ppoll(&in, 1, timeout_ms < 0 ? nullptr : &limit, &during);
  const int error = errno;
  sigprocmask(SIG_SETMASK, &outside, nullptr);

  if (ready < 0) return error == EINTR || error == EAGAIN ? Wait::interrupted : Wait::ended;
  if (ready == 0) return Wait::timed_out;
  if (in.revents & POLLIN) return Wait::input;
  // Hung up with nothing left to read, or the descriptor is no terminal any more.
  return Wait::ended;
}

std::optional<std::string_view> Terminal::read_input() noexcept {
  const ssize_t n = read(input_fd_, buffer_.data(), buffer_.size());
  if (n > 0) return std::string_view(buffer_.data(), static_cast<std::size_t>(n));
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
    return std::string_view();
  }
  return std::nullopt;  // end of input, or EIO after a hangup
}

void Terminal::take_raw_mode_again() noexcept {
  if (!taken_) return;
  tcsetattr(input_fd_, TCSADRAIN, &raw_);
}

void Terminal::give_back() noexcept {
  if (!taken_) return;
  taken_ = false;
  tcsetattr(input_fd_, TCSADRAIN, &saved_);
  disarm_terminal_restore();
}

void Terminal::discard_typed_ahead() noexcept {
  tcflush(input_fd_, TCIFLUSH);
}

}  // namespace sweet
