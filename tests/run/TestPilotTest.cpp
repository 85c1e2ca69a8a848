// The test pilot flies a small course: five dash positions with a sliding gate between each two, every
// gate a pair of Box2D walls whose gap swings across the shaft at its own pace. The pilot, timing its taps
// from the ship's mean dash speed, passes them all; a pilot that taps as soon as the ship rests does not.

#include "run/PlayerStateBase.h"
#include "run/ShipFixture.h"
#include "run/TestPilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testing_support::PilotObstacle;
using testing_support::ShipFixture;
using testing_support::TestPilot;

// A gate: two walls at a height whose gap's centre swings as amplitude * sin(omega * t + phase).
class SlidingGate : public engine::Component {
public:
    static constexpr float GAP = 1.2f;
    static constexpr float WALL = 4.0f;

    float amplitude = 2.0f;
    float omega = 3.0f;
    float phase = 0.0f;
    engine::Transform* left = nullptr;
    engine::Transform* right = nullptr;

    [[nodiscard]] float centreAt(double t) const {
        return amplitude * static_cast<float>(std::sin(omega * t + phase));
    }
    void update() override { place(); }
    void place() {
        const float c = centreAt(engine::Time::time());
        const float y = transform().position().y;
        left->setPosition({c - GAP / 2.0f - WALL / 2.0f, y, 0.0f});
        right->setPosition({c + GAP / 2.0f + WALL / 2.0f, y, 0.0f});
    }
};

class TestPilotTest : public ShipFixture, public ::testing::Test {
protected:
    void lay() {
        struct Gate {
            float amplitude, omega, phase;
        };
        const Gate gates[] = {{2.0f, 3.0f, 1.0f},
                              {2.5f, 4.5f, 2.0f},
                              {1.8f, 2.2f, 4.0f},
                              {2.4f, 5.0f, 0.5f},
                              {2.2f, 3.7f, 3.0f}};
        std::vector<game::DashPositionPtr> positions;
        for (int i = 0; i < 5; ++i) {
            const float y = 6.0f * static_cast<float>(i + 1);
            positions.push_back(idle(y, i == 4));
            engine::GameObject& object = engine::GameObject::create("Gate");
            object.transform().setPosition({0.0f, y - 3.0f, 0.0f});
            auto& gate = object.addComponent<SlidingGate>();
            gate.amplitude = gates[i].amplitude;
            gate.omega = gates[i].omega;
            gate.phase = gates[i].phase;
            gate.left = &obstacle("Left wall", {0, y - 3.0f}, {SlidingGate::WALL, 0.3f}).transform();
            gate.right = &obstacle("Right wall", {0, y - 3.0f}, {SlidingGate::WALL, 0.3f}).transform();
            gate.place();
            const SlidingGate* seen = &gate;
            // The ship's hull (0.2) passes with a margin inside the gap's half width.
            course.push_back(
                {y - 3.0f, [seen](double t) { return seen->centreAt(t); }, SlidingGate::GAP / 2.0f - 0.35f});
        }
        restAt(0.0f, positions);
    }
    [[nodiscard]] bool dead() const {
        return dynamic_cast<game::DeadPlayerState*>(ship->CurrentState.get()) != nullptr;
    }
    [[nodiscard]] bool arrived() const { return !ship->IsDashing() && shipY() >= 30.0f - 0.01f; }

    std::vector<PilotObstacle> course;
};

TEST_F(TestPilotTest, ThePilotTimesItsTapsThroughEveryGate) {
    lay();
    TestPilot pilot(course);
    int taps = 0;
    for (int frame = 0; frame < 60 * 60 && !dead() && !arrived(); ++frame) {
        if (pilot.fly(FRAME)) {
            ++taps;
        }
        driver.step();
    }
    EXPECT_FALSE(dead()) << "died at " << shipY();
    EXPECT_TRUE(arrived()) << "stopped at " << shipY();
    EXPECT_EQ(taps, 5);
}

TEST_F(TestPilotTest, TappingAsSoonAsTheShipRestsRunsIntoAGate) {
    lay();
    for (int frame = 0; frame < 60 * 60 && !dead() && !arrived(); ++frame) {
        if (!ship->IsDashing()) {
            game::PlayerInput::tap();
        }
        driver.step();
    }
    EXPECT_TRUE(dead());
}

}  // namespace
