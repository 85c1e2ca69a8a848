#pragma once
// The end of a benchmark world that ran the game core: shared by the frame worlds and the start-up
// benchmark (which must not take FrameWorld.h: its counting allocator replaces the global one).
#include "core/GCore.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Workers.h"
#include "services/bridge/NComm.h"

#include <vector>

namespace bench {

// Ends a world's objects, then its game core and its platform link, in the order that lets the core's
// last work finish on the workers.
inline void endGameCore(engine::Engine& engine, engine::HeadlessDriver& driver) {
    for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
        engine::GameObject::destroy(*object);
    }
    driver.step();
    core::GCore::destroyInstance();
    engine::workers::waitIdle();
    services::NComm::destroyInstance();
}

}  // namespace bench
