#pragma once
// Names a GameObject across frames: Engine::resolve(id) gives the object while it lives and nullptr once
// it has been destroyed, even when its slot holds a newer object by then.

#include "engine/SlotId.h"

namespace engine {

class GameObject;
using ObjectId = SlotId<GameObject>;

}  // namespace engine
