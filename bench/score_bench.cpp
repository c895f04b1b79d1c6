// The match score of a typical pair and of the worst case (five counts of 99),
// each beside a floor measured in the same run: the same folding passes over
// digit buffers of the same lengths, with no allocation, no Text and no limit
// checks. Both rows of a pair report the digits they processed per second.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/match_score.hpp"

namespace {

using sweet::ProgramPosition;
using sweet::Text;

struct Pair {
  Text first;
  Text second;
};

Pair typical() {
  return {Text::from("Alice", ProgramPosition{1}), Text::from("Bob", ProgramPosition{1})};
}

// 50 capitals and 49 lower-case letters of each of L, O, V, E and S: every
// count is 99, so the tally is ten nines, within two names of at most 255.
Pair worst() {
  std::string first;
  std::string second;
  for (const char letter : std::string_view("LOVES")) {
    first.append(50, letter);
    second.append(49, static_cast<char>(letter + ('a' - 'A')));
  }
  return {Text::from(first, ProgramPosition{1}), Text::from(second, ProgramPosition{1})};
}

// The length of the digit string before each folding pass of the score.
std::vector<std::size_t> pass_lengths(const Pair& pair) {
  std::string digits(sweet::letter_tally(pair.first, pair.second).bytes());
  std::vector<std::size_t> lengths;
  std::string folded;
  for (int pass = 1; pass <= 24 && digits.size() > 2; ++pass) {
    lengths.push_back(digits.size());
    sweet::fold_pass(digits, folded, ProgramPosition{1});
    digits.swap(folded);
  }
  return lengths;
}

std::size_t total(const std::vector<std::size_t>& lengths) {
  std::size_t sum = 0;
  for (const std::size_t length : lengths) sum += length;
  return sum;
}

void report(benchmark::State& state, std::size_t digits) {
  state.counters["digits"] = static_cast<double>(digits);
  state.counters["digits/s"] =
      benchmark::Counter(static_cast<double>(digits) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void run_score(benchmark::State& state, const Pair& pair) {
  for (auto _ : state) {
    Text score = sweet::match_score(pair.first, pair.second);
    benchmark::DoNotOptimize(score);
  }
  state.SetLabel("match_score");
  report(state, total(pass_lengths(pair)));
}

// The floor: the same number of passes over buffers of the same lengths, each
// pass one sum of neighbouring digits per pair into a preallocated buffer.
void run_floor(benchmark::State& state, const Pair& pair) {
  const std::vector<std::size_t> lengths = pass_lengths(pair);
  std::vector<char> a(2 * Text::limit, 0);
  std::vector<char> b(2 * Text::limit, 0);
  char* in = a.data();
  char* out = b.data();
  for (auto _ : state) {
    for (const std::size_t length : lengths) {
      for (std::size_t p = 0; p + 1 < length; ++p) out[p] = static_cast<char>(in[p] + in[p + 1]);
      std::swap(in, out);
    }
    benchmark::DoNotOptimize(in);
    benchmark::ClobberMemory();
  }
  state.SetLabel("floor: plain passes, no allocation");
  report(state, total(lengths));
}

void BM_TypicalScore(benchmark::State& state) {
  run_score(state, typical());
}
void BM_TypicalFloor(benchmark::State& state) {
  run_floor(state, typical());
}
void BM_WorstScore(benchmark::State& state) {
  run_score(state, worst());
}
void BM_WorstFloor(benchmark::State& state) {
  run_floor(state, worst());
}

BENCHMARK(BM_TypicalScore);
BENCHMARK(BM_TypicalFloor);
BENCHMARK(BM_WorstScore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorstFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
