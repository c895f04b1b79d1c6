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
using std::suspend_never;
}  // namespace sweet::coro
#else
// The web's C++ library has them under their draft names only.
#include <experimental/coroutine>
namespace sweet::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_never;
}  // namespace sweet::coro
#endif

namespace sweet {

namespace task_detail {

struct PromiseBase {
  // The step awaiting this one, set only when this one paused.
  coro::coroutine_handle<> awaiting;
  std::exception_ptr error;
  // Nobody awaits it (the outermost step after it paused): it frees itself.
  bool detached = false;

  coro::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  // At the end the awaiting step goes on (if this one had paused); a
  // detached step frees itself, and an exception nobody can catch any more
  // ends the process as one from main would. The awaiting step is resumed
  // by a plain call, not handed over (WebAssembly has no tail calls in the
  // browsers this runs in): the chain of steps that paused together is short
  // and this call returns when the chain pauses again. The awaiting step
  // frees this one during that call, so nothing here touches it afterwards.
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(coro::coroutine_handle<Promise> self) noexcept {
      PromiseBase& promise = self.promise();
      if (promise.detached) {
        if (promise.error) std::terminate();
        self.destroy();
        return;
      }
      coro::coroutine_handle<> awaiting = promise.awaiting;
      if (awaiting) awaiting.resume();
    }
    void await_resume() const noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
};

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
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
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
  // resumed and frees itself at its end.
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
  void await_suspend(coro::coroutine_handle<> awaiting) noexcept {
    handle_.promise().awaiting = awaiting;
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
