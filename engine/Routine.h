#pragma once
// Routines: C++20 coroutines that a component runs across frames.
//
//   engine::Routine Blinker::blink() {
//       while (true) {
//           co_await engine::WaitSeconds{0.5};
//           lamp->setHidden(!lamp->hidden());
//       }
//   }
//   ...
//   handle = startRoutine(blink());
//
// A Routine is lazy: nothing of its body runs until Component::startRoutine, which runs it synchronously
// up to its first suspension and then hands it to the engine's RoutineScheduler. Inside a routine only the
// waits below (and other routines) can be awaited:
//
//   WaitFrame{}              resume at the next frame's routine step
//   WaitSeconds{s}           scaled game time: stands still while the time scale is 0
//   WaitRealSeconds{s}       real time: runs on at any time scale
//   WaitUntil{condition}     the condition is checked once per frame, from the next frame's routine step
//   WaitEndOfFrame{}         after drawing, in this frame when asked before that step, else in the next
//   co_await otherRoutine    runs it at once, resumes when it has ended; its exception is rethrown here
//
// Every wait but WaitEndOfFrame resumes at the earliest in the next frame, so a routine never runs twice
// in one routine step. Routines keep resuming at time scale 0; only WaitSeconds stands still.
// A Routine value owns its coroutine frame: dropping one that was never started frees the frame.

#include "engine/Time.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct WaitFrame {};
struct WaitSeconds {
    double seconds = 0;
};
struct WaitRealSeconds {
    double seconds = 0;
};
// g++ 12 destroys a temporary awaitable twice when it holds a lambda whose captures have destructors, so
// `co_await WaitUntil{[shared] {...}};` frees its captures twice. Await a named local instead:
//   WaitUntil finished{[transfer] { return transfer->done(); }};
//   co_await finished;
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitEndOfFrame {};

class RoutineScheduler;

// What a suspended routine chain waits for: written by the awaitables, read by the scheduler.
struct RoutineWait {
    enum class Kind { Frame, Seconds, RealSeconds, Until, EndOfFrame };
    Kind kind = Kind::Frame;
    std::int64_t frame = 0;  // earliest frame (Time::frameCount) to resume in
    double until = 0;        // Seconds: game time (Time::time); RealSeconds: Time::realtimeSinceStartup
    std::function<bool()> condition;  // held only while kind is Until

    // Frees the condition. Only an Until wait can hold one, so the common waits never touch it (it lies
    // apart from what the scheduler reads of every routine).
    void dropCondition() {
        if (kind == Kind::Until) {
            condition = nullptr;
        }
    }
    // Takes over next's wait.
    void take(RoutineWait&& next) {
        if (kind == Kind::Until || next.condition) {
            condition = std::move(next.condition);
        }
        kind = next.kind;
        frame = next.frame;
        until = next.until;
    }
};

// The scheduler's record of one started chain, shared by every routine awaited inside it.
struct RoutineState {
    std::coroutine_handle<> current;  // the innermost suspended routine: the one to resume
    RoutineWait wait;
    RoutineScheduler* scheduler = nullptr;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // True while this value still holds a coroutine (not yet started, not moved from).
    explicit operator bool() const { return static_cast<bool>(handle_); }
    // True once the held coroutine has run to its end.
    [[nodiscard]] bool done() const { return handle_ && handle_.done(); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle release() { return std::exchange(handle_, {}); }

    struct WaitAwaiter;
    struct TimedAwaiter;
    struct NestedAwaiter;
    struct FinalAwaiter;

    Handle handle_;

public:
    struct promise_type {
        RoutineState* state = nullptr;         // set when started or awaited
        std::coroutine_handle<> continuation;  // the awaiting routine, when nested
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept;
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        TimedAwaiter await_transform(WaitFrame wait);
        TimedAwaiter await_transform(WaitSeconds wait);
        TimedAwaiter await_transform(WaitRealSeconds wait);
        WaitAwaiter await_transform(WaitUntil wait);
        TimedAwaiter await_transform(WaitEndOfFrame wait);
        NestedAwaiter await_transform(Routine&& routine);
        NestedAwaiter await_transform(Routine& routine);
        // Anything else would suspend without telling the scheduler when to resume.
        template <class Other>
        void await_transform(Other&&) = delete;

        // Frames come from a recycling store: a routine started again and again (every dash, every
        // segment) reuses a frame of its size instead of allocating one.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
};

struct Routine::WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle suspended) noexcept;
    void await_resume() const noexcept {}
};
// The waits without a condition, the ones awaited every frame: nothing to allocate, copy or free.
struct Routine::TimedAwaiter {
    RoutineWait::Kind kind;
    std::int64_t frame;
    double until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle suspended) noexcept {
        RoutineState* state = suspended.promise().state;
        state->current = suspended;
        state->wait.dropCondition();
        state->wait.kind = kind;
        state->wait.frame = frame;
        state->wait.until = until;
    }
    void await_resume() const noexcept {}
};

inline Routine::TimedAwaiter Routine::promise_type::await_transform(WaitFrame) {
    return {RoutineWait::Kind::Frame, Time::frameCount() + 1, 0};
}
struct Routine::NestedAwaiter {
    Routine owned;  // set when a temporary routine was awaited; frees the child with this frame
    Handle child;
    bool await_ready() const noexcept { return child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const;
};
struct Routine::FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() const noexcept {}
};

inline Routine::FinalAwaiter Routine::promise_type::final_suspend() noexcept {
    return {};
}

}  // namespace engine
