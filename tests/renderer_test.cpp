#include "console/vt/renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/cp437.hpp"
#include "console/model/line_entry.hpp"
#include "console/vt/sequences.hpp"
#include "tests/support/expected_colour.hpp"
#include "tests/posix/vterm_screen.hpp"
#include "tests/support/without_background_erase.hpp"

namespace sweet {
namespace {

using test::expected_colour;
using test::palette_index;
using test::VtermScreen;

constexpr int W = Screen::width;
constexpr int H = Screen::height;

// Checks that `bytes` holds nothing but the renderer's own sequences (CSI
// with a known final byte; the cursor's colour set and reset; LF, CR and BS
// for moving and scrolling),
// printable ASCII and complete UTF-8 sequences of printable characters.
// Returns what is wrong, or "".
std::string stray_control(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      const std::string_view rest = bytes.substr(i);
      bool command = false;
      for (const std::string_view own : {vt::kCursorColourGrey, vt::kCursorColourReset}) {
        if (rest.substr(0, own.size()) != own) continue;
        i += own.size();
        command = true;
      }
      if (command) continue;
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[')
        return "ESC without [ at " + std::to_string(i);
      std::size_t j = i + 2;
      while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) ||
                                  bytes[j] == ';' || bytes[j] == '?')) {
        ++j;
      }
      if (j >= bytes.size() ||
          std::string_view("HABCDGdmJrhl").find(bytes[j]) == std::string_view::npos) {
        return "unexpected sequence at " + std::to_string(i);
      }
      i = j + 1;
    } else if (b == '\n' || b == '\r' || b == '\b') {
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      return "control byte " + std::to_string(b) + " at " + std::to_string(i);
    } else if (b < 0x80) {
      ++i;
    } else {
      const std::size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
      if (length == 0 || i + length > bytes.size()) return "bad UTF-8 lead at " + std::to_string(i);
      char32_t cp = length == 2 ? (b & 0x1F) : (b & 0x0F);
      for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(bytes[i + k]);
        if ((c & 0xC0) != 0x80) return "bad UTF-8 continuation at " + std::to_string(i + k);
        cp = (cp << 6) | (c & 0x3F);
      }
      if (cp < (length == 2 ? 0x80u : 0x800u)) return "overlong UTF-8 at " + std::to_string(i);
      if (cp <= 0x9F) return "C1 control at " + std::to_string(i);
      i += length;
    }
  }
  return "";
}

// A screen model, the renderer and an emulated terminal fed with its bytes.
struct Rig {
  explicit Rig(ColourMode mode, DisplaySize size = {25, 80}, bool erase_takes_background = true)
      : renderer(TerminalKind{mode, erase_takes_background}),
        mode(mode),
        size(size),
        term(size.rows, size.columns),
        erase_takes_background(erase_takes_background) {}

  std::string flush() {
    std::string bytes = renderer.update(screen, size);
    const std::string stray = stray_control(bytes);
    EXPECT_EQ(stray, "");
    // Without colour the renderer takes every erase as the terminal's
    // default colours, with or without background-colour erase.
    const bool emulate = !erase_takes_background && mode != ColourMode::none;
    term.feed(emulate ? without_background_erase(bytes) : bytes);
    return bytes;
  }

  void resize(DisplaySize to) {
    size = to;
    term.resize(to.rows, to.columns);
    renderer.invalidate();
  }

  Screen screen;
  Renderer renderer;
  ColourMode mode;
  DisplaySize size;
  VtermScreen term;
  bool erase_takes_background;
  test::WithoutBackgroundErase without_background_erase;
};

char32_t glyph_of(std::uint8_t ch) {
  return shows_as_space(ch) ? U' ' : cp437_code_point(ch);
}

// One terminal line of the folded view: a screen row and which of its
// terminal-wide pieces (0: its first `width` columns).
struct ViewLine {
  int row;
  int segment;
};

// The folded view of the model, worked out simply and on its own: a row
// takes as many terminal lines as its last content cell, or the cursor,
// needs; content is anything but a blank on black (without colour: anything
// but a blank).
std::vector<ViewLine> folded_view(const Rig& rig) {
  const int width = std::min(rig.size.columns, W);
  const int cursor_column = rig.screen.deferred_scroll_outstanding() ? W : rig.screen.column();
  std::vector<ViewLine> view;
  for (int r = 1; r <= H; ++r) {
    int reach = r == rig.screen.row() ? cursor_column : 0;
    for (int c = 1; c <= W; ++c) {
      const Cell cell = rig.screen.cell(r, c);
      const bool coloured = rig.mode != ColourMode::none && background(cell.attr) != 0;
      if (!shows_as_space(cell.ch) || coloured) reach = std::max(reach, c);
    }
    const int lines = std::max(1, (reach + width - 1) / width);
    for (int s = 0; s < lines; ++s) view.push_back(ViewLine{r, s});
  }
  return view;
}

// The terminal shows the model: the band of the folded view in view holds
// the cursor's line, every cell of it shows its screen cell (character,
// colours, blinking), nothing is drawn beside the grid, the cursor stands
// where and when the model has it.
::testing::AssertionResult shows_model(const Rig& rig) {
  const int width = std::min(rig.size.columns, W);
  const std::vector<ViewLine> view = folded_view(rig);
  const int total = static_cast<int>(view.size());
  const FoldedLine band = rig.renderer.layout().top();
  int top = -1;
  for (int i = 0; i < total; ++i) {
    if (view[i].row == band.row && view[i].segment == band.segment) top = i;
  }
  const int cursor_column = rig.screen.deferred_scroll_outstanding() ? W : rig.screen.column();
  int cursor_line = 0;
  while (view[cursor_line].row != rig.screen.row()) ++cursor_line;
  cursor_line += (cursor_column - 1) / width;
  if (top < 0 || (total <= rig.size.rows && top != 0) || cursor_line < top ||
      cursor_line >= top + rig.size.rows) {
    return ::testing::AssertionFailure()
           << "band from row " << band.row << " segment " << band.segment << " (line " << top
           << " of " << total << ") misses the cursor's line " << cursor_line;
  }
  for (int t = 1; t <= rig.size.rows; ++t) {
    const int line = top + t - 1;
    for (int c = 1; c <= rig.size.columns; ++c) {
      const test::SeenCell seen = rig.term.cell(t, c);
      const int column = line < total ? view[line].segment * width + c : W + 1;
      if (c > width || column > W) {
        if (seen.ch != U' ') {
          return ::testing::AssertionFailure() << "drawn outside the grid at " << t << "," << c;
        }
        // Without background-colour erase the blanks beside and below the
        // grid in the lines it can reach are painted, as erases paint them
        // elsewhere.
        if (!rig.erase_takes_background && rig.mode != ColourMode::none && c <= width &&
            t <= FoldLayout::most_lines(width) && palette_index(seen.bg) == -1) {
          return ::testing::AssertionFailure()
                 << "default colours beside the grid at " << t << "," << c;
        }
        continue;
      }
      const int row = view[line].row;
      const Cell want = rig.screen.cell(row, column);
      const int fg = expected_colour(rig.mode, foreground(want.attr));
      const int bg = expected_colour(rig.mode, background(want.attr));
      const bool blink = blinking(want.attr);
      if (seen.ch != glyph_of(want.ch) || palette_index(seen.fg) != fg ||
          palette_index(seen.bg) != bg || seen.blink != blink) {
        return ::testing::AssertionFailure()
               << "terminal cell " << t << "," << c << " (screen " << row << "," << column << ")"
               << " shows U+" << std::hex << static_cast<unsigned>(seen.ch) << " fg " << std::dec
               << palette_index(seen.fg) << " bg " << palette_index(seen.bg) << " blink "
               << seen.blink << "; model has byte " << int{want.ch} << " attr " << int{want.attr};
      }
    }
  }
  if (rig.term.cursor_visible() != rig.screen.cursor_visible()) {
    return ::testing::AssertionFailure() << "cursor visible " << rig.term.cursor_visible();
  }
  if (rig.screen.cursor_visible()) {
    const int want_row = cursor_line - top + 1;
    const int want_column = (cursor_column - 1) % width + 1;
    if (rig.term.cursor_row() != want_row || rig.term.cursor_column() != want_column) {
      return ::testing::AssertionFailure()
             << "cursor at " << rig.term.cursor_row() << "," << rig.term.cursor_column()
             << ", want " << want_row << "," << want_column;
    }
  }
  return ::testing::AssertionSuccess();
}

std::string random_bytes(std::mt19937& rng, std::size_t n) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(n, '\0');
  for (char& ch : s) ch = static_cast<char>(byte(rng));
  return s;
}

std::size_t random_length(std::mt19937& rng) {
  const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
  if (kind < 6) return std::uniform_int_distribution<std::size_t>(1, 10)(rng);
  if (kind < 9) return std::uniform_int_distribution<std::size_t>(10, 200)(rng);
  return std::uniform_int_distribution<std::size_t>(200, 3000)(rng);
}

class RendererAgainstTerminal : public ::testing::TestWithParam<ColourMode> {};

// Each run starts at one of these sizes and now and then resizes to another:
// wide and narrow, tall and short, folding at widths 79, 50, 40 and 20.
constexpr DisplaySize kSizes[] = {{25, 80}, {24, 80}, {30, 100}, {10, 80}, {26, 81}, {5, 120},
                                   {1, 1},   {2, 80},  {23, 79},  {25, 79}, {60, 79}, {20, 50},
                                   {60, 50}, {2, 50},  {10, 40},  {30, 40}, {53, 40}, {20, 20},
                                   {8, 20},  {3, 20},  {110, 20}};

TEST_P(RendererAgainstTerminal, RandomOperationsShowExactlyTheModel) {
  const int sizes = static_cast<int>(std::size(kSizes));
  for (int run = 0; run < 2 * sizes; ++run) {
    const DisplaySize size = kSizes[run / 2];
    const bool erase_takes_background = run % 2 == 0;
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns) +
                 (erase_takes_background ? "" : ", no background-colour erase"));
    std::mt19937 rng(static_cast<unsigned>(run) * 7919 + static_cast<unsigned>(GetParam()));
    Rig rig(GetParam(), size, erase_takes_background);
    rig.screen.clear_screen();
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int flushes = 0;
    for (int op = 0; op < 2500; ++op) {
      const int what = pick(0, 199);
      if (what < 50) {
        rig.screen.write_text(random_bytes(rng, random_length(rng)));
      } else if (what < 80) {
        rig.screen.display_text(random_bytes(rng, random_length(rng)));
      } else if (what < 100) {
        rig.screen.line_end();
      } else if (what < 114) {
        rig.screen.set_colour(pick(0, 31), std::nullopt, std::nullopt, ProgramPosition::none);
      } else if (what < 118) {
        rig.screen.set_colour(std::nullopt, pick(0, 15), std::nullopt, ProgramPosition::none);
      } else if (what < 120) {
        rig.screen.set_attribute(static_cast<Attribute>(pick(0, 255)));
      } else if (what < 121) {
        rig.screen.clear_screen();
      } else if (what < 127) {
        if (pick(0, 3) == 0) {
          rig.screen.move_cursor(H - 1, 0);
        } else {
          rig.screen.move_cursor(pick(1, H), pick(1, W));
        }
      } else if (what < 133) {
        rig.screen.show_cursor();
      } else if (what < 137) {
        rig.screen.hide_cursor();
      } else if (what < 139) {
        rig.screen.make_deferred_scroll();
      } else if (what < 140) {
        rig.resize(kSizes[pick(0, sizes - 1)]);
      } else if (what < 141) {
        rig.renderer.invalidate();
      } else if (what < 152) {
        erase_cell_behind_cursor(rig.screen);
      } else {
        rig.flush();
        ++flushes;
        ASSERT_TRUE(shows_model(rig)) << "after operation " << op;
      }
    }
    rig.flush();
    ASSERT_TRUE(shows_model(rig));
    EXPECT_GT(flushes, 400);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererAgainstTerminal,
                         ::testing::Values(ColourMode::palette16, ColourMode::truecolor,
                                           ColourMode::none),
                         [](const auto& info) {
                           switch (info.param) {
                             case ColourMode::palette16:
                               return std::string("palette16");
                             case ColourMode::truecolor:
                               return std::string("truecolor");
                             case ColourMode::none:
                               return std::string("none");
                           }
                           return std::string("unknown");
                         });

// A screen full of numbered lines, drawn, with the cursor on row 24.
void fill_window(Rig& rig) {
  rig.screen.clear_screen();
  for (int r = 1; r <= 24; ++r) {
    if (r > 1) rig.screen.line_end();
    rig.screen.display_text("line " + std::to_string(r) + std::string(50, static_cast<char>(176)));
  }
  rig.flush();
}

TEST(Renderer, ProgramBytesNeverSteerTheTerminal) {
  Rig rig(ColourMode::palette16);
  rig.screen.clear_screen();
  rig.screen.display_text("keep me");
  rig.screen.line_end();
  const std::string hostile =
      "\x1b[2J\x1b]0;title\a\x9b"
      "31m\r\n\b\t\x7f\x0e\x1b"
      "c";
  rig.screen.display_text(hostile);
  const std::string bytes = rig.flush();
  EXPECT_TRUE(shows_model(rig));
  EXPECT_EQ(rig.term.row_text(1, 7), "keep me");
  EXPECT_EQ(rig.term.cell(2, 1).ch, U'\u2190');  // ESC shows as its arrow glyph
  EXPECT_EQ(rig.term.cell(2, 2).ch, U'[');
  // None of the name's control bytes reaches the terminal (CR, LF and BS
  // may, as the renderer's own moves; the glyphs above show they were not
  // the name's).
  std::string sent = bytes;
  for (const std::string_view own : {vt::kCursorColourGrey, vt::kCursorColourReset}) {
    for (std::size_t at = sent.find(own); at != std::string::npos; at = sent.find(own)) {
      sent.erase(at, own.size());
    }
  }
  for (const std::string_view raw : {"\a", "\t", "\x7f", "\x0e", "\x1b]", "\033c"}) {
    EXPECT_EQ(sent.find(raw), std::string::npos) << int{raw[0]};
  }
}

TEST(Renderer, EveryByteValueShowsItsGlyph) {
  for (const ColourMode mode : {ColourMode::palette16, ColourMode::truecolor, ColourMode::none}) {
    Rig rig(mode);
    rig.screen.clear_screen();
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
    rig.screen.write_text(all);
    rig.flush();
    EXPECT_TRUE(shows_model(rig));
    EXPECT_EQ(rig.term.cell(1, 4).ch, U'\u2665');
  }
}

TEST(Renderer, LineEndAtTheBottomIsSentAsAScroll) {
  for (const DisplaySize size :
       {DisplaySize{25, 80}, DisplaySize{24, 80}, DisplaySize{12, 60}}) {
    SCOPED_TRACE(size.rows);
    Rig rig(ColourMode::palette16, size);
    fill_window(rig);
    rig.screen.set_colour(14, std::nullopt, std::nullopt, ProgramPosition::none);
    rig.screen.line_end();
    const std::string bytes = rig.flush();
    EXPECT_TRUE(shows_model(rig));
    EXPECT_LE(bytes.size(), 16u) << bytes;
    EXPECT_NE(bytes.find('\n'), std::string::npos);

    // Two scrolls (a full row 24 and a line end) are still a few bytes.
    rig.screen.display_text(std::string(W, 'x'));
    rig.flush();
    rig.screen.line_end();
    const std::string two = rig.flush();
    EXPECT_TRUE(shows_model(rig));
    EXPECT_LE(two.size(), 16u) << two;
  }
}

TEST(Renderer, EchoedKeyCostsAFewBytesAndIsNotWrapped) {
  Rig rig(ColourMode::palette16);
  fill_window(rig);
  rig.screen.line_end();
  rig.screen.set_colour(14, std::nullopt, std::nullopt, ProgramPosition::none);
  rig.screen.display_text("Name 1: ");
  rig.screen.set_colour(2, std::nullopt, std::nullopt, ProgramPosition::none);
  rig.screen.show_cursor();
  rig.flush();
  EXPECT_TRUE(shows_model(rig));

  rig.screen.write_text("A");
  const std::string first = rig.flush();
  EXPECT_EQ(first, "\x1b[32mA");  // the colour changed, nothing else
  rig.screen.write_text("l");
  EXPECT_EQ(rig.flush(), "l");
  rig.screen.write_text("\x82");  // é: the glyph's two bytes
  EXPECT_EQ(rig.flush(), "\xc3\xa9");
  EXPECT_TRUE(shows_model(rig));

  // Nothing changed: nothing sent.
  EXPECT_EQ(rig.flush(), "");
}

// Synchronized output only where a terminal could show an update half
// drawn: a scroll is atomic, so it needs none beside a single drawn line.
TEST(Renderer, UpdatesOfMoreThanALineAreWrapped) {
  struct Case {
    const char* name;
    DisplaySize size;
    void (*change)(Rig&);
    bool wrapped;
  };
  const Case cases[] = {
      {"a scroll and a prompt on the new row",
       {25, 80},
       [](Rig& rig) {
         rig.screen.line_end();
         rig.screen.display_text("Name 1: ");
       },
       false},
      {"two scrolls and a row",
       {25, 80},
       [](Rig& rig) {
         rig.screen.line_end();
         rig.screen.line_end();
         rig.screen.display_text("x");
       },
       false},
      {"two rows",
       {25, 80},
       [](Rig& rig) {
         rig.screen.move_cursor(5, 1);
         rig.screen.write_text("x");
         rig.screen.move_cursor(7, 1);
         rig.screen.write_text("y");
       },
       true},
      {"a scroll and two rows",
       {25, 80},
       [](Rig& rig) { rig.screen.display_text(std::string(100, 'z')); },
       true},
      {"a clear", {25, 80}, [](Rig& rig) { rig.screen.clear_screen(); }, true},
      {"a repaint", {25, 80}, [](Rig& rig) { rig.renderer.invalidate(); }, true},
      {"the band moves", {10, 80}, [](Rig& rig) { rig.screen.move_cursor(2, 1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(ColourMode::palette16, c.size);
    fill_window(rig);
    c.change(rig);
    const std::string bytes = rig.flush();
    EXPECT_TRUE(shows_model(rig));
    EXPECT_EQ(bytes.rfind("\x1b[?2026h", 0) == 0, c.wrapped) << bytes;
  }
}

// The prompt on row 3 with `name` typed after it, flushed key by key as the
// line entry does.
void type_at_prompt(Rig& rig, std::string_view name) {
  rig.screen.clear_screen();
  rig.screen.line_end();
  rig.screen.line_end();
  rig.screen.set_colour(14, std::nullopt, std::nullopt, ProgramPosition::none);
  rig.screen.display_text("Name 1: ");
  rig.screen.set_colour(2, std::nullopt, std::nullopt, ProgramPosition::none);
  rig.screen.show_cursor();
  rig.flush();
  for (const char key : name) {
    rig.screen.write_text(std::string_view(&key, 1));
    rig.flush();
  }
}

// The bytes of the flushes a user meets key by key: each move the cheapest
// there is. After a write to the terminal's last column the cursor's place
// is not relied on: the next move is absolute.
TEST(Renderer, KeysCostTheirCheapestBytes) {
  struct Case {
    const char* name;
    DisplaySize size;
    void (*before)(Rig&);
    void (*key)(Screen&);
    std::string sent;
  };
  const auto type_z = [](Screen& s) { s.write_text("z"); };
  const auto erase = [](Screen& s) { erase_cell_behind_cursor(s); };
  const Case cases[] = {
      {"echo", {25, 80}, [](Rig& rig) { type_at_prompt(rig, "Al"); }, type_z, "z"},
      {"Backspace", {25, 80}, [](Rig& rig) { type_at_prompt(rig, "Alice"); }, erase, "\b \b"},
      {"Backspace of the first character",
       {25, 80},
       [](Rig& rig) { type_at_prompt(rig, "A"); },
       erase,
       "\b \b"},
      {"echo into the last column",
       {25, 80},
       [](Rig& rig) { type_at_prompt(rig, std::string(71, 'n')); },
       type_z,
       "z\x1b[4H"},
      {"echo on the next row",
       {25, 80},
       [](Rig& rig) { type_at_prompt(rig, std::string(72, 'n')); },
       type_z,
       "z"},
      {"Backspace across a row start",
       {25, 80},
       [](Rig& rig) {
         type_at_prompt(rig, std::string(73, 'n'));
         erase_cell_behind_cursor(rig.screen);
         rig.flush();
       },
       erase,
       "\x1b[3;80H \x1b[3;80H"},
      {"Escape over a 30-character name",
       {25, 80},
       [](Rig& rig) { type_at_prompt(rig, "Konstantinopoulou-Papadimitrio"); },
       [](Screen& s) {
         for (int i = 0; i < 30; ++i) erase_cell_behind_cursor(s);
       },
       "\x1b[9G" + std::string(30, ' ') + "\x1b[9G"},
      {"line end at the bottom after a short text",
       {25, 80},
       fill_window,
       [](Screen& s) {
         s.display_text("ok");
         s.line_end();
       },
       "\r\n\x1b[23;58Hok"},
      {"echo across the fold of 50 columns",
       {20, 50},
       [](Rig& rig) { type_at_prompt(rig, std::string(41, 'n')); },
       type_z,
       "z\x1b[4H"},
      {"Backspace back across the fold",
       {20, 50},
       [](Rig& rig) { type_at_prompt(rig, std::string(42, 'n')); },
       erase,
       "\x1b[3;50H \x1b[3;50H"},
      {"echo after the fold",
       {20, 50},
       [](Rig& rig) { type_at_prompt(rig, std::string(42, 'n')); },
       type_z,
       "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(ColourMode::palette16, c.size);
    c.before(rig);
    ASSERT_TRUE(shows_model(rig));
    c.key(rig.screen);
    EXPECT_EQ(rig.flush(), c.sent);
    EXPECT_TRUE(shows_model(rig));
  }
}

TEST(Renderer, ColourSequences) {
  struct Case {
    ColourMode mode;
    Attribute attr;
    const char* sent;  // for one key echoed after drawing in colour 7 on 0
  };
  const Case cases[] = {
      {ColourMode::palette16, 0x01, "\x1b[34mk"},
      {ColourMode::palette16, 0x0E, "\x1b[93mk"},
      {ColourMode::palette16, 0x0C, "\x1b[91mk"},
      {ColourMode::palette16, 0x17, "\x1b[44mk"},
      {ColourMode::palette16, 0x63, "\x1b[36;43mk"},
      {ColourMode::palette16, 0x87, "\x1b[5mk"},
      {ColourMode::truecolor, 0x0E, "\x1b[38;2;255;255;85mk"},
      {ColourMode::truecolor, 0x46, "\x1b[38;2;170;85;0;48;2;170;0;0mk"},
      {ColourMode::none, 0x1E, "k"},
      {ColourMode::none, 0x9E, "\x1b[5mk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.attr});
    Rig rig(c.mode);
    rig.screen.clear_screen();
    rig.screen.write_text("ab");
    rig.flush();
    rig.screen.set_attribute(c.attr);
    rig.screen.write_text("k");
    EXPECT_EQ(rig.flush(), c.sent);
    EXPECT_TRUE(shows_model(rig));
  }
}

TEST(Renderer, DeferredScrollShowsTheCursorOnTheLastCell) {
  Rig rig(ColourMode::palette16);
  fill_window(rig);
  rig.screen.show_cursor();
  rig.screen.move_cursor(24, 75);
  rig.screen.write_text("abcdef");
  ASSERT_TRUE(rig.screen.deferred_scroll_outstanding());
  rig.flush();
  EXPECT_TRUE(shows_model(rig));
  EXPECT_EQ(rig.term.cursor_row(), 24);
  EXPECT_EQ(rig.term.cursor_column(), 80);
  EXPECT_EQ(rig.term.cell(23, 1).ch, U'l');  // nothing scrolled yet
}

TEST(Renderer, ClearErasesTheWholeTerminalInTheBackground) {
  Rig rig(ColourMode::palette16, {30, 100});
  rig.screen.clear_screen();
  rig.screen.display_text("x");
  rig.flush();
  rig.screen.set_colour(std::nullopt, 1, std::nullopt, ProgramPosition::none);
  rig.screen.clear_screen();
  rig.flush();
  EXPECT_TRUE(shows_model(rig));
  const int blue = expected_colour(ColourMode::palette16, 1);
  EXPECT_EQ(palette_index(rig.term.cell(30, 100).bg), blue);
  EXPECT_EQ(palette_index(rig.term.cell(25, 80).bg), blue);
}

// Rows of 66 cells under a first row "top": on 40 columns each of them
// takes two lines.
TEST(Renderer, SmallTerminalShowsABandThatFollowsTheCursor) {
  struct Case {
    DisplaySize size;
    FoldedLine top;  // the band's first line with the cursor on row 24
    int line_of_24;  // the terminal line that shows row 24's start
  };
  const Case cases[] = {
      {{10, 80}, {15, 0}, 10},
      {{10, 40}, {20, 0}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.columns);
    Rig rig(ColourMode::palette16, c.size);
    rig.screen.clear_screen();
    rig.screen.display_text("top");
    rig.flush();
    EXPECT_EQ(rig.renderer.layout().top(), (FoldedLine{1, 0}));
    EXPECT_EQ(rig.term.row_text(1, 3), "top");
    for (int r = 2; r <= 24; ++r) {
      rig.screen.line_end();
      rig.screen.display_text("row " + std::to_string(r) + std::string(60, '.'));
      rig.flush();
      ASSERT_TRUE(shows_model(rig)) << r;
    }
    EXPECT_EQ(rig.renderer.layout().top(), c.top);
    EXPECT_EQ(rig.term.row_text(c.line_of_24, 6), "row 24");
    // Scrolling at the bottom goes through the region, folded rows or not:
    // a few bytes.
    for (int i = 0; i < 3; ++i) {
      rig.screen.line_end();
      const std::string bytes = rig.flush();
      EXPECT_LT(bytes.size(), 60u) << i;
      EXPECT_TRUE(shows_model(rig)) << i;
    }
  }
}

// Terminals ignore a scroll region of one row (DECSTBM needs top < bottom),
// so a line feed there would move the cursor instead of scrolling. A band
// holding a single row of the window scrolls by redrawing it.
TEST(Renderer, NoOneRowScrollRegion) {
  struct Case {
    const char* name;
    DisplaySize before, after;
  };
  const Case cases[] = {
      {"one row", {1, 80}, {1, 80}},
      {"two rows showing rows 24 and 25", {1, 80}, {2, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(ColourMode::palette16, c.before);
    fill_window(rig);
    rig.resize(c.after);
    rig.flush();
    for (const char* text : {"new", ""}) {
      rig.screen.line_end();
      rig.screen.display_text(text);
      rig.flush();
      EXPECT_TRUE(shows_model(rig));
    }
    EXPECT_EQ(rig.term.log().find("\x1b[1;1r"), std::string::npos);
  }
}

TEST(Renderer, ResizeRepaintsEverything) {
  Rig rig(ColourMode::palette16);
  fill_window(rig);
  rig.resize({24, 80});
  rig.term.feed("\x1b[2J");  // the terminal lost its content
  rig.flush();
  EXPECT_TRUE(shows_model(rig));
  rig.resize({40, 132});
  rig.flush();
  EXPECT_TRUE(shows_model(rig));
}

TEST(Renderer, GiveBackLeavesTheShellRightAfterTheLastOutput) {
  struct Case {
    const char* name;
    DisplaySize size;
    bool fill_row_24;
    int row, column;  // where the shell goes on
  };
  const Case cases[] = {
      {"mid row", {25, 80}, false, 24, 9},
      {"deferred scroll, 25 rows", {25, 80}, true, 25, 1},
      {"deferred scroll, 24 rows", {24, 80}, true, 24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(ColourMode::palette16, c.size);
    fill_window(rig);
    rig.screen.line_end();
    rig.screen.set_colour(12, std::nullopt, std::nullopt, ProgramPosition::none);
    rig.screen.display_text(c.fill_row_24 ? std::string(W, '#') : "the end!");
    rig.flush();
    rig.term.feed(rig.renderer.restore_bytes(rig.screen, c.size));
    EXPECT_TRUE(rig.term.cursor_visible());
    EXPECT_TRUE(rig.term.autowrap());
    EXPECT_EQ(rig.term.cursor_row(), c.row);
    EXPECT_EQ(rig.term.cursor_column(), c.column);
    // Colours are reset: the shell writes in the terminal's default colours.
    rig.term.feed("z");
    EXPECT_EQ(palette_index(rig.term.cell(c.row, c.column).fg), -1);
    EXPECT_EQ(palette_index(rig.term.cell(c.row, c.column).bg), -1);
  }
  Rig rig(ColourMode::palette16);
  fill_window(rig);
  const std::string back = rig.renderer.restore_bytes(rig.screen, rig.size);
  EXPECT_NE(back.find("\x1b[r"), std::string::npos);  // scroll region reset
  EXPECT_NE(back.find("\x1b[0m"), std::string::npos);
}

// Resized in width only after the last update, with lines below the cursor
// (so the band could start on several lines): the shell's cursor goes where
// a renderer new to that size shows it, not where the old width's band
// would put it.
TEST(Renderer, GiveBackAfterAWidthOnlyResizeTakesTheNewWidthsBand) {
  const DisplaySize before{10, 40}, after{10, 60};
  Rig rig(ColourMode::palette16, before);
  fill_window(rig);
  rig.screen.show_cursor();
  rig.screen.move_cursor(12, 1);
  rig.flush();
  rig.resize(after);
  rig.term.feed(rig.renderer.restore_bytes(rig.screen, after));

  Rig fresh(ColourMode::palette16, after);
  fresh.screen = rig.screen;
  fresh.flush();
  EXPECT_EQ(rig.term.cursor_row(), fresh.term.cursor_row());
  EXPECT_EQ(rig.term.cursor_column(), fresh.term.cursor_column());
}

TEST(Renderer, ColourModeFromEnvironment) {
  struct Case {
    const char* colorterm;
    const char* no_color;
    ColourMode mode;
  };
  const Case cases[] = {
      {nullptr, nullptr, ColourMode::palette16}, {"truecolor", nullptr, ColourMode::truecolor},
      {"24bit", nullptr, ColourMode::truecolor}, {"yes", nullptr, ColourMode::palette16},
      {"truecolor", "1", ColourMode::none},      {nullptr, "", ColourMode::palette16},
      {"24bit", "", ColourMode::truecolor},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colour_mode_from_environment(c.colorterm, c.no_color), c.mode)
        << (c.colorterm ? c.colorterm : "unset") << " / " << (c.no_color ? c.no_color : "unset");
  }
}

}  // namespace
}  // namespace sweet
