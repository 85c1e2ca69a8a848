#pragma once
// Small helpers of the screens for the elements their content names: the object of a referenced
// component, and showing, hiding and asking about it (nothing happens for a reference left unset).
#include "engine/GameObject.h"
#include "engine/ObjectRef.h"

namespace game {

// The object of a referenced component, or nullptr.
template <class T>
engine::GameObject* objectOf(const engine::ComponentRef<T>& ref) {
    T* component = ref.get();
    return component != nullptr ? &component->gameObject() : nullptr;
}

// Shows or hides the object of a referenced component (nothing when it is not set).
template <class T>
void setShown(const engine::ComponentRef<T>& ref, bool shown) {
    if (engine::GameObject* object = objectOf(ref)) {
        object->setActive(shown);
    }
}

inline void setShown(const engine::ObjectRef& ref, bool shown) {
    if (engine::GameObject* object = ref.get()) {
        object->setActive(shown);
    }
}

template <class T>
bool isShown(const engine::ComponentRef<T>& ref) {
    const engine::GameObject* object = objectOf(ref);
    return object != nullptr && object->activeSelf();
}

inline bool isShown(const engine::ObjectRef& ref) {
    const engine::GameObject* object = ref.get();
    return object != nullptr && object->activeSelf();
}

}  // namespace game
