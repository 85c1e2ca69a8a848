#pragma once
// GraphicsTierDebugger: a debug label that shows, from its first frame, which graphics tier draws the
// game ("Device: Tier3").

#include "engine/Component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class GraphicsTierDebugger : public engine::Component {
public:
    void start() override;
    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
