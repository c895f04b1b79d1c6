#pragma once
// Code page 437: the glyph of every byte, and the reverse for typed input.

#include <cstdint>
#include <optional>
#include <string_view>

namespace sweet {

// The Unicode code point of the glyph of `byte` in the standard table (the
// symbols for 1 to 31 and 127 included; 0 and 255 are U+0000 and U+00A0).
char32_t cp437_code_point(std::uint8_t byte) noexcept;

// Bytes 0, 32 and 255 all show as a plain space.
constexpr bool shows_as_space(std::uint8_t byte) noexcept {
  return byte == 0 || byte == 32 || byte == 255;
}

// What the terminal is sent for `byte`: its glyph as UTF-8; a space for
// each byte that shows_as_space. Never a control character.
std::string_view cp437_glyph_utf8(std::uint8_t byte) noexcept;

// The byte whose glyph is `code_point`, if there is one (é gives 130, ♥ 3).
std::optional<std::uint8_t> cp437_from_code_point(char32_t code_point) noexcept;

}  // namespace sweet
