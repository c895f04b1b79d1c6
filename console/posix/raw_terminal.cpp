#include "console/posix/raw_terminal.hpp"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "console/posix/terminal_signals.hpp"
#include "console/posix/write_fully.hpp"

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
  // No output processing: a line feed only moves down and a carriage return
  // only returns, so the renderer knows what every byte it sends does.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;  // Ctrl+\ types 28
  // A read after select reported input returns what is there, at least one byte.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

DisplaySize size_or_default(int rows, int columns) {
  const DisplaySize fallback;
  return {rows > 0 ? rows : fallback.rows, columns > 0 ? columns : fallback.columns};
}

RawTerminal::RawTerminal() : input_fd_(STDIN_FILENO), output_fd_(STDOUT_FILENO) {
  // POSIX names no EINTR for tcgetattr; a retry costs nothing should one come.
  int got;
  do {
    got = tcgetattr(input_fd_, &saved_);
  } while (got != 0 && errno == EINTR);
  if (got != 0) {
    throw std::system_error(errno, std::generic_category(), "reading the terminal's settings");
  }
  raw_ = raw_settings(saved_);
  arm_terminal_restore(input_fd_, output_fd_, saved_);
  if (set_terminal_settings(input_fd_, TCSADRAIN, raw_) != 0) {
    const int error = errno;
    disarm_terminal_restore();
    throw std::system_error(error, std::generic_category(), "setting the terminal's settings");
  }
  taken_ = true;
}

RawTerminal::~RawTerminal() {
  restore_settings();
}

void RawTerminal::write(std::string_view bytes) noexcept {
  if (output_failed_ || bytes.empty()) return;
  mark_output_in_progress(true);
  // A hangup or a broken terminal: never retried.
  if (!write_fully(output_fd_, bytes, true)) output_failed_ = true;
  mark_output_in_progress(false);
}

DisplaySize RawTerminal::size() const noexcept {
  winsize ws{};
  if (ioctl(output_fd_, TIOCGWINSZ, &ws) != 0) return size_or_default(0, 0);
  return size_or_default(ws.ws_row, ws.ws_col);
}

RawTerminal::Wait RawTerminal::wait_for_input(int timeout_ms) noexcept {
  // The wake-up pipe is drained before the flags are looked at: a signal that
  // arrives after the look has left a byte in it, which ends the wait at once.
  drain_wake_ups();
  if (signal_event_pending()) return Wait::interrupted;

  // select rather than poll: macOS documents that its poll does not support
  // devices, terminals among them. Both descriptors are below FD_SETSIZE:
  // the terminal is standard input, and SignalHandlers refuses a pipe beyond it.
  const int wake = wake_descriptor();
  fd_set in;
  FD_ZERO(&in);
  FD_SET(input_fd_, &in);
  if (wake >= 0) FD_SET(wake, &in);
  timeval limit{timeout_ms / 1000, static_cast<suseconds_t>(timeout_ms % 1000) * 1000};
  const int ready =
      select(std::max(input_fd_, wake) + 1, &in, nullptr, nullptr, timeout_ms < 0 ? nullptr : &limit);

  if (ready < 0) return errno == EINTR || errno == EAGAIN ? Wait::interrupted : Wait::ended;
  if (ready == 0) return Wait::timed_out;
  // Events first, as a signal would have been taken before the input: a stop
  // with keys typed ahead stops before they are read, and they wait for the resume.
  if (wake >= 0 && FD_ISSET(wake, &in)) return Wait::interrupted;
  // Readable also after a hangup: the read then reports the end of input.
  return Wait::input;
}

std::optional<std::string_view> RawTerminal::read_input() noexcept {
  const ssize_t n = read(input_fd_, buffer_.data(), buffer_.size());
  if (n > 0) return std::string_view(buffer_.data(), static_cast<std::size_t>(n));
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
    return std::string_view();
  }
  return std::nullopt;  // end of input, or EIO after a hangup
}

void RawTerminal::take_raw_mode_again() noexcept {
  if (!taken_) return;
  rearm_terminal_restore();
  set_terminal_settings(input_fd_, TCSADRAIN, raw_);
}

void RawTerminal::restore_settings_for_stop() noexcept {
  if (!taken_) return;
  set_terminal_settings(input_fd_, TCSADRAIN, saved_);
  disarm_terminal_restore();
}

void RawTerminal::restore_settings() noexcept {
  if (!taken_) return;
  taken_ = false;
  set_terminal_settings(input_fd_, TCSADRAIN, saved_);
  disarm_terminal_restore();
}

void RawTerminal::discard_typed_ahead() noexcept {
  tcflush(input_fd_, TCIFLUSH);
}

}  // namespace sweet
