#pragma once
// SwipeDetector: tells its listener of a quick sideways stroke of a finger or of the mouse with its left
// button held: a press, a move mostly sideways by at least minDistance (a fraction of the screen's width)
// and a release within maxSeconds of unscaled time. The direction is +1 for a stroke to the right and -1
// for one to the left. Only one stroke is followed at a time (the first finger).

#include "engine/Component.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>

namespace engine {

class TypeRegistry;

class SwipeDetector : public Component {
public:
    static void registerType(TypeRegistry& types);

    float minDistance = 0.12f;
    float maxSeconds = 0.6f;
    // Sideways travel must be at least this many times the vertical travel.
    float minSlope = 1.5f;

    std::function<void(float direction)> onSwipe;

    void update() override;
    void onDisable() override { tracking_ = false; }

private:
    void begin(glm::vec2 at, std::int64_t finger);
    void end(glm::vec2 at);

    bool tracking_ = false;
    std::int64_t finger_ = -1;  // -1 for the mouse
    glm::vec2 start_{0.0f};
    double startTime_ = 0.0;
};

}  // namespace engine
