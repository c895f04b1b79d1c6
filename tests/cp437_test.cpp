/*
 * Checks the character table in both directions, from byte to UTF-8 glyph and code point and from
 * code point back to byte. A small strict decoder reads the glyphs independently, so the UTF-8
 * text and the code point of a byte are held against each other and not just against themselves.
 */
#include "console/model/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sweet {
namespace {

// Decodes one UTF-8 sequence that must span the whole of `s`; U+FFFF on any fault.
char32_t decode_whole(std::string_view s) {
  // An empty string is given 0xFF, which is no lead byte, so it fails like other bad input.
  // Four-byte sequences also get length 0 and count as faults.
  const auto b0 = static_cast<unsigned char>(s.empty() ? 0xFF : s[0]);
  std::size_t length = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 0;
  if (length == 0 || s.size() != length) return 0xFFFF;
  char32_t cp = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : (b0 & 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0xFFFF;
    // Each following byte adds six bits: E2 99 A5 gives 0x2, then 0x99, then 0x2665.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms: C1 81 decodes to 0x41, which fits in one byte.
  const char32_t shortest = length == 1 ? 0 : length == 2 ? 0x80 : 0x800;
  return cp < shortest ? 0xFFFF : cp;
}

// These three bytes share the glyph " " but have code points of their own, so they can be told
// apart only by code point.
bool is_blank(int byte) {
  return byte == 0 || byte == 32 || byte == 255;
}

TEST(Cp437, EveryGlyphIsValidUtf8OfItsCodePointAndNoControl) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto byte = static_cast<std::uint8_t>(b);
    const std::string_view glyph = cp437_glyph_utf8(byte);
    const char32_t shown = decode_whole(glyph);
    if (is_blank(b)) {
      EXPECT_EQ(glyph, " ");
    } else {
      EXPECT_EQ(shown, cp437_code_point(byte));
    }
    EXPECT_GE(shown, 0x20u);
    EXPECT_NE(shown, 0x7Fu);
    EXPECT_FALSE(shown >= 0x80 && shown <= 0x9F);
  }
}

TEST(Cp437, ReverseLookupRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(cp437_from_code_point(cp437_code_point(byte)), byte);
    // The glyph of byte 0 or 255 decodes to a space, which looks up as 32, so the blanks cannot
    // make this round trip.
    if (!is_blank(b)) {
      EXPECT_EQ(cp437_from_code_point(decode_whole(cp437_glyph_utf8(byte))), byte);
    }
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t code_point;
  };
  const Case cases[] = {{1, 0x263A},   {3, 0x2665},   {7, 0x2022},   {8, 0x25D8},   {9, 0x25CB},
                        {10, 0x25D9},  {13, 0x266A},  {27, 0x2190},  {'A', U'A'},   {'~', U'~'},
                        {127, 0x2302}, {128, 0x00C7}, {130, 0x00E9}, {158, 0x20A7}, {176, 0x2591},
                        {201, 0x2554}, {224, 0x03B1}, {225, 0x00DF}, {254, 0x25A0}, {255, 0x00A0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.byte});
    EXPECT_EQ(cp437_code_point(c.byte), c.code_point);
  }
  EXPECT_EQ(cp437_glyph_utf8(3), "\u2665");
  EXPECT_EQ(cp437_glyph_utf8(27), "\u2190");
}

TEST(Cp437, ReverseLookupOfOtherCodePoints) {
  EXPECT_EQ(cp437_from_code_point(U'é'), 130);
  EXPECT_EQ(cp437_from_code_point(U'♥'), 3);
  EXPECT_EQ(cp437_from_code_point(U' '), 32);  // not 0 or 255, which also show as blanks
  EXPECT_EQ(cp437_from_code_point(0x00A0), 255);
  for (char32_t c = 0x20; c <= 0x7E; ++c) EXPECT_EQ(cp437_from_code_point(c), c);
  EXPECT_EQ(cp437_from_code_point(0x07), std::nullopt);  // a control is no glyph
  EXPECT_EQ(cp437_from_code_point(0x7F), std::nullopt);
  EXPECT_EQ(cp437_from_code_point(0x20AC), std::nullopt);  // euro sign
  EXPECT_EQ(cp437_from_code_point(0x1F600), std::nullopt);
}

}  // namespace
}  // namespace sweet
