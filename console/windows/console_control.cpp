#include "console/windows/console_control.hpp"

#include <atomic>
#include <mutex>
#include <system_error>

#include "runtime/errors/break_flag.hpp"

namespace sweet {
namespace {

// How long a close handler waits for the program's own end before it gives
// the console back itself; the system allows a handler about 5 seconds.
constexpr DWORD kCloseWaitMs = 3000;

// What the handler, on a thread of its own, needs to reach.
struct ControlState {
  FoundConsole found;
  HANDLE wake = nullptr;       // auto-reset: the key wait
  HANDLE given_back = nullptr; // manual-reset: the console is back
  std::atomic<bool> closing{false};
  std::mutex mutex;            // guards cursor and back
  COORD cursor{0, 0};
  bool back = false;
};

ControlState state;

void give_back_once(COORD cursor) noexcept {
  {
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.back) {
      give_console_back(state.found, cursor);
      state.back = true;
    }
  }
  SetEvent(state.given_back);
}

BOOL WINAPI on_control_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      request_break();
      SetEvent(state.wake);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      state.closing.store(true);
      SetEvent(state.wake);
      if (WaitForSingleObject(state.given_back, kCloseWaitMs) != WAIT_OBJECT_0) {
        COORD cursor;
        {
          const std::lock_guard<std::mutex> lock(state.mutex);
          cursor = state.cursor;
        }
        give_back_once(cursor);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

std::system_error last_error(const char* what) {
  return std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

ConsoleControl::ConsoleControl(const FoundConsole& found) {
  state.found = found;
  state.closing.store(false);
  state.back = false;
  state.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (state.wake == nullptr) throw last_error("cannot make the key wait's event");
  state.given_back = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (state.given_back == nullptr) {
    CloseHandle(state.wake);
    throw last_error("cannot make the key wait's event");
  }
  // A parent may have had this process ignore Ctrl+C; the handler decides here.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(on_control_event, TRUE);
}

ConsoleControl::~ConsoleControl() {
  SetConsoleCtrlHandler(on_control_event, FALSE);
  CloseHandle(state.given_back);
  CloseHandle(state.wake);
}

HANDLE ConsoleControl::wake_event() const noexcept { return state.wake; }

bool ConsoleControl::closing() const noexcept { return state.closing.load(); }

void ConsoleControl::publish_cursor(COORD cursor) noexcept {
  const std::lock_guard<std::mutex> lock(state.mutex);
  state.cursor = cursor;
}

void ConsoleControl::give_back(COORD cursor) noexcept { give_back_once(cursor); }

}  // namespace sweet
