#pragma once
// A key as the line entry takes it, whatever display it came from: a
// character of code page 437, the Left arrow, or a key without a code.

#include <cstdint>

namespace sweet {

// The character codes that act as editing keys in the line entry (Ctrl+H,
// Ctrl+M and Ctrl+[ type them too).
namespace key_code {
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t escape = 27;
}  // namespace key_code

struct Key {
  enum class Kind { character, left_arrow, no_code };
  Kind kind = Kind::no_code;
  // For characters: 1 to 255 (the editing keys among them: key_code).
  std::uint8_t code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key character_key(std::uint8_t code) noexcept {
  return {Key::Kind::character, code};
}
constexpr Key no_code_key() noexcept {
  return {Key::Kind::no_code, 0};
}
constexpr Key left_arrow_key() noexcept {
  return {Key::Kind::left_arrow, 0};
}

// The key that typing the glyph of code page 437 code `code` makes: the
// character, except for the glyphs of the editing keys (◘, ♪, ←) and of code
// 0, which must not erase or end the line: those are a key without a code.
Key glyph_key(std::uint8_t code) noexcept;

}  // namespace sweet
