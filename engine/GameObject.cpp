/*
 * Keeps an object's component list and active state, and delivers the callbacks that changes to
 * either cause. The Transform sits at index 0 of components_ and is set up by the constructor, so
 * the delivery loops start at index 1. New components arrive through attach; setActive goes
 * through refreshActive, which passes a change on down the Transform children. Callbacks may
 * change the object while a loop runs, so state is stored before delivery and tested again after
 * it.
 */
#include "engine/GameObject.h"

#include "engine/ExecutionOrder.h"

#include <fmt/format.h>

#include <typeindex>

#include <stdexcept>

namespace engine {

GameObject& GameObject::create(std::string name) {
    return Engine::current().createObject(std::move(name));
}

GameObject::GameObject(Engine& engine, ObjectId id, std::string name)
    : engine_(&engine), id_(id), name_(std::move(name)) {
    Component::constructingOwner_ = this;
    auto transform = std::make_unique<Transform>();
    // The Transform never passes through attach or the delivery loops, so its callbacks are
    // flagged as already delivered.
    transform->awoken_ = true;
    transform->enableDelivered_ = true;
    transform->started_ = true;
    transform_ = transform.get();
    transform->transform_ = transform_;
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Newest first, the Transform last: a component may still reach the ones added before it.
    while (!components_.empty()) {
        // Undoes the count made in attach; the order has to be read before pop_back frees the
        // component.
        if (components_.back()->executionOrder_ != 0) {
            --engine_->orderedComponents_;
        }
        components_.pop_back();
    }
}

void GameObject::checkAlterable(const char* what) const {
    if (tearingDown_) {
        throw std::logic_error(fmt::format("{}: '{}' is being destroyed", what, name_));
    }
}

void GameObject::attach(std::unique_ptr<Component> component) {
    Component& added = *component;
    // typeid on the reference yields the derived class, so the order is looked up for the real
    // component type.
    added.executionOrder_ = ExecutionOrder::of(std::type_index(typeid(added)));
    if (added.executionOrder_ != 0) {
        ++engine_->orderedComponents_;
    }
    components_.push_back(std::move(component));
    engine_->walkStale_ = true;
    if (activeInHierarchy_) {
        added.deliverAwake();
        // Awake may have deactivated the object or begun its teardown, so the state is tested
        // again before enabling.
        if (activeInHierarchy_ && !tearingDown_) {
            added.deliverEnable();
        }
    }
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    // Teardown has delivered every onDisable already; the flag alone changes.
    if (!tearingDown_) {
        refreshActive();
    }
}

void GameObject::refreshActive() {
    const Transform* parent = transform_->parent();
    // An object with activeSelf_ true under an inactive parent gives false; if it was inactive
    // already, the walk ends here and its children are left alone.
    const bool now = activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
    if (now == activeInHierarchy_) {
        return;
    }
    // Stored before any callback, so a nested setActive compares against the new state.
    activeInHierarchy_ = now;
    // A callback may flip the object back; each loop stops as soon as the state it delivers is stale, and
    // the nested call has delivered the rest.
    if (now) {
        // Indexing with a fresh size each pass stays valid when a callback adds components and the
        // vector reallocates.
        for (std::size_t i = 1; i < components_.size() && activeInHierarchy_; ++i) {
            Component& component = *components_[i];
            component.deliverAwake();
            if (activeInHierarchy_) {
                component.deliverEnable();
            }
        }
    } else {
        for (std::size_t i = 1; i < components_.size() && !activeInHierarchy_; ++i) {
            Component& component = *components_[i];
            component.deliverDisable();
            engine_->routines_.stopAll(component);
        }
    }
    for (std::size_t i = 0; i < transform_->children_.size(); ++i) {
        transform_->children_[i]->gameObject().refreshActive();
    }
}

bool GameObject::markedOrUnderMarked() const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        if (t->gameObject().destroyMarked_) {
            return true;
        }
    }
    return false;
}

bool GameObject::sendMessage(std::string_view method, std::string_view argument) {
    if (!activeInHierarchy_ || tearingDown_) {
        return false;
    }
    const Engine::CallbackScope scope;
    bool handled = false;
    // Fixed beforehand, so components added by a handler do not get this message.
    const std::size_t count = components_.size();
    for (std::size_t i = 1; i < count; ++i) {
        // The call stands left of the ||, so components after the first handler still receive the
        // message.
        handled = components_[i]->onMessage(method, argument) || handled;
    }
    return handled;
}

void GameObject::destroy(GameObject& object) {
    object.engine_->markForDestruction(object);
}

void GameObject::dontDestroyOnLoad(GameObject& object) {
    // Set on the root because survivesLoads reads the flag there.
    object.transform_->root().gameObject().persistent_ = true;
}

GameObject* GameObject::find(std::string_view name) {
    for (GameObject* object : Engine::current().objects()) {
        if (object->activeInHierarchy_ && !object->tearingDown_ && object->name_ == name &&
            !object->destroyRequested()) {
            return object;
        }
    }
    return nullptr;
}

}  // namespace engine
