/*
 * Delivers awake, enable and disable callbacks in step with a component's state and hands its
 * routines to the engine's scheduler. setEnabled stores the flag and, for an awoken component on
 * an active object, goes on to deliverEnable or deliverDisable, which pair their calls through
 * enableDelivered_. Flags change before the callback runs, so one that throws or re-enters is not
 * delivered twice.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RoutineScheduler.h"

#include <stdexcept>
#include <utility>

namespace engine {

// The constructor takes and clears this in one exchange, so a component built inside another's
// constructor does not inherit its owner.
thread_local GameObject* Component::constructingOwner_ = nullptr;

// The Transform itself is made before its object has one; the object sets its transform_ then.
Component::Component()
    : owner_(std::exchange(constructingOwner_, nullptr)),
      transform_(owner_ != nullptr ? owner_->transform_ : nullptr) {}

Component::~Component() = default;

void Component::throwDetached() {
    throw std::logic_error("Component is not attached to an object (make it with addComponent)");
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ != nullptr && owner_->activeInHierarchy() && !owner_->tearingDown_;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // The flag is kept even when nothing is delivered; deliverEnable reads it when it is called
    // later.
    if (owner_ == nullptr || !awoken_ || !owner_->activeInHierarchy() || owner_->tearingDown_) {
        return;
    }
    if (enabled) {
        deliverEnable();
    } else {
        deliverDisable();
    }
}

void Component::deliverAwake() {
    if (awoken_) {
        return;
    }
    awoken_ = true;
    guarded("awake", [this] { awake(); });
}

void Component::deliverEnable() {
    if (enableDelivered_ || !enabled_) {
        return;
    }
    enableDelivered_ = true;
    // start is queued once, however often the component is switched off and on before it runs.
    if (!started_ && !startQueued_) {
        startQueued_ = true;
        owner_->engine().queueStart(*this);
    }
    guarded("onEnable", [this] { onEnable(); });
}

void Component::deliverDisable() {
    if (!enableDelivered_) {
        return;
    }
    enableDelivered_ = false;
    guarded("onDisable", [this] { onDisable(); });
}

// Called from the noexcept guarded, so an exception leaving here would end the program.
void Component::reportFailure(const char* callback, const char* what) const noexcept {
    try {
        Log::error("{} of a component on '{}' failed: {}", callback, owner_ != nullptr ? owner_->name() : "",
                   what);
    } catch (...) {
        // The log itself failed (out of memory); there is nowhere left to report to.
    }
}

RoutineHandle Component::startRoutine(Routine routine) {
    GameObject& object = gameObject();
    if (!object.activeInHierarchy() || object.tearingDown_) {
        Log::warning("Routine not started: '{}' is inactive", object.name());
        return {};
    }
    return object.engine().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    if (owner_ != nullptr) {
        owner_->engine().routines().stop(handle, this);
    }
}

void Component::stopAllRoutines() {
    if (owner_ != nullptr) {
        owner_->engine().routines().stopAll(*this);
    }
}

}  // namespace engine
