#pragma once
// The base of everything attached to a GameObject: the update-method pattern. The engine calls the
// lifecycle below; override what you need.
//
// Order for one component:
//   awake        once, when added to an active object, or when its object first becomes active
//   onEnable     each time it becomes active and enabled (after awake)
//   start        once, at the start of the first frame it is active and enabled in; before its first update
//   update       every frame, while active and enabled and started
//   lateUpdate   every frame, after every update and the routine step
//   onDisable    each time it stops being active and enabled (also before destruction)
//   onDestroy    once, when its object is destroyed, if awake ran
// A component added during a frame gets awake and onEnable at once, and its start and first update in
// the next frame. Application notifications reach every component of the active objects.
//
// An exception thrown from any of these callbacks is logged with the object's name and the callback,
// and the engine goes on with the next one; onMessage is the exception when called directly through
// GameObject::sendMessage (the caller gets the error).
//
// Routines started here run until they end, are stopped (by handle or stopAllRoutines), or the object is
// deactivated or destroyed. Disabling only the component does not stop them.

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/RoutineHandle.h"

#include <cstdint>
#include <exception>
#include <string_view>

namespace engine {

class GameObject;
class Transform;
struct Contact;

class Component {
public:
    Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // The owner is known from the constructor on when the component is made by addComponent.
    // Throws std::logic_error for a component made outside addComponent.
    [[nodiscard]] GameObject& gameObject() const {
        if (owner_ == nullptr) {
            throwDetached();
        }
        return *owner_;
    }
    [[nodiscard]] Transform& transform() const {
        if (transform_ == nullptr) {
            throwDetached();
        }
        return *transform_;
    }

    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    [[nodiscard]] bool isActiveAndEnabled() const;

    /* LIFECYCLE (engine-invoked) */
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause([[maybe_unused]] bool paused) {}
    virtual void onApplicationFocus([[maybe_unused]] bool focused) {}
    virtual void onApplicationQuit() {}
    // Contacts, in the physics step (see Collider and PhysicsWorld): with a trigger, and between solid
    // colliders. Reach the collider's object and its body's object.
    virtual void onTriggerEnter([[maybe_unused]] const Contact& contact) {}
    virtual void onTriggerStay([[maybe_unused]] const Contact& contact) {}
    virtual void onTriggerExit([[maybe_unused]] const Contact& contact) {}
    virtual void onCollisionEnter([[maybe_unused]] const Contact& contact) {}
    virtual void onCollisionStay([[maybe_unused]] const Contact& contact) {}
    virtual void onCollisionExit([[maybe_unused]] const Contact& contact) {}
    // A named message with a text argument (GameObject::sendMessage); return true when handled.
    virtual bool onMessage([[maybe_unused]] std::string_view method,
                           [[maybe_unused]] std::string_view argument) {
        return false;
    }

    /* ROUTINES */
    // Runs the routine up to its first suspension, then once per frame as its waits allow. On an inactive
    // object (or one being torn down) nothing runs: a warning is logged and a stale handle returned.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);  // only routines started on this component
    void stopAllRoutines();

private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;
    friend class PhysicsWorld;

    // Runs one callback; an exception is logged, never passed on.
    template <class F>
    void guarded(const char* callback, F&& call) noexcept {
        const Engine::CallbackScope scope;
        try {
            call();
        } catch (const std::exception& e) {
            reportFailure(callback, e.what());
        } catch (...) {
            reportFailure(callback, "unknown exception");
        }
    }
    void reportFailure(const char* callback, const char* what) const noexcept;
    [[noreturn]] static void throwDetached();

    // Engine-side steps; each keeps the pairing of onEnable and onDisable whatever the callbacks do.
    void deliverAwake();
    void deliverEnable();
    void deliverDisable();

    GameObject* owner_ = nullptr;
    Transform* transform_ = nullptr;  // the owner's, kept here: components reach it every frame
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;  // onEnable ran and its onDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    std::uint32_t routineCount_ = 0;  // live routines started here: deactivation skips the search at 0
    int executionOrder_ = 0;          // its type's ExecutionOrder, taken when it was added

    // Set by GameObject::addComponent around the construction, read by the constructor above.
    static thread_local GameObject* constructingOwner_;
};

}  // namespace engine
