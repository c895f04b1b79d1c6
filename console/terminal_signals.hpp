#pragma once
// The signal handlers of the running program and the little they must reach:
// how to give the terminal back (its descriptors, the settings found at start
// and the bytes that undo the screen's take-over) and two flags for the events
// the program's own flow acts on (a size change, a resume after a stop).
//
// Job-control and size signals (SIGTSTP, SIGCONT, SIGWINCH) stay blocked while
// the program runs and are let in only during the key wait, so they never cut
// into a half-written update; SIGINT, the terminating and the crash signals are
// taken at any moment.

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace sweet {

// Installs the handlers and blocks the job-control signals; the destructor
// puts back the previous handlers and signal mask.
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

// The signals that end the key wait early: the break key, stop and resume,
// and a size change. The wait blocks them while it checks for their events and
// lets them in only inside the wait itself, so none is missed in between.
sigset_t wake_signals() noexcept;

// What the handlers recorded for the program's flow to act on. Read while the
// signals that set them are blocked.
struct SignalEvents {
  bool resized = false;  // measure again and repaint
  bool resumed = false;  // take raw mode again and repaint
};
SignalEvents take_signal_events() noexcept;
// A break is requested or an event is waiting: the key wait must not block.
bool signal_event_pending() noexcept;

// From now on a terminating or stopping signal gives this terminal back:
// the settings `saved` on `input_fd`, and the published bytes to `output_fd`.
void arm_terminal_restore(int input_fd, int output_fd, const termios& saved) noexcept;
// The terminal has been given back by the program itself: handlers leave it alone.
void disarm_terminal_restore() noexcept;
// The bytes that give the screen back as the terminal shows it now; called
// after every update. Longer ones than the handlers' buffer are cut short.
void publish_give_back(std::string_view bytes) noexcept;
std::string_view published_give_back() noexcept;
// Around every write to the terminal: a handler that interrupts one first
// cancels any control sequence left half-written.
void mark_output_in_progress(bool in_progress) noexcept;

}  // namespace sweet
