#pragma once
// References from a template's component to an object (or a component) inside the same template, by the
// path of child names from the template's root ("" is the root itself, "Body/Gun" a grandchild). Content
// writes the path as text; the loader checks that it names an object of the template (with a component
// of the wanted type), and each instance gets a handle to its own copy of that object.

#include "engine/WeakHandle.h"

#include <string>

namespace engine {

struct ObjectRef {
    std::string path;
    WeakObject object;  // set when the template is instantiated

    [[nodiscard]] GameObject* get() const { return object.get(); }
};

template <class T>
struct ComponentRef {
    std::string path;
    WeakComponent<T> component;  // set when the template is instantiated

    [[nodiscard]] T* get() const { return component.get(); }
};

}  // namespace engine
