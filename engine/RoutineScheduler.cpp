#include "engine/RoutineScheduler.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <stdexcept>

namespace engine {

namespace {
// Waits in seconds end when their clock is within this of the target, so that a wait of a whole number of
// fixed steps ends after exactly that many frames despite the rounding of the summed frame times.
constexpr double kTimeTolerance = 1e-9;
// How far ahead of the walk slots and coroutine frames are fetched.
constexpr std::size_t kPrefetchSlot = 16;
constexpr std::size_t kPrefetchFrame = 8;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live) {
            release(slots_[i]);
        }
    }
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine) {
        throw std::invalid_argument("startRoutine: the routine is empty (already started or moved from)");
    }
    std::uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back().index = index;
    }
    Slot& slot = slots_[index];
    slot.root = routine.release();
    slot.state = RoutineState{slot.root, {}, this};
    slot.root.promise().state = &slot.state;
    slot.owner = &owner;
    ++owner.routineCount_;
    slot.live = true;
    slot.running = false;
    slot.stopRequested = false;
    ++live_;
    const RoutineHandle handle{index, slot.generation};
    order_.push_back(Started{&slot, slot.generation});
    resume(slot);
    return handle;
}

RoutineScheduler::Slot* RoutineScheduler::find(RoutineHandle handle) {
    if (handle.index >= slots_.size()) {
        return nullptr;
    }
    Slot& slot = slots_[handle.index];
    return slot.live && slot.generation == handle.generation ? &slot : nullptr;
}

const RoutineScheduler::Slot* RoutineScheduler::find(RoutineHandle handle) const {
    return const_cast<RoutineScheduler*>(this)->find(handle);
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    const Slot* slot = find(handle);
    return slot != nullptr && !slot->stopRequested;
}

void RoutineScheduler::stop(RoutineHandle handle, const Component* owner) {
    Slot* slot = find(handle);
    if (slot == nullptr || (owner != nullptr && slot->owner != owner)) {
        return;
    }
    if (slot->running) {
        slot->stopRequested = true;
    } else {
        release(*slot);
    }
}

void RoutineScheduler::stopAll(const Component& owner) {
    if (owner.routineCount_ == 0) {
        return;
    }
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.live || slot.owner != &owner) {
            continue;
        }
        if (slot.running) {
            slot.stopRequested = true;
        } else {
            release(slots_[i]);
        }
    }
}

void RoutineScheduler::release(Slot& slot) {
    Routine::Handle root = slot.root;
    if (slot.owner != nullptr) {
        --slot.owner->routineCount_;
    }
    // The slot is dead before the frame goes, so destructors of the routine's locals that reach back
    // here (a stop by handle, a new routine) see a consistent table.
    slot.root = {};
    slot.owner = nullptr;
    slot.live = false;
    countEndOfFrameWait(slot);
    slot.running = false;
    slot.stopRequested = false;
    ++slot.generation;
    --live_;
    releasedSinceCompaction_ = true;
    if (root) {
        root.destroy();
    }
    slot.state = RoutineState{};
    free_.push_back(slot.index);
}

void RoutineScheduler::reportFailure(const Slot& slot, const char* what) const {
    const std::string& name = slot.owner != nullptr ? slot.owner->gameObject().name() : std::string();
    Log::error("Routine on '{}' failed: {}", name, what);
}

void RoutineScheduler::resume(Slot& slot) {
    slot.running = true;
    std::coroutine_handle<> next = slot.state.current;
    // The routine's next wait replaces this one; only a condition is let go of now, as its captures were
    // always freed when the routine resumed.
    slot.state.wait.dropCondition();
    {
        const Engine::CallbackScope scope;
        next.resume();
    }
    slot.running = false;
    countEndOfFrameWait(slot);
    if (slot.root.done()) {
        if (std::exception_ptr error = slot.root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reportFailure(slot, e.what());
            } catch (...) {
                reportFailure(slot, "unknown exception");
            }
        }
        release(slot);
    } else if (slot.stopRequested) {
        release(slot);
    }
}

bool RoutineScheduler::ready(Slot& slot, bool endOfFrame, std::int64_t frame, const Engine* engine) {
    const RoutineWait& wait = slot.state.wait;
    if (frame < wait.frame || (wait.kind == RoutineWait::Kind::EndOfFrame) != endOfFrame) {
        return false;
    }
    // An object waiting for its end-of-frame destruction runs nothing more. While the engine has no such
    // object, the owner need not be looked at (a walk over cold memory for every routine).
    if ((engine == nullptr || engine->markedAlive_ != 0) && slot.owner->gameObject().destroyRequested()) {
        return false;
    }
    switch (wait.kind) {
        case RoutineWait::Kind::Frame:
        case RoutineWait::Kind::EndOfFrame:
            return true;
        case RoutineWait::Kind::Seconds:
            return Time::time() + kTimeTolerance >= wait.until;
        case RoutineWait::Kind::RealSeconds:
            return Time::realtimeSinceStartup() + kTimeTolerance >= wait.until;
        case RoutineWait::Kind::Until:
            return wait.condition();
    }
    return false;
}

void RoutineScheduler::resumeWhere(bool endOfFrame) {
    const std::int64_t frame = Time::frameCount();
    const Engine* engine = Engine::tryCurrent();
    // Routines started during the step ran their first part already; they wait for a later step.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The slots and frames lie all over the heap: ask for the ones a few steps ahead now, so that the
        // walk does not wait for memory at every routine.
        if (i + kPrefetchSlot < count) {
            __builtin_prefetch(order_[i + kPrefetchSlot].slot);
        }
        if (i + kPrefetchFrame < count) {
            // A released slot holds no frame; fetching from null is harmless.
            __builtin_prefetch(order_[i + kPrefetchFrame].slot->state.current.address());
        }
        const Started entry = order_[i];
        Slot* slot = entry.slot;
        if (!slot->live || slot->generation != entry.generation || slot->running || slot->stopRequested) {
            continue;
        }
        const RoutineWait& wait = slot->state.wait;
        if (frame < wait.frame || (wait.kind == RoutineWait::Kind::EndOfFrame) != endOfFrame) {
            continue;
        }
        // The wait of nearly every routine in nearly every frame: over, nothing to call, no owner to check.
        if ((wait.kind == RoutineWait::Kind::Frame || wait.kind == RoutineWait::Kind::EndOfFrame) &&
            engine != nullptr && engine->markedAlive_ == 0) {
            resume(*slot);
            continue;
        }
        // A wait condition may stop its own routine; marked as running, the slot outlives the call.
        bool go = false;
        slot->running = true;
        try {
            const Engine::CallbackScope scope;
            go = ready(*slot, endOfFrame, frame, engine);
        } catch (const std::exception& e) {
            reportFailure(*slot, e.what());
            slot->stopRequested = true;
        } catch (...) {
            reportFailure(*slot, "unknown exception in a wait condition");
            slot->stopRequested = true;
        }
        slot->running = false;
        if (slot->stopRequested) {
            release(*slot);
        } else if (go) {
            resume(*slot);
        }
    }
    compactOrder();
}

void RoutineScheduler::resumeReady() {
    resumeWhere(false);
}

void RoutineScheduler::resumeEndOfFrame() {
    endOfFrameBegun_ = Time::frameCount();
    // Most frames no routine waits for their end: the step need not look at every one of them.
    if (endOfFrameWaits_ == 0) {
        compactOrder();
        return;
    }
    resumeWhere(true);
}

void RoutineScheduler::countEndOfFrameWait(Slot& slot) {
    const bool waits = slot.live && slot.state.wait.kind == RoutineWait::Kind::EndOfFrame;
    if (waits != slot.countedEndOfFrame) {
        slot.countedEndOfFrame = waits;
        if (waits) {
            ++endOfFrameWaits_;
        } else {
            --endOfFrameWaits_;
        }
    }
}

void RoutineScheduler::compactOrder() {
    // Only a release makes entries stale, so a step in which no routine ended leaves the order as it is.
    if (releasedSinceCompaction_) {
        releasedSinceCompaction_ = false;
        std::erase_if(order_, [](const Started& entry) {
            return !entry.slot->live || entry.slot->generation != entry.generation;
        });
    }
}

std::int64_t RoutineScheduler::endOfFrameTarget() const {
    const std::int64_t frame = Time::frameCount();
    return endOfFrameBegun_ >= frame ? frame + 1 : frame;
}

}  // namespace engine
