#include "console/vt/key_decoder.hpp"

#include <optional>

#include "console/model/cp437.hpp"
#include "console/model/utf8.hpp"

namespace sweet {

namespace {

constexpr unsigned char esc = 0x1B;

constexpr Key escape_key() {
  return character_key(key_code::escape);
}

constexpr bool is_control(unsigned char b) {
  return b < 0x20 || b == 0x7F;
}
constexpr bool is_continuation(unsigned char b) {
  return b >= 0x80 && b <= 0xBF;
}

// The character a keypad key types, for the SS3 byte it sends in application
// keypad mode: Enter, the digits and the operators type the same as in
// numeric mode. Other SS3 keys (PF1-PF4, the cursor keys) have no code.
std::optional<std::uint8_t> keypad_character(unsigned char byte) {
  constexpr std::string_view kFromJ = "*+,-./0123456789";  // SS3 j to y
  if (byte >= 'j' && byte <= 'y') return static_cast<std::uint8_t>(kFromJ[byte - 'j']);
  switch (byte) {
    case 'M':
      return key_code::enter;
    case 'I':
      return 9;  // Tab
    case 'X':
      return '=';
    case ' ':
      return ' ';
    default:
      return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // A byte that ends a pending key without belonging to it is decoded
    // again; from the ground state every byte is consumed.
    while (!step(byte, out)) {
    }
  }
}

void KeyDecoder::timeout(std::vector<Key>& out) {
  switch (state_) {
    case State::ground:
      return;
    case State::escape:
      finish(escape_key(), out);
      return;
    default:
      // A truncated sequence or character: consumed as one key.
      finish(no_code_key(), out);
      return;
  }
}

void KeyDecoder::hold(unsigned char byte) {
  if (held_length_ < held_capacity) held_[held_length_++] = static_cast<char>(byte);
}

void KeyDecoder::start_utf8(unsigned char lead, int continuation_bytes) {
  hold(lead);
  utf8_missing_ = continuation_bytes;
  state_ = State::utf8;
}

void KeyDecoder::finish(Key key, std::vector<Key>& out) {
  out.push_back(key);
  held_length_ = 0;
  state_ = State::ground;
  utf8_missing_ = 0;
}

Key KeyDecoder::completed_character() const {
  // Alt+character: one key without a code, whatever the character.
  if (static_cast<unsigned char>(held_[0]) == esc) return no_code_key();
  const auto decoded = decode_utf8(held());
  if (!decoded || decoded->length != held().size()) return no_code_key();
  const auto code = cp437_from_code_point(decoded->code_point);
  return code ? glyph_key(*code) : no_code_key();
}

bool KeyDecoder::step(unsigned char byte, std::vector<Key>& out) {
  switch (state_) {
    case State::ground:
      if (byte == esc) {
        hold(byte);
        state_ = State::escape;
      } else if (byte == 0) {
        finish(no_code_key(), out);  // Ctrl+Space
      } else if (byte == key_code::backspace || byte == 0x7F) {
        finish(character_key(key_code::backspace), out);
      } else if (byte < 0x80) {
        finish(character_key(byte), out);
      } else if (const int n = utf8_continuation_count(byte); n > 0) {
        start_utf8(byte, n);
      } else {
        finish(no_code_key(), out);  // stray continuation byte or invalid lead
      }
      return true;

    case State::escape:
      if (byte == esc) {
        // ESC ESC: an Escape, and the second ESC starts afresh.
        out.push_back(escape_key());
        return true;
      }
      if (is_control(byte)) {
        // Most likely Escape typed ahead of an editing key such as Enter.
        finish(escape_key(), out);
        return false;
      }
      if (byte == '[' || byte == 'O') {
        hold(byte);
        state_ = State::sequence;
      } else if (const int n = utf8_continuation_count(byte); n > 0) {
        start_utf8(byte, n);  // Alt+character
      } else {
        finish(no_code_key(), out);  // Alt+key
      }
      return true;

    case State::sequence:
      if (is_control(byte) && byte != 0x7F) {
        // A control byte cuts the sequence short; it is a key of its own.
        finish(no_code_key(), out);
        return false;
      }
      if (held() == "\x1bO") {
        if (const auto code = keypad_character(byte)) {
          finish(character_key(*code), out);
          return true;
        }
      }
      hold(byte);
      // rxvt ends its shifted editing and function keys with '$' (ESC [ 7 $);
      // the program asks the terminal nothing, so no report with a '$'
      // intermediate arrives, and taking it as final keeps the next key.
      if ((byte >= 0x40 && byte <= 0x7E) || (byte == '$' && held_[1] == '[')) {
        if (held() == "\x1b[[") {
          state_ = State::linux_function;
        } else if (held() == "\x1b[D" || held() == "\x1bOD") {
          finish(left_arrow_key(), out);
        } else {
          finish(no_code_key(), out);
        }
      }
      // Parameters, intermediates and out-of-range bytes go on until a final byte.
      return true;

    case State::linux_function:
      if (byte < 0x20 || byte > 0x7E) {
        finish(no_code_key(), out);
        return false;
      }
      finish(no_code_key(), out);
      return true;

    case State::utf8:
      if (!is_continuation(byte)) {
        finish(no_code_key(), out);  // truncated character
        return false;
      }
      hold(byte);
      if (--utf8_missing_ == 0) finish(completed_character(), out);
      return true;
  }
  return true;
}

}  // namespace sweet
