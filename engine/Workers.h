#pragma once
// Worker threads for slow work (file input and output, encryption, decoding, HTTP) off the main thread.
// Tasks run at once on threads of their own at below-normal priority, so that workers do not take time from
// the frame; a thread that finished its task waits a while for the next one instead of ending. Results go
// back to the main thread through a queue the main thread drains.

#include <functional>
#include <string>

namespace engine::workers {

// Runs task on a worker thread (a waiting one, or a new one when none waits) at below-normal priority and
// returns at once. An exception the task throws
// is caught (it never ends the process), logged once, and its what() text (or "unknown exception") is
// passed to onFailure on that worker thread; an exception onFailure throws is caught and logged too.
// When no thread can be created, the fault is logged and onFailure is called on the calling thread.
void start(std::function<void()> task, std::function<void(const std::string&)> onFailure = {});

// Blocks until every task started so far has returned, its failure handler included, and the task and
// handler objects are destroyed (so what they captured is released). For tests and shutdown.
void waitIdle();

// Tasks started that have not yet returned.
int running();

// Tests: the next n calls of start fail as if no thread could be created.
void failNextStartsForTesting(int n);

// How much lower than the process's own priority worker threads run, in nice steps.
inline constexpr int kNiceIncrement = 5;

}  // namespace engine::workers
