#pragma once
// A terminal without background-colour erase, as GNU screen is by default,
// emulated on one that has it (libvterm): the bytes for the terminal are
// rewritten so that every erase and line feed happens with the pen reset,
// which leaves blanks in the default colours, and the pen is set again
// afterwards with every SGR sent since the last that started from a reset.

#include <string>
#include <string_view>

#include "console/vt/sequences.hpp"

namespace sweet::test {

class WithoutBackgroundErase {
 public:
  std::string operator()(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        erase_in_default_colours(out, "\n");
        continue;
      }
      if (bytes.substr(i, vt::kEraseAll.size()) == vt::kEraseAll) {
        erase_in_default_colours(out, vt::kEraseAll);
        i += vt::kEraseAll.size() - 1;
        continue;
      }
      if (bytes.substr(i, vt::kCsi.size()) == vt::kCsi) note_sgr(bytes.substr(i));
      out += bytes[i];
    }
    return out;
  }

 private:
  // Remembers `from` when it starts with an SGR sequence.
  void note_sgr(std::string_view from) {
    std::size_t end = vt::kCsi.size();
    while (end < from.size() && (from[end] == ';' || (from[end] >= '0' && from[end] <= '9'))) ++end;
    if (end >= from.size() || from[end] != 'm') return;
    const std::string_view sgr = from.substr(0, end + 1);
    const bool resets = end == vt::kCsi.size() || from[vt::kCsi.size()] == '0';
    if (resets) pen_.clear();
    pen_ += sgr;
  }
  void erase_in_default_colours(std::string& out, std::string_view erase) const {
    out += vt::kSgrReset;
    out += erase;
    out += pen_;
  }

  std::string pen_;
};

}  // namespace sweet::test
