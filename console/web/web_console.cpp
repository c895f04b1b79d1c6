// The browser binding behind ConsoleBinding: a browser terminal in a web
// page. It gets the same VT bytes a terminal gets (the renderer), and the
// bytes it sends for keys go through the same key decoder. The key wait
// hands the browser its event loop back until a key or a size change comes
// (Asyncify), so the page never freezes while the program waits.
//
// The page provides Module.sweetPage (web/page.js): the terminal's size, a
// write of output bytes, a queue of input chunks and a flag for a size change.

#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console_binding.hpp"
#include "console/vt/key_decoder.hpp"
#include "console/vt/renderer.hpp"
#include "console/vt/terminal_kind.hpp"
#include "runtime/errors/break_flag.hpp"

namespace sweet {
namespace {

// clang-format off
EM_JS(int, page_present, (), {
  return Module["sweetPage"] ? 1 : 0;
});
EM_JS(int, page_rows, (), {
  return Module["sweetPage"].rows();
});
EM_JS(int, page_columns, (), {
  return Module["sweetPage"].columns();
});
// The bytes are copied: the terminal parses them later, and the heap moves on.
EM_JS(void, page_write, (const char* bytes, int length), {
  Module["sweetPage"].write(HEAPU8.slice(bytes, bytes + length));
});
// Resolves at once when input or a size change is waiting.
EM_ASYNC_JS(void, page_wait, (), {
  await Module["sweetPage"].wait();
});
// The UTF-8 length of the oldest input chunk, or -1 when none is waiting.
EM_JS(int, page_input_length, (), {
  return Module["sweetPage"].inputLength();
});
// Copies the oldest input chunk to `buffer` (inputLength() bytes) and drops it.
EM_JS(void, page_take_input, (char* buffer), {
  HEAPU8.set(Module["sweetPage"].takeInput(), buffer);
});
EM_JS(int, page_take_resize, (), {
  return Module["sweetPage"].takeResize() ? 1 : 0;
});
// The program has ended: the page keeps the screen, drops the keys not
// read (after every end: nothing reads them any more) and offers to start again.
EM_JS(void, page_ended, (), {
  Module["sweetPage"].ended();
});
// clang-format on

// Ctrl+C in the bytes a browser terminal sends: the break key, not a character.
constexpr char kBreakByte = '\x03';

class WebConsole final : public ConsoleBinding {
 public:
  // The page's terminal: its theme is the text palette, so the sixteen
  // colours show exactly; its erases take the pen's background.
  WebConsole() : renderer_(TerminalKind{}) { renderer_.invalidate(); }

  void show(const Screen& screen) override {
    // The terminal may have moved its content while resizing (rows dropped
    // off its top when it shrank): a resize repaints even when the size
    // ends where it was.
    if (page_take_resize() != 0) renderer_.invalidate();
    write(renderer_.update(screen, size()));
  }

  bool wait_for_keys(std::vector<Key>& keys) override {
    page_wait();
    for (int length = page_input_length(); length >= 0; length = page_input_length()) {
      chunk_.resize(static_cast<std::size_t>(length));
      page_take_input(chunk_.data());
      const std::size_t at_break = chunk_.find(kBreakByte);
      decoder_.feed(std::string_view(chunk_).substr(0, at_break), keys);
      // The terminal sends each key whole in one chunk, Escape too: what is
      // still held at a chunk's end is complete, with no timeout to wait.
      if (decoder_.pending()) decoder_.timeout(keys);
      if (at_break != std::string::npos) {
        request_break();
        break;
      }
    }
    return true;
  }

  void give_back(const Screen& screen, bool /*discard_typed_ahead*/) noexcept override {
    if (given_back_) return;
    given_back_ = true;
    try {
      show(screen);
      write(renderer_.restore_bytes(screen, size()));
    } catch (...) {
      // No memory for the last update: the terminal keeps what it shows.
    }
    page_ended();
  }

 private:
  static DisplaySize size() { return DisplaySize{page_rows(), page_columns()}; }
  static void write(const std::string& bytes) {
    if (!bytes.empty()) page_write(bytes.data(), static_cast<int>(bytes.size()));
  }

  Renderer renderer_;
  KeyDecoder decoder_;
  std::string chunk_;
  bool given_back_ = false;
};

}  // namespace

OpenedConsole open_console() {
  if (page_present() == 0) return {nullptr, "no terminal in the page to draw on"};
  return {std::make_unique<WebConsole>(), {}};
}

}  // namespace sweet
