/*
 * Moves the showcase's two animated parts and makes them loadable from content. prepare() makes
 * the types known to the registry before it mounts the folder whose content names them.
 */
#include "tools/showcase/ShowcaseMotion.h"

#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <cmath>

namespace showcase {

void ShowcaseSway::start() {
    baseY_ = transform().position().y;
}

void ShowcaseSway::update() {
    const auto t = static_cast<float>(engine::Time::time());
    const float x = amplitude * std::sin(t * speed);
    // The cosine is the rate of change of the sine in x: the tilt is a full -14 degrees crossing x
    // = 0 rightwards and 0 at either end.
    const float lean = -std::cos(t * speed) * 14.0f;  // leans into the way it moves
    transform().setPosition({x, baseY_ + 0.35f * std::sin(t * speed * 2.0f), 0.0f});
    transform().setEulerAngles({0.0f, 0.0f, lean});
}

void ShowcaseScroll::update() {
    if (auto* line = gameObject().getComponent<engine::LineRenderer>(); line && line->sharedMaterial()) {
        glm::vec2 offset = line->sharedMaterial()->mainTextureOffset();
        // fmod keeps the sign, so a positive speed runs the offset from 0 down towards -1 and
        // wraps: -0.98 less 0.05 becomes -0.03.
        offset.x = std::fmod(offset.x - speed * engine::Time::deltaTime(), 1.0f);
        line->sharedMaterial()->setMainTextureOffset(offset);
    }
}

void prepare(engine::TypeRegistry& types, engine::ContentLibrary& library,
             const std::filesystem::path& contentFolder) {
    // One lookup stands for both types, since they are registered together.
    if (types.find("ShowcaseSway") == nullptr) {
        types.component<ShowcaseSway>("ShowcaseSway")
            .field("amplitude", &ShowcaseSway::amplitude)
            .field("speed", &ShowcaseSway::speed);
        types.component<ShowcaseScroll>("ShowcaseScroll").field("speed", &ShowcaseScroll::speed);
    }
    engine::Art::setContentFolder(contentFolder);
    library.mountFolder(contentFolder / "showcase");
}

}  // namespace showcase
