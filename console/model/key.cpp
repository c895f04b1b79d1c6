#include "console/model/key.hpp"

namespace sweet {

Key glyph_key(std::uint8_t code) noexcept {
  if (code == 0 || code == key_code::backspace || code == key_code::enter ||
      code == key_code::escape) {
    return no_code_key();
  }
  return character_key(code);
}

}  // namespace sweet
