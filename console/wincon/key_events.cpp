#include "console/wincon/key_events.hpp"

#include <algorithm>
#include <optional>

#include "console/model/cp437.hpp"

namespace sweet {
namespace {

using namespace console_key;


constexpr std::uint32_t kAlt = left_alt_pressed | right_alt_pressed;
constexpr std::uint32_t kCtrl = left_ctrl_pressed | right_ctrl_pressed;

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The key a character makes, as its byte would on a terminal: control
// characters are what their keys type there (DEL, from Ctrl+Backspace, is
// Backspace), others their code page 437 code.
Key key_for_unit(char16_t unit) {
  if (unit < 0x80) {
    if (unit == 0) return no_code_key();
    if (unit == 0x7F) return character_key(key_code::backspace);
    return character_key(static_cast<std::uint8_t>(unit));
  }
  const auto code = cp437_from_code_point(unit);
  return code ? glyph_key(*code) : no_code_key();
}

// The digit a key of the numeric keypad types while Alt is held: the digit
// keys with Num Lock on, and the same keys with Num Lock off, which report
// the cursor keys they double as but without the enhanced-key bit that the
// separate cursor block has.
std::optional<int> keypad_digit(const ConsoleKeyEvent& event) {
  const std::uint16_t vk = event.virtual_key;
  if (vk >= vk_numpad0 && vk <= vk_numpad0 + 9) return vk - vk_numpad0;
  if ((event.control_keys & enhanced_key) != 0) return std::nullopt;
  switch (vk) {
    case vk_insert:
      return 0;
    case vk_end:
      return 1;
    case vk_down:
      return 2;
    case vk_next:
      return 3;
    case vk_left:
      return 4;
    case vk_clear:
      return 5;
    case vk_right:
      return 6;
    case vk_home:
      return 7;
    case vk_up:
      return 8;
    case vk_prior:
      return 9;
    default:
      return std::nullopt;
  }
}

// Keys that change what other keys type, or lock, and type nothing alone.
bool is_modifier(std::uint16_t vk) {
  return (vk >= vk_shift && vk <= vk_menu) || vk == vk_capital || vk == vk_numlock ||
         vk == vk_scroll || (vk >= vk_lshift && vk <= vk_rmenu) || vk == vk_lwin || vk == vk_rwin;
}

// Keys of the main block that type a character unshifted: letters, digits
// and the punctuation keys. With Ctrl or Alt and no character they still
// count as a key pressed; alone with no character they are dead keys, which
// only prepare the next key's character.
bool types_characters(std::uint16_t vk) {
  return vk == vk_space || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
         (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDF) || vk == 0xE2;
}

// The key a key without a character makes, if any.
std::optional<Key> named_key(const ConsoleKeyEvent& event) {
  const std::uint16_t vk = event.virtual_key;
  switch (vk) {
    case vk_left:
      return (event.control_keys & (kAlt | kCtrl | shift_pressed)) == 0 ? left_arrow_key() : no_code_key();
    case vk_up:
    case vk_right:
    case vk_down:
    case vk_home:
    case vk_end:
    case vk_insert:
    case vk_delete:
    case vk_prior:
    case vk_next:
    case vk_clear:
      return no_code_key();
    default:
      break;
  }
  if (vk >= vk_f1 && vk < vk_f13) return no_code_key();
  if (types_characters(vk) && (event.control_keys & (kAlt | kCtrl)) != 0) return no_code_key();
  return std::nullopt;
}

void append(std::vector<Key>& out, Key key, int count) {
  out.insert(out.end(), static_cast<std::size_t>(count), key);
}

}  // namespace

KeyEventOutcome KeyEventDecoder::feed(const ConsoleKeyEvent& event, std::vector<Key>& out) {
  if (!event.key_down) {
    // Releases make no key, but releasing Alt ends a number typed on the keypad.
    if (event.virtual_key == vk_menu) release_alt(event, out);
    return KeyEventOutcome::keys;
  }
  if (event.virtual_key == vk_cancel || event.character == 3) {
    composing_ = false;
    number_ = 0;
    high_surrogate_ = false;
    return KeyEventOutcome::break_key;
  }
  const int count = std::max<int>(1, event.repeat_count);
  const bool alt_alone = (event.control_keys & kAlt) != 0 && (event.control_keys & kCtrl) == 0;
  if (alt_alone) {
    if (const auto digit = keypad_digit(event)) {
      flush_surrogate(out);
      composing_ = true;
      for (int i = 0; i < count; ++i) number_ = (number_ * 10 + *digit) % 256;
      return KeyEventOutcome::keys;
    }
  }
  // Held modifiers repeat their key-down (Alt while a number is typed).
  if (is_modifier(event.virtual_key)) return KeyEventOutcome::keys;
  // Any other key abandons a number being typed, as on the PC.
  composing_ = false;
  number_ = 0;
  feed_key_down(event, out);
  return KeyEventOutcome::keys;
}

void KeyEventDecoder::feed_key_down(const ConsoleKeyEvent& event, std::vector<Key>& out) {
  const int count = std::max<int>(1, event.repeat_count);
  // Escape is its key, whatever character or Alt comes with it: wine's
  // console on a terminal sends it without one, and ESC ESC as Alt+Escape.
  if (event.virtual_key == vk_escape) {
    flush_surrogate(out);
    append(out, character_key(key_code::escape), count);
    return;
  }
  const char16_t unit = event.character;
  if (unit == 0) {
    flush_surrogate(out);
    if (const auto key = named_key(event)) append(out, *key, count);
    return;
  }
  const bool alt = (event.control_keys & kAlt) != 0;
  const bool ctrl = (event.control_keys & kCtrl) != 0;
  // Alt with Ctrl is AltGr, which types characters; Alt alone makes Alt+key.
  // Shift+Tab is a key of its own on a terminal, not a Tab.
  const bool alt_key = alt && !ctrl && event.virtual_key != vk_packet;
  const bool back_tab = event.virtual_key == vk_tab && (event.control_keys & shift_pressed) != 0;
  if (alt_key || back_tab) {
    flush_surrogate(out);
    append(out, no_code_key(), count);
    return;
  }
  type_unit(unit, count, out);
}

void KeyEventDecoder::type_unit(char16_t unit, int count, std::vector<Key>& out) {
  if (is_high_surrogate(unit)) {
    flush_surrogate(out);
    high_surrogate_ = true;
    return;
  }
  if (is_low_surrogate(unit)) {
    // With its high half a character beyond the BMP, alone a broken one:
    // either way one key without a code, none of them in code page 437.
    high_surrogate_ = false;
    append(out, no_code_key(), count);
    return;
  }
  flush_surrogate(out);
  append(out, key_for_unit(unit), count);
}

void KeyEventDecoder::release_alt(const ConsoleKeyEvent& event, std::vector<Key>& out) {
  if (composing_) {
    // The number decides, not the character the release may carry: that is
    // the number in the console's code page, and this program's is 437.
    flush_surrogate(out);
    out.push_back(glyph_key(static_cast<std::uint8_t>(number_)));
  } else if (event.character != 0) {
    type_unit(event.character, 1, out);
  }
  composing_ = false;
  number_ = 0;
}

void KeyEventDecoder::flush_surrogate(std::vector<Key>& out) {
  if (!high_surrogate_) return;
  high_surrogate_ = false;
  out.push_back(no_code_key());
}

}  // namespace sweet
