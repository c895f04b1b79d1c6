// The static release executable (linked fully statically, stripped, as
// make release ships it) beside this build's program and beside the floor,
// the minimal C program, in the same run: start-up to the first prompt and
// the peak resident memory after the same burst of typed-ahead cycles.
// A static program maps no shared library at start, not even the C library.
//   release_bench PATH/TO/RELEASE/sweethearometer

#include <cstdio>
#include <string>
#include <vector>

#include "bench/pty_bench.hpp"

namespace sweet::bench {
namespace {

struct Contender {
  const char* name;
  const char* path;
  bool floor;
};

ExitResult end(PtyProgram& p, const Contender& c) {
  return c.floor ? end_floor(p) : end_program(p);
}

// The three alternate, so a change in the machine's load hits each alike.
void startup(const std::vector<Contender>& contenders) {
  constexpr int runs = 100;
  std::vector<std::vector<double>> samples(contenders.size());
  for (int i = 0; i < runs; ++i) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      const auto t0 = Clock::now();
      PtyProgram p({contenders[k].path});
      wait_first_prompt(p, 3);
      samples[k].push_back(micros(Clock::now() - t0));
      end(p, contenders[k]);
    }
  }
  const Figures floor = figures(samples.back());
  std::printf("start-up to first prompt (%d runs each):\n", runs);
  for (std::size_t k = 0; k < contenders.size(); ++k) {
    const Figures f = figures(samples[k]);
    std::printf("  %-34s median %5.0f us, p99 %5.0f us   %.2fx the floor's median\n",
                contenders[k].name, f.median, f.p99, f.median / floor.median);
  }
}

void peak_memory(const std::vector<Contender>& contenders) {
  constexpr int cycles = 3000;
  std::string keys;
  for (int c = 0; c < cycles; ++c) keys += "Ann" + std::to_string(c % 10) + "\rKim\r";
  std::vector<long> kib;
  for (const Contender& c : contenders) {
    PtyProgram p({c.path});
    wait_first_prompt(p, 3);
    p.type(keys);
    kib.push_back(end(p, c).max_rss_kb);
  }
  std::printf("peak resident memory after %d cycles typed ahead:\n", cycles);
  for (std::size_t k = 0; k < contenders.size(); ++k) {
    std::printf("  %-34s %5ld KiB (%.2f MiB)   %.2fx the floor\n", contenders[k].name, kib[k],
                kib[k] / 1024.0, static_cast<double>(kib[k]) / static_cast<double>(kib.back()));
  }
}

}  // namespace
}  // namespace sweet::bench

int main(int argc, char** argv) {
  using namespace sweet::bench;
  if (argc != 2) {
    std::fprintf(stderr, "usage: release_bench PATH/TO/RELEASE/sweethearometer\n");
    return 2;
  }
  const std::vector<Contender> contenders = {
      {"release (static, stripped)", argv[1], false},
      {"this build (C++ run-time " SWEET_RUNTIME_LINKAGE ")", kProgram, false},
      {"floor (minimal C program, dynamic)", kFloor, true},
  };
  startup(contenders);
  peak_memory(contenders);
  return 0;
}
