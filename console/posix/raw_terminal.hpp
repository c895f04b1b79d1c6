#pragma once
// The POSIX binding of the console: the start-up check, raw mode on standard
// input, writing to standard output, the size, the key wait and giving the
// terminal's settings back. Every change of the settings is tried again when
// a signal interrupts it (EINTR).

#include <termios.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/layout/display_size.hpp"

namespace sweet {

// Why the program cannot run on these standard streams, or nullopt when it
// can: input and output must be terminals, and TERM must not be "dumb" (an
// unset TERM is taken as a VT terminal).
std::optional<std::string> console_problem(bool input_is_terminal, bool output_is_terminal,
                                           const char* term);

// The settings the program reads keys with, made from those found at start:
// no canonical mode, echo, flow control, CR/NL translation or literal-next;
// signals only for the interrupt and suspend characters; one byte at a time;
// no output processing.
termios raw_settings(const termios& found);

// Rows and columns as the terminal reports them; 80x24 for what it leaves 0.
DisplaySize size_or_default(int rows, int columns);

class RawTerminal {
 public:
  // Saves the settings of standard input and puts it into raw mode; throws
  // std::system_error when the settings cannot be read or set.
  RawTerminal();
  // Gives the settings back if still taken.
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Writes every byte, across partial writes and interruptions. After a
  // write error the terminal counts as gone and later writes do nothing.
  void write(std::string_view bytes) noexcept;
  bool output_failed() const noexcept { return output_failed_; }

  DisplaySize size() const noexcept;

  enum class Wait { input, timed_out, interrupted, ended };
  // Waits for input for at most `timeout_ms` (negative: no limit), and for the
  // signal handlers' wake-up pipe. Returns `interrupted` at once when a signal
  // event is pending and whenever one arrives during the wait; `input` also
  // when the terminal hung up (the read then reports the end); `ended` when
  // the wait itself fails.
  Wait wait_for_input(int timeout_ms) noexcept;
  // What arrived: empty when nothing could be read this time; nullopt at end
  // of input or on an error of the terminal.
  std::optional<std::string_view> read_input() noexcept;

  // Before a stop: the settings found at start, and the signal handlers
  // leave the terminal alone until take_raw_mode_again.
  void restore_settings_for_stop() noexcept;
  // After a stop: the raw settings again.
  void take_raw_mode_again() noexcept;
  // The settings found at start, exactly, for good; the signal handlers then
  // leave the terminal alone.
  void restore_settings() noexcept;
  // Drops keys typed and not read, so they do not reach whatever runs next.
  void discard_typed_ahead() noexcept;

 private:
  int input_fd_;
  int output_fd_;
  termios saved_{};
  termios raw_{};
  bool taken_ = false;
  bool output_failed_ = false;
  std::array<char, 4096> buffer_{};
};

}  // namespace sweet
