#pragma once
// The VT/xterm control sequences the renderer sends, each spelled once, with
// the byte length of those that carry numbers, so costs are counted from the
// same facts the bytes are built from.

#include <string>
#include <string_view>

#include "console/vt/decimal.hpp"

namespace sweet::vt {

inline constexpr std::string_view kCsi = "\x1b[";

// Synchronized output: the terminal shows what comes between at once.
inline constexpr std::string_view kSyncBegin = "\x1b[?2026h";
inline constexpr std::string_view kSyncEnd = "\x1b[?2026l";
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kCursorHide = "\x1b[?25l";
inline constexpr std::string_view kCursorShow = "\x1b[?25h";
// Erases every cell of the terminal in the pen's background.
inline constexpr std::string_view kEraseAll = "\x1b[2J";
// The pen back to the terminal's default colours.
inline constexpr std::string_view kSgrReset = "\x1b[0m";
// The scroll region back to the whole terminal.
inline constexpr std::string_view kRegionReset = "\x1b[r";
// The cursor's colour: light grey (OSC 12), and back to the terminal's own
// (OSC 112). Terminals that do not know them ignore them, except
// rxvt-unicode, which shows a stray backslash (TerminalKind leaves both out there).
inline constexpr std::string_view kCursorColourGrey = "\x1b]12;rgb:aa/aa/aa\x1b\\";
inline constexpr std::string_view kCursorColourReset = "\x1b]112\x1b\\";

// SGR parameters.
namespace sgr {
inline constexpr std::string_view kReset = "0";
inline constexpr std::string_view kBlinkOn = "5";
inline constexpr std::string_view kBlinkOff = "25";
inline constexpr int kForeground = 30;        // + terminal colour 0 to 7
inline constexpr int kBrightForeground = 90;  // + terminal colour 0 to 7
inline constexpr int kBackground = 40;        // + terminal colour 0 to 7
inline constexpr int kForegroundRgb = 38;     // ;2;r;g;b
inline constexpr int kBackgroundRgb = 48;     // ;2;r;g;b
inline constexpr std::string_view kDefaultForeground = "39";
inline constexpr std::string_view kDefaultBackground = "49";
}  // namespace sgr

// CSI n final with its count left out when it is 1: CUU A, CUD B, CUF C,
// CUB D, CHA G, VPA d.
inline int counted_length(int n) {
  return n == 1 ? 3 : 3 + decimal_digits(n);
}
inline void append_counted(std::string& out, int n, char final) {
  out += kCsi;
  if (n != 1) append_decimal(out, n);
  out += final;
}

// CUP: CSI line ; column H, each parameter left out when it is 1.
inline int position_length(int line, int column) {
  int length = 3;
  if (line != 1) length += decimal_digits(line);
  if (column != 1) length += 1 + decimal_digits(column);
  return length;
}
inline void append_position(std::string& out, int line, int column) {
  out += kCsi;
  if (line != 1) append_decimal(out, line);
  if (column != 1) {
    out += ';';
    append_decimal(out, column);
  }
  out += 'H';
}

// DECSTBM: the scroll region from line 1 to `bottom`.
inline void append_region(std::string& out, int bottom) {
  out += kCsi;
  out += "1;";
  append_decimal(out, bottom);
  out += 'r';
}

}  // namespace sweet::vt
