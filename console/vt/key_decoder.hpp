#pragma once
// Terminal bytes to keys: UTF-8 to code page 437 codes, Enter, Backspace, a
// lone Escape, Left arrow, the keypad's application-mode keys as the
// characters they type, and every other escape sequence or Alt+key as one
// key without a character code. Pure: time is given as "the Escape timeout
// passed with no further byte".

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/model/key.hpp"

namespace sweet {

class KeyDecoder {
 public:
  static constexpr int escape_timeout_ms = 30;
  // How many bytes of a pending key are kept: longer than any sequence that
  // must be told apart by its bytes. Longer ones are consumed all the same.
  static constexpr std::size_t held_capacity = 16;

  // Decodes `bytes`, appending complete keys to `out`. Sequences split
  // across calls decode the same as whole ones.
  void feed(std::string_view bytes, std::vector<Key>& out);
  // No byte arrived within the Escape timeout: whatever is pending completes
  // (a lone ESC becomes Escape).
  void timeout(std::vector<Key>& out);
  // Whether bytes are held back waiting for more (the caller then waits at
  // most the Escape timeout before calling timeout()).
  bool pending() const noexcept { return state_ != State::ground; }
  // The kept bytes of the pending key (never more than held_capacity).
  std::string_view held() const noexcept { return {held_.data(), held_length_}; }

 private:
  enum class State : std::uint8_t {
    ground,
    escape,          // after ESC
    sequence,        // CSI (ESC [) or SS3 (ESC O) up to its final byte
    linux_function,  // ESC [ [ and one more byte
    utf8,            // a multi-byte character, possibly after ESC (Alt+key)
  };

  // ESC followed by P, X, ], ^ or _ is taken as Alt+key, not as the start of
  // a control string: the program asks the terminal nothing, so none arrives,
  // and swallowing up to a terminator would lose keys typed after Alt+Shift+P.

  // Returns false when `byte` ended the pending key without belonging to it:
  // the caller decodes it again from the state left behind.
  bool step(unsigned char byte, std::vector<Key>& out);
  void hold(unsigned char byte);
  void start_utf8(unsigned char lead, int continuation_bytes);
  void finish(Key key, std::vector<Key>& out);
  Key completed_character() const;

  // The first bytes of the pending key: a fixed buffer, so the decoder's
  // memory stays the same whatever the input.
  std::array<char, held_capacity> held_{};
  std::size_t held_length_ = 0;
  State state_ = State::ground;
  int utf8_missing_ = 0;  // continuation bytes still expected
};

}  // namespace sweet
