// The browser binding behind ConsoleBinding: a browser terminal in a web
// page. It gets the same VT bytes a terminal gets (the renderer), and the
// bytes it sends for keys go through the same key decoder. The key wait
// pauses the program and hands the browser its event loop back until a key
// or a size change comes; the page then resumes the program where it paused,
// so the page never freezes while the program waits.
//
// The page provides Module.sweetPage (web/page.js): the terminal's size, a
// write of output bytes, a queue of input chunks, a flag for a size change
// and the resume once one of them is waiting.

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
// The terminal may parse the bytes later, when the heap has moved on: a few
// ASCII bytes (the echo of most keys) go as a string made straight from the
// heap, anything else as a copy. (Decoding them or copying them costs more
// than the rest of a key's echo.)
EM_JS(void, page_write, (const char* bytes, int length), {
  let text = "";
  for (let i = 0; text !== null && i < length; i++) {
    const byte = HEAPU8[bytes + i];
    text = length <= 32 && byte < 0x80 ? text + String.fromCharCode(byte) : null;
  }
  Module["sweetPage"].write(text !== null ? text : HEAPU8.slice(bytes, bytes + length));
});
// 1: the program paused at `paused`; the page calls the function it is
// given once input or a size change is waiting, and the program goes on
// from there. 0: one is waiting already, so the program does not pause.
EM_JS(int, page_wait, (void* paused), {
  const page = Module["sweetPage"];
  if (page.pending()) return 0;
  page.wait(() => Module["_sweet_resume"](paused));
  return 1;
});
// The oldest input chunk: -1 when none is waiting, otherwise its UTF-8
// length times two, plus one when another chunk waits after it. When it
// fits in `capacity` bytes with a terminating zero, it is written to
// `buffer` and dropped; otherwise it stays, for a larger buffer.
EM_JS(int, page_take_input, (char* buffer, int capacity), {
  const page = Module["sweetPage"];
  const chunk = page.nextInput();
  if (chunk === undefined) return -1;
  const length = lengthBytesUTF8(chunk);
  if (length + 1 > capacity) return length * 2 + 1;
  stringToUTF8Array(chunk, HEAPU8, buffer, capacity);
  page.takeInput();
  return length * 2 + (page.nextInput() === undefined ? 0 : 1);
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
  // colours show exactly, with light grey on black as its default colours,
  // and makes the cursor light grey (setting its colour as well would cost
  // the terminal a restyling of the whole screen); its erases take the
  // pen's background.
  WebConsole()
      : renderer_(TerminalKind{.sets_cursor_colour = false, .defaults_are_grey_on_black = true}),
        size_{page_rows(), page_columns()},
        chunk_(64, '\0') {
    renderer_.invalidate();
  }

  void show(const Screen& screen) override {
    // The terminal may have moved its content while resizing (rows dropped
    // off its top when it shrank): a resize repaints even when the size
    // ends where it was. The size changes only with a resize.
    if (page_take_resize() != 0) {
      renderer_.invalidate();
      size_ = DisplaySize{page_rows(), page_columns()};
    }
    write(renderer_.update(screen, size_));
  }

  Task<bool> wait_for_keys(std::vector<Key>& keys) override {
    co_await PageInput{};
    for (bool more = true; more;) {
      const int taken = page_take_input(chunk_.data(), static_cast<int>(chunk_.size()));
      if (taken < 0) break;
      const int length = taken / 2;
      more = taken % 2 != 0;
      if (static_cast<std::size_t>(length) >= chunk_.size()) {
        chunk_.resize(static_cast<std::size_t>(length) + 1);
        continue;
      }
      const std::string_view chunk(chunk_.data(), static_cast<std::size_t>(length));
      const std::size_t at_break = chunk.find(kBreakByte);
      decoder_.feed(chunk.substr(0, at_break), keys);
      // The terminal sends each key whole in one chunk, Escape too: what is
      // still held at a chunk's end is complete, with no timeout to wait.
      if (decoder_.pending()) decoder_.timeout(keys);
      if (at_break != std::string_view::npos) {
        request_break();
        break;
      }
    }
    co_return true;
  }

  void give_back(const Screen& screen, bool /*discard_typed_ahead*/) noexcept override {
    if (given_back_) return;
    given_back_ = true;
    try {
      show(screen);
      write(renderer_.restore_bytes(screen, size_));
    } catch (...) {
      // No memory for the last update: the terminal keeps what it shows.
    }
    page_ended();
  }

 private:
  // Pauses the program until the page has input or a size change for it,
  // unless one is waiting already: the page tells in the same call.
  // (await_suspend passes on the page's word that the program stays paused:
  // a call whose result nobody uses right before the pause may be made a
  // tail call, which WebAssembly in today's browsers has not.)
  struct PageInput {
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    bool await_suspend(coro::coroutine_handle<Promise> step) const noexcept {
      task_detail::PromiseBase& paused = step.promise();
      return page_wait(&paused) != 0;
    }
    void await_resume() const noexcept {}
  };

  static void write(const std::string& bytes) {
    if (!bytes.empty()) page_write(bytes.data(), static_cast<int>(bytes.size()));
  }

  Renderer renderer_;
  DisplaySize size_;
  KeyDecoder decoder_;
  std::string chunk_;  // room for the input chunk being read
  bool given_back_ = false;
};

}  // namespace

OpenedConsole open_console() {
  if (page_present() == 0) return {nullptr, "no terminal in the page to draw on"};
  return {std::make_unique<WebConsole>(), {}};
}

}  // namespace sweet

// The page's way back into the program paused at a key wait.
extern "C" EMSCRIPTEN_KEEPALIVE void sweet_resume(void* paused) {
  sweet::resume_paused(*static_cast<sweet::task_detail::PromiseBase*>(paused));
}
