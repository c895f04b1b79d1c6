#pragma once
// The signal handlers of the running program and the little they must reach:
// how to give the terminal back (its descriptors, the settings found at start
// and the bytes that undo the screen's take-over), the flags for the events
// the program's own flow acts on (a size change, a resume, a requested stop)
// and the self-pipe that wakes the key wait.
//
// The break key, job-control and size signals (SIGINT, SIGTSTP, SIGCONT,
// SIGWINCH) only set their flag and write one byte to the pipe; the program
// acts on them at its next key wait, so none cuts into a half-written update.
// Even Ctrl+Z only asks for the stop: the flow gives the terminal back, stops
// itself and takes the terminal again once continued. The terminating and the
// crash signals give the terminal back from the handler, at any moment.

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace sweet {

// Makes the wake-up pipe, installs the handlers and lets the wake-up signals
// in; the destructor puts back the previous handlers and signal mask, closes
// the pipe and then lets a stop that the end overtook take its ordinary
// course. Throws std::system_error when the pipe cannot be made.
class SignalHandlers {
 public:
  SignalHandlers();
  ~SignalHandlers();
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

 private:
  static constexpr int kCount = 12;
  struct sigaction previous_[kCount];
  sigset_t previous_mask_;
};

// The read end of the wake-up pipe (-1 without handlers): readable once a
// wake-up signal arrived since the last drain.
int wake_descriptor() noexcept;
// Empties the pipe. The key wait drains it before it looks at the flags, so a
// signal after the look leaves a byte that ends the wait at once.
void drain_wake_ups() noexcept;

// What the handlers recorded for the program's flow to act on; each flag is
// taken (read and cleared) in one step, so one set meanwhile is never lost.
struct SignalEvents {
  bool resized = false;  // measure again and repaint
  bool resumed = false;  // take raw mode again and repaint
};
SignalEvents take_signal_events() noexcept;
// Ctrl+Z (SIGTSTP) asked for a stop since the last take.
bool take_stop_request() noexcept;
// A break or stop is requested or an event is waiting: the key wait must not block.
bool signal_event_pending() noexcept;
// Stops the process as SIGTSTP's default action would, until it is continued;
// the caller has given the terminal back. The resume that ends this stop is
// the caller's to act on: it is not reported again by take_signal_events.
void stop_until_continued() noexcept;

// tcsetattr, tried again while interrupted (EINTR); async-signal-safe.
int set_terminal_settings(int fd, int when, const termios& settings) noexcept;

// From now on a terminating signal gives this terminal back: the settings
// `saved` on `input_fd`, and the published bytes to `output_fd`.
void arm_terminal_restore(int input_fd, int output_fd, const termios& saved) noexcept;
// The terminal has been given back by the program itself: handlers leave it alone.
void disarm_terminal_restore() noexcept;
// Taken again after a stop: handlers give it back as armed before.
void rearm_terminal_restore() noexcept;
// The bytes that undo the screen's take-over as the terminal shows it now;
// called after every update. Longer ones than the handlers' buffer are cut short.
void publish_restore_bytes(std::string_view bytes) noexcept;
std::string_view published_restore_bytes() noexcept;
// Around every write to the terminal: a handler that interrupts one first
// cancels any control sequence left half-written.
void mark_output_in_progress(bool in_progress) noexcept;

}  // namespace sweet
