// Fuzzes the key decoder and the line entry together: arbitrary terminal
// bytes in arbitrary chunks, with Escape timeouts between some of them, are
// decoded and typed into line entries on a screen model.
//
// Input layout: two bytes choose where the entry starts on the screen; then,
// repeatedly, a header byte (bits 0-4 the chunk length, bit 5 an Escape
// timeout after the chunk) followed by that many bytes of terminal input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/model/line_entry.hpp"
#include "console/model/screen.hpp"
#include "console/vt/key_decoder.hpp"

namespace {

using sweet::Key;
using sweet::KeyDecoder;
using sweet::Screen;

constexpr sweet::Attribute entry_attribute = 0x1E;

// The decoder owns no memory beyond its own fixed size, whatever it is fed.
static_assert(std::is_trivially_copyable_v<KeyDecoder>);

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "line_entry_fuzz: %s\n", what);
    std::abort();
  }
}

struct Chunk {
  std::string_view bytes;
  bool timeout_after;
};

std::vector<Chunk> chunks_of(std::string_view input) {
  std::vector<Chunk> chunks;
  while (!input.empty()) {
    const auto header = static_cast<unsigned char>(input.front());
    input.remove_prefix(1);
    const std::size_t length = std::min<std::size_t>(header & 0x1F, input.size());
    chunks.push_back({input.substr(0, length), (header & 0x20) != 0});
    input.remove_prefix(length);
  }
  return chunks;
}

void check_decoder(const KeyDecoder& decoder) {
  check(decoder.held().size() <= KeyDecoder::held_capacity, "decoder holds too many bytes");
  check(!decoder.held().empty() || !decoder.pending(), "pending with nothing held");
}

// Feeds the chunks as they come, with the timeout where the input asks for it
// and at the end. With `bytewise`, every byte is fed on its own.
std::vector<Key> decode(const std::vector<Chunk>& chunks, bool bytewise) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (const Chunk& chunk : chunks) {
    if (bytewise) {
      for (std::size_t i = 0; i < chunk.bytes.size(); ++i) {
        decoder.feed(chunk.bytes.substr(i, 1), keys);
        check_decoder(decoder);
      }
    } else {
      decoder.feed(chunk.bytes, keys);
      check_decoder(decoder);
    }
    if (chunk.timeout_after) {
      decoder.timeout(keys);
      check(!decoder.pending(), "pending after the timeout");
    }
  }
  decoder.timeout(keys);
  check(!decoder.pending(), "pending after the final timeout");
  const std::size_t before = keys.size();
  decoder.timeout(keys);
  check(keys.size() == before, "a second timeout produced keys");
  return keys;
}

// The same bytes with every run between two timeouts joined into one feed.
std::vector<Key> decode_joined(const std::vector<Chunk>& chunks) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  std::string run;
  for (const Chunk& chunk : chunks) {
    run.append(chunk.bytes);
    if (chunk.timeout_after) {
      decoder.feed(run, keys);
      decoder.timeout(keys);
      run.clear();
    }
  }
  decoder.feed(run, keys);
  decoder.timeout(keys);
  return keys;
}

void check_screen(const Screen& screen) {
  const int row = screen.row();
  const int column = screen.column();
  check(row >= 1 && row <= Screen::height - 1, "cursor outside the window");
  check(column >= 0 && column <= Screen::width, "cursor column out of range");
  check(column != 0 || row == Screen::height - 1, "deferred scroll off the bottom row");
  for (int c = 1; c <= Screen::width; ++c) {
    check(screen.cell(Screen::height, c) == sweet::Cell{}, "row 25 was written");
  }
}

// The cell index of a cursor position counted along the rows; the deferred
// scroll stands just past the last cell of row 24.
int linear(int row, int column) {
  if (column == 0) return (Screen::height - 1) * Screen::width;
  return (row - 1) * Screen::width + column - 1;
}

// Hands out the decoded keys (Enter once they run out) and keeps its own
// account of the typed line. At every key wait it checks the screen: the
// invariants, the visible cursor, and the typed line shown from the cell
// where the entry began (moved up by every scroll since) with the cursor
// right after it.
class DecodedKeys : public sweet::KeySource {
 public:
  DecodedKeys(const Screen& screen, const std::vector<Key>& keys)
      : screen_(screen), keys_(keys.begin(), keys.end()) {}

  sweet::Task<Key> next_key() override {
    check_screen(screen_);
    check(screen_.cursor_visible(), "cursor hidden while waiting for a key");
    if (entry_starts_) {
      entry_starts_ = false;
      typed_.clear();
      start_ = linear(screen_.row(), screen_.column());
      scrolls_at_start_ = screen_.scroll_count();
    }
    check_echo();
    Key key{Key::Kind::character, sweet::key_code::enter};
    if (!keys_.empty()) {
      key = keys_.front();
      keys_.pop_front();
    }
    apply(key);
    co_return key;
  }

  bool empty() const { return keys_.empty(); }
  // The typed line of the entry that ended last.
  const std::string& typed() const { return typed_; }

 private:
  void apply(const Key& key) {
    const bool is_char = key.kind == Key::Kind::character;
    if (is_char && key.code == sweet::key_code::enter) {
      entry_starts_ = true;
    } else if ((is_char && key.code == sweet::key_code::backspace) ||
               key.kind == Key::Kind::left_arrow) {
      if (!typed_.empty()) typed_.pop_back();
    } else if (is_char && key.code == sweet::key_code::escape) {
      typed_.clear();
    } else if (typed_.size() < sweet::max_typed_codes) {
      typed_.push_back(static_cast<char>(is_char ? key.code : 0));
    }
  }

  void check_echo() const {
    const auto scrolled = screen_.scroll_count() - scrolls_at_start_;
    check(scrolled <= 4, "the entry scrolled more than its line needs");
    const int first = start_ - static_cast<int>(scrolled) * Screen::width;
    check(first >= 0, "the typed line left the top of the screen");
    const int length = static_cast<int>(typed_.size());
    check(linear(screen_.row(), screen_.column()) == first + length,
          "cursor not right after the typed line");
    for (int i = 0; i < length; ++i) {
      const int at = first + i;
      const sweet::Cell shown = screen_.cell(1 + at / Screen::width, 1 + at % Screen::width);
      const sweet::Cell echoed{static_cast<std::uint8_t>(typed_[static_cast<std::size_t>(i)]),
                               entry_attribute};
      check(shown == echoed, "typed line not shown as typed");
    }
  }

  const Screen& screen_;
  std::deque<Key> keys_;
  std::string typed_;
  bool entry_starts_ = true;
  int start_ = 0;
  std::uint64_t scrolls_at_start_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Where the entry starts: any cell of the window, or the deferred scroll.
  const int start_row = 1 + static_cast<unsigned char>(input[0]) % (Screen::height - 1);
  int start_column = static_cast<unsigned char>(input[1]) % (Screen::width + 1);
  if (start_column == 0 && start_row != Screen::height - 1) start_column = 1;
  input.remove_prefix(2);

  const std::vector<Chunk> chunks = chunks_of(input);
  const std::vector<Key> keys = decode(chunks, false);
  check(decode(chunks, true) == keys, "byte-by-byte feeding decoded differently");
  check(decode_joined(chunks) == keys, "joined feeding decoded differently");
  for (const Key& key : keys) {
    check(key.kind == Key::Kind::character ? key.code != 0 : key.code == 0,
          "key with a code out of range");
  }

  Screen screen;
  screen.set_attribute(entry_attribute);
  screen.move_cursor(start_row, start_column);
  DecodedKeys source(screen, keys);
  do {
    const std::string field = sweet::line_entry(screen, source).get();
    check(field.size() <= sweet::max_typed_codes, "field longer than 255 bytes");
    check(field == sweet::first_field(source.typed()),
          "field differs from the typed line's first field");
    check(!screen.cursor_visible(), "cursor visibility not restored");
    check(screen.column() == 1, "entry did not end at column 1");
    check_screen(screen);
  } while (!source.empty());
  return 0;
}
