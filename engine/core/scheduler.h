// Timed routines: C++20 coroutines owned by a behaviour.
//
//   Routine Blink() {
//       for (int i = 0; i < 3; ++i) {
//           co_await WaitForSeconds{0.5f};      // game seconds (halted at time scale 0)
//           co_await WaitForSecondsRealtime{1}; // unscaled seconds
//           co_await NextFrame{};               // resumes after the next Update pass
//           co_await NextFixedStep{};           // resumes after the next physics step
//           co_await WaitUntil{[&] { return done; }}; // checked once per frame
//       }
//   }
//   uint64_t id = StartCoroutine(Blink());
//
// A routine runs at once up to its first wait. It belongs to its behaviour: it
// ends (its frame is destroyed without resuming) when the behaviour's object is
// destroyed, when the scene is unloaded, or when StopCoroutine/StopAllCoroutines
// is called. It does not pause while its object is inactive, but a routine is
// stopped when its object is deactivated, as the behaviours of this game expect.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>

namespace ic {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, NextFixedStep, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::function<bool()> until;
};

struct Routine {
    struct promise_type {
        WaitState wait;
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = o.handle;
            o.handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }
    Handle release() {
        Handle h = handle;
        handle = {};
        return h;
    }
    Handle handle;
};

namespace detail {
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};
} // namespace detail

struct WaitForSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::GameSeconds, seconds, {}}}; }
};
struct WaitForSecondsRealtime {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::RealSeconds, seconds, {}}}; }
};
struct NextFrame {
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::NextFrame, 0, {}}}; }
};
struct NextFixedStep {
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::NextFixedStep, 0, {}}}; }
};
struct WaitUntil {
    std::function<bool()> predicate;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::Until, 0, predicate}}; }
};

} // namespace ic
