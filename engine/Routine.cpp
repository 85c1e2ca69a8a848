#include "engine/Routine.h"

#include "engine/RoutineScheduler.h"
#include "engine/Time.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// An idle frame is poisoned: a routine used after its end is still caught in the checked build.
#define QUORVEL_IDLE_FRAME(frame, bytes) ASAN_POISON_MEMORY_REGION(frame, bytes)
#define QUORVEL_TAKEN_FRAME(frame, bytes) ASAN_UNPOISON_MEMORY_REGION(frame, bytes)
#else
#define QUORVEL_IDLE_FRAME(frame, bytes) ((void)(frame), (void)(bytes))
#define QUORVEL_TAKEN_FRAME(frame, bytes) ((void)(frame), (void)(bytes))
#endif

namespace engine {

namespace {

// Idle frames by size class (64-byte steps up to 4 KiB), per thread; each class keeps at most a few
// dozen, so a burst of routines leaves no lasting hoard. Larger frames go straight to the heap.
thread_local bool storeGone = false;  // frames freed in the thread's last moments go to the heap

class FrameStore {
public:
    static constexpr std::size_t STEP = 64;
    static constexpr std::size_t CLASSES = 64;
    static constexpr int KEPT = 64;

    FrameStore() = default;
    FrameStore(const FrameStore&) = delete;
    FrameStore& operator=(const FrameStore&) = delete;
    ~FrameStore() {
        storeGone = true;
        for (std::size_t cls = 0; cls < CLASSES; ++cls) {
            while (idle_[cls] != nullptr) {
                QUORVEL_TAKEN_FRAME(idle_[cls], (cls + 1) * STEP);
                std::free(std::exchange(idle_[cls], idle_[cls]->next));
            }
        }
    }

    void* take(std::size_t size) {
        const std::size_t cls = classOf(size);
        if (cls < CLASSES && idle_[cls] != nullptr) {
            --kept_[cls];
            QUORVEL_TAKEN_FRAME(idle_[cls], (cls + 1) * STEP);
            return std::exchange(idle_[cls], idle_[cls]->next);
        }
        void* frame = std::malloc(cls < CLASSES ? (cls + 1) * STEP : size);
        if (frame == nullptr) {
            throw std::bad_alloc();
        }
        return frame;
    }
    void give(void* frame, std::size_t size) noexcept {
        const std::size_t cls = classOf(size);
        if (cls >= CLASSES || kept_[cls] >= KEPT) {
            std::free(frame);
            return;
        }
        ++kept_[cls];
        idle_[cls] = new (frame) Idle{idle_[cls]};
        QUORVEL_IDLE_FRAME(frame, (cls + 1) * STEP);
    }

private:
    struct Idle {
        Idle* next;
    };
    static std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / STEP; }
    Idle* idle_[CLASSES] = {};
    int kept_[CLASSES] = {};
};

FrameStore& frameStore() {
    thread_local FrameStore store;
    return store;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    if (storeGone) {
        if (void* frame = std::malloc(size)) {
            return frame;
        }
        throw std::bad_alloc();
    }
    return frameStore().take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (storeGone) {
        std::free(frame);
        return;
    }
    frameStore().give(frame, size);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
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
    return next ? next : std::noop_coroutine();
}

Routine::TimedAwaiter Routine::promise_type::await_transform(WaitSeconds wait) {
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
    return {RoutineWait::Kind::EndOfFrame, state->scheduler->endOfFrameTarget(), 0};
}

Routine::NestedAwaiter Routine::promise_type::await_transform(Routine&& routine) {
    if (!routine) {
        throw std::logic_error("Awaited an empty routine (already started or moved from)");
    }
    Handle child = routine.handle_;
    return NestedAwaiter{std::move(routine), child};
}

Routine::NestedAwaiter Routine::promise_type::await_transform(Routine& routine) {
    if (!routine) {
        throw std::logic_error("Awaited an empty routine (already started or moved from)");
    }
    return NestedAwaiter{Routine{}, routine.handle_};
}

}  // namespace engine
