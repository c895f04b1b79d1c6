#include "tests/support/expected_grid_model.hpp"

#include <cstddef>

namespace sweet::test {

ExpectedGrid::ExpectedGrid() : cells_(static_cast<std::size_t>(rows * columns)) {}

void ExpectedGrid::put(int row, int column, std::string_view utf8, int fg, bool blink) {
  for (const char32_t ch : decode_utf8(utf8)) {
    if (column > columns) break;
    auto& c = cells_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
    c = ExpectedCell{ch, fg, 0, blink};
    ++column;
  }
}

void ExpectedGrid::put_background(int row, int column, int count, int bg) {
  for (int c = column; c < column + count && c <= columns; ++c) {
    cells_[static_cast<std::size_t>((row - 1) * columns + c - 1)].bg = bg;
  }
}

void ExpectedGrid::set_cursor(int row, int column, bool visible) {
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_visible_ = visible;
}

const ExpectedCell& ExpectedGrid::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
}

std::u32string decode_utf8(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    out += cp;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace sweet::test
