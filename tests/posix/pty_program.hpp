#pragma once
// Runs a real program on a fresh pseudo-terminal, as a shell would run a job:
// a small stand-in shell leads the terminal's session and runs the program as
// the foreground process group, so job control (Ctrl+Z, SIGCONT) and hangups
// behave as on a user's terminal. Everything the program writes is fed into a
// VtermScreen; nothing is answered unless asked. All waits poll with a
// deadline that only bounds failure.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/posix/unique_fd.hpp"
#include "tests/posix/vterm_screen.hpp"

namespace sweet::test {

using namespace std::chrono_literals;

// Deadlines that only bound a failure; generous for a loaded CI machine.
inline constexpr std::chrono::milliseconds kDeadline = 10s;

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // nullopt: the variable is unset. Nothing else of the caller's environment is passed on.
  std::optional<std::string> term = "xterm-256color";
  std::optional<std::string> colorterm;
  std::optional<std::string> no_color;
  std::vector<std::pair<std::string, std::string>> extra_environment;
  // Standard streams that are not the terminal: stdin from /dev/null; stdout
  // and stderr into pipes whose contents captured_stdout/captured_stderr return.
  bool stdin_not_terminal = false;
  bool stdout_not_terminal = false;
  bool stderr_captured = false;
  // The terminal non-blocking (O_NONBLOCK on the open file the program's
  // standard streams share), as a program run before may have left it.
  bool nonblocking = false;
  // Changes the terminal's settings before the program starts, so a test can
  // tell "restored what it found" from "set some sane default".
  std::function<void(termios&)> initial_settings;
  // Whether the stand-in shell passes a hangup (closing the terminal) on to
  // the program, as an interactive shell does. Without it the program only
  // sees its terminal go away (end of input, I/O errors).
  bool forward_hangup = true;
  // Send the emulator's answers (e.g. to status queries) back to the program.
  bool answer_queries = false;
};

// How the program ended.
struct ExitResult {
  bool exited = false;  // exited normally with `status`
  int status = -1;
  int signal = 0;       // otherwise died by this signal (0 while unknown)
  long max_rss_kb = 0;  // peak resident memory of the program
  // Input that was still queued on the terminal when the program ended: what
  // the next reader (the shell) would get.
  std::string unread_input;
  std::string describe() const;
};

// A copy of everything visible: every cell with its colours, and the cursor.
struct ScreenSnapshot {
  int rows = 0;
  int columns = 0;
  std::vector<SeenCell> cells;
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = false;
};
ScreenSnapshot snapshot(const VtermScreen& screen);
// Empty when equal; otherwise a description of the first differences.
std::string differences(const ScreenSnapshot& expected, const ScreenSnapshot& actual);
// The screen as text with the cursor, for failure messages.
std::string dump(const VtermScreen& screen);

bool termios_equal(const termios& a, const termios& b);
std::string describe(const termios& t);

class PtyProgram {
 public:
  explicit PtyProgram(std::vector<std::string> argv, PtyOptions options = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  VtermScreen& screen() { return screen_; }
  const VtermScreen& screen() const { return screen_; }
  pid_t pid() const { return program_pid_; }

  // Writes the bytes as keys typed on the terminal.
  void type(std::string_view bytes);

  // Reads the program's output until `done` holds (checked after every
  // chunk) or the deadline passes. False on timeout or when the program ended
  // first; failure_message() then holds the screen dump.
  bool wait_until(const std::function<bool(const VtermScreen&)>& done,
                  std::chrono::milliseconds deadline = kDeadline);
  // Waits until some row of the screen contains the text.
  bool wait_for_text(std::string_view utf8, std::chrono::milliseconds deadline = kDeadline);

  // Waits until the program has changed the terminal's settings (taken it
  // over): keys typed from then on reach it as typed, not through the
  // terminal's line editing.
  bool wait_taken_over(std::chrono::milliseconds deadline = kDeadline);

  // Stop / continue reports from the job control of the stand-in shell.
  bool wait_stopped(std::chrono::milliseconds deadline = kDeadline);
  bool wait_continued(std::chrono::milliseconds deadline = kDeadline);
  bool stopped() const { return stopped_; }

  // Drains the output until the terminal reports end (the program and every
  // holder of the terminal are gone), then returns how the program ended.
  // On timeout the result has exited=false, signal=0.
  ExitResult wait_exit(std::chrono::milliseconds deadline = kDeadline);
  bool ended() const { return ended_; }

  // A new window size: the emulator first, then the terminal (which sends SIGWINCH).
  void resize(int rows, int columns);
  // To the program's process (whole_group: to its process group, as the terminal does).
  void send_signal(int signal, bool whole_group = false);

  // The terminal's settings now, and as they were just before the program started.
  termios termios_now() const;
  const termios& termios_before() const { return termios_before_; }
  // Changes the terminal's settings, as a shell may while the program is stopped.
  void set_termios(const termios& settings);

  // Closes the terminal's controlling side: the terminal hangs up.
  void close_terminal();

  // What the program wrote to standard output / error when they were pipes;
  // complete once wait_exit returned.
  const std::string& captured_stdout() const { return captured_stdout_; }
  const std::string& captured_stderr() const { return captured_stderr_; }

  // The screen dump of the last failed wait, with the recent output.
  const std::string& failure_message() const { return failure_; }

 private:
  // One round of waiting: polls the terminal, the report pipe and the capture
  // pipes for at most `timeout`; handles whatever is ready. False on timeout.
  bool pump(std::chrono::milliseconds timeout);
  void drain_available();
  void read_reports();
  void read_captures(bool to_end);
  void fail(std::string_view what);
  // The pseudo-terminal: its master side held here, the terminal's own side returned.
  UniqueFd open_terminal();
  // Kills what is still running of the program and the stand-in shell, and reaps the shell.
  void stop_processes() noexcept;

  PtyOptions options_;
  VtermScreen screen_;
  UniqueFd master_;
  UniqueFd report_fd_;
  UniqueFd stdout_fd_;
  UniqueFd stderr_fd_;
  pid_t shell_pid_ = -1;
  pid_t program_pid_ = -1;
  termios termios_before_{};
  bool terminal_gone_ = false;  // EIO/EOF seen on the terminal, or closed by us
  bool ended_ = false;          // the program's end was reported
  bool stopped_ = false;
  int continued_count_ = 0;
  ExitResult result_;
  std::string report_buffer_;
  std::string captured_stdout_;
  std::string captured_stderr_;
  std::string failure_;
};

}  // namespace sweet::test
