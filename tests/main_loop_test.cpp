#include "app/main_loop.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/printable_bytes.hpp"

namespace sweet {
namespace {

// One console operation as the main loop invoked it. `what` holds the
// operation and its argument; `site` names the place in the screen script the
// call belongs to, so positions can be compared between call sites.
struct Call {
  std::string what;
  std::string site;
  std::optional<ProgramPosition> where;  // for the operations that take a position
};

using test::printable_bytes;

// Thrown when the main loop asks for more names than the script holds.
struct ScriptExhausted {};

// Records every call with its arguments and answers each line entry with the
// next scripted name. Its orderly end ends the run the way the real one does.
class RecordingConsole final : public ProgramOps {
 public:
  explicit RecordingConsole(std::vector<std::string> names) : names_(std::move(names)) {}

  void program_start() override { record("program start"); }
  [[noreturn]] void orderly_end() override {
    record("orderly end");
    throw ProgramEnd{ProgramEnd::Why::finished, 0, ProgramPosition::none};
  }
  void clear_screen() override { record("clear screen"); }
  void set_colour(int foreground, ProgramPosition where) override {
    record("set colour " + std::to_string(foreground), where);
  }
  void display_text(const Text& text) override {
    record("display \"" + printable_bytes(text.bytes()) + "\"");
  }
  void line_end() override { record("line end"); }
  Task<Text> line_entry(ProgramPosition where) override {
    record("line entry", where);
    if (next_ == names_.size()) throw ScriptExhausted{};
    co_return Text::from(names_[next_++], ProgramPosition{1});
  }

  const std::vector<Call>& calls() const { return calls_; }

 private:
  void record(std::string what, std::optional<ProgramPosition> where = std::nullopt) {
    calls_.push_back({std::move(what), "", where});
  }

  std::vector<std::string> names_;
  std::size_t next_ = 0;
  std::vector<Call> calls_;
};

// The calls of a whole run, up to its end.
std::vector<Call> run(std::vector<std::string> names) {
  RecordingConsole console(std::move(names));
  try {
    main_loop(console).get();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.why, ProgramEnd::Why::finished);
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "the main loop asked for more names than the script holds";
  }
  return console.calls();
}

// Builders for the expected sequences, one per part of the screen script.
using Script = std::vector<Call>;

void add(Script& s, std::string what, std::string site) {
  s.push_back({std::move(what), std::move(site), std::nullopt});
}
std::string colour(int n) {
  return "set colour " + std::to_string(n);
}
std::string display(std::string_view bytes) {
  return "display \"" + printable_bytes(bytes) + "\"";
}

Script title() {
  Script s;
  add(s, "program start", "start");
  add(s, "clear screen", "clear");
  add(s, display(std::string(25, ' ')), "title blanks");
  add(s, colour(12), "title colour");
  add(s, display("\x03 The Sweethearometer \x03"), "title");
  add(s, "line end", "title end");
  return s;
}

Script prompts() {
  Script s;
  add(s, colour(14), "prompt 1 colour");
  add(s, "line end", "prompt 1 row");
  add(s, display("Name 1: "), "prompt 1");
  add(s, colour(2), "entry 1 colour");
  add(s, "line entry", "entry 1");
  add(s, colour(14), "prompt 2 colour");
  add(s, display("Name 2: "), "prompt 2");
  add(s, colour(2), "entry 2 colour");
  add(s, "line entry", "entry 2");
  return s;
}

Script reprompt(int n) {
  Script s;
  add(s, colour(4), "warning colour");
  add(s, display("*** Please enter both names"), "warning");
  add(s, "line end", "warning end");
  add(s, colour(14), "reprompt colour");
  add(s, display("Name "), "reprompt name");
  add(s, display(std::to_string(n) + ": "), "reprompt number");
  add(s, colour(7), "reprompt entry colour");
  add(s, "line entry", "reprompt entry");
  return s;
}

Script result(std::string_view first, std::string_view second, std::string_view score) {
  Script s;
  add(s, "line end", "result row");
  add(s, colour(3), "result name 1 colour");
  add(s, display(first), "result name 1");
  add(s, colour(9), "result and colour");
  add(s, display(" & "), "result and");
  add(s, colour(3), "result name 2 colour");
  add(s, display(second), "result name 2");
  add(s, colour(9), "result colon colour");
  add(s, display(" : "), "result colon");
  add(s, colour(10), "result score colour");
  add(s, display(std::string(score) + "%"), "result score");
  add(s, "line end", "result end");
  return s;
}

Script the_end() {
  Script s;
  add(s, colour(7), "end colour");
  add(s, "orderly end", "end");
  return s;
}

Script join(std::initializer_list<Script> parts) {
  Script all;
  for (const Script& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string listing(const std::vector<Call>& calls) {
  std::string out;
  for (const Call& c : calls) out += "  " + c.what + "\n";
  return out;
}

// The recorded run is the expected script, call for call. Every call that
// takes a position gets a positive one, the same at every visit of its site
// and different between sites.
void expect_run(const std::vector<Call>& got, const Script& expected) {
  ASSERT_EQ(listing(got), listing(expected));
  std::map<std::string, ProgramPosition> by_site;
  std::map<ProgramPosition, std::string> by_position;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (!got[i].where) continue;
    const ProgramPosition where = *got[i].where;
    const std::string& site = expected[i].site;
    SCOPED_TRACE(site);
    EXPECT_NE(where, ProgramPosition::none);
    const auto [s, site_new] = by_site.emplace(site, where);
    EXPECT_EQ(s->second, where) << "one site, two positions";
    const auto [p, position_new] = by_position.emplace(where, site);
    EXPECT_EQ(p->second, site) << "two sites, one position";
  }
}

TEST(MainLoop, AliceAndBobCycle) {
  expect_run(run({"Alice", "Bob", "", ""}),
             join({title(), prompts(), result("Alice", "Bob", "54"), prompts(), the_end()}));
}

TEST(MainLoop, SecondNameLeftEmptyFirst) {
  expect_run(
      run({"Alice", "", "Bob", "", ""}),
      join({title(), prompts(), reprompt(2), result("Alice", "Bob", "54"), prompts(), the_end()}));
}

TEST(MainLoop, FirstNameLeftEmptyFirst) {
  expect_run(
      run({"", "Bob", "Alice", "", ""}),
      join({title(), prompts(), reprompt(1), result("Alice", "Bob", "54"), prompts(), the_end()}));
}

TEST(MainLoop, BothNamesEmptyEndTheProgram) {
  // In the first cycle, and in a later one after earlier results.
  expect_run(run({"", ""}), join({title(), prompts(), the_end()}));
  expect_run(run({"Ann", "Kim", "Ellie", "Leo", "", ""}),
             join({title(), prompts(), result("Ann", "Kim", "00"), prompts(),
                   result("Ellie", "Leo", "11"), prompts(), the_end()}));
}

TEST(MainLoop, AnEmptyAnswerAtTheRepromptCannotEnd) {
  // Once one name was given, empty answers only bring the warning back; a
  // later cycle still ends on two empty names.
  expect_run(run({"", "Bob", "", "", "Alice", "", ""}),
             join({title(), prompts(), reprompt(1), reprompt(1), reprompt(1),
                   result("Alice", "Bob", "54"), prompts(), the_end()}));
  expect_run(run({"Ovo", "", "", "Vov", "", ""}),
             join({title(), prompts(), reprompt(2), reprompt(2), result("Ovo", "Vov", "0"),
                   prompts(), the_end()}));
}

TEST(MainLoop, NamesAreShownAsTypedAndScoredUppercased) {
  // Code 0 (a key without a character code) is a character, not an empty name.
  const std::string code_0(1, '\0');
  expect_run(run({"aLiCe", "BOB", code_0, "Love", "", ""}),
             join({title(), prompts(), result("aLiCe", "BOB", "54"), prompts(),
                   result(code_0, "Love", "87"), prompts(), the_end()}));
}

}  // namespace
}  // namespace sweet
