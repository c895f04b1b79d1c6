#pragma once
// Key events as the Windows console records them when a user presses keys:
// each key's press and release with its virtual key, scan code, character
// and the control key state, modifier keys included, as WriteConsoleInputW
// takes them.

#include <windows.h>

#include <string_view>
#include <vector>

namespace sweet::test {

struct Keys {
  std::vector<INPUT_RECORD> records;
  friend Keys operator+(Keys a, const Keys& b) {
    a.records.insert(a.records.end(), b.records.begin(), b.records.end());
    return a;
  }
};

// One key event.
INPUT_RECORD key_event(bool down, WORD vk, WORD scan, wchar_t ch, DWORD state, WORD repeat = 1);

// One key pressed and released, its press repeated `repeat` times as one event.
Keys key_press(WORD vk, WORD scan, wchar_t ch, DWORD state = 0, WORD repeat = 1);

// UTF-8 text typed on a US keyboard: letters, digits, space and punctuation
// with their own keys (Shift pressed around capitals and shifted signs);
// '\r' as Enter, '\b' as Backspace, '\x1b' as Escape, '\x03' as Ctrl+C; any
// other character as an input method delivers it (VK_PACKET), a character
// beyond the 16-bit range as its two surrogates.
Keys typed(std::string_view utf8);

Keys enter();
Keys backspace(WORD repeat = 1);
Keys escape();
Keys left_arrow();
Keys ctrl_c();  // with processed input off it arrives as character 3

// Alt held while the digits are typed on the numeric keypad: the character
// arrives on Alt's release, as `ch` (the console's Unicode for the code).
Keys alt_numpad(std::string_view digits, wchar_t ch);

// A character typed with AltGr (right Alt, which also reports left Ctrl).
Keys altgr(WORD vk, WORD scan, wchar_t ch);

// A character from an input method.
Keys packet(wchar_t ch);

}  // namespace sweet::test
