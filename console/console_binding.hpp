#pragma once
// The seam between the console's pure cores and the platform: what one
// platform's console does for the session. The POSIX binding (console/posix/),
// the Windows console binding (console/windows/) and the browser binding
// (console/web/) each implement it, one in each build; the session and the
// frame see nothing else of the platform.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/key.hpp"
#include "console/model/screen.hpp"
#include "runtime/errors/task.hpp"

namespace sweet {

class ConsoleBinding {
 public:
  virtual ~ConsoleBinding() = default;

  // Brings the display in line with `screen`: one write of what changed (a
  // full repaint after a size change or a resume). First acts on what
  // arrived since the last call: a size change, a resume, a requested stop.
  virtual void show(const Screen& screen) = 0;
  // Waits once for input (or a signal or console event) and appends the keys
  // that arrived, possibly none. False when input has ended or the display
  // is gone: the program then ends as a break does. The break key does not
  // come as a key: it sets the break flag (request_break) and ends the wait.
  // Where the platform cannot block (a web page) the wait pauses the program
  // instead and ends when the page resumes it.
  virtual Task<bool> wait_for_keys(std::vector<Key>& keys) = 0;
  // The end, once: shows `screen` a last time, gives the console back as it
  // was found (modes, cursor visible right after the program's last output,
  // colours) and, when asked, drops keys typed and not read.
  virtual void give_back(const Screen& screen, bool discard_typed_ahead) noexcept = 0;
};

struct OpenedConsole {
  std::unique_ptr<ConsoleBinding> binding;  // null when the console cannot be used
  std::string problem;                      // then: why, for one line on standard error
};

// Checks that standard input and output are a console this program can use
// and takes it over; touches nothing when it cannot.
OpenedConsole open_console();

// The parts of the help that are this platform's, each line ending in a line
// end: the keys beyond those every console has, the environment that plays a
// part (a section with its heading, or nothing), and when the program ends
// with status 1 because it cannot start (the exit status section's line).
struct ConsoleHelp {
  std::string_view keys;
  std::string_view environment;
  std::string_view cannot_start;
};
ConsoleHelp console_help();

// Whole texts to the process's standard output and error; false when the
// write fails (errno then says why).
bool write_standard_output(std::string_view bytes) noexcept;
bool write_standard_error(std::string_view bytes) noexcept;

}  // namespace sweet
