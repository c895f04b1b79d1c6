#include "console/model/utf8.hpp"

namespace sweet {

int utf8_continuation_count(unsigned char lead) noexcept {
  if (lead >= 0xC0 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF7) return 3;
  return -1;
}

std::optional<Utf8Character> decode_utf8(std::string_view bytes) noexcept {
  if (bytes.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return Utf8Character{lead, 1};
  const int continuation = utf8_continuation_count(lead);
  if (continuation < 0) return std::nullopt;
  const auto length = static_cast<std::size_t>(continuation) + 1;
  if (bytes.size() < length) return std::nullopt;
  char32_t code_point = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kShortest[length]) return std::nullopt;  // overlong
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return std::nullopt;
  if (code_point > 0x10FFFF) return std::nullopt;
  return Utf8Character{code_point, length};
}

}  // namespace sweet
