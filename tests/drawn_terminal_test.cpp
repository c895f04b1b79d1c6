#include "console/vt/drawn_terminal.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/model/cp437.hpp"
#include "console/vt/erased_cell.hpp"
#include "tests/support/expected_colour.hpp"
#include "tests/posix/vterm_screen.hpp"
#include "tests/support/without_background_erase.hpp"

namespace sweet {
namespace {

using test::expected_colour;
using test::palette_index;
using test::VtermScreen;

// What the record says disagrees with what a real terminal fed its bytes
// shows: a kept cell's glyph, colours or blinking, the cursor where the
// record knows it, the cursor's visibility. Returns what, or "". With
// `grey_on_black_defaults` the terminal's default colours count as light
// grey text and a black background.
std::string disagreement(const DrawnTerminal& drawn, const VtermScreen& term,
                         bool grey_on_black_defaults) {
  const auto shown = [&](const test::Colour& seen, int default_colour) {
    const int index = palette_index(seen);
    return index == -1 && grey_on_black_defaults ? expected_colour(drawn.mode(), default_colour)
                                                 : index;
  };
  for (int line = 1; line <= drawn.lines(); ++line) {
    for (int column = 1; column <= drawn.width(); ++column) {
      const Cell kept = drawn.line(line)[column - 1];
      const test::SeenCell seen = term.cell(line, column);
      if (kept == kDefaultColours) {
        if (seen.ch != U' ' || palette_index(seen.fg) != -1 || palette_index(seen.bg) != -1 ||
            seen.blink) {
          return "cell " + std::to_string(line) + "," + std::to_string(column) +
                 " not in the default colours";
        }
        continue;
      }
      const char32_t glyph = shows_as_space(kept.ch) ? U' ' : cp437_code_point(kept.ch);
      if (seen.ch != glyph ||
          shown(seen.fg, 7) != expected_colour(drawn.mode(), foreground(kept.attr)) ||
          shown(seen.bg, 0) != expected_colour(drawn.mode(), background(kept.attr)) ||
          seen.blink != blinking(kept.attr)) {
        return "cell " + std::to_string(line) + "," + std::to_string(column);
      }
    }
  }
  const DisplaySpot cursor = drawn.cursor();
  if (cursor.line != 0 &&
      (term.cursor_row() != cursor.line || term.cursor_column() != cursor.column)) {
    return "cursor at " + std::to_string(term.cursor_row()) + "," +
           std::to_string(term.cursor_column()) + ", kept as " + std::to_string(cursor.line) + "," +
           std::to_string(cursor.column);
  }
  if (term.cursor_visible() != drawn.cursor_shown()) return "cursor visibility";
  return "";
}

struct Setting {
  DisplaySize size;
  ColourMode mode;
  bool erase_takes_background;
  bool defaults_are_grey_on_black = false;
};

// Random operations, each checked against the terminal right after it:
// the record and the bytes never part.
TEST(DrawnTerminal, AgreesWithARealTerminalAfterEveryOperation) {
  const Setting settings[] = {
      {{25, 80}, ColourMode::palette16, true},  {{25, 80}, ColourMode::truecolor, false},
      {{10, 40}, ColourMode::palette16, false}, {{30, 100}, ColourMode::none, true},
      {{5, 20}, ColourMode::truecolor, true},   {{60, 79}, ColourMode::none, false},
      {{3, 1}, ColourMode::palette16, true},
      {{25, 80}, ColourMode::palette16, true, true},
      {{12, 30}, ColourMode::truecolor, true, true},
      {{8, 50}, ColourMode::palette16, false, true},
  };
  for (const Setting& run : settings) {
    SCOPED_TRACE(std::to_string(run.size.rows) + "x" + std::to_string(run.size.columns) + " mode " +
                 std::to_string(static_cast<int>(run.mode)) +
                 (run.erase_takes_background ? "" : ", no background-colour erase") +
                 (run.defaults_are_grey_on_black ? ", defaults grey on black" : ""));
    std::mt19937 rng(static_cast<unsigned>(run.size.rows * 131 + run.size.columns));
    const auto pick = [&rng](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    // An attribute as the renderer draws it: only blinking without colour.
    const auto attribute = [&](bool may_blink) {
      int attr = pick(0, 255);
      if (run.mode == ColourMode::none) attr &= 0x80;
      if (!may_blink) attr &= 0x7F;
      return attr;
    };
    VtermScreen term(run.size.rows, run.size.columns);
    DrawnTerminal drawn(TerminalKind{.colours = run.mode,
                                     .erase_takes_background = run.erase_takes_background,
                                     .defaults_are_grey_on_black = run.defaults_are_grey_on_black});
    // Without colour every erase counts as in the default colours anyway.
    const bool emulate = !run.erase_takes_background && run.mode != ColourMode::none;
    test::WithoutBackgroundErase without_background_erase;
    const auto send = [&](const std::string& bytes) {
      term.feed(emulate ? without_background_erase(bytes) : bytes);
    };
    std::string out;
    // A region of two lines or more, or none.
    const auto region = [&](int lines) {
      return lines < 2 || pick(0, 3) == 0 ? 0 : pick(2, lines);
    };
    drawn.take_over(out, run.size, 0, 7);
    send(out);
    for (int op = 0; op < 3000; ++op) {
      out.clear();
      const int lines = drawn.lines();
      const int what = pick(0, 99);
      std::string name;
      if (what < 50) {
        name = "write";
        const auto ch = static_cast<std::uint8_t>(pick(0, 255));
        drawn.write(out, DisplaySpot{pick(1, lines), pick(1, drawn.width())},
                    Cell{ch, static_cast<Attribute>(attribute(true))});
      } else if (what < 65) {
        name = "move";
        drawn.move_to(out, DisplaySpot{pick(1, lines), pick(1, drawn.width())});
      } else if (what < 75) {
        name = "pen";
        drawn.set_pen(out, attribute(true));
      } else if (what < 85 && drawn.region_bottom() >= 2) {
        name = "scroll";
        drawn.scroll_up(out, attribute(false));
      } else if (what < 88) {
        name = "region";
        drawn.set_region(out, region(lines));
      } else if (what < 90) {
        name = "erase all";
        drawn.erase_all(out, attribute(false));
      } else if (what < 92) {
        // Another program drew in its own colours meanwhile (a suspend).
        name = "take over again";
        term.feed("\x1b[0;33;45;5m\x1b[5;5H");
        drawn.take_over(out, run.size, region(lines), attribute(false));
      } else if (what < 95) {
        name = "show";
        drawn.show_cursor(out);
      } else {
        name = "hide";
        drawn.hide_cursor(out);
      }
      send(out);
      ASSERT_EQ(disagreement(drawn, term, run.defaults_are_grey_on_black), "")
          << "after " << name << " (operation " << op << ")";
    }
  }
}

// The blank bytes are kept as the space the terminal shows, so a black blank
// written as byte 0 never reads as a cell an erase left in the default colours.
TEST(DrawnTerminal, KeepsTheBlankBytesAsTheSpaceShown) {
  for (const std::uint8_t blank : {std::uint8_t{0}, std::uint8_t{32}, std::uint8_t{255}}) {
    DrawnTerminal drawn(TerminalKind{ColourMode::palette16, false});
    std::string out;
    drawn.take_over(out, DisplaySize{25, 80}, 0, 7);
    drawn.write(out, DisplaySpot{1, 1}, Cell{blank, 0});
    EXPECT_EQ(drawn.line(1)[0], (Cell{32, 0})) << int{blank};
    EXPECT_NE(drawn.line(1)[0], kDefaultColours) << int{blank};
  }
}

// Where the terminal's default colours are light grey on black, those two
// are sent as the defaults (a browser terminal then skips blank line ends)
// and every other colour as before, in both colour modes.
TEST(DrawnTerminal, SendsGreyOnBlackAsTheDefaultColoursWhereTheyAreTheDefaults) {
  struct Case {
    ColourMode mode;
    Attribute pen;
    const char* bytes;
  };
  const Case cases[] = {
      {ColourMode::palette16, 0x07, "\x1b[39;49m"},
      {ColourMode::palette16, 0x1F, "\x1b[97;44m"},
      {ColourMode::palette16, 0x0F, "\x1b[97;49m"},
      {ColourMode::palette16, 0x87, "\x1b[39;49;5m"},
      {ColourMode::truecolor, 0x70, "\x1b[38;2;0;0;0;48;2;170;170;170m"},
      {ColourMode::truecolor, 0x47, "\x1b[39;48;2;170;0;0m"},
  };
  for (const Case& c : cases) {
    DrawnTerminal drawn(TerminalKind{.colours = c.mode, .defaults_are_grey_on_black = true});
    std::string out;
    drawn.take_over(out, DisplaySize{25, 80}, 0, 0x07);
    EXPECT_NE(out.find("\x1b[0;39;49m\x1b[2J"), std::string::npos) << out;
    drawn.set_pen(out, 0x34);  // red on cyan: both colours change next
    out.clear();
    drawn.set_pen(out, c.pen);
    EXPECT_EQ(out, c.bytes) << int{c.pen};
  }
}

TEST(DrawnTerminal, KeepsOnlyTheLinesAndColumnsTheGridCanReach) {
  struct Case {
    DisplaySize size;
    int width, lines;
  };
  const Case cases[] = {
      {{25, 80}, 80, 25},
      {{30, 132}, 80, 25},
      {{200, 40}, 40, 50},
      {{10, 1}, 1, 10},
  };
  for (const Case& c : cases) {
    DrawnTerminal drawn(ColourMode::palette16);
    std::string out;
    drawn.take_over(out, c.size, 0, 7);
    EXPECT_EQ(drawn.width(), c.width);
    EXPECT_EQ(drawn.lines(), c.lines);
    EXPECT_TRUE(drawn.known());
    drawn.forget();
    EXPECT_FALSE(drawn.known());
  }
}

}  // namespace
}  // namespace sweet
