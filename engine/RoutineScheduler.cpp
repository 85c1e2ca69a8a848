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
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live) {
            release(i);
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
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.root = routine.release();
    slot.state = RoutineState{this, slot.root, {}};
    slot.root.promise().state = &slot.state;
    slot.owner = &owner;
    ++owner.routineCount_;
    slot.live = true;
    slot.running = false;
    slot.stopRequested = false;
    ++live_;
    const RoutineHandle handle{index, slot.generation};
    order_.push_back(Started{&slot, index, slot.generation});
    resume(index);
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
        release(handle.index);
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
            release(i);
        }
    }
}

void RoutineScheduler::release(std::uint32_t index) {
    Slot& slot = slots_[index];
    Routine::Handle root = slot.root;
    if (slot.owner != nullptr) {
        --slot.owner->routineCount_;
    }
    // The slot is dead before the frame goes, so destructors of the routine's locals that reach back
    // here (a stop by handle, a new routine) see a consistent table.
    slot.root = {};
    slot.owner = nullptr;
    slot.live = false;
    slot.running = false;
    slot.stopRequested = false;
    ++slot.generation;
    --live_;
    releasedSinceCompaction_ = true;
    if (root) {
        root.destroy();
    }
    slot.state = RoutineState{};
    free_.push_back(index);
}

void RoutineScheduler::reportFailure(const Slot& slot, const char* what) const {
    const std::string& name = slot.owner != nullptr ? slot.owner->gameObject().name() : std::string();
    Log::error("Routine on '{}' failed: {}", name, what);
}

void RoutineScheduler::resume(std::uint32_t index) {
    Slot& slot = slots_[index];
    slot.running = true;
    std::coroutine_handle<> next = slot.state.current;
    slot.state.wait.reset();
    {
        const Engine::CallbackScope scope;
        next.resume();
    }
    slot.running = false;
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
        release(index);
    } else if (slot.stopRequested) {
        release(index);
    }
}

bool RoutineScheduler::ready(Slot& slot, bool endOfFrame, std::int64_t frame) {
    const RoutineWait& wait = slot.state.wait;
    if (frame < wait.frame || (wait.kind == RoutineWait::Kind::EndOfFrame) != endOfFrame) {
        return false;
    }
    // An object waiting for its end-of-frame destruction runs nothing more.
    if (slot.owner->gameObject().destroyRequested()) {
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
    // Routines started during the step ran their first part already; they wait for a later step.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Started entry = order_[i];
        Slot* slot = entry.slot;
        if (!slot->live || slot->generation != entry.generation || slot->running || slot->stopRequested) {
            continue;
        }
        // A wait condition may stop its own routine; marked as running, the slot outlives the call.
        bool go = false;
        slot->running = true;
        try {
            const Engine::CallbackScope scope;
            go = ready(*slot, endOfFrame, frame);
        } catch (const std::exception& e) {
            reportFailure(*slot, e.what());
            slot->stopRequested = true;
        } catch (...) {
            reportFailure(*slot, "unknown exception in a wait condition");
            slot->stopRequested = true;
        }
        slot->running = false;
        if (slot->stopRequested) {
            release(entry.index);
        } else if (go) {
            resume(entry.index);
        }
    }
    // Only a release makes entries stale, so a step in which no routine ended leaves the order as it is.
    if (releasedSinceCompaction_) {
        releasedSinceCompaction_ = false;
        std::erase_if(order_, [](const Started& entry) {
            return !entry.slot->live || entry.slot->generation != entry.generation;
        });
    }
}

void RoutineScheduler::resumeReady() {
    resumeWhere(false);
}

void RoutineScheduler::resumeEndOfFrame() {
    endOfFrameBegun_ = Time::frameCount();
    resumeWhere(true);
}

std::int64_t RoutineScheduler::endOfFrameTarget() const {
    const std::int64_t frame = Time::frameCount();
    return endOfFrameBegun_ >= frame ? frame + 1 : frame;
}

}  // namespace engine
