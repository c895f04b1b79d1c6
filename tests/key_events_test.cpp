/*
 * Runs hand-built console key events through KeyEventDecoder and compares the keys it makes with
 * an expected list. The tests are tables: check() takes the cases in turn, decode() gives each one
 * a fresh decoder, and the builders above them assemble event sequences from single key-downs and
 * releases. Half-finished input, such as a high surrogate or a number typed with Alt, therefore
 * carries over from event to event within a case but not from one case to the next. The break key
 * is an outcome of feed() rather than a key, so decode() writes it into the list as a marker,
 * which lets a case check its place among the keys.
 */
#include "console/wincon/key_events.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/key_printing.hpp"

namespace sweet {

namespace {

using namespace console_key;

// Takes an int so that character literals and code page 437 numbers can both be written; the cast
// keeps the low 8 bits, so codes belong in 0 to 255.
constexpr Key C(int code) {
  return {Key::Kind::character, static_cast<std::uint8_t>(code)};
}
constexpr Key L{Key::Kind::left_arrow, 0};
// Stands for one key press that has no code to type. It differs from an empty expected list, which
// says that the events made no key at all.
constexpr Key N{Key::Kind::no_code, 0};
// Where the decoder reported the break key, among the keys: a key-less
// outcome written as a key no decoder makes (no code, yet a code).
constexpr Key kBreak{Key::Kind::no_code, 0xFF};

// Num Lock is part of this state because the keypad sends its digit keys only with Num Lock on;
// the cases with Num Lock off use left_alt_pressed by itself.
constexpr std::uint32_t kLeftAlt = left_alt_pressed | numlock_on;
// Windows reports AltGr as right Alt together with left Ctrl, so the decoder has to tell this pair
// from a plain Alt or Ctrl, which would turn a letter into a key without a code.
constexpr std::uint32_t kAltGr = right_alt_pressed | left_ctrl_pressed;

// A `repeat` above 1 is how the console packs a held key into one event. A count of 0 can be
// passed as well, and the first test expects one key from it.
ConsoleKeyEvent down(std::uint16_t vk, char16_t ch, std::uint32_t state = 0, int repeat = 1) {
  return {true, static_cast<std::uint16_t>(repeat), vk, ch, state};
}
// A release can still carry a character: the release of Alt does so after a keypad number or a
// paste, and the cases rely on it.
ConsoleKeyEvent up(std::uint16_t vk, char16_t ch, std::uint32_t state = 0) {
  return {false, 1, vk, ch, state};
}

using Events = std::vector<ConsoleKeyEvent>;

// A key pressed and released, as the console reports it.
Events press(std::uint16_t vk, char16_t ch, std::uint32_t state = 0) {
  // The release repeats the character and state of the press, so a decoder that acted on releases
  // of ordinary keys would show up as doubled keys in nearly every case.
  return {down(vk, ch, state), up(vk, ch, state)};
}

// Joins the parts in order into one sequence for one decoder, so a part also checks that the part
// before it left nothing behind.
Events join(std::initializer_list<Events> parts) {
  Events all;
  for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Alt held while keys of the numeric keypad are typed (Num Lock on: the
// digit keys), then released; the release carries `released` as its
// character, or none.
Events alt_numpad(std::string digits, char16_t released = 0) {
  // Alt goes down first, with its own bit already set in the state, as the event for a modifier
  // key reports it.
  Events events{down(vk_menu, 0, kLeftAlt)};
  for (const char d : digits) {
    // Needs characters '0' to '9', since the digit is used as an offset: '3' gives vk_numpad0 + 3.
    // The digit events carry no character, so the number can come only from the key codes.
    const auto vk = static_cast<std::uint16_t>(vk_numpad0 + (d - '0'));
    events.push_back(down(vk, 0, kLeftAlt));
    events.push_back(up(vk, 0, kLeftAlt));
  }
  // The state no longer has the Alt bit, because Alt is up by now. With `released` left at 0 the
  // decoder must work out the character from the digits alone.
  events.push_back(up(vk_menu, released, numlock_on));
  return events;
}

// One decoder sees the whole sequence, and feed() appends to `keys`, adding none, one or several
// keys for an event.
std::vector<Key> decode(const Events& events) {
  KeyEventDecoder decoder;
  std::vector<Key> keys;
  for (const ConsoleKeyEvent& event : events) {
    // The marker goes in after anything feed() appended for the same event, so an expected list of
    // just kBreak also shows that Ctrl+C left no ordinary key behind.
    if (decoder.feed(event, keys) == KeyEventOutcome::break_key) keys.push_back(kBreak);
  }
  return keys;
}

// One row of a test table; `name` says what the row shows and is printed when it fails.
struct Case {
  const char* name;
  Events events;
  std::vector<Key> keys;
};

// The trace names the case in a failure message, and EXPECT_EQ rather than ASSERT_EQ lets the
// remaining cases run after one fails.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.events), c.keys);
  }
}

// Characters become code page 437 codes, so é is 130 and U+00A0 is 255. Codes 8, 13 and 27 mean
// Backspace, Enter and Escape; the glyphs ◘, ♪ and ← have the same numbers and are expected as N,
// or typing them would edit the line. A character outside the code page still counts as one key,
// while a dead key, whose character is 0, makes nothing. In the repeat case the counts 3 and 0
// give 3 + 1 = 4 keys.
TEST(KeyEvents, CharactersAndEditingKeys) {
  check({
      {"letters, digits and space; releases make nothing",
       join({press('A', u'a'), press('A', u'A', shift_pressed), press('1', u'1'),
             press(vk_space, u' ')}),
       {C('a'), C('A'), C('1'), C(' ')}},
      {"a held key repeats by its count",
       {down('X', u'x', 0, 3), down('X', u'x', 0, 0)},
       {C('x'), C('x'), C('x'), C('x')}},
      {"Enter, from either Enter key",
       join({press(vk_return, u'\r'), press(vk_return, u'\r', enhanced_key)}),
       {C(13), C(13)}},
      {"Backspace, and Ctrl+Backspace's DEL, erase",
       join({press(vk_back, u'\b'), press(vk_back, 0x7F, left_ctrl_pressed)}),
       {C(8), C(8)}},
      {"Escape needs no timeout",
       join({press(vk_escape, 0x1B), press('A', u'a')}),
       {C(27), C('a')}},
      // wine's console on a terminal sends Escape without its character, and
      // ESC ESC as Alt+Escape; Windows itself never passes Alt+Escape on.
      {"Escape by its key alone, and with Alt",
       join({press(vk_escape, 0), press(vk_escape, 0x1B, kLeftAlt)}),
       {C(27), C(27)}},
      {"Tab, Ctrl+Enter and Ctrl+letters type their control codes",
       join({press(vk_tab, u'\t'), press(vk_return, u'\n', left_ctrl_pressed),
             press('A', 0x01, left_ctrl_pressed), press('S', 0x13, right_ctrl_pressed)}),
       {C(9), C(10), C(1), C(19)}},
      {"Shift+Tab is a key without a code", press(vk_tab, u'\t', shift_pressed), {N}},
      {"code page 437 characters",
       join({press(0xDE, u'é'), press(0, u'⌂'), press(0, u'\u00A0')}),
       {C(130), C(127), C(255)}},
      {"the ends of ASCII: U+0001 and ~ type their codes, DEL is Backspace, U+0080 no key of 437",
       join({press(vk_packet, 0x01), press(vk_packet, u'~'), press(vk_packet, 0x7F),
             press(vk_packet, 0x80)}),
       {C(1), C('~'), C(8), N}},
      {"the glyph ♥ is code 3, not the break key", press(vk_packet, u'♥'), {C(3)}},
      {"the glyphs of the editing keys are not editing keys",
       join({press(vk_packet, u'◘'), press(vk_packet, u'♪'), press(vk_packet, u'←')}),
       {N, N, N}},
      {"outside code page 437: one key without a code",
       join({press('E', u'€', kAltGr), press(vk_packet, u'中')}),
       {N, N}},
      {"a dead key alone makes nothing; the character it composes comes next",
       join({press(0xDD, 0), press('E', u'é')}),
       {C(130)}},
  });
}

// High halves run from U+D800 to U+DBFF and low halves from U+DC00 to U+DFFF, and the last cases
// probe both ends of each range. A whole pair is one N, and so is a half without its partner. With
// two high halves and one low half, the first high half stands alone and the second pairs up,
// which makes two keys. A release between the halves must not break the pair, since press() puts
// one there.
TEST(KeyEvents, SurrogatePairsAreOneKey) {
  check({
      {"a pair in two events", {down(vk_packet, 0xD83D), down(vk_packet, 0xDE00)}, {N}},
      {"with releases between the halves",
       join({press(vk_packet, 0xD83D), press(vk_packet, 0xDE00), press('A', u'a')}),
       {N, C('a')}},
      {"a high half without its low half, then a letter",
       {down(vk_packet, 0xD83D), down('A', u'a')},
       {N, C('a')}},
      {"two high halves in a row",
       {down(vk_packet, 0xD83D), down(vk_packet, 0xD83D), down(vk_packet, 0xDE00)},
       {N, N}},
      {"a low half alone", {down(vk_packet, 0xDE00)}, {N}},
      {"a high half before a cursor key",
       {down(vk_packet, 0xD83D), down(vk_up, 0, enhanced_key)},
       {N, N}},
      {"the first high half with the first low half, the last with the last",
       {down(vk_packet, 0xD800), down(vk_packet, 0xDC00), down(vk_packet, 0xDBFF),
        down(vk_packet, 0xDFFF)},
       {N, N}},
      {"U+D7FF is no high half: the low half after it is alone",
       {down(vk_packet, 0xD7FF), down(vk_packet, 0xDC00)},
       {N, N}},
      {"U+E000 is no low half: the high half before it is alone",
       {down(vk_packet, 0xDBFF), down(vk_packet, 0xE000)},
       {N, N}},
  });
}

// With no character in the event, the virtual key code decides. Left arrow gives L only without
// Shift, Ctrl or Alt; cursor, page and function keys up to F12 give N. Of the four presses around
// F1, only F1 and vk_f1 + 11 count, hence two keys. With Ctrl held, a key that normally types
// something is still one N, and the two range cases pin the edges: 0xBA to 0xC0 count, while 0xB9
// and 0xC1 make nothing. Widening a range by one key breaks the second of them.
TEST(KeyEvents, KeysWithoutCharacters) {
  check({
      {"Left arrow, from the cursor block and from the keypad without Num Lock",
       join({press(vk_left, 0, enhanced_key), press(vk_left, 0)}),
       {L, L}},
      {"Left arrow with Shift, Ctrl or Alt has no code",
       join({press(vk_left, 0, enhanced_key | shift_pressed),
             press(vk_left, 0, enhanced_key | left_ctrl_pressed),
             press(vk_left, 0, enhanced_key | left_alt_pressed)}),
       {N, N, N}},
      {"cursor, editing and page keys",
       join({press(vk_up, 0, enhanced_key), press(vk_right, 0, enhanced_key),
             press(vk_down, 0, enhanced_key), press(vk_home, 0, enhanced_key),
             press(vk_end, 0, enhanced_key), press(vk_insert, 0, enhanced_key),
             press(vk_delete, 0, enhanced_key), press(vk_prior, 0, enhanced_key),
             press(vk_next, 0, enhanced_key), press(vk_clear, 0)}),
       {N, N, N, N, N, N, N, N, N, N}},
      {"F1 to F12; the key before F1 and later function keys make nothing",
       join({press(vk_f1 - 1, 0), press(vk_f1, 0), press(vk_f1 + 11, 0), press(vk_f13, 0)}),
       {N, N}},
      {"a held cursor key repeats", {down(vk_left, 0, enhanced_key, 2)}, {L, L}},
      {"the ends of each range of keys that type characters, with Ctrl and no character",
       join({press(vk_space, 0, left_ctrl_pressed), press('0', 0, left_ctrl_pressed),
             press('9', 0, left_ctrl_pressed), press('A', 0, left_ctrl_pressed),
             press('Z', 0, left_ctrl_pressed), press(0xBA, 0, left_ctrl_pressed),
             press(0xC0 /* ` on US keyboards */, 0, left_ctrl_pressed),
             press(0xDB, 0, left_ctrl_pressed), press(0xDF, 0, left_ctrl_pressed),
             press(0xE2, 0, left_ctrl_pressed)}),
       {N, N, N, N, N, N, N, N, N, N}},
      {"the keys beside those ranges, with Ctrl and no character, make nothing",
       join({press(vk_space - 1, 0, left_ctrl_pressed), press('0' - 1, 0, left_ctrl_pressed),
             press('9' + 1, 0, left_ctrl_pressed), press('A' - 1, 0, left_ctrl_pressed),
             press(0xB9, 0, left_ctrl_pressed), press(0xC1, 0, left_ctrl_pressed),
             press(0xDA, 0, left_ctrl_pressed), press(0xE0, 0, left_ctrl_pressed),
             press(0xE1, 0, left_ctrl_pressed), press(0xE3, 0, left_ctrl_pressed)}),
       {}},
      {"Shift, Ctrl, Alt, the lock and Windows keys alone make nothing",
       join({press(vk_shift, 0, shift_pressed), press(vk_control, 0, left_ctrl_pressed),
             press(vk_menu, 0, left_alt_pressed), press(vk_capital, 0), press(vk_numlock, 0),
             press(vk_scroll, 0), press(vk_lwin, 0), press(vk_lshift, 0), press(vk_rmenu, 0),
             press(0x5D /* menu key */, 0)}),
       {}},
  });
}

// Alt hides the character an event carries: Alt+A holds u'a' but is expected as N, and Alt+Enter
// must not end a line. Two kinds of event are exempt. The AltGr pair types its character, so u'²'
// gives 253, and vk_packet events type theirs even with left Alt down. Ctrl+Alt+A without a
// character is a single N, which keeps it apart from AltGr, where a character is present.
TEST(KeyEvents, AltAndAltGr) {
  check({
      {"Alt+letter, Alt+Shift+letter, Alt+digit: one key without a code each",
       join({press('A', u'a', left_alt_pressed),
             press('A', u'A', right_alt_pressed | shift_pressed),
             press('1', u'1', left_alt_pressed)}),
       {N, N, N}},
      {"Alt+Enter and Alt+Backspace are not editing keys",
       join({press(vk_return, u'\r', left_alt_pressed), press(vk_back, u'\b', left_alt_pressed)}),
       {N, N}},
      {"Ctrl+Alt+letter without a character",
       press('A', 0, left_alt_pressed | left_ctrl_pressed),
       {N}},
      {"Ctrl+digit without a character", press('2', 0, left_ctrl_pressed), {N}},
      {"AltGr types characters",
       join({press('Q', u'@', kAltGr), press('7', u'{', kAltGr), press('2', u'²', kAltGr)}),
       {C('@'), C('{'), C(253)}},
      {"an input method's characters, whatever the modifiers",
       join({press(vk_packet, u'é', left_alt_pressed), press(vk_packet, u'Z')}),
       {C(130), C('Z')}},
  });
}

// Digits build a decimal number while Alt is held, and releasing Alt types it modulo 256: 321 -
// 256 = 65 is 'A', and 1000 - 3 * 256 = 232. The digits win over the character on the release, so
// 0233 gives 233 although é is 130. Results 0, 8, 13 and 27 are N. With Num Lock off, End, Page
// Down and Insert stand for 1, 3 and 0. Modifier keys leave the number alone, but another key
// drops it: 6, Sleep, 5 gives 5, not 65. A release without digits types the character it carries,
// if there is one.
TEST(KeyEvents, AltWithTheNumericKeypad) {
  check({
      {"the release carries the character", alt_numpad("130", u'é'), {C(130)}},
      {"the release carries nothing", alt_numpad("130"), {C(130)}},
      {"Alt+3 types ♥, not the break key", alt_numpad("3", u'♥'), {C(3)}},
      {"a leading 0 still means code page 437, not the character the release carries",
       alt_numpad("0233", u'é'),
       {C(233)}},
      {"numbers wrap modulo 256",
       join({alt_numpad("321"), alt_numpad("1000"), alt_numpad("65535")}),
       {C('A'), C(232), C(255)}},
      {"the glyphs of the editing keys and code 0 are no editing keys",
       join({alt_numpad("8"), alt_numpad("13"), alt_numpad("27"), alt_numpad("0"),
             alt_numpad("256")}),
       {N, N, N, N, N}},
      {"keypad 0 and 9, the ends of the digit keys; 9 alone and in 219",
       join({alt_numpad("90"), alt_numpad("9"), alt_numpad("219")}),
       {C('Z'), C(9), C(219)}},
      {"the keys beside keypad 0 and 9 (Sleep, keypad *) are no digits",
       {down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt),
        down(vk_numpad0 - 1, 0, kLeftAlt), down(vk_numpad0 + 5, 0, kLeftAlt), up(vk_menu, 0),
        down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt),
        down(vk_numpad0 + 10, u'*', kLeftAlt), down(vk_numpad0 + 5, 0, kLeftAlt), up(vk_menu, 0)},
       {C(5), N, C(5)}},
      {"with Num Lock off the keypad keys report cursor keys",
       {down(vk_menu, 0, left_alt_pressed), down(vk_end, 0, left_alt_pressed),
        down(vk_next, 0, left_alt_pressed), down(vk_insert, 0, left_alt_pressed), up(vk_menu, 0),
        down(vk_menu, 0, left_alt_pressed), down(vk_clear, 0, left_alt_pressed),
        down(vk_home, 0, left_alt_pressed), up(vk_menu, 0)},
       {C(130), C(57)}},
      {"with Num Lock off: 2, 4 and 6, then 8 and 9, then 3 and 5",
       {down(vk_menu, 0, left_alt_pressed), down(vk_down, 0, left_alt_pressed),
        down(vk_left, 0, left_alt_pressed), down(vk_right, 0, left_alt_pressed), up(vk_menu, 0),
        down(vk_menu, 0, left_alt_pressed), down(vk_up, 0, left_alt_pressed),
        down(vk_prior, 0, left_alt_pressed), up(vk_menu, 0), down(vk_menu, 0, left_alt_pressed),
        down(vk_next, 0, left_alt_pressed), down(vk_clear, 0, left_alt_pressed), up(vk_menu, 0)},
       {C(246), C('Y'), C('#')}},
      {"the ends of the modifier ranges, pressed during a number, do not end it",
       {down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt),
        down(vk_shift, 0, kLeftAlt | shift_pressed), down(vk_menu, 0, kLeftAlt),
        down(vk_lshift, 0, kLeftAlt | shift_pressed), down(vk_rmenu, 0, kLeftAlt),
        down(vk_numpad0 + 5, 0, kLeftAlt), up(vk_menu, 0)},
       {C('A')}},
      {"the keys beside the modifier ranges end a number",
       {down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt),
        down(vk_shift - 1, 0, kLeftAlt), down(vk_numpad0 + 5, 0, kLeftAlt), up(vk_menu, 0),
        down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt),
        down(vk_menu + 1 /* Pause */, 0, kLeftAlt), down(vk_numpad0 + 5, 0, kLeftAlt), up(vk_menu, 0),
        down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt),
        down(vk_lshift - 1, 0, kLeftAlt), down(vk_numpad0 + 5, 0, kLeftAlt), up(vk_menu, 0),
        down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt),
        down(vk_rmenu + 1, 0, kLeftAlt), down(vk_numpad0 + 5, 0, kLeftAlt), up(vk_menu, 0)},
       {C(5), C(5), C(5), C(5)}},
      {"right Alt types numbers too",
       {down(vk_menu, 0, right_alt_pressed | enhanced_key),
        down(vk_numpad0 + 6, 0, right_alt_pressed), down(vk_numpad0 + 5, 0, right_alt_pressed),
        up(vk_menu, 0, enhanced_key)},
       {C('A')}},
      {"Alt's own repeats while held do not end the number",
       {down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt),
        down(vk_menu, 0, kLeftAlt, 4), down(vk_numpad0 + 6, 0, kLeftAlt), up(vk_menu, 0)},
       {C('B')}},
      {"a held keypad digit repeats",
       {down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 1, 0, kLeftAlt, 3), up(vk_menu, 0)},
       {C(111)}},
      {"the cursor block's keys (enhanced) are Alt+keys, not digits",
       {down(vk_menu, 0, kLeftAlt), down(vk_end, 0, kLeftAlt | enhanced_key), up(vk_menu, 0)},
       {N}},
      {"another key abandons the number",
       {down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt), down('A', u'a', kLeftAlt),
        up(vk_menu, 0)},
       {N}},
      {"digits after another key start a new number",
       {down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 9, 0, kLeftAlt), down('A', u'a', kLeftAlt),
        down(vk_numpad0 + 6, 0, kLeftAlt), down(vk_numpad0 + 5, 0, kLeftAlt), up(vk_menu, 0)},
       {N, C('A')}},
      {"Alt pressed and released alone makes nothing", press(vk_menu, 0, left_alt_pressed), {}},
      {"a release of Alt carrying a character without digits types it (a paste)",
       join({{down(vk_menu, 0, left_alt_pressed), up(vk_menu, u'♥')}, {up(vk_menu, u'€')}}),
       {C(3), N}},
      {"keypad digits without Alt type digits", press(vk_numpad0 + 7, u'7', numlock_on), {C('7')}},
      {"keypad digits with Ctrl and Alt are no number",
       {down(vk_menu, 0, left_alt_pressed | left_ctrl_pressed),
        down(vk_numpad0 + 6, 0, left_alt_pressed | left_ctrl_pressed), up(vk_menu, 0)},
       {}},
  });
}

// The break key comes from Ctrl+C or Ctrl+Break and is reported once per key-down: a repeat count
// of 3 still gives one marker, unlike a letter, which would give three keys. It also clears
// whatever was in progress. The 6 typed before Ctrl+C makes nothing when Alt is released, and a
// waiting high surrogate vanishes without the N that an ordinary key after it would bring out.
TEST(KeyEvents, TheBreakKeyIsNoKey) {
  check({
      {"Ctrl+C", join({press('C', 0x03, left_ctrl_pressed), press('A', u'a')}), {kBreak, C('a')}},
      {"Ctrl+C held: once per key-down", {down('C', 0x03, right_ctrl_pressed, 3)}, {kBreak}},
      {"Ctrl+Break", press(vk_cancel, 0, left_ctrl_pressed | enhanced_key), {kBreak}},
      {"Ctrl+C during a keypad number ends the number",
       {down(vk_menu, 0, kLeftAlt), down(vk_numpad0 + 6, 0, kLeftAlt),
        down('C', 0x03, kLeftAlt | left_ctrl_pressed), up(vk_menu, 0)},
       {kBreak}},
      {"Ctrl+C drops a lone high surrogate",
       {down(vk_packet, 0xD83D), down('C', 0x03, left_ctrl_pressed)},
       {kBreak}},
  });
}

}  // namespace
}  // namespace sweet
