#pragma once
// Console key events to keys: what the Windows console reports for each key
// pressed or released (as ReadConsoleInputW gives it), turned into the same
// keys a terminal's bytes make. Pure: the binding copies each event's fields
// into a ConsoleKeyEvent and feeds them here in order.

#include <cstdint>
#include <vector>

#include "console/model/key.hpp"

namespace sweet {

// The console's virtual key codes and control key state bits this decoder
// looks at, with their Win32 values.
namespace console_key {
inline constexpr std::uint16_t vk_cancel = 0x03;  // Ctrl+Break
inline constexpr std::uint16_t vk_back = 0x08;
inline constexpr std::uint16_t vk_tab = 0x09;
inline constexpr std::uint16_t vk_clear = 0x0C;  // keypad 5 with Num Lock off
inline constexpr std::uint16_t vk_return = 0x0D;
inline constexpr std::uint16_t vk_shift = 0x10;
inline constexpr std::uint16_t vk_control = 0x11;
inline constexpr std::uint16_t vk_menu = 0x12;  // Alt
inline constexpr std::uint16_t vk_capital = 0x14;
inline constexpr std::uint16_t vk_escape = 0x1B;
inline constexpr std::uint16_t vk_space = 0x20;
inline constexpr std::uint16_t vk_prior = 0x21;  // Page Up
inline constexpr std::uint16_t vk_next = 0x22;   // Page Down
inline constexpr std::uint16_t vk_end = 0x23;
inline constexpr std::uint16_t vk_home = 0x24;
inline constexpr std::uint16_t vk_left = 0x25;
inline constexpr std::uint16_t vk_up = 0x26;
inline constexpr std::uint16_t vk_right = 0x27;
inline constexpr std::uint16_t vk_down = 0x28;
inline constexpr std::uint16_t vk_insert = 0x2D;
inline constexpr std::uint16_t vk_delete = 0x2E;
inline constexpr std::uint16_t vk_numpad0 = 0x60;  // to vk_numpad0 + 9
inline constexpr std::uint16_t vk_f1 = 0x70;       // to vk_f1 + 11 for F12
inline constexpr std::uint16_t vk_f13 = 0x7C;      // and later ones are ignored
inline constexpr std::uint16_t vk_lwin = 0x5B;
inline constexpr std::uint16_t vk_rwin = 0x5C;
inline constexpr std::uint16_t vk_numlock = 0x90;
inline constexpr std::uint16_t vk_scroll = 0x91;
inline constexpr std::uint16_t vk_lshift = 0xA0;  // to 0xA5: left and right Shift, Ctrl, Alt
inline constexpr std::uint16_t vk_rmenu = 0xA5;
inline constexpr std::uint16_t vk_packet = 0xE7;  // a character from an input method

inline constexpr std::uint32_t right_alt_pressed = 0x0001;
inline constexpr std::uint32_t left_alt_pressed = 0x0002;
inline constexpr std::uint32_t right_ctrl_pressed = 0x0004;
inline constexpr std::uint32_t left_ctrl_pressed = 0x0008;
inline constexpr std::uint32_t shift_pressed = 0x0010;
inline constexpr std::uint32_t numlock_on = 0x0020;
inline constexpr std::uint32_t enhanced_key = 0x0100;  // not on the numeric keypad
}  // namespace console_key

// One console key event: the fields of the console's key record that decide
// the key, as the console reports them.
struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;  // one UTF-16 code unit; 0 when the key makes none
  std::uint32_t control_keys = 0;
  friend bool operator==(const ConsoleKeyEvent&, const ConsoleKeyEvent&) = default;
};

enum class KeyEventOutcome {
  keys,       // whatever keys the event made were appended (possibly none)
  break_key,  // Ctrl+C or Ctrl+Break: no key; the caller requests a break
};

// Keys as on a terminal: key-down events, each as many times as its repeat
// count says; Enter 13, Backspace 8, Escape 27 and Left arrow as the editing
// keys; characters as their code page 437 codes; one key without a code for
// a character outside code page 437, a surrogate pair, Alt+key and every
// cursor, editing and function key up to F12. Shift, Ctrl, Alt, the lock keys
// and other keys that type nothing make no key.
//
// Alt held while digits are typed on the numeric keypad (with Num Lock on or
// off) types the code page 437 character of the number modulo 256 when Alt is
// released, as on the PC, whatever the console's code page and whether the
// number starts with 0. A release of Alt that carries a character with no
// digits typed before it (a character the console composed itself, from a
// paste for example) types that character.
//
// The break key is Ctrl+Break and any key-down that carries U+0003, the
// character of Ctrl+C (the glyph ♥ is code 3 as a character). A high
// surrogate waits for the next event, which may come in the next read.
class KeyEventDecoder {
 public:
  KeyEventOutcome feed(const ConsoleKeyEvent& event, std::vector<Key>& out);

 private:
  void feed_key_down(const ConsoleKeyEvent& event, std::vector<Key>& out);
  void release_alt(const ConsoleKeyEvent& event, std::vector<Key>& out);
  void type_unit(char16_t unit, int count, std::vector<Key>& out);
  // A high surrogate waiting for its low half is given up as one key.
  void flush_surrogate(std::vector<Key>& out);

  bool composing_ = false;  // keypad digits typed while Alt is held
  int number_ = 0;          // their value so far, modulo 256
  bool high_surrogate_ = false;
};

}  // namespace sweet
