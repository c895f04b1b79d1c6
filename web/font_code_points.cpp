// Prints the code points the page's font must have, one in hexadecimal a
// line: the glyph of every byte the program can show (those shown as a
// space give the space). The terminal draws its cursor as a box of colour
// over the cell, with the cell's own glyph, so the cursor adds none.
#include <cstdint>
#include <cstdio>
#include <set>

#include "console/model/cp437.hpp"

int main() {
  std::set<char32_t> code_points;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    code_points.insert(sweet::shows_as_space(b) ? U' ' : sweet::cp437_code_point(b));
  }
  for (const char32_t cp : code_points) std::printf("%04X\n", static_cast<unsigned>(cp));
  return 0;
}
