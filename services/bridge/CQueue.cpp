/*
 * Drops empty actions when they are added, so check() can call each one without testing it.
 */
#include "services/bridge/CQueue.h"

namespace services {

void CQueue::add(Action action) {
    if (action) {
        queue.push(std::move(action));
    }
}

void CQueue::check() {
    while (std::optional<Action> action = queue.tryPop()) {
        (*action)();
    }
}

}  // namespace services
