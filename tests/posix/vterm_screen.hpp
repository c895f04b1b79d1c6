#pragma once
// A real terminal emulator (libvterm) in-process: feed it the bytes a program
// wrote and read back what a user would see, cell by cell.

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace sweet::test {

struct Colour {
  enum class Kind { default_colour, indexed, rgb };
  Kind kind = Kind::default_colour;
  int index = 0;          // indexed: 0 to 255
  std::uint32_t rgb = 0;  // rgb: 0xRRGGBB
  friend bool operator==(const Colour&, const Colour&) = default;
};

struct SeenCell {
  char32_t ch = U' ';  // a blank (or never written) cell reads as U' '
  Colour fg;
  Colour bg;
  bool blink = false;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // row and column counted from 1.
  SeenCell cell(int row, int column) const;
  // The characters of a row from column 1 to `columns` as UTF-8, trailing blanks kept.
  std::string row_text(int row, int columns) const;
  int cursor_row() const;     // from 1
  int cursor_column() const;  // from 1
  bool cursor_visible() const { return cursor_visible_; }
  // DECAWM as last set by the program (terminals start with it on).
  bool autowrap() const;
  // Every byte fed so far, for checks on the sequences themselves.
  const std::string& log() const { return log_; }
  // Bytes the emulator would answer to the program (e.g. device status reports).
  std::string take_output();

  // Callbacks from libvterm.
  void on_cursor_visible(bool visible) { cursor_visible_ = visible; }

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_;
  int columns_;
  bool cursor_visible_ = true;
  std::string log_;
};

// The palette index a foreground or background reads as, -1 for the default
// colour, -2 for an RGB colour not in the standard sixteen.
int palette_index(const Colour& colour);

}  // namespace sweet::test
