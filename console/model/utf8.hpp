#pragma once
// UTF-8, decoded strictly: the one decoder for typed keys and for the
// arguments shown back in a refusal. Pure.

#include <cstddef>
#include <optional>
#include <string_view>

namespace sweet {

// How many continuation bytes a lead byte announces by its shape (C0-DF: 1,
// E0-EF: 2, F0-F7: 3), or -1 for a byte that cannot start a multi-byte
// character. Overlong and out-of-range forms are taken by their shape, so
// they are consumed whole and then rejected by decode_utf8.
int utf8_continuation_count(unsigned char lead) noexcept;

struct Utf8Character {
  char32_t code_point = 0;
  std::size_t length = 0;  // bytes, 1 to 4
};

// The character `bytes` starts with, when it is well-formed: complete, the
// shortest form, no surrogate, at most U+10FFFF. nullopt otherwise, and for
// empty input.
std::optional<Utf8Character> decode_utf8(std::string_view bytes) noexcept;

}  // namespace sweet
