/*
 * Builds the escape sequence that changes the terminal's pen from one attribute to another,
 * sending only what differs. append_pen() gathers the codes in one string, foreground first, then
 * background, then blinking, and wraps them in a single sequence. When the old pen is not known it
 * starts from a reset and sends both colours, unless the mode is without colour. The colour mode
 * comes in with each call, so nothing is remembered between calls.
 */
#include "console/vt/pen.hpp"

#include <cstdint>
#include <string_view>

#include "console/model/screen.hpp"
#include "console/vt/decimal.hpp"
#include "console/vt/sequences.hpp"

namespace sweet {
namespace {

// The exact colours of the standard sixteen-colour text palette.
constexpr std::uint32_t kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The terminal's colour number for text colour 0 to 7: the terminal counts
// red, green, blue in bits 0, 1, 2, the text palette blue, green, red.
constexpr int ansi_colour(int colour) {
  // Swaps bits 0 and 2 and keeps bit 1: 1 becomes 4, 6 becomes 3, while 0, 2, 5 and 7 stay.
  return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

void append_rgb(std::string& out, int selector, std::uint32_t rgb) {
  append_decimal(out, selector);
  out += ";2;";
  append_decimal(out, static_cast<int>(rgb >> 16));
  out += ';';
  append_decimal(out, static_cast<int>((rgb >> 8) & 0xFF));
  out += ';';
  append_decimal(out, static_cast<int>(rgb & 0xFF));
}

void append_code(std::string& codes, std::string_view code) {
  // No separator before the first code: terminals read an empty parameter as 0, a reset.
  if (!codes.empty()) codes += ';';
  codes += code;
}

// The text palette's light grey and black.
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;

void append_colours(std::string& codes, Attribute attr, Pen old, PenColours colours) {
  const ColourMode mode = colours.mode;
  if (mode == ColourMode::none) return;
  std::string code;
  if (!old || foreground(attr) != foreground(*old)) {
    const int f = foreground(attr);
    // Tested before the mode, so the default code also replaces the RGB form in truecolor.
    if (colours.defaults_are_grey_on_black && f == kLightGrey) {
      code = vt::sgr::kDefaultForeground;
    } else if (mode == ColourMode::truecolor) {
      append_rgb(code, vt::sgr::kForegroundRgb, kPalette[f]);
    } else {
      // Colour 12 takes the bright branch: 12 - 8 = 4, which ansi_colour() turns into 1.
      append_decimal(code, f < 8 ? vt::sgr::kForeground + ansi_colour(f)
                                 : vt::sgr::kBrightForeground + ansi_colour(f - 8));
    }
    append_code(codes, code);
  }
  if (!old || background(attr) != background(*old)) {
    const int b = background(attr);
    // The string may still hold the foreground's code.
    code.clear();
    if (colours.defaults_are_grey_on_black && b == kBlack) {
      code = vt::sgr::kDefaultBackground;
    } else if (mode == ColourMode::truecolor) {
      append_rgb(code, vt::sgr::kBackgroundRgb, kPalette[b]);
    } else {
      append_decimal(code, vt::sgr::kBackground + ansi_colour(b));
    }
    append_code(codes, code);
  }
}

}  // namespace

ColourMode colour_mode_from_environment(const char* colorterm, const char* no_color) {
  // An empty no_color counts as unset; otherwise it wins over colorterm.
  if (no_color != nullptr && no_color[0] != '\0') return ColourMode::none;
  if (colorterm != nullptr) {
    const std::string_view value = colorterm;
    if (value == "truecolor" || value == "24bit") return ColourMode::truecolor;
  }
  return ColourMode::palette16;
}

void append_pen(std::string& out, Attribute attr, Pen old, PenColours colours) {
  // False for an unknown pen, as the reset already ends blinking.
  const bool was_blinking = old && blinking(*old);
  std::string codes;
  if (!old) codes = vt::sgr::kReset;
  append_colours(codes, attr, old, colours);
  if (blinking(attr) && !was_blinking) {
    append_code(codes, vt::sgr::kBlinkOn);
  } else if (!blinking(attr) && was_blinking) {
    append_code(codes, vt::sgr::kBlinkOff);
  }
  // Without codes the sequence would itself be a reset.
  if (codes.empty()) return;
  out += vt::kCsi;
  out += codes;
  out += 'm';
}

}  // namespace sweet
