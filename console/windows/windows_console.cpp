// The Windows binding behind ConsoleBinding: the console of standard input
// and output through the console API. The console update planner says which
// cells of the visible window to write, the key-event decoder turns console
// key events into keys; this file only makes the console calls.

#include <windows.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "console/console_binding.hpp"
#include "console/wincon/console_update.hpp"
#include "console/wincon/key_events.hpp"
#include "console/windows/console_control.hpp"
#include "console/windows/found_console.hpp"
#include "runtime/errors/break_flag.hpp"

namespace sweet {
namespace {

CHAR_INFO char_info(ConsoleCell cell) {
  CHAR_INFO info{};
  info.Char.UnicodeChar = static_cast<WCHAR>(cell.ch);
  info.Attributes = cell.attr;
  return info;
}

ConsoleKeyEvent key_event(const KEY_EVENT_RECORD& record) {
  ConsoleKeyEvent event;
  event.key_down = record.bKeyDown != FALSE;
  event.repeat_count = record.wRepeatCount;
  event.virtual_key = record.wVirtualKeyCode;
  event.character = static_cast<char16_t>(record.uChar.UnicodeChar);
  event.control_keys = record.dwControlKeyState;
  return event;
}

bool same_window(const SMALL_RECT& a, const SMALL_RECT& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

class WindowsConsole final : public ConsoleBinding {
 public:
  // Takes the console over: the running input mode, the cursor hidden until
  // the first show() paints the window. Throws std::system_error when the
  // key wait's event cannot be made or the input mode cannot be set.
  explicit WindowsConsole(const FoundConsole& found);
  ~WindowsConsole() override;

  void show(const Screen& screen) override;
  // The wait blocks here: the step ends before the call returns.
  Task<bool> wait_for_keys(std::vector<Key>& keys) override { co_return wait_once(keys); }
  void give_back(const Screen& screen, bool discard_typed_ahead) noexcept override;

 private:
  bool wait_once(std::vector<Key>& keys);
  void carry_out(const ConsoleUpdate& update, const SMALL_RECT& window);
  // A window cell (line, column from 1) in buffer coordinates.
  static COORD buffer_spot(const SMALL_RECT& window, int line, int column);
  // Where the cursor goes at the end: right after the program's last output;
  // when that is past the buffer's last line, the buffer scrolls up one line.
  // `buffer` is the size of the screen buffer.
  COORD cursor_at_end(const Screen& screen, COORD buffer, bool scroll_if_needed) noexcept;

  FoundConsole found_;
  ConsoleControl control_;
  DrawnConsole drawn_;
  KeyEventDecoder decoder_;
  SMALL_RECT window_{};  // the visible window at the last show()
  COORD buffer_size_{};  // the screen buffer's size at the last show()
  bool resized_ = false;
  bool failed_ = false;
  bool given_back_ = false;
  std::vector<INPUT_RECORD> records_;
  std::vector<CHAR_INFO> cells_;
};

WindowsConsole::WindowsConsole(const FoundConsole& found) : found_(found), control_(found) {
  if (!SetConsoleMode(found_.input, running_input_mode(found_.input_mode))) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "cannot set the console's input mode");
  }
  records_.resize(128);
}

WindowsConsole::~WindowsConsole() {
  if (!given_back_) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const COORD cursor = GetConsoleScreenBufferInfo(found_.output, &info)
                             ? info.dwCursorPosition
                             : COORD{0, 0};
    control_.give_back(cursor);
  }
}

COORD WindowsConsole::buffer_spot(const SMALL_RECT& window, int line, int column) {
  return COORD{static_cast<SHORT>(window.Left + column - 1),
               static_cast<SHORT>(window.Top + line - 1)};
}

void WindowsConsole::show(const Screen& screen) {
  if (failed_) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(found_.output, &info)) {
    failed_ = true;
    return;
  }
  // A size change, or the window moved over the buffer (scrolled by the
  // user): what it shows is not known any more, so it is painted again.
  const SMALL_RECT window = info.srWindow;
  if (resized_ || !same_window(window, window_)) {
    drawn_.forget();
    resized_ = false;
    window_ = window;
  }
  const DisplaySize size{window.Bottom - window.Top + 1, window.Right - window.Left + 1};
  carry_out(plan_console_update(drawn_, screen, size), window);
  buffer_size_ = info.dwSize;
  control_.publish_cursor(cursor_at_end(screen, buffer_size_, false));
}

void WindowsConsole::carry_out(const ConsoleUpdate& update, const SMALL_RECT& window) {
  bool ok = true;
  if (update.scroll) {
    // The lines below the first `count` move to the top; what they leave
    // (the last `count` lines, inside the clip) is filled.
    const LineScroll& scroll = *update.scroll;
    const SMALL_RECT lines{window.Left, static_cast<SHORT>(window.Top + scroll.top - 1),
                           window.Right, static_cast<SHORT>(window.Top + scroll.bottom - 1)};
    const SMALL_RECT moved{lines.Left, static_cast<SHORT>(lines.Top + scroll.count), lines.Right,
                           lines.Bottom};
    const CHAR_INFO fill = char_info(scroll.fill);
    ok = ScrollConsoleScreenBufferW(found_.output, &moved, &lines, COORD{lines.Left, lines.Top},
                                    &fill) &&
         ok;
  }
  for (const CellSpan& span : update.spans) {
    cells_.clear();
    for (const ConsoleCell cell : span.cells) cells_.push_back(char_info(cell));
    const COORD from = buffer_spot(window, span.line, span.column);
    SMALL_RECT region{from.X, from.Y, static_cast<SHORT>(from.X + span.cells.size() - 1), from.Y};
    ok = WriteConsoleOutputW(found_.output, cells_.data(),
                             COORD{static_cast<SHORT>(cells_.size()), 1}, COORD{0, 0}, &region) &&
         ok;
  }
  if (update.cursor_place) {
    ok = SetConsoleCursorPosition(
             found_.output,
             buffer_spot(window, update.cursor_place->line, update.cursor_place->column)) &&
         ok;
  }
  if (update.cursor_visible) {
    CONSOLE_CURSOR_INFO cursor = found_.cursor;
    cursor.bVisible = *update.cursor_visible ? TRUE : FALSE;
    ok = SetConsoleCursorInfo(found_.output, &cursor) && ok;
  }
  // The console is gone (or never takes a write again): the program ends.
  if (!ok) failed_ = true;
}

COORD WindowsConsole::cursor_at_end(const Screen& screen, COORD buffer_size,
                                    bool scroll_if_needed) noexcept {
  const DisplaySpot spot = cursor_after_output(drawn_, screen);
  COORD cursor = buffer_spot(window_, spot.line, spot.column);
  if (buffer_size.X < 1 || buffer_size.Y < 1) return cursor;
  const SHORT last_line = static_cast<SHORT>(buffer_size.Y - 1);
  if (cursor.Y > last_line) {
    cursor.Y = last_line;
    if (scroll_if_needed) {
      // Every line but the first moves up one and the last is filled; a
      // destination above the buffer's top left wine's buffer unscrolled.
      const SHORT right = static_cast<SHORT>(buffer_size.X - 1);
      const SMALL_RECT below_first{0, 1, right, last_line};
      const SMALL_RECT buffer{0, 0, right, last_line};
      CHAR_INFO fill{};
      fill.Char.UnicodeChar = L' ';
      fill.Attributes = found_.attributes;
      ScrollConsoleScreenBufferW(found_.output, &below_first, &buffer, COORD{0, 0}, &fill);
    }
  }
  cursor.X = std::clamp<SHORT>(cursor.X, 0, static_cast<SHORT>(buffer_size.X - 1));
  return cursor;
}

bool WindowsConsole::wait_once(std::vector<Key>& keys) {
  if (failed_ || control_.closing()) return false;
  const HANDLE handles[] = {found_.input, control_.wake_event()};
  switch (WaitForMultipleObjects(2, handles, FALSE, INFINITE)) {
    case WAIT_OBJECT_0:
      break;
    case WAIT_OBJECT_0 + 1:
      return !control_.closing();  // a break was requested, or the window closes
    default:
      return false;
  }
  // Signalled: records are waiting (this program is their only reader), so
  // the read returns at once with as many as there are, up to the buffer.
  DWORD read = 0;
  if (!ReadConsoleInputW(found_.input, records_.data(), static_cast<DWORD>(records_.size()),
                         &read)) {
    return false;
  }
  for (DWORD i = 0; i < read; ++i) {
    const INPUT_RECORD& record = records_[i];
    if (record.EventType == KEY_EVENT) {
      if (decoder_.feed(key_event(record.Event.KeyEvent), keys) == KeyEventOutcome::break_key)
        request_break();
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized_ = true;
    }
  }
  return !control_.closing();
}

void WindowsConsole::give_back(const Screen& screen, bool discard_typed_ahead) noexcept {
  if (given_back_) return;
  given_back_ = true;
  try {
    show(screen);
  } catch (...) {
    // No memory for the update: give back what the window shows already.
  }
  const COORD cursor = cursor_at_end(screen, buffer_size_, true);
  if (discard_typed_ahead) FlushConsoleInputBuffer(found_.input);
  control_.give_back(cursor);
}

}  // namespace

OpenedConsole open_console() {
  const ConsoleLookup lookup = find_console();
  if (!lookup.found) return {nullptr, lookup.problem};
  try {
    return {std::make_unique<WindowsConsole>(*lookup.found), {}};
  } catch (const std::system_error& error) {
    // Nothing was changed: the input mode is the last thing taken.
    return {nullptr, error.what()};
  }
}

}  // namespace sweet
