#pragma once
// Invoke: calls a component's method by name after a number of seconds of scaled game time, once or
// repeating, and cancels such calls. The method is one registered with TypeBuilder::method in the
// component type's registration block. The calls run as routines of the component, so they stand still
// at time scale 0 and end with the object (deactivation or destruction), like its other routines.
// An unknown method is logged as an error and nothing is scheduled. Main thread only.

#include <string_view>

namespace engine {

class Component;

class Invoke {
public:
    static void invoke(Component& component, std::string_view method, float seconds);
    // First after seconds, then every repeatRate seconds (> 0) until cancelled.
    static void invokeRepeating(Component& component, std::string_view method, float seconds,
                                float repeatRate);
    static void cancel(Component& component);
    static void cancel(Component& component, std::string_view method);
    [[nodiscard]] static bool isInvoking(const Component& component, std::string_view method);
    [[nodiscard]] static bool isInvoking(const Component& component);
};

}  // namespace engine
