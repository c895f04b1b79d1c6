// Bytes per key while names are typed and corrected, as a user types them:
// one key at a time, each waited for until its effect shows on the screen,
// then the bytes the terminal received for it are counted. The program runs
// the key script beside the floor, which echoes a character as itself and
// erases with BS, blank, BS. Enter is not counted: what follows it (the next
// prompt, the result line) is the program's own and has no floor here.

#include "bench/typing_bytes.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/pty_bench.hpp"

namespace sweet::bench {
namespace {

using sweet::test::palette_index;

// Four cycles of names, each ended by Enter: typos fixed with Backspace
// (\177), names given up with Escape (\033) and typed again, accented
// letters (UTF-8). Four cycles stay above the bottom of the window, so no
// Enter scrolls.
constexpr std::array<std::string_view, 8> kNames = {
    "Alcie\177\177\177ice",
    "Bob",
    "Jonathan Smiht\177\177th",
    "Mary Ann\033Marianne",
    "Ren\303\251e",
    "Christohp\177\177pher Robin",
    "Zo\303\253",
    "Lucas Oliver\033Luke",
};
constexpr int kGreen = 2;  // the colour names are echoed in

enum Kind { printable, backspace, escape, kinds };

// One key of the script: a whole UTF-8 character, Backspace or Escape.
struct Key {
  Kind kind;
  std::string bytes;
};

std::vector<Key> keys_of(std::string_view typed) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < typed.size();) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    if (c == 0x7f || c == 0x1b) {
      keys.push_back({c == 0x7f ? backspace : escape, std::string(1, typed[i])});
      ++i;
      continue;
    }
    const std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    keys.push_back({printable, std::string(typed.substr(i, length))});
    i += length;
  }
  return keys;
}

// The name being typed: where it starts, what stands before it on the row,
// and the characters it shows now.
struct Field {
  int row = 0;
  int column = 0;
  std::string before;
  std::vector<std::string> shown;
  std::size_t widest = 0;  // cells ever used by this name, blank again once erased

  // A new name starts where the cursor waits.
  static Field at_cursor(const VtermScreen& s) {
    Field f;
    f.row = s.cursor_row();
    f.column = s.cursor_column();
    f.before = s.row_text(f.row, f.column - 1);
    return f;
  }

  void apply(const Key& key) {
    if (key.kind == printable) {
      shown.push_back(key.bytes);
      widest = std::max(widest, shown.size());
    } else if (key.kind == backspace) {
      if (!shown.empty()) shown.pop_back();
    } else {
      shown.clear();
    }
  }

  bool on(const VtermScreen& s) const {
    const int length = static_cast<int>(shown.size());
    if (!s.cursor_visible() || s.cursor_row() != row || s.cursor_column() != column + length) {
      return false;
    }
    std::string want = before;
    for (const std::string& c : shown) want += c;
    want.append(widest - shown.size(), ' ');
    if (s.row_text(row, column - 1 + static_cast<int>(widest)) != want) return false;
    for (int i = 0; i < length; ++i) {
      if (palette_index(s.cell(row, column + i).fg) != kGreen) return false;
    }
    return true;
  }
};

// Where a subject starts its next name after Enter ended name `ended`.
using NextName = std::function<bool(const VtermScreen&, int row, std::size_t ended)>;

struct Tally {
  std::array<std::size_t, kinds> keys{};
  std::array<std::size_t, kinds> bytes{};
  std::size_t erased_by_escape = 0;

  std::size_t all_keys() const { return keys[printable] + keys[backspace] + keys[escape]; }
  double per_key() const {
    return static_cast<double>(bytes[printable] + bytes[backspace] + bytes[escape]) /
           static_cast<double>(all_keys());
  }
  double per(Kind k) const {
    return keys[k] == 0 ? 0 : static_cast<double>(bytes[k]) / static_cast<double>(keys[k]);
  }
};

Tally run_script(PtyProgram& p, const NextName& next_name) {
  Tally tally;
  for (std::size_t n = 0; n < kNames.size(); ++n) {
    const VtermScreen& s = p.screen();
    Field field = Field::at_cursor(s);
    for (const Key& key : keys_of(kNames[n])) {
      if (key.kind == escape) tally.erased_by_escape += field.shown.size();
      field.apply(key);
      const std::size_t before = s.log().size();
      p.type(key.bytes);
      if (!p.wait_until([&](const VtermScreen& screen) { return field.on(screen); }, kLong)) {
        fail(p, "a key of the script did not show");
      }
      ++tally.keys[key.kind];
      tally.bytes[key.kind] += s.log().size() - before;
    }
    p.type("\r");
    if (!p.wait_until([&](const VtermScreen& screen) { return next_name(screen, field.row, n); },
                      kLong)) {
      fail(p, "Enter did not lead to the next name");
    }
  }
  return tally;
}

}  // namespace

void typing_bytes() {
  Tally program, floor;
  {
    PtyProgram p({kProgram});
    wait_first_prompt(p, 3);
    program = run_script(p, [](const VtermScreen& s, int row, std::size_t ended) {
      return s.cursor_visible() && s.cursor_row() > row && s.cursor_column() == 9 &&
             s.row_text(s.cursor_row(), 8) == (ended % 2 == 0 ? "Name 2: " : "Name 1: ");
    });
    end_program(p);
  }
  {
    PtyProgram f({kFloor});
    wait_first_prompt(f, 3);
    floor = run_script(f, [](const VtermScreen& s, int row, std::size_t) {
      return s.cursor_row() == row && s.cursor_column() == 1 &&
             s.row_text(row, s.columns()) ==
                 std::string(static_cast<std::size_t>(s.columns()), ' ');
    });
    end_floor(f);
  }
  std::printf(
      "bytes per key (%zu keys of %zu names: %zu printable, %zu Backspace, %zu Escape over %zu "
      "characters; Enter not counted): %.2f (printable %.2f, Backspace %.1f, Escape %.1f)"
      "   | floor (echo; BS, blank, BS): %.2f (printable %.2f, Backspace %.1f, Escape %.1f)"
      "   ratio %.2fx\n",
      program.all_keys(), kNames.size(), program.keys[printable], program.keys[backspace],
      program.keys[escape], program.erased_by_escape, program.per_key(), program.per(printable),
      program.per(backspace), program.per(escape), floor.per_key(), floor.per(printable),
      floor.per(backspace), floor.per(escape), program.per_key() / floor.per_key());
}

}  // namespace sweet::bench
