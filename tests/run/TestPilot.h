#pragma once
// A headless test pilot: it reads the ship's next dash position and the timing of the obstacle between
// (when its gap will be where on the ship's line) and taps when the dash will carry the ship through the
// gap. The time to reach a height is predicted from the ship's own mean dash speed (GetDashSpeed), the
// same figure segments time their obstacles with.

#include "engine/Time.h"
#include "run/Player.h"
#include "run/PlayerInput.h"

#include <cmath>
#include <functional>
#include <vector>

namespace testing_support {

// What the pilot knows of an obstacle: its height and the gap's centre x at a game time, and how far
// from the gap's centre the ship may pass.
struct PilotObstacle {
    float y = 0.0f;
    std::function<float(double)> gapCentreAt;
    float tolerance = 0.0f;
};

class TestPilot {
public:
    explicit TestPilot(std::vector<PilotObstacle> obstacles) : obstacles_(std::move(obstacles)) {}

    // Called once per frame, between frames: taps when a dash started in the next frame is safe.
    // Returns whether it tapped.
    bool fly(double frameSeconds) {
        game::Player* ship = game::Player::Instance();
        if (ship == nullptr || ship->IsDashing() || !ship->CurrentDashPosition()) {
            return false;
        }
        const float from = ship->transform().position().y;
        const float to = ship->CurrentDashPosition()->Position.y;
        const float whole = to - from;
        if (whole <= 0.0f) {
            return false;
        }
        // The dash starts in the next frame and moves from the one after.
        const double start = engine::Time::time() + 2.0 * frameSeconds;
        for (const PilotObstacle& obstacle : obstacles_) {
            if (obstacle.y <= from || obstacle.y >= to) {
                continue;
            }
            const float share = (obstacle.y - from) / whole;
            const float speed = ship->GetDashSpeed(0.0f, share, false, 0);
            const double reach = start + (obstacle.y - from) / speed;
            if (std::abs(obstacle.gapCentreAt(reach) - ship->transform().position().x) > obstacle.tolerance) {
                return false;  // not yet: the gap will not be there
            }
        }
        game::PlayerInput::tap();
        return true;
    }

private:
    std::vector<PilotObstacle> obstacles_;
};

}  // namespace testing_support
