#include "console/vt/key_decoder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/key_printing.hpp"

namespace sweet {

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr Key C(int code) {
  return {Key::Kind::character, static_cast<std::uint8_t>(code)};
}
constexpr Key L{Key::Kind::left_arrow, 0};
constexpr Key N{Key::Kind::no_code, 0};

struct Case {
  std::string name;
  // The Escape timeout passes between consecutive parts.
  std::vector<std::string> parts;
  bool timeout_at_end;
  std::vector<Key> keys;
};

std::vector<Key> repeat(Key key, int n) {
  return std::vector<Key>(n, key);
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"printable ASCII", {"Ab1 ~\""}, false, {C('A'), C('b'), C('1'), C(' '), C('~'), C('"')}},
      {"Enter, Ctrl+J and Tab", {"\r\n\t"}, false, {C(13), C(10), C(9)}},
      {"DEL and BS are both Backspace", {"\x7f\b"}, false, {C(8), C(8)}},
      {"other control codes, byte 3 included, are characters",
       {"\x01\x03\x07\x11\x13\x1c\x1f"},
       false,
       {C(1), C(3), C(7), C(17), C(19), C(28), C(31)}},
      {"Ctrl+Space has no code", {std::string(1, '\0')}, false, {N}},
      {"lone ESC and the timeout", {"\x1b"}, true, {C(27)}},
      {"ESC, timeout, then a letter", {"\x1b", "a"}, false, {C(27), C('a')}},
      {"ESC ESC and the timeout", {"\x1b\x1b"}, true, {C(27), C(27)}},
      {"ESC ESC starts a Left arrow", {"\x1b\x1b[D"}, false, {C(27), L}},
      {"ESC ESC then Alt+a",
       {"\x1b\x1b"
        "a"},
       false,
       {C(27), N}},
      {"Alt+letter, Alt+digit, Alt+space",
       {"\x1b"
        "a\x1b"
        "A\x1b"
        "1\x1b "},
       false,
       {N, N, N, N}},
      {"Alt+UTF-8 character", {"\x1b\xc3\xa9"}, false, {N}},
      {"ESC then Enter is Escape and Enter", {"\x1b\r"}, false, {C(27), C(13)}},
      {"ESC then DEL is Escape and Backspace", {"\x1b\x7f"}, false, {C(27), C(8)}},
      {"Left arrow", {"\x1b[D\x1bOD"}, false, {L, L}},
      {"modified Left arrows have no code",
       {"\x1b[1;5D\x1b[1;3D\x1b[5D\x1bO5D"},
       false,
       {N, N, N, N}},
      {"cursor and editing keys",
       {"\x1b[A\x1b[B\x1b[C\x1bOC\x1b[H\x1b[F\x1bOH\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~"},
       false,
       repeat(N, 13)},
      {"F1-F4 as SS3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, false, repeat(N, 4)},
      {"F1-F5 as CSI number ~", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, false, repeat(N, 5)},
      {"F1-F5 on the linux console", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, false, repeat(N, 5)},
      {"F6-F12", {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"}, false, repeat(N, 7)},
      {"modified function keys", {"\x1b[1;2P\x1bO2P\x1b[15;5~\x1b[24;8~"}, false, repeat(N, 4)},
      {"keypad in application mode types what it types in numeric mode",
       {"\x1bOM\x1bOp\x1bOq\x1bOy\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX\x1bOI\x1bO "},
       false,
       {C(13), C('0'), C('1'), C('9'), C('*'), C('+'), C(','), C('-'), C('.'), C('/'), C('='), C(9),
        C(' ')}},
      {"modified keypad keys have no code", {"\x1bO2M\x1bO5p"}, false, {N, N}},
      {"rxvt shifted and controlled keys end in $, ^ and @",
       {"\x1b[7$a\x1b[8$\x1b[23$\x1b[7^\x1b[11^\x1b[7@\x1b[d\x1bOd"},
       false,
       {N, C('a'), N, N, N, N, N, N, N}},
      {"bracketed paste markers are keys of their own",
       {"\x1b[200~ab\x1b[201~"},
       false,
       {N, C('a'), C('b'), N}},
      {"UTF-8 to code page 437",
       {"\xc3\xa9\xe2\x99\xa5\xc2\xa0\xe2\x8c\x82"},
       false,
       {C(130), C(3), C(255), C(127)}},
      {"characters with no code page 437 code",
       {"\xe4\xb8\xad\xf0\x9f\x98\x80\xe2\x82\xac"},
       false,
       {N, N, N}},
      {"glyphs of 8, 13 and 27 do not edit",
       {"\xe2\x97\x98\xe2\x99\xaa\xe2\x86\x90"},
       false,
       {N, N, N}},
      {"stray continuation bytes and invalid leads", {"\x80\xbf\xf8\xff"}, false, {N, N, N, N}},
      {"overlong forms are one key each",
       {"\xc0\x80\xc1\xbf\xe0\x80\x80\xf0\x80\x80\x80"},
       false,
       {N, N, N, N}},
      {"surrogate and beyond U+10FFFF",
       {"\xed\xa0\x80\xf4\x90\x80\x80\xf5\x80\x80\x80"},
       false,
       {N, N, N}},
      {"character cut by ASCII",
       {"\xc3"
        "a"},
       false,
       {N, C('a')}},
      {"character cut by another lead byte", {"\xe2\x99\xc3\xa9"}, false, {N, C(130)}},
      {"character cut by ESC", {"\xc3\x1b[D"}, false, {N, L}},
      {"character cut by the timeout", {"\xe2\x99", "a"}, false, {N, C('a')}},
      {"CSI with bytes out of range",
       {"\x1b[1\xc3\xa9;\x7f"
        "D"},
       false,
       {N}},
      {"CSI with a parameter after an intermediate", {"\x1b[ 1D"}, false, {N}},
      {"absurdly long CSI", {"\x1b[" + std::string(1000, '1') + "Dx"}, false, {N, C('x')}},
      {"CSI cut by Enter", {"\x1b[1\r"}, false, {N, C(13)}},
      {"CSI cut by ESC", {"\x1b[1\x1b[D"}, false, {N, L}},
      {"CSI cut by the timeout", {"\x1b[1;", "a"}, false, {N, C('a')}},
      {"Alt+[ and Alt+O end at the timeout", {"\x1b[", "\x1bO"}, true, {N, N}},
      {"linux function key cut short", {"\x1b[[", "\x1b[[\r"}, false, {N, N, C(13)}},
      {"Alt+P, Alt+X, Alt+], Alt+^ and Alt+_ are keys, typing goes on",
       {"\x1bPa\x1bXb\x1b]c\x1b^d\x1b_e"},
       false,
       {N, C('a'), N, C('b'), N, C('c'), N, C('d'), N, C('e')}},
      {"Alt+P at the timeout", {"\x1bP", "\x1b]"}, true, {N, N}},
  };
  return all;
}

// Feeds `parts` with the timeout between them; each part is cut at `split`
// (when inside it) into two feed() calls.
std::vector<Key> decode(const Case& c, std::size_t split) {
  KeyDecoder decoder;
  std::vector<Key> out;
  for (std::size_t i = 0; i < c.parts.size(); ++i) {
    if (i > 0) decoder.timeout(out);
    const std::string_view part = c.parts[i];
    const std::size_t cut = std::min(split, part.size());
    decoder.feed(part.substr(0, cut), out);
    decoder.feed(part.substr(cut), out);
  }
  if (c.timeout_at_end) decoder.timeout(out);
  EXPECT_FALSE(decoder.pending()) << c.name;
  return out;
}

TEST(KeyDecoder, DecodesEveryCaseWholeAndAtEverySplitPoint) {
  for (const Case& c : cases()) {
    EXPECT_EQ(decode(c, 0), c.keys) << c.name;
    std::size_t longest = 0;
    for (const auto& part : c.parts) longest = std::max(longest, part.size());
    for (std::size_t split = 1; split < longest; ++split) {
      EXPECT_EQ(decode(c, split), c.keys) << c.name << ", split at " << split;
    }
  }
}

TEST(KeyDecoder, DecodesEveryCaseFedOneByteAtATime) {
  for (const Case& c : cases()) {
    KeyDecoder decoder;
    std::vector<Key> out;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      if (i > 0) decoder.timeout(out);
      for (const char b : c.parts[i]) decoder.feed(std::string_view(&b, 1), out);
    }
    if (c.timeout_at_end) decoder.timeout(out);
    EXPECT_EQ(out, c.keys) << c.name;
  }
}

TEST(KeyDecoder, HoldsBoundedStateThroughLongSequences) {
  const struct {
    std::string_view name;
    std::string_view start;
    char filler;
    std::string_view end;
  } cases[] = {
      {"CSI parameters", "\x1b[", '1', "D"},
      {"SS3 parameters", "\x1bO", ';', "P"},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> out;
    decoder.feed(c.start, out);
    const std::string chunk(4096, c.filler);
    for (int i = 0; i < 64; ++i) {
      decoder.feed(chunk, out);
      ASSERT_LE(decoder.held().size(), KeyDecoder::held_capacity) << c.name;
      ASSERT_TRUE(decoder.pending()) << c.name;
    }
    decoder.feed(c.end, out);
    decoder.feed("a", out);
    EXPECT_THAT(out, ElementsAre(N, C('a'))) << c.name;
    EXPECT_FALSE(decoder.pending()) << c.name;
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
  std::vector<Key> out;
  decoder.feed("\x1b", out);
  EXPECT_THAT(out, IsEmpty());
  EXPECT_TRUE(decoder.pending());
  decoder.timeout(out);
  EXPECT_THAT(out, ElementsAre(C(27)));
  EXPECT_FALSE(decoder.pending());
  decoder.timeout(out);  // nothing pending: nothing more
  EXPECT_THAT(out, ElementsAre(C(27)));
}

TEST(KeyDecoder, CompleteKeysNeedNoTimeout) {
  KeyDecoder decoder;
  std::vector<Key> out;
  decoder.feed("\x1b[D", out);
  EXPECT_THAT(out, ElementsAre(L));
  EXPECT_FALSE(decoder.pending());
  decoder.feed("\xe2\x99", out);
  EXPECT_TRUE(decoder.pending());
  decoder.feed("\xa5", out);
  EXPECT_THAT(out, ElementsAre(L, C(3)));
  EXPECT_FALSE(decoder.pending());
}

}  // namespace
}  // namespace sweet
