/*
 * Writes the active graphics tier into the Label on the same object, once at start. Without a
 * label it does nothing, and a later tier change is not shown.
 */
#include "world/GraphicsTierDebugger.h"

#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Label.h"
#include "engine/TypeRegistry.h"

#include <string>

namespace game {

void GraphicsTierDebugger::start() {
    if (auto* label = gameObject().getComponent<engine::Label>()) {
        label->setText(std::string("Device: ") + engine::Graphics::tierName(engine::Graphics::activeTier()));
    }
}

void GraphicsTierDebugger::registerType(engine::TypeRegistry& types) {
    types.component<GraphicsTierDebugger>("GraphicsTierDebugger");
}

}  // namespace game
