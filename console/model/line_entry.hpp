#pragma once
// The keyboard line entry over the screen model: echo, the erase step,
// Escape, the 255-code limit, Enter, and the first-field extraction.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/model/key.hpp"
#include "console/model/screen.hpp"
#include "runtime/errors/task.hpp"

namespace sweet {

// The most codes a typed line holds; keys beyond it are ignored.
inline constexpr std::size_t max_typed_codes = 255;

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key, in the order typed. The terminal's source flushes the
  // screen before it blocks and makes a break check before every key.
  virtual Task<Key> next_key() = 0;
};

// Reads one line from `keys` with echo on `screen` in the current colour and
// gives the first field of the typed line (at most 255 bytes).
Task<std::string> line_entry(Screen& screen, KeySource& keys);

// The erase step on the screen: the cell before the cursor (across a row
// start too, after an outstanding deferred scroll) blanked in the current
// colour, the cursor left on it.
void erase_cell_behind_cursor(Screen& screen);

// The first field of a typed line: leading blanks, tabs and line feeds
// skipped; a double-quoted field, or up to the first comma.
std::string first_field(std::string_view typed_line);

}  // namespace sweet
