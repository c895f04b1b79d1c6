#pragma once
// The console as the program uses it on a terminal: the screen model, the
// renderer that brings the terminal in line with it, the terminal binding and
// the key decoder, behind the console operations and the key source.

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "app/console_ops.hpp"
#include "console/keys.hpp"
#include "console/line_entry.hpp"
#include "console/renderer.hpp"
#include "console/screen.hpp"
#include "console/terminal.hpp"
#include "runtime/float_errors.hpp"

namespace sweet {

class ConsoleSession final : public ConsoleOps, public KeySource {
 public:
  // Takes the terminal over (raw mode, autowrap off, cursor hidden); the
  // screen model starts blank at row 1, column 1. Throws std::system_error
  // when the terminal's settings cannot be taken.
  explicit ConsoleSession(FloatErrors& float_errors);
  // Gives the terminal back if finish() was not reached.
  ~ConsoleSession() override;
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  void program_start() override;
  [[noreturn]] void orderly_end() override;
  void clear_screen() override;
  void set_colour(int foreground, Pos where) override;
  void display_text(const Text& text) override;
  void line_end() override;
  Text line_entry(Pos where) override;

  // Keys in the order typed; flushes before it blocks, break check before each.
  Key next_key() override;

  // The model, for the error report.
  Screen& screen() noexcept { return screen_; }

  // The orderly end's console part: brings the terminal up to date, gives it
  // back and, after a break, drops the keys typed ahead. Runs once.
  void finish(bool discard_typed_ahead) noexcept;

 private:
  // One write brings the terminal up to date (a full repaint after a resize
  // or resume); then the give-back bytes for the signal handlers follow it.
  void flush();
  // Acts on what the signal handlers recorded: a stop, a resume, a size change.
  void apply_signal_events();
  // Ctrl+Z: gives the terminal back and stops until continued.
  void stop() noexcept;
  // Waits for input once and decodes what arrived (or the Escape timeout).
  void read_keys();

  FloatErrors& float_errors_;
  Screen screen_;
  Renderer renderer_;
  Terminal terminal_;
  TerminalSize size_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  std::vector<Key> decoded_;
  // While the decoder holds bytes back: when the Escape timeout runs out.
  std::optional<std::chrono::steady_clock::time_point> escape_deadline_;
  bool finished_ = false;
};

}  // namespace sweet
