#include "console/model/line_entry.hpp"

namespace sweet {

namespace {

bool is_character(const Key& key, std::uint8_t code) {
  return key.kind == Key::Kind::character && key.code == code;
}

// One cell back from the cursor, making an outstanding deferred scroll first;
// from column 1 to the last column of the row above, never past (1, 1).
void step_back(Screen& screen) {
  screen.make_deferred_scroll();
  const int row = screen.row();
  const int column = screen.column();
  if (column > 1) {
    screen.move_cursor(row, column - 1);
  } else if (row > 1) {
    screen.move_cursor(row - 1, Screen::width);
  }
}

// Removes the last typed code and blanks its cell, leaving the cursor on it.
void erase_step(Screen& screen, std::string& typed) {
  typed.pop_back();
  erase_cell_behind_cursor(screen);
}

}  // namespace

void erase_cell_behind_cursor(Screen& screen) {
  step_back(screen);
  screen.write_text(" ");
  step_back(screen);
}

Task<std::string> line_entry(Screen& screen, KeySource& keys) {
  std::string typed;
  typed.reserve(max_typed_codes);
  const bool was_visible = screen.cursor_visible();
  screen.show_cursor();

  for (;;) {
    const Key key = co_await keys.next_key();
    if (is_character(key, key_code::enter)) break;
    if (is_character(key, key_code::backspace) || key.kind == Key::Kind::left_arrow) {
      if (!typed.empty()) erase_step(screen, typed);
    } else if (is_character(key, key_code::escape)) {
      while (!typed.empty()) erase_step(screen, typed);
    } else if (typed.size() < max_typed_codes) {
      // Keys without a character code are typed as code 0, a blank cell.
      const char code = key.kind == Key::Kind::character ? static_cast<char>(key.code) : '\0';
      typed.push_back(code);
      screen.write_text(std::string_view(&code, 1));
    }
  }

  if (was_visible) {
    screen.show_cursor();
  } else {
    screen.hide_cursor();
  }
  screen.line_end();
  co_return first_field(typed);
}

std::string first_field(std::string_view typed_line) {
  const std::size_t start = typed_line.find_first_not_of(std::string_view(" \t\n"));
  if (start == std::string_view::npos) return {};
  std::string_view rest = typed_line.substr(start);
  if (rest.front() == '"') {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  return std::string(rest.substr(0, rest.find(',')));
}

}  // namespace sweet
