#pragma once
// The console as the program uses it: the screen model behind the console
// operations and the key source, brought to the display through the
// platform's binding. No platform header: the binding does all of that.

#include <deque>
#include <vector>

#include "app/program_ops.hpp"
#include "console/console_binding.hpp"
#include "console/model/key.hpp"
#include "console/model/line_entry.hpp"
#include "console/model/screen.hpp"
#include "runtime/errors/float_errors.hpp"

namespace sweet {

class ConsoleSession final : public ProgramOps, public KeySource {
 public:
  // The screen model starts blank at row 1, column 1; the binding has taken
  // the console over already.
  ConsoleSession(ConsoleBinding& binding, FloatErrors& float_errors);
  // Gives the console back if finish() was not reached.
  ~ConsoleSession() override;
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  void program_start() override;
  [[noreturn]] void orderly_end() override;
  void clear_screen() override;
  void set_colour(int foreground, ProgramPosition where) override;
  // Break check first: a break ends the program before anything is written.
  void display_text(const Text& text) override;
  void line_end() override;
  Task<Text> line_entry(ProgramPosition where) override;

  // Keys in the order typed; a break check before each, and the display
  // brought up to date before the wait for more.
  Task<Key> next_key() override;

  // The model, for the error report.
  Screen& screen() noexcept { return screen_; }

  // The orderly end's console part: brings the display up to date, gives the
  // console back and, after a break, drops the keys typed ahead. Runs once.
  void finish(bool discard_typed_ahead) noexcept;

 private:
  ConsoleBinding& binding_;
  FloatErrors& float_errors_;
  Screen screen_;
  std::deque<Key> keys_;
  std::vector<Key> arrived_;
  bool finished_ = false;
};

}  // namespace sweet
