#include "tests/support/program_grids.hpp"

#include <algorithm>
#include <functional>
#include <utility>

namespace sweet::test {

ExpectedGrid titled() {
  ExpectedGrid g;
  g.put(1, 26, kTitle, kLightRed);
  return g;
}

void put_prompt(ExpectedGrid& g, int row, const char* prompt, const std::string& name,
                int name_colour) {
  g.put(row, 1, prompt, kYellow);
  g.put(row, 9, name, name_colour);
}

void put_result(ExpectedGrid& g, int row, const std::string& a, const std::string& b,
                const std::string& score) {
  int col = 1;
  for (const auto& [text, colour] :
       std::vector<std::pair<std::string, int>>{{a, kCyan},
                                                {" & ", kLightBlue},
                                                {b, kCyan},
                                                {" : ", kLightBlue},
                                                {score + "%", kLightGreen}}) {
    g.put(row, col, text, colour);
    col += static_cast<int>(decode_utf8(text).size());
  }
}

ExpectedGrid second_name_asked_again() {
  ExpectedGrid g = titled();
  put_prompt(g, 3, "Name 1: ", "Alice");
  put_prompt(g, 4, "Name 2: ", "");
  g.put(5, 1, "*** Please enter both names", kRed);
  put_prompt(g, 6, "Name 2: ", "Bob", kGrey);
  put_result(g, 8, "Alice", "Bob", "54");
  g.put(10, 1, "Name 1: ", kYellow);
  g.set_cursor(10, 9);
  return g;
}

ExpectedGrid alice_and_bob() {
  ExpectedGrid g = titled();
  put_prompt(g, 3, "Name 1: ", "Alice");
  put_prompt(g, 4, "Name 2: ", "Bob");
  put_result(g, 6, "Alice", "Bob", "54");
  g.put(8, 1, "Name 1: ", kYellow);
  g.set_cursor(8, 9);
  return g;
}

ExpectedGrid name_of_xs(int typed) {
  ExpectedGrid g = titled();
  put_prompt(g, 3, "Name 1: ", std::string(std::min(typed, 72), 'x'));
  for (int left = typed - 72, row = 4; left > 0; left -= 80, ++row) {
    g.put(row, 1, std::string(std::min(left, 80), 'x'), kGreen);
  }
  const int end = 9 + typed;
  g.set_cursor(3 + (end - 1) / 80, (end - 1) % 80 + 1);
  return g;
}

ExpectedGrid name_at_the_limit() {
  return name_of_xs(kLongestName);
}

ExpectedGrid while_typing_ali() {
  ExpectedGrid g = alice_and_bob();
  g.put(8, 9, "Ali", kGreen);
  g.set_cursor(8, 12);
  return g;
}

ExpectedGrid both_empty_after_alice_and_bob() {
  ExpectedGrid g = alice_and_bob();
  g.put(9, 1, "Name 2: ", kYellow);
  g.set_cursor(10, 1);
  return g;
}

std::string first_name(int c) {
  return "Ann" + std::to_string(c);
}

namespace {

using Line = std::function<void(ExpectedGrid&, int row)>;

// The title and `cycles` cycles, a line each, every line drawing itself on
// the row it is given.
std::vector<Line> cycle_lines(int cycles, std::string (*name)(int)) {
  std::vector<Line> lines;
  lines.push_back([](ExpectedGrid& g, int row) { g.put(row, 26, kTitle, kLightRed); });
  lines.push_back([](ExpectedGrid&, int) {});
  for (int c = 0; c < cycles; ++c) {
    const std::string a = name(c);
    lines.push_back([a](ExpectedGrid& g, int row) { put_prompt(g, row, "Name 1: ", a); });
    lines.push_back([](ExpectedGrid& g, int row) { put_prompt(g, row, "Name 2: ", "Kim"); });
    lines.push_back([](ExpectedGrid&, int) {});
    lines.push_back([a](ExpectedGrid& g, int row) { put_result(g, row, a, "Kim", "00"); });
    lines.push_back([](ExpectedGrid&, int) {});
  }
  return lines;
}

// The last 24 lines from row 1 on, the cursor after the prompt of the last.
ExpectedGrid last_lines(const std::vector<Line>& lines) {
  const int first = std::max(0, static_cast<int>(lines.size()) - 24);
  ExpectedGrid g;
  for (int i = first; i < static_cast<int>(lines.size()); ++i)
    lines[static_cast<std::size_t>(i)](g, i - first + 1);
  g.set_cursor(static_cast<int>(lines.size()) - first, 9);
  return g;
}

}  // namespace

ExpectedGrid after_cycles(int cycles, std::string (*name)(int)) {
  std::vector<Line> lines = cycle_lines(cycles, name);
  lines.push_back([](ExpectedGrid& g, int row) { g.put(row, 1, "Name 1: ", kYellow); });
  return last_lines(lines);
}

ExpectedGrid at_second_name(int cycles, const std::string& first) {
  std::vector<Line> lines = cycle_lines(cycles, first_name);
  lines.push_back([first](ExpectedGrid& g, int row) { put_prompt(g, row, "Name 1: ", first); });
  lines.push_back([](ExpectedGrid& g, int row) { g.put(row, 1, "Name 2: ", kYellow); });
  return last_lines(lines);
}

std::string typed_cycles(int cycles, std::string (*name)(int)) {
  std::string keys;
  for (int c = 0; c < cycles; ++c) keys += name(c) + "\rKim\r";
  return keys;
}

std::string long_first_name(int c) {
  return "Ann" + std::to_string(c) + std::string(40, 'n');
}

ExpectedGrid long_names_cycle() {
  ExpectedGrid g = titled();
  put_prompt(g, 3, "Name 1: ", kLongName);
  put_prompt(g, 4, "Name 2: ", "Bob");
  put_result(g, 6, kLongName, "Bob", "39");
  g.put(8, 1, "Name 1: ", kYellow);
  g.set_cursor(8, 9);
  return g;
}

std::vector<FoldedRow> folded_rows(const ExpectedGrid& g, int width) {
  std::vector<FoldedRow> lines;
  for (int r = 1; r <= ExpectedGrid::rows; ++r) {
    int reach = r == g.cursor_row() ? g.cursor_column() : 0;
    for (int c = 1; c <= ExpectedGrid::columns; ++c) {
      if (g.cell(r, c).ch != U' ' || g.cell(r, c).bg != 0) reach = std::max(reach, c);
    }
    for (int s = 0; s == 0 || s * width < reach; ++s) lines.push_back(FoldedRow{r, s});
  }
  return lines;
}

ExpectedGrid folded_view(const ExpectedGrid& g, const std::vector<FoldedRow>& lines, int rows,
                         int width, int first) {
  ExpectedGrid view;
  int cursor_line = -1;
  for (int t = 1; t <= rows; ++t) {
    const std::size_t line = static_cast<std::size_t>(first + t - 1);
    if (line >= lines.size()) break;
    const auto [row, segment] = lines[line];
    for (int c = 1; c <= width && segment * width + c <= ExpectedGrid::columns; ++c) {
      const ExpectedCell& cell = g.cell(row, segment * width + c);
      if (cell.ch != U' ') view.put(t, c, utf8(cell.ch), cell.fg, cell.blink);
    }
    if (row == g.cursor_row() && segment == (g.cursor_column() - 1) / width) cursor_line = t;
  }
  view.set_cursor(cursor_line, (g.cursor_column() - 1) % width + 1, g.cursor_visible());
  return view;
}

std::string utf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

}  // namespace sweet::test
