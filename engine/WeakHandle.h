#pragma once
// Weak handles to an object or a component: code that outlives what it points at (segments, obstacles,
// pooled visuals, tweens) keeps one of these instead of a pointer. get() gives the target while it is
// alive and nullptr once it has been destroyed or marked for destruction, so nothing dangles. A handle
// is two integers and a pointer that is only followed after the object's id has been checked. Handles
// name objects of one engine: ids start again with the next Engine, so none is kept across engines.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectId.h"

namespace engine {

class WeakObject {
public:
    WeakObject() = default;
    WeakObject(const GameObject* object) : id_(object != nullptr ? object->id() : ObjectId{}) {}
    WeakObject(const GameObject& object) : id_(object.id()) {}

    // The object, or nullptr once it is gone (destroyed, or marked by GameObject::destroy).
    [[nodiscard]] GameObject* get() const {
        Engine* engine = Engine::tryCurrent();
        GameObject* object = engine != nullptr && id_.valid() ? engine->resolve(id_) : nullptr;
        return object != nullptr && !object->destroyRequested() ? object : nullptr;
    }
    [[nodiscard]] bool gone() const { return get() == nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    GameObject* operator->() const { return get(); }
    [[nodiscard]] ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    friend bool operator==(const WeakObject&, const WeakObject&) = default;

private:
    ObjectId id_;
};

// Components live as long as their object, so a component handle is the object's handle plus the
// component's address, followed only while the object lives.
template <class T>
class WeakComponent {
public:
    WeakComponent() = default;
    WeakComponent(T* component)
        : object_(component != nullptr ? &component->gameObject() : nullptr), component_(component) {}
    WeakComponent(T& component) : WeakComponent(&component) {}

    [[nodiscard]] T* get() const { return object_.get() != nullptr ? component_ : nullptr; }
    [[nodiscard]] bool gone() const { return get() == nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    [[nodiscard]] WeakObject object() const { return object_; }
    void reset() {
        object_.reset();
        component_ = nullptr;
    }

    friend bool operator==(const WeakComponent&, const WeakComponent&) = default;

private:
    WeakObject object_;
    T* component_ = nullptr;
};

}  // namespace engine
