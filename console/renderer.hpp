#pragma once
// Brings a terminal in line with the screen model: computes the bytes that
// turn what the terminal shows (as last drawn by this renderer) into what the
// model holds. Pure: no system calls.

#include <cstdint>
#include <string>

#include "console/screen.hpp"

namespace sweet {

enum class ColourMode { palette16, truecolor, none };

// COLORTERM truecolor or 24bit: exact 24-bit colours; NO_COLOR set and not
// empty: no colour at all. Either argument may be null (variable unset).
ColourMode colour_mode_from_environment(const char* colorterm, const char* no_color);

struct TerminalSize {
  int rows = 24;
  int columns = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

class Renderer {
 public:
  explicit Renderer(ColourMode mode) : mode_(mode) {}

  // Bytes that take the terminal over: autowrap off, cursor hidden.
  std::string take_over() const;
  // Bytes that bring the terminal up to date with `screen`; one write's worth.
  std::string update(const Screen& screen, TerminalSize size);
  // The terminal's content is unknown (start, resize, resume): the next
  // update repaints everything.
  void invalidate();
  // Bytes that give the terminal back after the last update: colours reset,
  // scroll region reset, autowrap on, cursor visible right after the
  // program's last output (on a new line below when a deferred scroll is
  // outstanding). Precomputed so a signal handler can write them.
  std::string give_back(const Screen& screen, TerminalSize size) const;

 private:
  ColourMode mode_;
  // What the terminal shows; the implementation adds what it needs.
};

}  // namespace sweet
