#pragma once
// componentsInChildren: every component of kind T on an object and below it, active or not, depth first
// (an obstacle gathers its renderers, particles, trails and beams this way, hidden parts included).

#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <vector>

namespace game {

template <class T>
void componentsInChildren(const engine::GameObject& object, std::vector<T*>& into) {
    for (T* own : object.getComponents<T>()) {
        into.push_back(own);
    }
    for (const engine::Transform* child : object.transform().children()) {
        componentsInChildren(child->gameObject(), into);
    }
}

template <class T>
[[nodiscard]] std::vector<T*> componentsInChildren(const engine::GameObject& object) {
    std::vector<T*> found;
    componentsInChildren(object, found);
    return found;
}

}  // namespace game
