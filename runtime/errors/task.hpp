#pragma once
// A step of the program that may have to wait for the user: a coroutine that
// starts at once when called and runs until it ends or pauses at a key wait.
// Where the key wait blocks (a terminal, the Windows console) nothing ever
// pauses and every step ends before its call returns; where it cannot block
// (a web page, whose browser needs its event loop back), the innermost step
// pauses, every step awaiting it pauses with it, and resuming the innermost
// one later carries on the whole chain. So the program is written once, for
// every platform.
//
// Awaiting a step that has ended costs no pause. An exception (the program's
// end among them) reaches the awaiting step as it would from a plain call.

#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#if __has_include(<coroutine>)
#include <coroutine>
namespace sweet::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace sweet::coro
#else
// The web's C++ library has them under their draft names only.
#include <experimental/coroutine>
namespace sweet::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace sweet::coro
#endif

namespace sweet {

namespace task_detail {

struct PromiseBase {
  coro::coroutine_handle<> self;
  // The step awaiting this one, set only when this one paused.
  PromiseBase* awaiting = nullptr;
  std::exception_ptr error;
  // Nobody awaits it (the outermost step after it paused): it is freed at
  // its end.
  bool detached = false;

  coro::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
  // A step that ends stays as it is until its result is taken: the awaiting
  // step, if this one paused, is resumed by resume_paused() and not from
  // here, so no step resumes another from inside itself.
  coro::suspend_always final_suspend() noexcept { return {}; }
};

}  // namespace task_detail

// Resumes the innermost step of a paused chain (the one that paused at a
// wait, which gives out its promise there) and, as each step ends, the one
// awaiting it, until a step pauses again or the outermost one ends. An
// exception nobody can catch any more (a detached step's) ends the process
// as one from main would.
inline void resume_paused(task_detail::PromiseBase& innermost) {
  task_detail::PromiseBase* step = &innermost;
  while (step != nullptr) {
    step->self.resume();
    if (!step->self.done()) return;
    task_detail::PromiseBase* const awaiting = step->awaiting;
    if (step->detached) {
      if (step->error) std::terminate();
      step->self.destroy();
    }
    step = awaiting;
  }
}

namespace task_detail {

template <typename T>
struct Promise : PromiseBase {
  std::optional<T> value;
  template <typename U>
  void return_value(U&& result) {
    value.emplace(std::forward<U>(result));
  }
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct Promise<void> : PromiseBase {
  void return_void() noexcept {}
  void take() const {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace task_detail

template <typename T = void>
class [[nodiscard]] Task {
 public:
  struct promise_type : task_detail::Promise<T> {
    Task get_return_object() {
      const Handle handle = Handle::from_promise(*this);
      this->self = handle;
      return Task(handle);
    }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool done() const noexcept { return handle_.done(); }

  // The result of a step that has ended (its exception rethrown). A step
  // still paused here is a fault of the caller: the process ends.
  T get() && {
    if (!handle_.done()) std::abort();
    return handle_.promise().take();
  }

  // For a step still paused with nobody to await it: it runs on as it is
  // resumed (resume_paused) and is freed at its end.
  void detach() && {
    if (handle_.done()) {
      handle_.promise().take();
      reset();
      return;
    }
    handle_.promise().detached = true;
    handle_ = {};
  }

  bool await_ready() const noexcept { return handle_.done(); }
  // Only a step awaits a step. The result (stay paused while this one is)
  // is always true here; it is worked out rather than written as such, as a
  // call whose result nobody uses right before the pause may be made a tail
  // call, which WebAssembly in today's browsers has not.
  template <typename Promise>
  bool await_suspend(coro::coroutine_handle<Promise> awaiting) noexcept {
    handle_.promise().awaiting = &awaiting.promise();
    return !handle_.done();
  }
  T await_resume() { return handle_.promise().take(); }

 private:
  explicit Task(Handle handle) noexcept : handle_(handle) {}
  void reset() noexcept {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  Handle handle_;
};

}  // namespace sweet
