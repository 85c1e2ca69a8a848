#include "run/PlayerInput.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Time.h"

#include <cstdint>

namespace game {

namespace {

// The frame a tap was handed in for; -1 for none.
std::int64_t tappedFrame = -1;

}  // namespace

bool PlayerInput::DashInput() {
    if (IsDashInputForcedEnabled) {
        return true;
    }
    if (!IsDashInputEnabled) {
        return false;
    }
    const std::int64_t frame = engine::Time::frameCount();
    if (tappedFrame > frame + 1) {
        tappedFrame = -1;  // handed in before the frame count started again (another engine)
    }
    if (tappedFrame == frame) {
        return true;
    }
    engine::Engine* engine = engine::Engine::tryCurrent();
    return engine != nullptr && engine->input().pressed("Jump");
}

void PlayerInput::clearTap() {
    tappedFrame = -1;
}

void PlayerInput::tap() {
    tappedFrame = engine::Time::frameCount() + 1;
}

}  // namespace game
