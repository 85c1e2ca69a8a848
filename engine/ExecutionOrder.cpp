/*
 * Keeps only non-zero orders in a table keyed by type, so an absent type reads as 0.
 */
#include "engine/ExecutionOrder.h"

#include <unordered_map>

namespace engine {

namespace {
// Built on first use, so set() also works during static initialization.
std::unordered_map<std::type_index, int>& orders() {
    static std::unordered_map<std::type_index, int> table;
    return table;
}
}  // namespace

void ExecutionOrder::set(std::type_index type, int order) {
    if (order == 0) {
        orders().erase(type);
    } else {
        orders()[type] = order;
    }
}

int ExecutionOrder::of(std::type_index type) {
    const auto found = orders().find(type);
    return found != orders().end() ? found->second : 0;
}

}  // namespace engine
