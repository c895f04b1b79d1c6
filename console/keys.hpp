#pragma once
// Terminal bytes to keys: UTF-8 to code page 437 codes, Enter, Backspace, a
// lone Escape, Left arrow, and every other escape sequence or Alt+key as one
// key without a character code. Pure: time is given as "the Escape timeout
// passed with no further byte".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sweet {

struct Key {
  enum class Kind { character, left_arrow, no_code };
  Kind kind = Kind::no_code;
  // For characters: 1 to 255 (Enter 13, Backspace 8, Escape 27).
  std::uint8_t code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

class KeyDecoder {
 public:
  static constexpr int escape_timeout_ms = 30;

  // Decodes `bytes`, appending complete keys to `out`. Sequences split
  // across calls decode the same as whole ones.
  void feed(std::string_view bytes, std::vector<Key>& out);
  // No byte arrived within the Escape timeout: whatever is pending completes
  // (a lone ESC becomes Escape).
  void timeout(std::vector<Key>& out);
  // Whether bytes are held back waiting for more (the caller then waits at
  // most the Escape timeout before calling timeout()).
  bool pending() const noexcept { return !held_.empty(); }

 private:
  std::string held_;  // the implementation may keep more state
};

}  // namespace sweet
