// A console program for testing the console host: clears the window, shows
// a title in four colours on its first row, echoes the characters typed from
// the window's third row on (Enter starts a new row, Backspace erases, Escape
// erases the row, Left arrow moves back, Insert hides or shows the cursor,
// Alt with the keypad types its character on Alt's release), shows the
// buffer size after each size change, and gives back the console's modes and
// cursor at its end: status 3 on Ctrl+C, 4 on Ctrl+Break. Standard input or
// output that is not a console: one line on standard error and status 1.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE break_event;

BOOL WINAPI on_ctrl(DWORD event) {
  if (event != CTRL_BREAK_EVENT) return FALSE;
  SetEvent(break_event);
  return TRUE;
}

void put(HANDLE out, SHORT column, SHORT row, const std::wstring& text, WORD attr) {
  std::wstring cells = text;
  std::basic_string<CHAR_INFO> line;
  for (const wchar_t ch : cells) {
    CHAR_INFO c{};
    c.Char.UnicodeChar = ch;
    c.Attributes = attr;
    line += c;
  }
  SMALL_RECT region{column, row, static_cast<SHORT>(column + line.size() - 1), row};
  WriteConsoleOutputW(out, line.data(), COORD{static_cast<SHORT>(line.size()), 1}, COORD{0, 0},
                      &region);
}

}  // namespace

int main() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD in_mode = 0;
  DWORD out_mode = 0;
  if (!GetConsoleMode(in, &in_mode) || !GetConsoleMode(out, &out_mode)) {
    std::fputs("echo_program: standard input and output must be a console\n", stderr);
    return 1;
  }
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(out, &cursor);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(out, &info);
  const SHORT left = info.srWindow.Left;
  const SHORT top = info.srWindow.Top;

  break_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_ctrl, TRUE);
  SetConsoleMode(in, ENABLE_WINDOW_INPUT);
  SetConsoleMode(out, 0);

  const auto give_back = [&] {
    SetConsoleMode(in, in_mode);
    SetConsoleMode(out, out_mode);
    SetConsoleCursorInfo(out, &cursor);
  };

  const DWORD width = static_cast<DWORD>(info.srWindow.Right - left + 1);
  for (SHORT row = top; row <= info.srWindow.Bottom; ++row) {
    DWORD done = 0;
    FillConsoleOutputCharacterW(out, L' ', width, COORD{left, row}, &done);
    FillConsoleOutputAttribute(out, 0x07, width, COORD{left, row}, &done);
  }
  put(out, left, top, L"E", 0x0C);
  put(out, static_cast<SHORT>(left + 1), top, L"c", 0x1E);
  put(out, static_cast<SHORT>(left + 2), top, L"h", 0x2F);
  put(out, static_cast<SHORT>(left + 3), top, L"o", 0x70);
  SHORT row = static_cast<SHORT>(top + 2);
  SHORT column = left;
  SetConsoleCursorPosition(out, COORD{column, row});
  bool visible = true;

  for (;;) {
    HANDLE waits[2] = {in, break_event};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
      give_back();
      return 4;
    }
    INPUT_RECORD records[16];
    DWORD n = 0;
    if (!ReadConsoleInputW(in, records, 16, &n)) return 2;
    for (DWORD i = 0; i < n; ++i) {
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
        const COORD size = records[i].Event.WindowBufferSizeEvent.dwSize;
        put(out, static_cast<SHORT>(left + 10), top,
            L"size " + std::to_wstring(size.X) + L"x" + std::to_wstring(size.Y), 0x07);
        continue;
      }
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
      const wchar_t ch = k.uChar.UnicodeChar;
      const bool alt_released = !k.bKeyDown && k.wVirtualKeyCode == VK_MENU && ch != 0;
      if (!k.bKeyDown && !alt_released) continue;
      if (ch == 3) {
        give_back();
        return 3;
      }
      for (WORD r = 0; r < k.wRepeatCount; ++r) {
        if (ch == L'\r') {
          ++row;
          column = left;
        } else if (ch == L'\b') {
          if (column > left) put(out, --column, row, L" ", 0x07);
        } else if (ch == 0x1B) {
          put(out, left, row, std::wstring(static_cast<std::size_t>(column - left) + 1, L' '), 0x07);
          column = left;
        } else if (k.wVirtualKeyCode == VK_LEFT) {
          if (column > left) --column;
        } else if (k.wVirtualKeyCode == VK_INSERT) {
          visible = !visible;
          CONSOLE_CURSOR_INFO shown{cursor.dwSize, visible ? TRUE : FALSE};
          SetConsoleCursorInfo(out, &shown);
        } else if (ch != 0) {
          put(out, column++, row, std::wstring(1, ch), 0x0E);
        }
      }
      SetConsoleCursorPosition(out, COORD{column, row});
    }
  }
}
