#pragma once
// CQueue: the thread-safe first-in-first-out queue of actions for the main thread.

#include "engine/ConcurrentQueue.h"

#include <functional>

namespace services {

class CQueue {
public:
    using Action = std::function<void()>;

    // Any thread.
    void add(Action action);
    // Main thread: runs the oldest action until the queue is empty, including actions added while it runs.
    // An action's error leaves this call; the actions still queued stay for the next call.
    void check();

    [[nodiscard]] std::size_t size() const { return queue.size(); }

private:
    engine::ConcurrentQueue<Action> queue;
};

}  // namespace services
