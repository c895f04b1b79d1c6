// The page's end-to-end scenarios as JSON, for the browser test
// (page_test.mjs): the keys a user types and, after each step, the screens
// the page's terminal may show, made from the same expected grids as the
// tests on a terminal. Run under node:
//
//   page_scenarios list                      the scenarios' names, one a line
//   page_scenarios NAME COLUMNS ROWS         one scenario for a terminal of that size
//
// Keys are tokens: {"text": "..."} typed as such, {"press": "Enter"} (or
// Backspace, Escape), {"ctrl": "c"} (or "z"). Colours are the terminal's numbers the
// renderer sends for each text colour.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/expected_colour.hpp"
#include "tests/support/printable_bytes.hpp"
#include "tests/support/program_grids.hpp"

namespace sweet::test {
namespace {

std::string quoted(std::string_view text) {
  return "\"" + printable_bytes(text) + "\"";
}

int terminal_colour(int text_colour) {
  return expected_colour(ColourMode::palette16, text_colour);
}

// A screen of `rows` x `columns` cells, `at(row, column)` each, and the cursor.
std::string json(int rows, int columns, const std::function<ExpectedCell(int, int)>& at,
                 int cursor_row, int cursor_column, bool cursor_visible) {
  std::string text = "[";
  std::string fg = "[";
  std::string bg = "[";
  std::string blink = "[";
  for (int r = 1; r <= rows; ++r) {
    std::string row;
    std::string fgs;
    std::string bgs;
    std::string blinks;
    for (int c = 1; c <= columns; ++c) {
      const ExpectedCell cell = at(r, c);
      row += utf8(cell.ch);
      const std::string sep = c > 1 ? "," : "";
      fgs += sep + std::to_string(terminal_colour(cell.fg));
      bgs += sep + std::to_string(terminal_colour(cell.bg));
      blinks += cell.blink ? '1' : '0';
    }
    const std::string sep = r > 1 ? "," : "";
    text += sep + quoted(row);
    fg += sep + "[" + fgs + "]";
    bg += sep + "[" + bgs + "]";
    blink += sep + quoted(blinks);
  }
  return "{\"text\":" + text + "],\"fg\":" + fg + "],\"bg\":" + bg + "],\"blink\":" + blink +
         "],\"cursor\":[" + std::to_string(cursor_row) + "," + std::to_string(cursor_column) + "," +
         (cursor_visible ? "true" : "false") + "]}";
}

std::string json(const ExpectedGrid& g) {
  return json(
      ExpectedGrid::rows, ExpectedGrid::columns, [&g](int r, int c) { return g.cell(r, c); },
      g.cursor_row(), g.cursor_column(), g.cursor_visible());
}

// What a terminal taller than the grid shows of its folded lines from line
// `first` (from 0) on: each line's cells as folded_view puts them, blank
// lines below the last.
std::string taller_json(const ExpectedGrid& g, const std::vector<FoldedRow>& lines, int rows,
                        int width, int first) {
  int cursor_line = -1;
  for (int t = 1; t <= rows; ++t) {
    const std::size_t line = static_cast<std::size_t>(first + t - 1);
    if (line >= lines.size()) break;
    const auto [row, segment] = lines[line];
    if (row == g.cursor_row() && segment == (g.cursor_column() - 1) / width) cursor_line = t;
  }
  const auto at = [&](int t, int c) {
    const std::size_t line = static_cast<std::size_t>(first + t - 1);
    if (line >= lines.size()) return ExpectedCell{};
    const auto [row, segment] = lines[line];
    const int column = segment * width + c;
    if (column > ExpectedGrid::columns || g.cell(row, column).ch == U' ') return ExpectedCell{};
    return g.cell(row, column);
  };
  return json(rows, width, at, cursor_line, (g.cursor_column() - 1) % width + 1,
              g.cursor_visible());
}

// Keys as the tests on a terminal write them: Enter '\r', Backspace 0x7f,
// Escape 0x1b, Ctrl+C 0x03, Ctrl+Z 0x1a, everything else typed as text.
std::string key_tokens(std::string_view keys) {
  std::string out = "[";
  std::string text;
  const auto token = [&out](const std::string& t) { out += (out.size() > 1 ? "," : "") + t; };
  const auto flush = [&] {
    if (!text.empty()) token("{\"text\":" + quoted(text) + "}");
    text.clear();
  };
  for (const char ch : keys) {
    switch (ch) {
      case '\r': flush(); token("{\"press\":\"Enter\"}"); break;
      case '\x7f': flush(); token("{\"press\":\"Backspace\"}"); break;
      case '\x1b': flush(); token("{\"press\":\"Escape\"}"); break;
      case '\x03': flush(); token("{\"ctrl\":\"c\"}"); break;
      case '\x1a': flush(); token("{\"ctrl\":\"z\"}"); break;
      default: text += ch;
    }
  }
  flush();
  return out + "]";
}

struct Size {
  int columns;
  int rows;
};

// The screens a terminal of `size` may show of `g`: the grid itself when it
// holds all 25 rows and 80 columns, otherwise any band of its folded lines
// (more lines than the grid's rows on a narrow terminal taller than it).
std::string screens(const ExpectedGrid& g, Size size) {
  if (size.columns >= ExpectedGrid::columns && size.rows >= ExpectedGrid::rows) {
    return "[" + json(g) + "]";
  }
  const std::vector<FoldedRow> lines = folded_rows(g, size.columns);
  std::string out = "[";
  for (int first = 0; first < static_cast<int>(lines.size()); ++first) {
    if (first > 0) out += ",";
    out += size.rows > ExpectedGrid::rows
               ? taller_json(g, lines, size.rows, size.columns, first)
               : json(folded_view(g, lines, size.rows, size.columns, first));
  }
  return out + "]";
}

struct Step {
  std::string keys;
  ExpectedGrid screen;
  bool ended = false;
  // Text of the screen selected (with the mouse) before the keys.
  bool select_first = false;
  // The keyboard's focus taken from the terminal (another window or a
  // click elsewhere) and given back before the keys.
  bool focus_away_first = false;
  // The right mouse button clicked on the screen (for the browser's menu)
  // before the keys, after the selection if there is one; then, with
  // click_after_menu, the left one at the same place (back to typing after
  // the menu's Copy).
  bool right_click_first = false;
  bool click_after_menu = false;
};

struct Scenario {
  std::string name;
  // The page's size in CSS pixels; 0 for the tests' usual window.
  int width = 0;
  int height = 0;
  std::function<std::vector<Step>()> steps;
  // For the error program: its mode, and the report it ends with.
  const ReportCase* report = nullptr;
};

ExpectedGrid first_prompt() {
  ExpectedGrid g = titled();
  g.put(3, 1, "Name 1: ", kYellow);
  g.set_cursor(3, 9);
  return g;
}

ExpectedGrid typed_at_first_prompt(const std::string& name) {
  ExpectedGrid g = titled();
  put_prompt(g, 3, "Name 1: ", name);
  g.set_cursor(3, 9 + static_cast<int>(decode_utf8(name).size()));
  return g;
}

// The floating-point error modes rely on exception flags WebAssembly lacks.
bool reported_in_webassembly(const ReportCase& c) {
  const std::string_view mode = c.mode;
  return mode != "divide" && mode != "overflow" && mode != "two";
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> all = {
      {"FirstCycle", 0, 0,
       [] {
         return std::vector<Step>{{"", first_prompt()}, {"Alice\rBob\r", alice_and_bob()}};
       }},
      {"WarningAndReprompt", 0, 0,
       [] { return std::vector<Step>{{"Alice\r\rBob\r", second_name_asked_again()}}; }},
      {"ScrollingAtTheBottom", 0, 0,
       [] {
         return std::vector<Step>{{typed_cycles(4), after_cycles(4)},
                                  {typed_cycles(10).substr(typed_cycles(4).size()),
                                   after_cycles(10)}};
       }},
      {"LongNameAcrossTheRowStart", 0, 0,
       [] {
         return std::vector<Step>{{std::string(72, 'x'), name_of_xs(72)},
                                  {"x", name_of_xs(73)},
                                  {"\x7f\x7f", name_of_xs(71)},
                                  {"\x7f", name_of_xs(70)},
                                  {std::string(90, 'x'), name_of_xs(160)},
                                  {"\x1b", name_of_xs(0)},
                                  {"Bo", typed_at_first_prompt("Bo")}};
       }},
      {"AtMost255Characters", 0, 0,
       [] {
         ExpectedGrid edited = name_at_the_limit();
         edited.put(6, 23, "y", kGreen);
         return std::vector<Step>{{std::string(260, 'x'), name_at_the_limit()},
                                  {"\x7fyz", edited}};
       }},
      {"CodePage437Characters", 0, 0,
       [] {
         // é and ♥ are their code page 437 codes; the euro sign has none: one
         // blank. Ctrl+Z suspends nothing in a page: it types code 26, its glyph.
         return std::vector<Step>{
             {"\u00e9\u2665A\u20acB\x1a", typed_at_first_prompt("\u00e9\u2665A B\u2192")}};
       }},
      // A character beyond the first 65536 (two UTF-16 halves in the
      // browser) is one character with no code page 437 code: one blank.
      {"CharacterBeyondTheBasicPlane", 0, 0,
       [] {
         return std::vector<Step>{{"Zo\u00eb\U0001F600B", typed_at_first_prompt("Zo\u00eb B")}};
       }},
      // Spaces typed stay spaces, also two in a row and one at the end (an
      // engine's editing may hold them in the typing area as no-break
      // spaces, another character, code 255).
      // A name of spaces alone is no name.
      {"SpacesAreNoName", 0, 0,
       [] {
         ExpectedGrid g = titled();
         put_prompt(g, 3, "Name 1: ", "  ");
         put_prompt(g, 4, "Name 2: ", "Bob");
         g.put(5, 1, "*** Please enter both names", kRed);
         g.put(6, 1, "Name 1: ", kYellow);
         g.set_cursor(6, 9);
         return std::vector<Step>{{"  \rBob\r", g}};
       }},
      // A name half typed when the focus leaves goes on where it was.
      {"FocusLeavesAndComesBack", 0, 0,
       [] {
         return std::vector<Step>{{"Al", typed_at_first_prompt("Al")},
                                  {"ice", typed_at_first_prompt("Alice"), false, false, true}};
       }},
      // A right click on the screen, with some of it selected or none,
      // between two keys of a name: the name goes on.
      {"RightClickWhileTyping", 0, 0,
       [] {
         return std::vector<Step>{{"Al", typed_at_first_prompt("Al")},
                                  {"ic", typed_at_first_prompt("Alic"), false, false, false, true},
                                  {"e", typed_at_first_prompt("Alice"), false, true, false, true, true}};
       }},
      {"CtrlCEndsAtOnce", 0, 0,
       [] {
         return std::vector<Step>{{"Alice\rBob\rAli", while_typing_ali()},
                                  {"\x03", while_typing_ali(), true}};
       }},
      // Ctrl+C with text selected copies it: the program goes on.
      {"CtrlCWithTextSelectedCopies", 0, 0,
       [] {
         ExpectedGrid typed = alice_and_bob();
         typed.put(8, 9, "Al", kGreen);
         typed.set_cursor(8, 11);
         return std::vector<Step>{{"Alice\rBob\r", alice_and_bob()},
                                  {"\x03" "Al", typed, false, true}};
       }},
      {"BothNamesEmptyEnd", 0, 0,
       [] {
         return std::vector<Step>{{"Alice\rBob\r\r\r", both_empty_after_alice_and_bob(), true}};
       }},
      // A window so narrow that the smallest font leaves fewer than 80
      // columns: the rows fold, and the band follows the cursor.
      {"NarrowWindowFolds", 200, 300,
       [] {
         return std::vector<Step>{{std::string(kLongName) + "\rBob\r", long_names_cycle()},
                                  {std::string(40, 'x'), [] {
                                     ExpectedGrid g = long_names_cycle();
                                     g.put(8, 9, std::string(40, 'x'), kGreen);
                                     g.set_cursor(8, 49);
                                     return g;
                                   }()}};
       }},
  };
  for (const ReportCase& c : kReportCases) {
    if (!reported_in_webassembly(c)) continue;
    Scenario s{std::string("ErrorReport.") + c.mode, 0, 0, [] { return std::vector<Step>{}; }, &c};
    all.push_back(s);
  }
  return all;
}

std::string scenario_json(const Scenario& s, Size size) {
  std::string out = "{\"name\":" + quoted(s.name);
  if (s.report != nullptr) {
    out += ",\"program\":\"error_program.js\",\"arguments\":[" + quoted(s.report->mode) +
           "],\"report\":{\"row\":" + std::to_string(s.report->row) +
           ",\"pattern\":" + quoted(s.report->report) +
           ",\"fg\":" + std::to_string(terminal_colour(kGrey)) + "}";
  }
  if (s.width > 0) {
    out += ",\"viewport\":{\"width\":" + std::to_string(s.width) +
           ",\"height\":" + std::to_string(s.height) + "}";
  }
  out += ",\"steps\":[";
  bool first = true;
  for (const Step& step : s.steps()) {
    if (!first) out += ",";
    first = false;
    out += "{\"keys\":" + key_tokens(step.keys) + ",\"ended\":" + (step.ended ? "true" : "false") +
           ",\"selectFirst\":" + (step.select_first ? "true" : "false") +
           ",\"focusAwayFirst\":" + (step.focus_away_first ? "true" : "false") +
           ",\"rightClickFirst\":" + (step.right_click_first ? "true" : "false") +
           ",\"clickAfterMenu\":" + (step.click_after_menu ? "true" : "false") +
           ",\"screens\":" + screens(step.screen, size) + "}";
  }
  return out + "]}";
}

}  // namespace
}  // namespace sweet::test

int main(int argc, char** argv) {
  using namespace sweet::test;
  const std::vector<Scenario> all = scenarios();
  if (argc == 2 && std::string_view(argv[1]) == "list") {
    for (const Scenario& s : all) std::printf("%s\n", s.name.c_str());
    return 0;
  }
  if (argc == 4) {
    const Size size{std::atoi(argv[2]), std::atoi(argv[3])};
    for (const Scenario& s : all) {
      if (std::string_view(argv[1]) == s.name && size.columns > 0 && size.rows > 0) {
        std::printf("%s\n", scenario_json(s, size).c_str());
        return 0;
      }
    }
  }
  std::fputs("usage: page_scenarios list | NAME COLUMNS ROWS\n", stderr);
  return 2;
}
