// The ship on a fixed 60 Hz frame: dashes along its curve, chains, the idle drift, gravity, the probe,
// and death or a shield hit through real Box2D contacts.

#include "run/GravityFieldPlayerState.h"
#include "run/PlayerShield.h"
#include "run/PlayerStateBase.h"
#include "run/ShipFixture.h"
#include "run/SideGravitationPlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

namespace {

using game::DashingPlayerState;
using game::EventsController;
using testing_support::ShipFixture;

// Flies the fixture's ship through whole dashes and checks where it ends up, in which state, and
// which events it raised. A test queues targets with restAt, which also plays an opening dash of
// no distance, then taps and steps frames until a condition holds. The static dash events are
// logged as text in the order they arrive, so one comparison covers both their number and their
// order. Tests interested in a later dash clear the log after restAt.
class ShipTest : public ShipFixture, public ::testing::Test {
protected:
    ShipTest() {
        EventsController::OnPlayerDashStarted.add(this, &ShipTest::started);
        EventsController::OnPlayerChainDashStarted.add(this, &ShipTest::chained);
        EventsController::OnPlayerDashEnded.add(this, &ShipTest::ended);
    }
    // The events are static and outlive the test, so the handlers must go before the log is
    // destroyed. The fixture's destructor runs after this one and still steps a frame, which must
    // not call into a half-destroyed test.
    ~ShipTest() override {
        EventsController::OnPlayerDashStarted.remove(this, &ShipTest::started);
        EventsController::OnPlayerChainDashStarted.remove(this, &ShipTest::chained);
        EventsController::OnPlayerDashEnded.remove(this, &ShipTest::ended);
    }
    void started(game::DashPositionBase* target) {
        // std::to_string writes six decimals, so a target at 6 is logged as "dash 6.000000"; the
        // expected strings depend on that.
        events.push_back("dash " + std::to_string(target->Position.y));
    }
    void chained(game::DashPositionBase*) { events.push_back("chain"); }
    void ended() { events.push_back("ended"); }

    std::vector<std::string> events;
};

TEST_F(ShipTest, TheOpeningDashOfNoDistanceEndsAtOnceAndTheShipRests) {
    restAt(0.0f, {idle(3.0f), idle(6.0f)});
    EXPECT_FALSE(ship->IsDashing());
    // The log is not cleared here, because the opening dash made by restAt is itself the subject:
    // it starts at 0, ends at 0, and leaves 3 as the current target.
    EXPECT_EQ(events, (std::vector<std::string>{"dash 0.000000", "ended"}));
    EXPECT_NE(dynamic_cast<game::IdlePlayerState*>(ship->CurrentState.get()), nullptr);
    EXPECT_FLOAT_EQ(ship->CurrentDashPosition()->Position.y, 3.0f);
    EXPECT_FLOAT_EQ(ship->CurrentVelocity.y, ship->IdleVelocity().y);
}

TEST_F(ShipTest, ADashTakesAsLongAsTheMeanSpeedPredictsAndRetargetsAtHalfDistance) {
    restAt(0.0f, {idle(6.0f), idle(12.0f)});
    events.clear();
    // The distance divided by the speed gives the expected duration in seconds; it is compared
    // below with the counted frames, within 9 frames or 0.15 s.
    const float predicted = 6.0f / ship->GetDashSpeed(0.0f, 1.0f, false, 0);
    tapAndStep();
    ASSERT_TRUE(ship->IsDashing());
    int retargetedAt = -1;
    // The condition is checked before each step and also records the first frame on which the
    // target reads 12. The target changes while the ship is still on its way to 6, so the current
    // target is not where this dash lands.
    const int frames = framesUntil([&] {
        if (retargetedAt < 0 && ship->CurrentDashPosition()->Position.y == 12.0f) {
            retargetedAt = static_cast<int>(engine::Time::frameCount());
            EXPECT_GE(shipY(), 3.0f);  // half way
            EXPECT_FLOAT_EQ(ship->PreviousDashPosition->Position.y, 6.0f);
        }
        return !ship->IsDashing();
    });
    // A timeout returns -1 and a dash that never began returns 0; both fail here.
    ASSERT_GT(frames, 0);
    EXPECT_GT(retargetedAt, 0);
    EXPECT_NEAR(shipY(), 6.0f, 0.1f);  // it drifts from 6 while the stretch decays
    // The movement frames (all but the start frame and the stretch's decay) cover the predicted time.
    EXPECT_NEAR(static_cast<float>(frames) * FRAME, predicted, 9.0 * FRAME);
    EXPECT_EQ(events, (std::vector<std::string>{"dash 6.000000", "ended"}));
    EXPECT_NEAR(ship->LastDashStartPosition.y, 0.0f, 0.05f);
    // With no chain, the speed kept for a following dash is back to zero once this one ends.
    EXPECT_EQ(DashingPlayerState::PreviousDashingInfo::DashSpeed, 0.0f);
    EXPECT_FLOAT_EQ(ship->CurrentDashVelocity().y, 30.0f);
}

TEST_F(ShipTest, AChainedDashKeepsItsSpeedRaisesTheVelocityAndDiscardsTheSkippedTarget) {
    restAt(0.0f, {idle(6.0f), idle(12.0f), idle(18.0f)});
    events.clear();
    tapAndStep();
    tapAndStep();  // early in the dash: it chains at half distance
    float speedAtChain = 0.0f;
    ASSERT_GT(framesUntil([&] {
                  // The condition runs every frame, so the zero check keeps the first speed seen
                  // after the second dash starts. The log was cleared above, so it is tested for
                  // being empty before back() is read.
                  if (speedAtChain == 0.0f && !events.empty() && events.back() == "dash 12.000000") {
                      speedAtChain = DashingPlayerState::PreviousDashingInfo::DashSpeed;
                  }
                  return !ship->IsDashing();
              }),
              0);
    EXPECT_NEAR(shipY(), 12.0f, 0.1f);
    // One "ended" for two dashes: the ship passes 6 without stopping, and the chain event comes
    // before the start of the dash it causes.
    EXPECT_EQ(events, (std::vector<std::string>{"dash 6.000000", "chain", "dash 12.000000", "ended"}));
    EXPECT_GT(speedAtChain, 30.0f);  // the ship was at full surge when it was cut short
    // The skipped target's idle state was discarded on the way: finished, never current.
    const auto& skipped = DashingPlayerState::PreviousDashingInfo::SkippedDashPositions;
    EXPECT_TRUE(skipped.empty());
    EXPECT_FLOAT_EQ(ship->CurrentDashVelocity().y, 30.0f);  // back to the base after the chain
}

TEST_F(ShipTest, EveryChainStepAddsTheIncreaseUntilTheChainEnds) {
    restAt(0.0f, {idle(6.0f), idle(12.0f), idle(18.0f), idle(24.0f)});
    tapAndStep();
    float raised = 0.0f;
    const int chained = framesUntil([&] {
        // Taps on every frame until the dash to 18 has started, then stops, so the ship lands
        // there and not at 24. The peak is kept in raised because the velocity falls back when the
        // chain ends: 30 + 2 + 2 = 34.
        if (ship->IsDashing() && events.back() != "dash 18.000000") {
            game::PlayerInput::tap();
        }
        raised = std::max(raised, ship->CurrentDashVelocity().y);
        return !ship->IsDashing();
    });
    EXPECT_NEAR(shipY(), 18.0f, 0.1f);
    EXPECT_FLOAT_EQ(raised, 34.0f);  // two chain steps of 2
    (void)chained;
}

TEST_F(ShipTest, AShipThatNeverDashesDriftsToItsTargetAndSpawnsAtASegmentsEnd) {
    restAt(0.0f, {idle(1.2f, true)});
    // The batch is added after restAt, ready for the spawn that reaching the segment's last target
    // at 1.2 must cause. The count of 1 below also rules out an earlier spawn.
    spawner->batches.push_back({idle(4.0f)});
    const int frames = framesUntil([&] { return ship->CurrentDashPosition()->Position.y == 4.0f; }, 300);
    ASSERT_GT(frames, 0);
    // At 0.6 units a second, 1.19 units take 1.98 s, about 119 frames, well within the limit of
    // 300.
    EXPECT_NEAR(static_cast<float>(frames) * FRAME, (1.2f - 0.01f) / 0.6f, 3 * FRAME) << frames;
    EXPECT_EQ(spawner->spawnCalls, 1);
    EXPECT_NEAR(ship->LastDashStartPosition.y, 1.2f, 0.02f);
}

TEST_F(ShipTest, AGravityFieldPullsTheApproachingShipAndHoldsItUntilItDashesOn) {
    engine::GameObject& fieldObject = engine::GameObject::create("Field");
    fieldObject.transform().setPosition({0.8f, 3.0f, 0.0f});
    auto& field = fieldObject.addComponent<testing_support::FakeGravityObstacle>();
    // Half of 4 is 2, so the ship's line at x = 0 lies within the hole, 0.8 from its centre.
    field.holeWidth = 4.0f;
    auto inside =
        std::make_shared<game::GravityFieldDashPosition>(glm::vec3(0, 3, 0), false, nullptr, nullptr, &field);
    restAt(0.0f, {inside, idle(6.0f)});
    // Heading to it at rest: the whole ship moves toward the centre.
    driver.step(30);
    EXPECT_GT(shipAt().x, 0.0f);
    // The pull starts during the approach, but the hole must not begin to close until the ship has
    // arrived and is held.
    EXPECT_FALSE(field.closing) << shipY();
    tapAndStep();
    ASSERT_GT(framesUntil([&] { return !ship->IsDashing(); }), 0);
    EXPECT_NE(dynamic_cast<game::GravityFieldPlayerState*>(ship->CurrentState.get()), nullptr);
    EXPECT_TRUE(field.closing);
    EXPECT_TRUE(ship->isShaking());
    EXPECT_EQ(ship->CurrentVelocity, glm::vec3(0.0f));
    driver.step(60);
    EXPECT_NEAR(shipAt().x, 0.8f, 0.05f);  // held at the centre
    EXPECT_NEAR(shipY(), 3.0f, 0.05f);
    tapAndStep();
    EXPECT_TRUE(field.collidersOff);
    EXPECT_FALSE(ship->isShaking());
    // The dash leaves straight up from the centre; the ship does not jump back to the target's x
    // of 0.
    EXPECT_FLOAT_EQ(shipAt().x, 0.8f);
}

TEST_F(ShipTest, ASideGravitationSpearHoldsTheShipAtItsHeightAndEdge) {
    engine::GameObject& spearObject = engine::GameObject::create("Spear");
    spearObject.transform().setPosition({-2.0f, 3.1f, 0.0f});
    auto& spear = spearObject.addComponent<testing_support::FakeGravityObstacle>();
    spear.holeWidth = 1.6f;
    spear.side = game::ScreenSide::Right;
    spear.reversed = true;  // mirrored: the ship drifts left
    auto at = std::make_shared<game::SideGravitationDashPosition>(glm::vec3(0, 3, 0), false, nullptr, nullptr,
                                                                  &spear, 1.5f);
    EXPECT_TRUE(at->IsDashInside);
    restAt(0.0f, {at, idle(6.0f)});
    tapAndStep();
    ASSERT_GT(framesUntil([&] { return !ship->IsDashing(); }), 0);
    // The target stands at 3 and the spear at 3.1, so this shows that the ship takes the spear's
    // height.
    EXPECT_FLOAT_EQ(shipY(), 3.1f);
    EXPECT_FLOAT_EQ(ship->CurrentVelocity.x, -1.5f);
    // Two seconds at 1.5 would carry the ship 3 units; it stops after 1, held at the edge.
    driver.step(120);
    EXPECT_FLOAT_EQ(shipAt().x, -1.0f);  // half the hole and 0.2 beyond
    EXPECT_FLOAT_EQ(shipY(), 3.1f);
    tapAndStep();
    // The fake starts at -1, so a value here proves the call was made. The height passed is 0.1
    // above the spear.
    EXPECT_NEAR(spear.disabledBelow, 3.2f, 1e-5f);
}

TEST_F(ShipTest, AChainedDashPastASideGravitationSpearKeepsTheShipOnItsLine) {
    engine::GameObject& spearObject = engine::GameObject::create("Spear");
    spearObject.transform().setPosition({-2.0f, 3.1f, 0.0f});
    auto& spear = spearObject.addComponent<testing_support::FakeGravityObstacle>();
    spear.holeWidth = 1.6f;
    auto at = std::make_shared<game::SideGravitationDashPosition>(glm::vec3(0, 3, 0), false, nullptr, nullptr,
                                                                  &spear, 1.5f);
    restAt(0.0f, {at, idle(6.0f), idle(12.0f)});
    tapAndStep();
    tapAndStep();  // chains past the spear: it never holds the ship
    float lowestAfterSpear = 100.0f;
    ASSERT_GT(framesUntil([&] {
                  if (shipY() > 3.2f) {
                      lowestAfterSpear = std::min(lowestAfterSpear, shipY());
                  }
                  return !ship->IsDashing();
              }),
              0);
    EXPECT_NEAR(shipY(), 6.0f, 0.1f);
    EXPECT_FLOAT_EQ(shipAt().x, 0.0f);
    EXPECT_GT(lowestAfterSpear, 3.2f) << "pulled back to the spear's height on the way";
    // A leftover sideways speed of 1.5 would move the ship 3 units in these two seconds, so an
    // exact zero shows that none remained.
    driver.step(120);
    EXPECT_FLOAT_EQ(shipAt().x, 0.0f) << "no sideways drift into the next walls";
}

TEST_F(ShipTest, TheProbeRunsAheadOnTheShipsLineNeverBelowItAndDropsReachedTargets) {
    restAt(0.0f, {idle(4.0f), idle(8.0f)});
    driver.step(30);
    const glm::vec3 p = probe->transform().position();
    EXPECT_GT(p.y, shipY() + 0.2f);
    EXPECT_LE(p.y, 4.0f);
    ship->transform().setPosition(shipAt() + glm::vec3(0.7f, 0.0f, 0.0f));
    driver.step();
    EXPECT_FLOAT_EQ(probe->transform().position().x, 0.7f);
    tapAndStep();
    ASSERT_GT(framesUntil([&] { return !ship->IsDashing(); }), 0);
    // One more frame lets the probe update after the dash has ended, before its targets are read.
    driver.step();
    ASSERT_FALSE(probe->targets().empty());
    EXPECT_FLOAT_EQ(probe->targets().front()->Position.y, 8.0f);  // 4 was reached and dropped
    EXPECT_GE(probe->transform().position().y, shipY());
}

TEST_F(ShipTest, AnObstacleOnTheHullKillsThroughABox2DContactUnlessTheShieldTakesIt) {
    restAt(0.0f, {idle(6.0f)});
    game::PlayerShield& shield = *ship->Shield();
    shield.ActivateShield();
    obstacle("Wall", {0.0f, 0.0f}, {0.3f, 0.3f});
    driver.step(3);
    EXPECT_TRUE(shield.isCollapsing());
    EXPECT_EQ(dynamic_cast<game::DeadPlayerState*>(ship->CurrentState.get()), nullptr);
    driver.step(90);  // the collapse ends; contacts that go on begin nothing new
    EXPECT_FALSE(shield.IsActive());
    EXPECT_EQ(dynamic_cast<game::DeadPlayerState*>(ship->CurrentState.get()), nullptr);

    // The ship has drifted on, so the new wall is put where it is now. A new collider begins a new
    // contact, and with the shield gone that contact kills.
    obstacle("Second wall", glm::vec2(shipAt()), {0.3f, 0.3f});
    driver.step(3);
    EXPECT_NE(dynamic_cast<game::DeadPlayerState*>(ship->CurrentState.get()), nullptr);
}

TEST_F(ShipTest, AThinObstacleCrossedBetweenTwoStepsIsFoundByTheLineCast) {
    restAt(0.0f, {idle(12.0f)});
    // At 30 units a second the ship moves 0.5 per frame, more than the hull's width of 0.4 and the
    // blade's 0.02 together, so no step need find them overlapping.
    obstacle("Blade", {0.0f, 6.0f}, {2.0f, 0.02f});
    tapAndStep();
    ASSERT_GT(
        framesUntil([&] { return dynamic_cast<game::DeadPlayerState*>(ship->CurrentState.get()) != nullptr; },
                    120),
        0);
    // The tolerance is far below one frame's travel, so stopping wherever the frame ended would
    // not pass.
    EXPECT_NEAR(shipY(), 6.0f, 0.02f);  // put at the hit point
}

TEST_F(ShipTest, TheSparkRingShakesTheCameraWithoutKilling) {
    restAt(0.0f, {idle(6.0f)});
    // The box begins at x = 0.40, within the spark radius of 0.45 and beyond the hull's 0.2.
    obstacle("Edge", {0.55f, 0.0f}, {0.3f, 0.3f});  // inside the spark ring, clear of the hull
    driver.step(3);
    EXPECT_GT(camera->shakeIntensity(), 0.0f);
    EXPECT_EQ(dynamic_cast<game::DeadPlayerState*>(ship->CurrentState.get()), nullptr);
}

}  // namespace
