// Program steps that end at once (a blocking key wait) and steps that pause
// at a wait and are resumed later (the web page's): results, exceptions,
// the order things happen in, and that every frame is freed.

#include "runtime/errors/task.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace sweet {
namespace {

// A wait the test opens by hand, as the page resumes the program.
struct Gate {
  struct Wait {
    Gate& gate;
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    bool await_suspend(coro::coroutine_handle<Promise> step) noexcept {
      gate.paused = &step.promise();
      return gate.paused != nullptr;
    }
    void await_resume() const noexcept {}
  };
  Wait wait() { return Wait{*this}; }
  void open() {
    task_detail::PromiseBase* const step = paused;
    paused = nullptr;
    ASSERT_NE(step, nullptr);
    resume_paused(*step);
  }
  task_detail::PromiseBase* paused = nullptr;
};

// Counts how many of its kind are alive, to show a step's frame was freed.
struct Alive {
  explicit Alive(int& count) : count_(count) { ++count_; }
  ~Alive() { --count_; }
  Alive(const Alive&) = delete;
  Alive& operator=(const Alive&) = delete;
  int& count_;
};

Task<int> answer(int value) {
  co_return value;
}

Task<int> failing() {
  throw std::runtime_error("failed");
  co_return 0;
}

Task<int> sum_of_answers(int count) {
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += co_await answer(1);
  co_return sum;
}

TEST(Task, AStepThatNeverPausesHasEndedWhenItsCallReturns) {
  Task<int> step = sum_of_answers(3);
  EXPECT_TRUE(step.done());
  EXPECT_EQ(std::move(step).get(), 3);
  EXPECT_THROW(failing().get(), std::runtime_error);
}

// A blocking key wait never pauses: a long session's steps must not pile up
// on the stack (a million would overflow it).
TEST(Task, StepsThatEndAtOnceDoNotDeepenTheStack) {
  EXPECT_EQ(sum_of_answers(1'000'000).get(), 1'000'000);
}

TEST(Task, APausedChainGoesOnFromTheInnermostStepWhenResumed) {
  Gate gate;
  std::vector<std::string> events;
  auto inner = [&]() -> Task<int> {
    events.push_back("inner waits");
    co_await gate.wait();
    events.push_back("inner resumed");
    co_return 20;
  };
  auto outer = [&]() -> Task<int> {
    const int got = co_await inner();
    events.push_back("outer got " + std::to_string(got));
    co_return got + 1;
  };
  Task<int> step = outer();
  EXPECT_FALSE(step.done());
  EXPECT_EQ(events, (std::vector<std::string>{"inner waits"}));
  gate.open();
  EXPECT_TRUE(step.done());
  EXPECT_EQ(events, (std::vector<std::string>{"inner waits", "inner resumed", "outer got 20"}));
  EXPECT_EQ(std::move(step).get(), 21);
}

// As the program does: a loop of key waits, each pausing, the exception that
// ends the program thrown after a resume and caught two steps further out.
TEST(Task, PausesInALoopAndAnExceptionAfterAResumeReachesTheAwaitingStep) {
  Gate gate;
  int frames = 0;
  auto key = [&](int n) -> Task<int> {
    Alive alive(frames);
    co_await gate.wait();
    if (n == 5) throw std::runtime_error("end");
    co_return n;
  };
  auto line = [&]() -> Task<int> {
    Alive alive(frames);
    int sum = 0;
    for (int n = 1;; ++n) sum += co_await key(n);
    co_return sum;
  };
  auto program = [&]() -> Task<std::string> {
    try {
      co_await line();
    } catch (const std::runtime_error& end) {
      co_return end.what();
    }
    co_return "no end";
  };
  Task<std::string> step = program();
  for (int n = 1; n <= 4; ++n) {
    EXPECT_FALSE(step.done());
    EXPECT_EQ(frames, 2) << "after key " << n - 1;
    gate.open();
  }
  EXPECT_FALSE(step.done());
  gate.open();
  ASSERT_TRUE(step.done());
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(std::move(step).get(), "end");
}

TEST(Task, ADetachedStepFreesItselfAtItsEnd) {
  Gate gate;
  int frames = 0;
  auto waiting = [&]() -> Task<> {
    Alive alive(frames);
    co_await gate.wait();
  };
  auto outer = [&]() -> Task<> {
    Alive alive(frames);
    co_await waiting();
  };
  Task<> step = outer();
  std::move(step).detach();
  EXPECT_EQ(frames, 2);
  gate.open();
  EXPECT_EQ(frames, 0);
}

TEST(Task, DroppingAPausedStepFreesEveryFrameOfItsChain) {
  Gate gate;
  int frames = 0;
  auto waiting = [&]() -> Task<> {
    Alive alive(frames);
    co_await gate.wait();
  };
  auto outer = [&]() -> Task<> {
    Alive alive(frames);
    co_await waiting();
  };
  {
    Task<> step = outer();
    EXPECT_EQ(frames, 2);
  }
  EXPECT_EQ(frames, 0);
}

}  // namespace
}  // namespace sweet
