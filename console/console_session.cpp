#include "console/console_session.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "console/terminal_signals.hpp"
#include "runtime/break_flag.hpp"
#include "runtime/errors.hpp"

namespace sweet {
namespace {

[[noreturn]] void end_as_break() {
  throw ProgramEnd{ProgramEnd::Why::broken, 0, Pos::none};
}

}  // namespace

ConsoleSession::ConsoleSession(FloatErrors& float_errors)
    : float_errors_(float_errors),
      renderer_(colour_mode_from_environment(std::getenv("COLORTERM"), std::getenv("NO_COLOR"))) {
  size_ = terminal_.size();
  renderer_.invalidate();
  publish_give_back(renderer_.give_back(screen_, size_));
  terminal_.write_all(renderer_.take_over());
}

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

void ConsoleSession::set_colour(int foreground, Pos where) {
  screen_.set_colour(foreground, std::nullopt, std::nullopt, where);
}

void ConsoleSession::display_text(const Text& text) {
  screen_.display_text(text.bytes());
}

void ConsoleSession::line_end() {
  screen_.line_end();
}

Text ConsoleSession::line_entry(Pos where) {
  std::string typed;
  try {
    typed = sweet::line_entry(screen_, *this);
  } catch (const std::bad_alloc&) {
    raise_error(error_number::out_of_memory, where);
  }
  return Text::from(typed, where);
}

Key ConsoleSession::next_key() {
  for (;;) {
    break_check();
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    flush();
    if (terminal_.output_failed()) end_as_break();
    read_keys();
  }
}

void ConsoleSession::read_keys() {
  using std::chrono::steady_clock;
  int timeout_ms = -1;
  if (escape_deadline_) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*escape_deadline_ - steady_clock::now());
    timeout_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }

  decoded_.clear();
  switch (terminal_.wait_for_input(timeout_ms)) {
    case Terminal::Wait::input: {
      const std::optional<std::string_view> bytes = terminal_.read_input();
      if (!bytes) end_as_break();
      if (bytes->empty()) return;
      decoder_.feed(*bytes, decoded_);
      // The Escape timeout counts from the last byte that arrived.
      escape_deadline_.reset();
      if (decoder_.pending()) {
        escape_deadline_ =
            steady_clock::now() + std::chrono::milliseconds(KeyDecoder::escape_timeout_ms);
      }
      break;
    }
    case Terminal::Wait::timed_out:
      if (escape_deadline_) {
        decoder_.timeout(decoded_);
        escape_deadline_.reset();
      }
      break;
    case Terminal::Wait::interrupted:
      return;
    case Terminal::Wait::ended:
      end_as_break();
  }
  keys_.insert(keys_.end(), decoded_.begin(), decoded_.end());
}

void ConsoleSession::apply_signal_events() {
  // A stop asked for by Ctrl+Z is carried out here, between two updates. At
  // the end it is left pending: SignalHandlers lets it take its course after
  // the terminal is given back.
  const bool stopped = !finished_ && take_stop_request();
  if (stopped) stop();
  const SignalEvents events = take_signal_events();
  const bool resumed = stopped || events.resumed;
  if (resumed) {
    terminal_.take_raw_mode_again();
    terminal_.write_all(renderer_.take_over());
  }
  if (resumed || events.resized) {
    size_ = terminal_.size();
    renderer_.invalidate();
  }
}

void ConsoleSession::stop() noexcept {
  // The last update is written whole, so the published bytes fit the screen.
  terminal_.write_all(published_give_back());
  terminal_.give_back_for_stop();
  stop_until_continued();
}

void ConsoleSession::flush() {
  apply_signal_events();
  const std::string bytes = renderer_.update(screen_, size_);
  // The give-back bytes place the cursor absolutely, so a signal during the
  // write below already finds the ones that fit the update.
  publish_give_back(renderer_.give_back(screen_, size_));
  terminal_.write_all(bytes);
}

void ConsoleSession::finish(bool discard_typed_ahead) noexcept {
  if (finished_) return;
  finished_ = true;
  try {
    flush();
  } catch (...) {
    // No memory for the update: give back what the terminal shows already.
  }
  terminal_.write_all(published_give_back());
  terminal_.give_back();
  if (discard_typed_ahead) terminal_.discard_typed_ahead();
}

}  // namespace sweet
