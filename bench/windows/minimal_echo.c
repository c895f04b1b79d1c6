/* The floor of the key-to-screen benchmark: the least a Windows console
   program does to echo a key. Each character key writes its cell at the
   cursor and moves the cursor on; Backspace moves back and writes a blank;
   Ctrl+C ends. */

#include <windows.h>

int main(void) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD in_mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  COORD cursor;
  if (!GetConsoleMode(in, &in_mode) || !GetConsoleScreenBufferInfo(out, &info)) return 1;
  SetConsoleMode(in, ENABLE_WINDOW_INPUT);
  cursor = info.dwCursorPosition;
  for (;;) {
    INPUT_RECORD r;
    DWORD n = 0;
    const KEY_EVENT_RECORD* k = &r.Event.KeyEvent;
    CHAR_INFO cell;
    SMALL_RECT region;
    COORD one = {1, 1};
    COORD origin = {0, 0};
    if (!ReadConsoleInputW(in, &r, 1, &n)) break;
    if (r.EventType != KEY_EVENT || !k->bKeyDown || k->uChar.UnicodeChar == 0) continue;
    if (k->uChar.UnicodeChar == 3) break;
    cell.Attributes = 0x0A;
    if (k->uChar.UnicodeChar == 8) {
      if (cursor.X == 0) continue;
      --cursor.X;
      cell.Char.UnicodeChar = L' ';
      cell.Attributes = 0x07;
    } else {
      cell.Char.UnicodeChar = k->uChar.UnicodeChar;
    }
    region.Left = region.Right = cursor.X;
    region.Top = region.Bottom = cursor.Y;
    WriteConsoleOutputW(out, &cell, one, origin, &region);
    if (k->uChar.UnicodeChar != 8) ++cursor.X;
    SetConsoleCursorPosition(out, cursor);
  }
  SetConsoleMode(in, in_mode);
  return 0;
}
