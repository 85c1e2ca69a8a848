#pragma once
// Names a running routine: stop it with Component::stopRoutine or ask Engine::isRoutineRunning. A handle
// kept after its routine ended (or was stopped) is stale and harmless: both calls then do nothing.

#include "engine/SlotId.h"

namespace engine {

struct RoutineTag;
using RoutineHandle = SlotId<RoutineTag>;

}  // namespace engine
