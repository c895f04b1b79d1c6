#pragma once
// A console of its own for a program under test, without a display: a holder
// process sits on a headless pseudo console, the host attaches to that
// console and starts the program there, so the program has a real console
// as its standard handles. The host types into the console's input buffer,
// reads the window's cells, the cursor and the modes back, changes the size,
// delivers Ctrl+Break as Windows does and collects the exit status.
//
// One host per test; the process can be attached to one console only, so
// hosts must not overlap in time.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/windows/console_keys.hpp"
#include "tests/windows/console_snapshot.hpp"

namespace sweet::test {

struct ConsoleSize {
  int columns = 80;
  int rows = 25;
  int buffer_rows = 0;  // 0: as many as the window shows
};

// Where a standard handle of the program points.
enum class Stream {
  console,  // the console's input or screen buffer
  file,     // an empty file of its own
  pipe,     // a pipe: input at its end, output read by the host
};

struct ProgramStreams {
  Stream input = Stream::console;
  Stream output = Stream::console;
  Stream error = Stream::console;
};

// A console path as Windows programs under wine see it: Unix paths on drive Z:.
std::wstring windows_path(const std::string& path);

// How the parent starts the program: as usual, or with Ctrl+C ignored, as
// `start /b` and some parents leave it (the child inherits it).
enum class StartedAs { usual, ctrl_c_ignored };

class ConsoleHost {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDeadline{10000};

  // Makes the console, attaches to it and gives it the size. Throws
  // std::runtime_error when any step fails.
  explicit ConsoleHost(ConsoleSize size = {});
  // Ends the program if it still runs, detaches and closes the console.
  ~ConsoleHost();
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  // Starts the program (its arguments quoted as needed) on this console.
  void start(const std::vector<std::wstring>& command, ProgramStreams streams = {},
             StartedAs as = StartedAs::usual);
  DWORD process_id() const { return process_.dwProcessId; }

  // Appends the key events to the console's input buffer.
  void type(const Keys& keys);
  // Key events still waiting in the input buffer.
  DWORD pending_input() const;

  ConsoleSnapshot snapshot() const;
  // Polls the console until `done` holds of a snapshot; false once the
  // deadline has passed. last() is the snapshot looked at last.
  bool wait_until(const std::function<bool(const ConsoleSnapshot&)>& done,
                  std::chrono::milliseconds deadline = kDeadline);
  // Waits until the program has read every key typed and the console then
  // stays the same for `quiet`; false if that does not happen in time.
  bool wait_settled(std::chrono::milliseconds quiet = std::chrono::milliseconds(30),
                    std::chrono::milliseconds deadline = kDeadline);
  const ConsoleSnapshot& last() const { return last_; }

  // The buffer and window sizes, as a user dragging the window's edge
  // changes them; the window at the buffer's top. A program that asked for
  // size changes is told once both sizes are set.
  void resize(ConsoleSize size);
  // Scrolls the window to show the buffer from row `top` (from 0).
  void scroll_window_to(int top);
  // Modes of the console's input and screen buffer, as a user's shell
  // would have left them before the program starts.
  void set_modes(DWORD input_mode, DWORD output_mode);
  // The attribute text is written in, as a shell's colour command sets it.
  void set_text_attribute(WORD attribute);
  // The cursor's size in percent of a cell, as set in the console's properties.
  void set_cursor_size(int percent);
  // Lines of text written as a shell and its commands write them before the
  // program starts, each ended by a line end: the cursor goes down the
  // buffer, and once it passes the window's last line the window follows it.
  void print_lines(int count);

  // A control event as Windows delivers it: a thread in the program's
  // process at the console's control routine with the event (Ctrl+Break;
  // the window closed, the user logging off, the system shutting down).
  // False if the thread could not be started.
  // Returns once the program's handlers have returned (or after the deadline).
  bool control_event(DWORD event);
  bool ctrl_break() { return control_event(CTRL_BREAK_EVENT); }
  // Stops the program's main thread and starts it again, as a program busy
  // elsewhere stops reading keys; a control event still reaches it.
  void suspend();
  void resume();

  // The exit status once the program ends within the deadline.
  std::optional<DWORD> wait_exit(std::chrono::milliseconds deadline = kDeadline);
  bool running() const;

  // What the program wrote to a standard output or error that is a file or a
  // pipe, once it has ended.
  std::string output() { return read_stream(1); }
  std::string error_output() { return read_stream(2); }

  // The last snapshot and the program's state, for failure messages.
  std::string failure_message() const;

 private:
  struct Redirect {
    Stream kind = Stream::console;
    HANDLE program_end = nullptr;  // inherited by the program
    HANDLE host_end = nullptr;     // the pipe's other end
    std::wstring file;             // a temporary file
    std::thread reader;            // drains an output pipe into `text`
    std::string text;
  };

  void open(ConsoleSize size);
  void close_all();
  void make_redirect(int fd, Stream stream);
  std::string read_stream(int fd);
  void join_readers();

  HPCON pseudo_console_ = nullptr;
  HANDLE pty_input_ = nullptr;   // our end of the pseudo console's input
  HANDLE pty_output_ = nullptr;  // our end of its output, drained by `drain_`
  std::thread drain_;
  PROCESS_INFORMATION holder_{};
  PROCESS_INFORMATION process_{};
  HANDLE conin_ = nullptr;
  HANDLE conout_ = nullptr;
  HANDLE saved_std_[3] = {};
  bool std_handles_replaced_ = false;
  Redirect redirects_[3];
  ConsoleSnapshot last_;
};

}  // namespace sweet::test
