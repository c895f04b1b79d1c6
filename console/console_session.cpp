#include "console/console_session.hpp"

#include <new>
#include <optional>
#include <string>

#include "runtime/errors/break_flag.hpp"
#include "runtime/errors/errors.hpp"

namespace sweet {
namespace {

// The display or the input is gone: the program ends as a break does.
[[noreturn]] void end_as_break() {
  throw ProgramEnd{ProgramEnd::Why::broken, 0, ProgramPosition::none};
}

}  // namespace

ConsoleSession::ConsoleSession(ConsoleBinding& binding, FloatErrors& float_errors)
    : binding_(binding), float_errors_(float_errors) {}

ConsoleSession::~ConsoleSession() {
  finish(false);
}

void ConsoleSession::program_start() {
  break_check();
  float_errors_.reset();
}

void ConsoleSession::orderly_end() {
  sweet::orderly_end();
}

void ConsoleSession::clear_screen() {
  screen_.clear_screen();
}

void ConsoleSession::set_colour(int foreground, ProgramPosition where) {
  screen_.set_colour(foreground, std::nullopt, std::nullopt, where);
}

void ConsoleSession::display_text(const Text& text) {
  break_check();
  screen_.display_text(text.bytes());
}

void ConsoleSession::line_end() {
  screen_.line_end();
}

Task<Text> ConsoleSession::line_entry(ProgramPosition where) {
  std::string typed;
  try {
    typed = co_await sweet::line_entry(screen_, *this);
  } catch (const std::bad_alloc&) {
    raise_error(error_number::out_of_memory, where);
  }
  co_return Text::from(typed, where);
}

Task<Key> ConsoleSession::next_key() {
  for (;;) {
    break_check();
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      co_return key;
    }
    binding_.show(screen_);
    arrived_.clear();
    if (!co_await binding_.wait_for_keys(arrived_)) end_as_break();
    keys_.insert(keys_.end(), arrived_.begin(), arrived_.end());
  }
}

void ConsoleSession::finish(bool discard_typed_ahead) noexcept {
  if (finished_) return;
  finished_ = true;
  binding_.give_back(screen_, discard_typed_ahead);
}

}  // namespace sweet
