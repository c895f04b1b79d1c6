/*
 * Runs libvterm as an in-process terminal and turns its state into plain values for tests to
 * compare. Bytes enter through feed, which records them in the log before the emulator parses
 * them; cells and cursor position are then read from libvterm on demand, while cursor visibility
 * arrives by callback and autowrap is worked out from the log. Positions count from 1 outside and
 * from 0 inside libvterm.
 */
#include "tests/posix/vterm_screen.hpp"

#include <vterm.h>

#include <stdexcept>

namespace sweet::test {
namespace {

Colour to_colour(const VTermColor& c, bool is_fg) {
  Colour out;
  // Tested first because a default colour still carries an indexed or RGB type in libvterm and
  // would otherwise be reported as that concrete colour.
  if ((is_fg && VTERM_COLOR_IS_DEFAULT_FG(&c)) || (!is_fg && VTERM_COLOR_IS_DEFAULT_BG(&c))) {
    return out;
  }
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.kind = Colour::Kind::indexed;
    out.index = c.indexed.idx;
  } else {
    out.kind = Colour::Kind::rgb;
    out.rgb = (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
  }
  return out;
}

int settermprop(VTermProp prop, VTermValue* val, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<VtermScreen*>(user)->on_cursor_visible(val->boolean);
  return 1;
}

// libvterm keeps the pointer to this table, so it needs static lifetime; the callbacks left null
// are skipped.
const VTermScreenCallbacks callbacks = [] {
  VTermScreenCallbacks cb{};
  cb.settermprop = settermprop;
  return cb;
}();

// The lead byte carries the top bits and each following byte six more: U+2190 becomes E2 86 90.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Blue is entry 1 and red entry 4, so positions here differ from the terminal's own indexed
// colours, where 1 is red.
constexpr std::uint32_t kStandardPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace

VtermScreen::VtermScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  // Frees the screen obtained from it too, so screen_ needs no release.
  vterm_free(vt_);
}

void VtermScreen::feed(std::string_view bytes) {
  log_.append(bytes);
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  vterm_screen_flush_damage(screen_);
}

SeenCell VtermScreen::cell(int row, int column) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  SeenCell out;
  out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.fg = to_colour(c.fg, true);
  out.bg = to_colour(c.bg, false);
  out.blink = c.attrs.blink != 0;
  return out;
}

std::string VtermScreen::row_text(int row, int columns) const {
  std::string out;
  for (int col = 1; col <= columns; ++col) append_utf8(out, cell(row, col).ch);
  return out;
}

int VtermScreen::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// The later sequence wins, and one split across two feeds is still found because the log joins
// them.
bool VtermScreen::autowrap() const {
  const auto off = log_.rfind("\x1b[?7l");
  const auto on = log_.rfind("\x1b[?7h");
  if (off == std::string::npos) return true;
  return on != std::string::npos && on > off;
}

std::string VtermScreen::take_output() {
  std::string out(vterm_output_get_buffer_current(vt_), '\0');
  // Reading drains the buffer, so a second call returns only newer replies.
  out.resize(vterm_output_read(vt_, out.data(), out.size()));
  return out;
}

int palette_index(const Colour& colour) {
  switch (colour.kind) {
    case Colour::Kind::default_colour:
      return -1;
    case Colour::Kind::indexed:
      return colour.index;
    case Colour::Kind::rgb:
      for (int i = 0; i < 16; ++i) {
        if (kStandardPalette[i] == colour.rgb) return i;
      }
      return -2;
  }
  return -2;
}

}  // namespace sweet::test
