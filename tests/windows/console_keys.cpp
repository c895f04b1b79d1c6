#include "tests/windows/console_keys.hpp"


#include "tests/support/expected_grid_model.hpp"

namespace sweet::test {
namespace {

constexpr WORD kScanShift = 0x2A;
constexpr WORD kScanCtrl = 0x1D;
constexpr WORD kScanAlt = 0x38;

struct KeyCap {
  WORD vk;
  WORD scan;
  bool shift;
};

// The US layout's key for a printable ASCII character, or vk 0.
KeyCap us_key(char32_t ch) {
  // Scan codes of the letters a to z.
  constexpr WORD kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (ch >= U'a' && ch <= U'z') return {WORD('A' + (ch - U'a')), kLetterScan[ch - U'a'], false};
  if (ch >= U'A' && ch <= U'Z') return {WORD('A' + (ch - U'A')), kLetterScan[ch - U'A'], true};
  if (ch >= U'1' && ch <= U'9') return {WORD(ch), WORD(0x02 + (ch - U'1')), false};
  if (ch == U'0') return {'0', 0x0B, false};
  if (ch == U' ') return {VK_SPACE, 0x39, false};
  // The digits' shifted signs, from 0 to 9.
  constexpr std::u32string_view kShiftedDigits = U")!@#$%^&*(";
  if (const auto at = kShiftedDigits.find(ch); at != std::u32string_view::npos) {
    KeyCap digit = us_key(U'0' + static_cast<char32_t>(at));
    digit.shift = true;
    return digit;
  }
  struct Sign {
    char32_t plain, shifted;
    WORD vk, scan;
  };
  constexpr Sign kSigns[] = {
      {U'-', U'_', VK_OEM_MINUS, 0x0C}, {U'=', U'+', VK_OEM_PLUS, 0x0D},
      {U'[', U'{', VK_OEM_4, 0x1A},     {U']', U'}', VK_OEM_6, 0x1B},
      {U';', U':', VK_OEM_1, 0x27},     {U'\'', U'"', VK_OEM_7, 0x28},
      {U'`', U'~', VK_OEM_3, 0x29},     {U'\\', U'|', VK_OEM_5, 0x2B},
      {U',', U'<', VK_OEM_COMMA, 0x33}, {U'.', U'>', VK_OEM_PERIOD, 0x34},
      {U'/', U'?', VK_OEM_2, 0x35},
  };
  for (const Sign& s : kSigns) {
    if (ch == s.plain) return {s.vk, s.scan, false};
    if (ch == s.shifted) return {s.vk, s.scan, true};
  }
  return {0, 0, false};
}

Keys one_key(char32_t ch) {
  switch (ch) {
    case U'\r':
      return enter();
    case U'\b':
      return backspace();
    case U'\x1b':
      return escape();
    case U'\x03':
      return ctrl_c();
    default:
      break;
  }
  const KeyCap cap = us_key(ch);
  if (cap.vk == 0) {
    if (ch < 0x10000) return packet(static_cast<wchar_t>(ch));
    const char32_t v = ch - 0x10000;
    return packet(static_cast<wchar_t>(0xD800 + (v >> 10))) +
           packet(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
  }
  const auto c = static_cast<wchar_t>(ch);
  if (!cap.shift) return key_press(cap.vk, cap.scan, c);
  Keys k;
  k.records = {key_event(true, VK_SHIFT, kScanShift, 0, SHIFT_PRESSED),
               key_event(true, cap.vk, cap.scan, c, SHIFT_PRESSED),
               key_event(false, cap.vk, cap.scan, c, SHIFT_PRESSED),
               key_event(false, VK_SHIFT, kScanShift, 0, 0)};
  return k;
}

}  // namespace

INPUT_RECORD key_event(bool down, WORD vk, WORD scan, wchar_t ch, DWORD state, WORD repeat) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& k = r.Event.KeyEvent;
  k.bKeyDown = down ? TRUE : FALSE;
  k.wRepeatCount = repeat;
  k.wVirtualKeyCode = vk;
  k.wVirtualScanCode = scan;
  k.uChar.UnicodeChar = ch;
  k.dwControlKeyState = state;
  return r;
}

Keys key_press(WORD vk, WORD scan, wchar_t ch, DWORD state, WORD repeat) {
  Keys k;
  k.records = {key_event(true, vk, scan, ch, state, repeat), key_event(false, vk, scan, ch, state)};
  return k;
}

Keys typed(std::string_view utf8) {
  Keys k;
  for (const char32_t ch : decode_utf8(utf8)) k = k + one_key(ch);
  return k;
}

Keys enter() {
  return key_press(VK_RETURN, 0x1C, L'\r');
}

Keys backspace(WORD repeat) {
  return key_press(VK_BACK, 0x0E, L'\b', 0, repeat);
}

Keys escape() {
  return key_press(VK_ESCAPE, 0x01, L'\x1b');
}

Keys left_arrow() {
  return key_press(VK_LEFT, 0x4B, 0, ENHANCED_KEY);
}

Keys ctrl_c() {
  Keys k;
  k.records = {key_event(true, VK_CONTROL, kScanCtrl, 0, LEFT_CTRL_PRESSED),
               key_event(true, 'C', 0x2E, L'\x03', LEFT_CTRL_PRESSED),
               key_event(false, 'C', 0x2E, L'\x03', LEFT_CTRL_PRESSED),
               key_event(false, VK_CONTROL, kScanCtrl, 0, 0)};
  return k;
}

Keys alt_numpad(std::string_view digits, wchar_t ch) {
  // Scan codes of the keypad's 0 to 9.
  constexpr WORD kPadScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  constexpr DWORD held = LEFT_ALT_PRESSED | NUMLOCK_ON;
  Keys k;
  k.records.push_back(key_event(true, VK_MENU, kScanAlt, 0, held));
  for (const char d : digits) {
    const int n = d - '0';
    const auto vk = static_cast<WORD>(VK_NUMPAD0 + n);
    k.records.push_back(key_event(true, vk, kPadScan[n], 0, held));
    k.records.push_back(key_event(false, vk, kPadScan[n], 0, held));
  }
  k.records.push_back(key_event(false, VK_MENU, kScanAlt, ch, NUMLOCK_ON));
  return k;
}

Keys altgr(WORD vk, WORD scan, wchar_t ch) {
  constexpr DWORD both = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;
  Keys k;
  k.records = {key_event(true, VK_CONTROL, kScanCtrl, 0, LEFT_CTRL_PRESSED),
               key_event(true, VK_MENU, kScanAlt, 0, both | ENHANCED_KEY),
               key_event(true, vk, scan, ch, both),
               key_event(false, vk, scan, ch, both),
               key_event(false, VK_MENU, kScanAlt, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY),
               key_event(false, VK_CONTROL, kScanCtrl, 0, 0)};
  return k;
}

Keys packet(wchar_t ch) {
  return key_press(VK_PACKET, 0, ch);
}

}  // namespace sweet::test
