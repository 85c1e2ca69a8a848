#pragma once
// ExecutionOrder: a fixed, stated sequence for the per-frame steps of chosen component types. Each
// frame the engine runs update (and, separately, lateUpdate) first for the components whose type has a
// negative order, lowest first, then for every component of order 0 in object creation order, then for
// the positive orders, lowest first; components of one order run in the order they were added. A run's
// after-update steps, say, are declared as ship 10, probe 20, trail 30, camera 40.
//
// Set the order next to the class (in its type registration block) before objects of the type are
// made: a component takes its type's order when it is added. Main thread only.

#include <typeindex>
#include <typeinfo>

namespace engine {

class ExecutionOrder {
public:
    template <class T>
    static void set(int order) {
        set(std::type_index(typeid(T)), order);
    }
    static void set(std::type_index type, int order);
    // 0 for a type never set.
    [[nodiscard]] static int of(std::type_index type);
};

}  // namespace engine
