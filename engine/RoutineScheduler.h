#pragma once
// Runs the routines started on components: one table of slots, resumed by the engine at its routine step
// and its end-of-frame step, in the order the routines were started.
//
// Frame lifetime: a slot owns the outermost coroutine of its chain; the routines it awaits are owned by
// the awaiting frames, so destroying the outermost frame frees the whole chain. A routine is never
// destroyed while it runs: stopping a running routine (itself, or one further up the call stack) only
// marks it, and the frame is freed as soon as it suspends. Its code runs on to that suspension.

#include "engine/Routine.h"
#include "engine/RoutineHandle.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace engine {

class Component;
class Engine;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();  // frees every routine still held

    // Takes the routine, runs it up to its first suspension and returns its handle (stale at once when
    // the routine ended without suspending). Throws std::invalid_argument for an empty routine.
    RoutineHandle start(Component& owner, Routine routine);
    // Stops the routine when the handle is live (and, with an owner given, belongs to it).
    void stop(RoutineHandle handle, const Component* owner = nullptr);
    void stopAll(const Component& owner);
    [[nodiscard]] bool isRunning(RoutineHandle handle) const;
    [[nodiscard]] std::size_t runningCount() const { return live_; }

    // The routine step: resumes every routine whose wait (other than end of frame) is over.
    void resumeReady();
    // The end-of-frame step of the current frame.
    void resumeEndOfFrame();
    // The frame in whose end-of-frame step a WaitEndOfFrame asked now resumes.
    [[nodiscard]] std::int64_t endOfFrameTarget() const;

private:
    // What the routine step reads and writes of every slot (the flags, the generation, the root, the
    // frame to resume, the wait's kind, frame and time) comes first and fills one cache line; the rest
    // (a wait's condition, the owner) follows. Four slots fill a block of the deque either way.
    struct alignas(64) Slot {
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        bool countedEndOfFrame = false;  // counted in endOfFrameWaits_
        std::uint32_t generation = 0;
        std::uint32_t index = 0;  // its place in slots_
        Routine::Handle root;
        RoutineState state;
        Component* owner = nullptr;
    };

    Slot* find(RoutineHandle handle);
    const Slot* find(RoutineHandle handle) const;
    void resume(Slot& slot);
    void release(Slot& slot);
    bool ready(Slot& slot, bool endOfFrame, std::int64_t frame, const Engine* engine);
    void reportFailure(const Slot& slot, const char* what) const;
    void resumeWhere(bool endOfFrame);
    // Brings endOfFrameWaits_ up to date with the slot's wait.
    void countEndOfFrameWait(Slot& slot);
    void compactOrder();

    std::deque<Slot> slots_;  // a deque: growing it never moves a slot that a promise points to
    std::vector<std::uint32_t> free_;
    // A started routine in start order; stale once its slot is released (the generation moves on).
    struct Started {
        Slot* slot;
        std::uint32_t generation;
    };
    std::vector<Started> order_;  // stale entries are dropped after a step in which a routine ended
    bool releasedSinceCompaction_ = false;
    std::size_t endOfFrameWaits_ = 0;  // live routines waiting for the end of a frame
    std::size_t live_ = 0;
    std::int64_t endOfFrameBegun_ = 0;  // the last frame whose end-of-frame step has begun
};

}  // namespace engine
