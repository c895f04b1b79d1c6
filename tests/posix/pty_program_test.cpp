// The pseudo-terminal harness itself: whichever step of setting up a run
// fails, the harness says so and leaves no descriptor open and no process.

#include "tests/posix/pty_program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

namespace sweet::test {
namespace {

// The descriptors this process has open, by number, below `limit`.
std::vector<int> open_descriptors(int limit) {
  std::vector<int> open;
  for (int fd = 0; fd < limit; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) open.push_back(fd);
  }
  return open;
}

// While it lives, this process may open only `more` descriptors: the limit
// stands at the lowest free number above that many free ones.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(int more) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    int limit = 0;
    for (int free_seen = 0;; ++limit) {
      if (fcntl(limit, F_GETFD) != -1) continue;  // open
      if (free_seen == more) break;
      ++free_seen;
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(limit);
    if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) throw std::logic_error("setrlimit");
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  rlimit saved_{};
};

// Every step that takes a descriptor (the terminal's two sides, the report
// pipe, the capture pipes) in turn finds none left.
TEST(PtyProgram, ASetUpThatFailsLeavesNoDescriptorAndNoProcess) {
  PtyOptions options;
  options.stdout_not_terminal = true;
  options.stderr_captured = true;
  int failures = 0;
  for (int more = 0; more <= 7; ++more) {
    SCOPED_TRACE("descriptors left: " + std::to_string(more));
    const std::vector<int> before = open_descriptors(1024);
    try {
      const DescriptorLimit limit(more);
      PtyProgram p({"/bin/true"}, options);
    } catch (const std::runtime_error&) {
      ++failures;
    }
    EXPECT_EQ(open_descriptors(1024), before);
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child is left";
    EXPECT_EQ(errno, ECHILD);
  }
  EXPECT_GT(failures, 0) << "no step ran out of descriptors";
}

}  // namespace
}  // namespace sweet::test
