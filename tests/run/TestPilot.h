#pragma once
// A headless test pilot: it reads the ship's next dash position and the timing of the obstacle between
// (when its gap will be where on the ship's line) and taps when the dash will carry the ship through the
// gap. The time to reach a height is predicted from the ship's own mean dash speed (GetDashSpeed), the
// same figure segments time their obstacles with.

#include "engine/Time.h"
#include "run/DashPositionBase.h"
#include "run/Player.h"
#include "run/PlayerInput.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace testing_support {

// What the pilot knows of an obstacle: its height and the gap's centre x at a game time, how far from the
// gap's centre the ship may pass, and, for a gap that is only open at times (a laser across it, closing
// halves), whether it is open at a game time. A one-sided wall (a spear) bounds the gap on one side only:
// `openSide` is the side (-1 left, +1 right) on which nothing stands beyond the gap; 0 for a gap between
// two sides. For a wall that holds the ship the dash ends at (a gravity spear), `stayable` tells how long a
// ship that arrives at a game time may stay before the wall reaches it, infinity when it finds a way on
// before then. A solid piece with free room on either side (a platform of a row) has no gap: instead it
// tells whether the ship's line is clear of it at a game time.
struct PilotObstacle {
    float y = 0.0f;
    std::function<float(double)> gapCentreAt;
    float tolerance = 0.0f;
    std::function<bool(double)> openAt;
    int openSide = 0;
    std::function<double(double)> stayable;
    std::function<bool(double)> clearAt;
    // A piece whose time is over (it shrank away): no longer there.
    bool gone = false;
    // For a wall that holds the ship: whether `stayable` saw enough of the way on (every hold up to a
    // position that holds nothing, or several holds in turn); a way that reaches past what is built so far
    // is only as good as the walls' schedule.
    bool wayKnown = false;
};

// What the caller knows of the position the ship rests at: when the ship reached it, and until when staying
// there is safe (a gravity spear reaches the ship it holds in time).
struct PilotRest {
    double since = 0.0;
    double safeUntil = std::numeric_limits<double>::infinity();
};

class TestPilot {
public:
    explicit TestPilot(std::vector<PilotObstacle> obstacles, std::optional<PilotRest> rest = {})
        : obstacles_(std::move(obstacles)), rest_(rest) {}

    // Called once per frame, between frames: taps when a dash started in the next frame is safe.
    // Returns whether it tapped.
    bool fly(double frameSeconds) {
        game::Player* ship = game::Player::Instance();
        if (ship == nullptr || ship->IsDashing() || !ship->CurrentDashPosition()) {
            return false;
        }
        const float from = ship->transform().position().y;
        const float to = ship->CurrentDashPosition()->Position.y;
        // A dash may end in an obstacle's hole (a gravity field's): its gap counts. One that starts in a
        // hole has the ship in the gap already.
        const auto ahead = [&](const PilotObstacle& obstacle) {
            return obstacle.y > from + IN_HOLE && obstacle.y <= to + IN_HOLE;
        };
        // The walls ahead are timed for a ship that drifts to the height its segment chose before dashing
        // on: a window that comes earlier is a coincidence, and the next wall's would then come too late
        // for a ship that can only drift so far. Pieces that are gone leave nothing to time: leaving early
        // past them only to wait longer at the next would put every later dash early, so the ship keeps to
        // the planned height itself.
        // A dash that ends held at a gravity spear has no such schedule to keep when the whole way on is in
        // sight: each hold lasts only until its spear reaches the ship, so the pilot takes the first window
        // from which every hold on the way can be left in turn.
        const bool endsHeld = std::any_of(obstacles_.begin(), obstacles_.end(), [&](const PilotObstacle& o) {
            return o.stayable && o.wayKnown && ahead(o);
        });
        const bool onlyGoneAhead =
            std::any_of(obstacles_.begin(), obstacles_.end(),
                        [&](const PilotObstacle& obstacle) { return ahead(obstacle) && obstacle.gone; }) &&
            std::none_of(obstacles_.begin(), obstacles_.end(),
                         [&](const PilotObstacle& obstacle) { return ahead(obstacle) && !obstacle.gone; });
        // A ship left off the centre line by a gravity state meets the walls' gaps at other times than those
        // planned for the line: when its dash ends in a gravity field, which gathers the ship and holds it
        // until the next dash, the plan's height has nothing to keep and the first window at the ship's line
        // is the one to take.
        const bool offLineIntoField =
            std::abs(ship->transform().position().x) > OFF_LINE &&
            dynamic_cast<const game::GravityFieldDashPosition*>(ship->CurrentDashPosition().get()) != nullptr;
        const game::DashPositionBase* resting = ship->PreviousDashPosition.get();
        if (resting != nullptr && resting->SafeDashPositonY && !endsHeld && !offLineIntoField &&
            !timeToGo(*ship, *resting, from, onlyGoneAhead ? 0.0f : EARLY)) {
            return false;
        }
        const float whole = to - from;
        if (whole <= 0.0f) {
            return false;
        }
        // The dash starts in the next frame and moves from the one after.
        const double start = engine::Time::time() + 2.0 * frameSeconds;
        // Near the end of a hold staying is a sure loss: the pilot then also takes a hold ahead with no way
        // on seen, if it lasts longer.
        const bool lastChance = rest_ && start + LAST_CHANCE >= rest_->safeUntil;
        for (const PilotObstacle& obstacle : obstacles_) {
            if (!ahead(obstacle) || obstacle.gone) {
                continue;
            }
            const float share = std::min((obstacle.y - from) / whole, 1.0f);
            const float speed = ship->GetDashSpeed(0.0f, share, false, 0);
            const double reach = start + (obstacle.y - from) / speed;
            if (obstacle.gapCentreAt) {
                const auto clearAt = [&](double at) {
                    const float off = ship->transform().position().x - obstacle.gapCentreAt(at);
                    return obstacle.openSide > 0   ? off >= -obstacle.tolerance
                           : obstacle.openSide < 0 ? off <= obstacle.tolerance
                                                   : std::abs(off) <= obstacle.tolerance;
                };
                // The ship stays in the row of a wall that holds it: a dash that arrives a frame or two off
                // the prediction must find the gap there too.
                const double slack = obstacle.stayable ? ARRIVAL_SLACK_FRAMES * frameSeconds : 0.0;
                const bool clear = clearAt(reach) && clearAt(reach - slack) && clearAt(reach + slack);
                if (!clear) {
                    return false;  // not yet: the gap will not be there
                }
            }
            if (obstacle.clearAt && !obstacle.clearAt(reach)) {
                return false;  // not yet: the piece will be across the ship's line
            }
            if (obstacle.openAt && !obstacle.openAt(reach)) {
                return false;  // not yet: the gap will be shut
            }
            if (obstacle.stayable) {
                const double stay = obstacle.stayable(reach);
                if (!std::isinf(stay) && !(lastChance && reach + stay > rest_->safeUntil + LAST_CHANCE)) {
                    return false;  // not yet: the ship would be held there with no way on
                }
            }
        }
        game::PlayerInput::tap();
        return true;
    }

private:
    // Whether the ship has waited at its position as long as the walls ahead were timed for.
    [[nodiscard]] bool timeToGo(const game::Player& ship, const game::DashPositionBase& resting, float from,
                                float early) const {
        const float planned = *resting.SafeDashPositonY - early;
        if (resting.RelatedGravityObstacle() == nullptr || !rest_) {
            return from >= planned;
        }
        // A gravity position holds the ship at its height (a field pulls it to its centre, a spear's pins
        // it): the walls were timed all the same for a drift to the planned height, so the pilot waits as
        // long as the drift would take, unless the spear holding the ship will reach it sooner.
        const double at = rest_->since + (planned - resting.Position.y) / ship.IdleVelocity().y;
        return engine::Time::time() >= at || rest_->safeUntil < at;
    }

    // How long before a hold ends the pilot takes its last chance.
    static constexpr double LAST_CHANCE = 0.5;
    // How far from a hole's height a ship held in it may rest.
    static constexpr float IN_HOLE = 0.1f;
    // How many frames a dash into a hold may arrive off the predicted time.
    static constexpr double ARRIVAL_SLACK_FRAMES = 2.0;
    // How far from the centre line the ship is off the walls' plan.
    static constexpr float OFF_LINE = 0.3f;
    // How far below its planned dash height the ship may start (a player's timing is not exact).
    static constexpr float EARLY = 0.3f;

    std::vector<PilotObstacle> obstacles_;
    std::optional<PilotRest> rest_;
};

}  // namespace testing_support
