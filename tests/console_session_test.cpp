// The session between the program and a platform binding: break checks,
// when the display is brought up to date, and the one give-back.

#include "console/console_session.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/errors/break_flag.hpp"

namespace sweet {
namespace {

// A binding that records what the session asks of it and hands out keys in
// the batches a test gives, one batch per wait.
class FakeBinding final : public ConsoleBinding {
 public:
  void show(const Screen& screen) override {
    ++shows;
    shown_cursor_column = screen.column();
  }
  Task<bool> wait_for_keys(std::vector<Key>& keys) override {
    ++waits;
    if (batches.empty()) co_return false;  // input ended
    const std::vector<Key> batch = batches.front();
    batches.pop_front();
    if (break_in_wait) request_break();
    keys.insert(keys.end(), batch.begin(), batch.end());
    co_return true;
  }
  void give_back(const Screen& screen, bool discard_typed_ahead) noexcept override {
    ++give_backs;
    discarded = discard_typed_ahead;
    given_back_row = screen.row();
  }

  std::deque<std::vector<Key>> batches;
  bool break_in_wait = false;
  int shows = 0;
  int waits = 0;
  int give_backs = 0;
  bool discarded = false;
  int shown_cursor_column = 0;
  int given_back_row = 0;
};

Key character(char c) {
  return Key{Key::Kind::character, static_cast<std::uint8_t>(c)};
}

ProgramEnd::Why end_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const ProgramEnd& end) {
    return end.why;
  }
  ADD_FAILURE() << "the program did not end";
  return ProgramEnd::Why::finished;
}

class Session : public ::testing::Test {
 protected:
  void TearDown() override {
    // No test leaves a break behind for the next.
    try {
      break_check();
    } catch (const ProgramEnd&) {
    }
  }
  FakeBinding binding;
  FloatErrors float_errors;
};

TEST_F(Session, DisplayTextEndsAtABreakBeforeWriting) {
  ConsoleSession session(binding, float_errors);
  request_break();
  EXPECT_EQ(end_of([&] { session.display_text(Text::from("x", ProgramPosition{1})); }),
            ProgramEnd::Why::broken);
  EXPECT_EQ(session.screen().cell(1, 1).ch, 32);
  EXPECT_EQ(session.screen().column(), 1);
  EXPECT_FALSE(break_requested());
}

// Keys typed ahead are taken before the display is brought up to date; it
// is shown once the keys run out, just before the wait, with the echo of
// every key so far.
TEST_F(Session, ShowsOnlyBeforeWaitingAndAfterTheTypedAheadKeys) {
  binding.batches = {{character('B'), character('o'), character('b'), character('\r')}};
  ConsoleSession session(binding, float_errors);
  EXPECT_EQ(session.line_entry(ProgramPosition{1}).get().bytes(), "Bob");
  EXPECT_EQ(binding.waits, 1);
  EXPECT_EQ(binding.shows, 1);
  EXPECT_EQ(binding.shown_cursor_column, 1);  // shown before the first wait: nothing typed yet
}

// A break that arrives with keys still queued ends the program before the
// next of them.
TEST_F(Session, BreakCheckBeforeEveryKey) {
  binding.batches = {{character('A'), character('l'), character('\r')}};
  binding.break_in_wait = true;
  ConsoleSession session(binding, float_errors);
  EXPECT_EQ(end_of([&] { session.line_entry(ProgramPosition{1}).get(); }), ProgramEnd::Why::broken);
  EXPECT_EQ(session.screen().cell(1, 1).ch, 32) << "a key was taken after the break";
}

TEST_F(Session, EndOfInputEndsAsABreak) {
  ConsoleSession session(binding, float_errors);
  EXPECT_EQ(end_of([&] { session.next_key().get(); }), ProgramEnd::Why::broken);
}

TEST_F(Session, GivesBackOnceWithWhatTheEndAsks) {
  struct Case {
    bool finish;
    bool discard;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
    FakeBinding b;
    {
      ConsoleSession session(b, float_errors);
      session.line_end();
      if (c.finish) session.finish(c.discard);
    }
    EXPECT_EQ(b.give_backs, 1);
    EXPECT_EQ(b.discarded, c.discard);
    EXPECT_EQ(b.given_back_row, 2) << "given back with the model as it is";
  }
}

}  // namespace
}  // namespace sweet
