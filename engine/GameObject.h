#pragma once
// A thing in the scene: a name, a tag, a layer, an active flag, a Transform and the components attached
// to it. Objects belong to the Engine; keep an ObjectId (id()) rather than a pointer across frames and
// get the object back with Engine::resolve, which gives nullptr once it has been destroyed.
//
// Changes while the engine walks its objects:
// - create and addComponent act at once (awake, onEnable); the new components start next frame;
// - setActive and setEnabled deliver onEnable/onDisable at once; each step of the frame calls the
//   components that are active, enabled and started when the walk reaches them;
// - destroy only marks: the object and its children run nothing more (no update, no routine steps, not
//   found by find) and are torn down at the end of the frame: onDisable, routines stopped, onDestroy,
//   freed. Objects being torn down cannot be re-parented or given components (std::logic_error).

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/ObjectId.h"
#include "engine/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class GameObject {
public:
    // A new active root object in Engine::current(). Throws std::logic_error while the engine shuts down.
    static GameObject& create(std::string name);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    [[nodiscard]] ObjectId id() const { return id_; }
    [[nodiscard]] Engine& engine() const { return *engine_; }

    /* IDENTITY */
    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    // Hidden from views (editors, object lists) and never saved with a scene; it still runs.
    void setHidden(bool hidden) { hidden_ = hidden; }
    [[nodiscard]] bool hidden() const { return hidden_; }

    /* ACTIVATION */
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    // Active itself and every parent active.
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    /* COMPONENTS */
    [[nodiscard]] Transform& transform() const { return *transform_; }

    template <class T, class... A>
    T& addComponent(A&&... args);
    template <class T>
    [[nodiscard]] T* getComponent() const;
    // This object first, then its children depth-first; inactive objects only when asked.
    template <class T>
    [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> getComponents() const;
    [[nodiscard]] std::size_t componentCount() const { return components_.size(); }
    [[nodiscard]] Component& componentAt(std::size_t index) const { return *components_.at(index); }

    // Calls onMessage(method, argument) on every component (enabled or not) of this object when it is
    // active; true when one of them handled it. Exceptions pass to the caller.
    bool sendMessage(std::string_view method, std::string_view argument);

    /* LIFE */
    // Marks the object and its children for destruction at the end of the frame.
    static void destroy(GameObject& object);
    // The object's root (and so the object) survives Engine::loadScene.
    static void dontDestroyOnLoad(GameObject& object);
    // True when this object or a parent has been marked by destroy.
    [[nodiscard]] bool destroyRequested() const {
        return engine_->markedAlive_ != 0 && markedOrUnderMarked();
    }
    [[nodiscard]] bool survivesLoads() const { return transform_->root().gameObject().persistent_; }

    /* FIND (in Engine::current(); objects marked for destruction are never found) */
    // The first active object with this name, in creation order.
    static GameObject* find(std::string_view name);
    // The first component of type T (enabled or not) on an active object, in creation order.
    template <class T>
    static T* findObjectOfType(bool includeInactive = false);

private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend class PhysicsWorld;

    GameObject(Engine& engine, ObjectId id, std::string name);

    void checkAlterable(const char* what) const;
    [[nodiscard]] bool markedOrUnderMarked() const;
    void attach(std::unique_ptr<Component> component);
    // Recomputes activeInHierarchy from the parent and delivers the change to this subtree.
    void refreshActive();

    Engine* engine_;
    ObjectId id_;
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool hidden_ = false;
    bool persistent_ = false;
    bool destroyMarked_ = false;
    bool tearingDown_ = false;
    Transform* transform_ = nullptr;  // components_[0]
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... A>
T& GameObject::addComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every object has its Transform already");
    checkAlterable("addComponent");
    Component::constructingOwner_ = this;
    std::unique_ptr<T> made;
    try {
        made = std::make_unique<T>(std::forward<A>(args)...);
    } catch (...) {
        Component::constructingOwner_ = nullptr;
        throw;
    }
    Component::constructingOwner_ = nullptr;
    T& component = *made;
    attach(std::move(made));
    return component;
}

template <class T>
T* GameObject::getComponent() const {
    for (const auto& component : components_) {
        if (auto* typed = dynamic_cast<T*>(component.get())) {
            return typed;
        }
    }
    return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return nullptr;
    }
    if (T* own = getComponent<T>()) {
        return own;
    }
    for (const Transform* child : transform_->children()) {
        if (T* found = child->gameObject().getComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (auto* typed = dynamic_cast<T*>(component.get())) {
            found.push_back(typed);
        }
    }
    return found;
}

template <class T>
T* GameObject::findObjectOfType(bool includeInactive) {
    for (GameObject* object : Engine::current().objects()) {
        if (object->tearingDown_ || object->destroyRequested() ||
            (!includeInactive && !object->activeInHierarchy_)) {
            continue;
        }
        if (T* found = object->getComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace engine
