// The POSIX binding behind ConsoleBinding: a VT terminal on standard input
// and output. The renderer turns the screen model into terminal bytes, the
// key decoder turns terminal bytes into keys; this file only waits, reads,
// writes and acts on what the signal handlers recorded.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "console/console_binding.hpp"
#include "console/posix/raw_terminal.hpp"
#include "console/posix/terminal_signals.hpp"
#include "console/vt/key_decoder.hpp"
#include "console/vt/pen.hpp"
#include "console/vt/renderer.hpp"
#include "console/vt/terminal_kind.hpp"

namespace sweet {
namespace {

class PosixConsole final : public ConsoleBinding {
 public:
  // Installs the signal handlers, then takes the terminal over (raw mode);
  // the first show() repaints everything. Throws std::system_error when the
  // wake-up pipe cannot be made or the terminal's settings cannot be taken.
  PosixConsole();
  ~PosixConsole() override;

  void show(const Screen& screen) override;
  // The wait blocks here: the step ends before the call returns.
  Task<bool> wait_for_keys(std::vector<Key>& keys) override { co_return wait_once(keys); }
  void give_back(const Screen& screen, bool discard_typed_ahead) noexcept override;

 private:
  bool wait_once(std::vector<Key>& keys);
  // Acts on what the signal handlers recorded: a stop, a resume, a size change.
  void apply_signal_events();
  // Ctrl+Z: gives the terminal back and stops until continued.
  void stop() noexcept;

  // Declared first: the handlers are there before the terminal is taken and
  // are removed only after it has been given back.
  SignalHandlers handlers_;
  RawTerminal terminal_;
  Renderer renderer_;
  DisplaySize size_;
  KeyDecoder decoder_;
  // While the decoder holds bytes back: when the Escape timeout runs out.
  std::optional<std::chrono::steady_clock::time_point> escape_deadline_;
  bool given_back_ = false;
};

PosixConsole::PosixConsole()
    : renderer_(terminal_kind_from_environment(std::getenv("TERM"), std::getenv("COLORTERM"),
                                               std::getenv("NO_COLOR"), std::getenv("STY"),
                                               std::getenv("TMUX"))),
      size_(terminal_.size()) {
  renderer_.invalidate();
  publish_restore_bytes(renderer_.restore_bytes(Screen{}, size_));
}

PosixConsole::~PosixConsole() {
  if (!given_back_) {
    terminal_.write(published_restore_bytes());
    terminal_.restore_settings();
  }
}

void PosixConsole::apply_signal_events() {
  // A stop asked for by Ctrl+Z is carried out here, between two updates. At
  // the end it is left pending: SignalHandlers lets it take its course after
  // the terminal is given back.
  const bool stopped = !given_back_ && take_stop_request();
  if (stopped) stop();
  const SignalEvents events = take_signal_events();
  const bool resumed = stopped || events.resumed;
  if (resumed) terminal_.take_raw_mode_again();
  if (resumed || events.resized) {
    size_ = terminal_.size();
    renderer_.invalidate();
  }
}

void PosixConsole::stop() noexcept {
  // The last update is written whole, so the published bytes fit the screen.
  terminal_.write(published_restore_bytes());
  terminal_.restore_settings_for_stop();
  stop_until_continued();
}

void PosixConsole::show(const Screen& screen) {
  apply_signal_events();
  const std::string bytes = renderer_.update(screen, size_);
  // The restore bytes place the cursor absolutely, so a signal during the
  // write below already finds the ones that fit the update.
  publish_restore_bytes(renderer_.restore_bytes(screen, size_));
  terminal_.write(bytes);
}

bool PosixConsole::wait_once(std::vector<Key>& keys) {
  if (terminal_.output_failed()) return false;
  using std::chrono::steady_clock;
  int timeout_ms = -1;
  if (escape_deadline_) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*escape_deadline_ - steady_clock::now());
    timeout_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  }

  switch (terminal_.wait_for_input(timeout_ms)) {
    case RawTerminal::Wait::input: {
      const std::optional<std::string_view> bytes = terminal_.read_input();
      if (!bytes) return false;
      if (bytes->empty()) return true;
      decoder_.feed(*bytes, keys);
      // The Escape timeout counts from the last byte that arrived.
      escape_deadline_.reset();
      if (decoder_.pending()) {
        escape_deadline_ =
            steady_clock::now() + std::chrono::milliseconds(KeyDecoder::escape_timeout_ms);
      }
      return true;
    }
    case RawTerminal::Wait::timed_out:
      if (escape_deadline_) {
        decoder_.timeout(keys);
        escape_deadline_.reset();
      }
      return true;
    case RawTerminal::Wait::interrupted:
      return true;
    case RawTerminal::Wait::ended:
      return false;
  }
  return false;
}

void PosixConsole::give_back(const Screen& screen, bool discard_typed_ahead) noexcept {
  if (given_back_) return;
  // From here on a stop asked for is left to take its course afterwards.
  given_back_ = true;
  try {
    show(screen);
  } catch (...) {
    // No memory for the update: give back what the terminal shows already.
  }
  terminal_.write(published_restore_bytes());
  terminal_.restore_settings();
  if (discard_typed_ahead) terminal_.discard_typed_ahead();
}

}  // namespace

OpenedConsole open_console() {
  if (const std::optional<std::string> problem = console_problem(
          isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1, std::getenv("TERM"))) {
    return {nullptr, *problem};
  }
  try {
    return {std::make_unique<PosixConsole>(), {}};
  } catch (const std::system_error& error) {
    // The wake-up pipe could not be made or the terminal's settings could
    // not be taken: nothing was changed.
    return {nullptr, error.what()};
  }
}

}  // namespace sweet
