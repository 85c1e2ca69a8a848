#pragma once
// componentsInChildren: every component of kind T on an object and below it, active or not, depth first
// (an obstacle gathers its renderers, particles, trails and beams this way, hidden parts included).

#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <cstddef>
#include <vector>

namespace game {

namespace detail {

// Visits every component of kind T on the object and below it, depth first, without building a list.
template <class T, class Visit>
void visitComponentsInChildren(const engine::GameObject& object, Visit& visit) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        if (auto* typed = dynamic_cast<T*>(&object.componentAt(i))) {
            visit(typed);
        }
    }
    for (const engine::Transform* child : object.transform().children()) {
        visitComponentsInChildren<T>(child->gameObject(), visit);
    }
}

}  // namespace detail

// Counts first and reserves once: an obstacle gathers these on every set-up.
template <class T>
void componentsInChildren(const engine::GameObject& object, std::vector<T*>& into) {
    std::size_t count = 0;
    auto counted = [&count](T*) { ++count; };
    detail::visitComponentsInChildren<T>(object, counted);
    into.reserve(into.size() + count);
    auto gathered = [&into](T* found) { into.push_back(found); };
    detail::visitComponentsInChildren<T>(object, gathered);
}

// Calls visit on every component of kind T on the object and below it, depth first, building no list.
template <class T, class Visit>
void forEachComponentInChildren(const engine::GameObject& object, Visit visit) {
    detail::visitComponentsInChildren<T>(object, visit);
}

template <class T>
[[nodiscard]] std::vector<T*> componentsInChildren(const engine::GameObject& object) {
    std::vector<T*> found;
    componentsInChildren(object, found);
    return found;
}

}  // namespace game
