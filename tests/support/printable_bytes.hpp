#pragma once
// Bytes as a test shows them in a message or a text to compare: printable
// ASCII and valid UTF-8 characters as they are, a backslash and a double
// quote escaped with a backslash, every control byte (C0, DEL) as \u00XX and
// any other byte (broken UTF-8) as \xHH. Different bytes never show alike,
// and valid UTF-8 gives the body of a JSON string.

#include <cstddef>
#include <string>
#include <string_view>

namespace sweet::test {

// The length of the valid UTF-8 sequence of a character from U+0080 on at
// the start of `bytes`, or 0 (a stray or overlong byte, a surrogate, past
// U+10FFFF, cut short).
inline std::size_t utf8_character_length(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

inline std::string printable_bytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    std::size_t taken = 1;
    if (byte == '\\' || byte == '"') {
      out += '\\';
      out += bytes[0];
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += bytes[0];
    } else if (byte < 0x80) {
      out.append("\\u00").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xF]);
    } else if (const std::size_t length = utf8_character_length(bytes); length > 0) {
      out.append(bytes.substr(0, length));
      taken = length;
    } else {
      out.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xF]);
    }
    bytes.remove_prefix(taken);
  }
  return out;
}

}  // namespace sweet::test
