#include "tests/windows/console_snapshot.hpp"

#include <cstdio>

#include "tests/support/program_grids.hpp"

namespace sweet::test {
namespace {

void append_utf8(std::string& out, char16_t ch) {
  out += utf8(ch);
}

}  // namespace

std::string row_text(const ConsoleSnapshot& s, int row) {
  int last = s.window_columns;
  while (last > 0 && s.cell(row, last).ch == u' ') --last;
  std::string out;
  for (int c = 1; c <= last; ++c) append_utf8(out, s.cell(row, c).ch);
  return out;
}

std::string describe(const ConsoleSnapshot& s) {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "buffer %dx%d, window %dx%d at (%d,%d), cursor (%d,%d) %s size %d, "
                "attribute 0x%02X, input mode 0x%X, output mode 0x%X\n",
                s.buffer_columns, s.buffer_rows, s.window_columns, s.window_rows, s.window_left,
                s.window_top, s.cursor_column, s.cursor_row,
                s.cursor_visible ? "visible" : "hidden", s.cursor_size, s.text_attribute,
                static_cast<unsigned>(s.input_mode), static_cast<unsigned>(s.output_mode));
  std::string out = buf;
  for (int r = 1; r <= s.window_rows; ++r) out += "|" + row_text(s, r) + "\n";
  return out;
}

}  // namespace sweet::test
