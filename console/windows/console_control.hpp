#pragma once
// The console's control events while the program has the console. Ctrl+C
// (should it come as an event after all) and Ctrl+Break request a break;
// closing the window, logging off and shutting down end the program as a
// break does. Each of them wakes the key wait through an event of its own.
// For a close, the system ends the process once the handler returns: the
// handler lets the program give the console back first, and gives it back
// itself should the program not get there in time.

#include <windows.h>

#include "console/windows/found_console.hpp"

namespace sweet {

class ConsoleControl {
 public:
  // Installs the handler (one ConsoleControl at a time); throws
  // std::system_error when the wake-up event cannot be made.
  explicit ConsoleControl(const FoundConsole& found);
  // Removes the handler.
  ~ConsoleControl();
  ConsoleControl(const ConsoleControl&) = delete;
  ConsoleControl& operator=(const ConsoleControl&) = delete;

  // Signalled (and reset by the wait that sees it) by every control event.
  HANDLE wake_event() const noexcept;
  // The window is closing or the session ends: no more keys will come.
  bool closing() const noexcept;
  // Where the cursor goes should the handler give the console back.
  void publish_cursor(COORD cursor) noexcept;
  // Gives the console back with the cursor at `cursor`, unless the handler
  // already did; then lets a waiting close handler return.
  void give_back(COORD cursor) noexcept;
};

}  // namespace sweet
