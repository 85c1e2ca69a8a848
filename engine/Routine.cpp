/*
 * Connects coroutines to the scheduler: each co_await becomes an awaiter that records in the
 * chain's shared RoutineState what to wait for and which routine to resume. Nested routines pass
 * control directly to the child and, at its end, back to the parent, without a scheduler step
 * between.
 */
#include "engine/Routine.h"

#include "engine/BlockStore.h"
#include "engine/RoutineScheduler.h"
#include "engine/Time.h"

#include <stdexcept>

namespace engine {

void* Routine::promise_type::operator new(std::size_t size) {
    return takeBlock(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    giveBlock(frame, size);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The frame held so far is destroyed first, or it would leak.
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

void Routine::WaitAwaiter::await_suspend(Handle suspended) noexcept {
    RoutineState* state = suspended.promise().state;
    state->current = suspended;
    state->wait.take(std::move(wait));
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    // Sharing the state lets a wait inside the child make the child the chain's current routine;
    // returning its handle runs it at once.
    child.promise().state = parent.promise().state;
    child.promise().continuation = parent;
    return child;
}

void Routine::NestedAwaiter::await_resume() const {
    if (child.promise().error) {
        std::rethrow_exception(child.promise().error);
    }
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    std::coroutine_handle<> next = finished.promise().continuation;
    // A root routine has no continuation, so control returns to whoever resumed the chain. The
    // frame stays suspended here, which keeps done() and the error readable until it is destroyed.
    return next ? next : std::noop_coroutine();
}

Routine::TimedAwaiter Routine::promise_type::await_transform(WaitSeconds wait) {
    // At time 2.0, a wait of 0.5 ends at 2.5; even a wait of 0 lasts until the next frame.
    return {RoutineWait::Kind::Seconds, Time::frameCount() + 1, Time::time() + wait.seconds};
}

Routine::TimedAwaiter Routine::promise_type::await_transform(WaitRealSeconds wait) {
    return {RoutineWait::Kind::RealSeconds, Time::frameCount() + 1,
            Time::realtimeSinceStartup() + wait.seconds};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(WaitUntil wait) {
    if (!wait.condition) {
        throw std::invalid_argument("WaitUntil needs a condition");
    }
    return {RoutineWait{RoutineWait::Kind::Until, Time::frameCount() + 1, 0, std::move(wait.condition)}};
}

Routine::TimedAwaiter Routine::promise_type::await_transform(WaitEndOfFrame) {
    // In frame 10 the target is 10 before the end-of-frame step has begun, and 11 after.
    return {RoutineWait::Kind::EndOfFrame, state->scheduler->endOfFrameTarget(), 0};
}

Routine::NestedAwaiter Routine::promise_type::await_transform(Routine&& routine) {
    if (!routine) {
        throw std::logic_error("Awaited an empty routine (already started or moved from)");
    }
    // Copied first, because the move below empties routine.handle_.
    Handle child = routine.handle_;
    return NestedAwaiter{std::move(routine), child};
}

Routine::NestedAwaiter Routine::promise_type::await_transform(Routine& routine) {
    if (!routine) {
        throw std::logic_error("Awaited an empty routine (already started or moved from)");
    }
    // Nothing is owned here: the caller's Routine keeps the frame and must outlive the await.
    return NestedAwaiter{Routine{}, routine.handle_};
}

}  // namespace engine
