// Laser walls: the on/off pattern phased on the ship's arrival, the beam's collider only while the beam is
// on, the charge-up and the beam's growth, the loop sound's ownership, and the beam texture's scrolling
// shared by every beam of one material.

#include "ObstacleFixture.h"

#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Time.h"
#include "run/EventsController.h"
#include "world/LaserBeam.h"
#include "world/LaserBeamScroller.h"
#include "world/LaserObstacle.h"

#include <vector>

namespace worldtest {
namespace {

using game::LaserObstacle;
using game::LaserObstacleGFX;

class LaserObstacleTest : public ObstacleFixture {
protected:
    LaserObstacle& laser(float on, float off, float y = 0.0f) {
        LaserObstacle& obstacle = segment->buildWith<LaserObstacle, LaserObstacleGFX>(
            segment->record, segment->gfxRecord, "obstacles/laser_gfx", gameVisual("obstacles/laser_gfx"), y);
        obstacle.Init(on, off);
        return obstacle;
    }
    static bool colliderOn(const LaserObstacle& obstacle) {
        return obstacle.LaserGfx().LaserCollider()->enabled();
    }
};

TEST_F(LaserObstacleTest, ThePatternIsPhasedOnTheShipsArrival) {
    struct Case {
        const char* name;
        float on, off, arrival;
        bool startsOn;
        float toggleAfter;
    };
    // on 1.25 / off 1.25 from the segment: stored 1.30 / 1.25, after the charge-up shift 1.80 / 0.75 (cycle
    // 2.55, half the off phase 0.375).
    const Case cases[] = {
        {"7 s: 7 mod 2.55 = 1.9, inside the on phase", 1.25f, 1.25f, 7.0f, true, 1.525f},
        {"exactly half the off phase: starts off", 1.25f, 1.25f, 0.375f, false, 0.75f},
        {"early in the off phase", 1.25f, 1.25f, 0.1f, false, 0.475f},
        {"after the on phase", 1.25f, 1.25f, 2.3f, false, 0.125f},
        {"the segment's shortest off phase", 0.25f, 0.75f, 0.1f, false, 0.225f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaserObstacle& obstacle = laser(c.on, c.off);
        EXPECT_NEAR(obstacle.laserActivatedDuration(), c.on + 0.05f, 1e-5f);
        obstacle.PrepareForActivation(c.arrival);
        const float shift = std::min(c.off, 0.5f);
        EXPECT_NEAR(obstacle.laserActivatedDuration(), c.on + 0.05f + shift, 1e-5f);
        EXPECT_NEAR(obstacle.laserDeactivatedDuration(), c.off - shift, 1e-5f);
        EXPECT_EQ(obstacle.laserBeam()->IsBeamEnabled(), c.startsOn);
        EXPECT_EQ(colliderOn(obstacle), c.startsOn);
        EXPECT_NEAR(obstacle.toggleLaserAfterTime(), c.toggleAfter, 1e-4f);
        segment->removeObstacles();
        driver.step();
    }
}

TEST_F(LaserObstacleTest, TheColliderIsOnFromTheEndOfTheChargeUpUntilTheBeamHasShrunk) {
    // Arrival after 7 s: on from the start (7 mod 2.55 falls in an on phase), then switches off at
    // 1.525 + k * 2.55 (beam collider off 0.05 s later), on at 2.275 + k * 2.55 (collider on after the
    // 0.5 s charge-up).
    LaserObstacle& obstacle = laser(1.25f, 1.25f);
    obstacle.PrepareForActivation(7.0f);
    obstacle.Activate();
    std::vector<bool> on;
    for (int frame = 1; frame <= 8 * 60; ++frame) {
        driver.step();
        on.push_back(colliderOn(obstacle));
    }
    const auto expectedOn = [](double t) {
        if (t < 1.575) {
            return true;
        }
        const double cycle = 2.55;
        double phase = std::fmod(t - 1.575 + 10 * cycle, cycle);  // 0 at a collider switch-off
        return phase >= 0.75 + 0.5 - 0.05;                        // off for 1.20 s, then on for 1.35 s
    };
    int mismatches = 0;
    for (std::size_t i = 0; i < on.size(); ++i) {
        const double t = static_cast<double>(i + 1) / 60.0;
        // Within two frames of an edge either state is right.
        if (expectedOn(t - 2.01 / 60.0) != expectedOn(t + 2.01 / 60.0)) {
            continue;
        }
        if (on[i] != expectedOn(t)) {
            ++mismatches;
            ADD_FAILURE() << "at " << t << " s the collider is " << (on[i] ? "on" : "off");
        }
        if (mismatches > 5) {
            break;
        }
    }
    // The ship's arrival falls in an off window.
    EXPECT_FALSE(on[7 * 60 - 1]);
}

TEST_F(LaserObstacleTest, TheBeamChargesThenGrowsAcrossTheHole) {
    audio->laserAllowed = true;
    LaserObstacle& obstacle = laser(1.0f, 1.0f);
    // Arriving 0.4 s after preparation: half the off phase is 0.25, so the laser starts on and switches
    // off after 0.15 s, then on again 0.5 s later.
    obstacle.PrepareForActivation(0.4f);
    EXPECT_TRUE(obstacle.laserBeam()->IsBeamEnabled());
    obstacle.Activate();
    const glm::vec3 leftStart = obstacle.leftLaserBeamStartLocalPosition();
    const glm::vec3 rightStart = obstacle.rightLaserBeamStartLocalPosition();
    // The beam spans the inner edges of the two parts (hole 1.5).
    EXPECT_NEAR(leftStart.x, -0.75f, 1e-4f);
    EXPECT_NEAR(rightStart.x, 0.75f, 1e-4f);
    EXPECT_NEAR(obstacle.LaserGfx().LaserCollider()->shape().size.x, 1.5f, 1e-5f);
    EXPECT_EQ(audio->laserUsers, 1);

    driver.step(16);  // 0.267 s: off
    EXPECT_FALSE(obstacle.laserBeam()->IsBeamEnabled());
    EXPECT_FALSE(colliderOn(obstacle));
    EXPECT_EQ(audio->laserUsers, 0);
    const auto* core = obstacle.laserBeam()->leftLineRenderer.get();
    EXPECT_NEAR(core->getPosition(1).x, leftStart.x + 0.05f, 1e-4f);  // shrunk back to its emitter

    driver.step(29);  // 0.75 s: charging since 0.65
    EXPECT_EQ(audio->laserStarts, 1);
    EXPECT_FALSE(colliderOn(obstacle));
    EXPECT_TRUE(obstacle.laserBeam()->LeftChargeUpParticleSystem()->isPlaying());
    driver.step(30);  // 1.25 s: the charge-up ended at 1.15, the beam has grown across
    EXPECT_TRUE(colliderOn(obstacle));
    EXPECT_EQ(audio->laserUsers, 1);
    EXPECT_NEAR(core->getPosition(0).x, leftStart.x - 0.05f, 1e-4f);
    EXPECT_NEAR(core->getPosition(1).x, rightStart.x + 0.05f, 1e-4f);
    EXPECT_NEAR(obstacle.laserBeam()->rightLineRenderer.get()->getPosition(1).x, leftStart.x - 0.05f, 1e-4f);
    EXPECT_FALSE(obstacle.laserBeam()->LeftChargeUpParticleSystem()->isEmitting());
}

TEST_F(LaserObstacleTest, TheLoopIsReleasedAtGameOverAndNeverHeldWhenRefused) {
    LaserObstacle& obstacle = laser(1.25f, 1.25f);
    obstacle.PrepareForActivation(7.0f);  // starts on
    obstacle.Activate();
    driver.step(10);
    EXPECT_EQ(audio->laserUsers, 1);
    EXPECT_TRUE(obstacle.hasStartedLaser());
    obstacle.OnGameStateUpdated(game::GameState::Gameplay, game::GameState::GameOver);
    EXPECT_EQ(audio->laserUsers, 0);
    // Stopped: it neither switches nor asks for the loop again.
    driver.step(5 * 60);
    EXPECT_EQ(audio->laserUsers, 0);

    // Its visual goes back to the pool with the beam off.
    LaserObstacleGFX& visual = obstacle.LaserGfx();
    obstacle.DestroySelf();
    EXPECT_FALSE(visual.LaserCollider()->enabled());

    audio->laserAllowed = false;
    LaserObstacle& quiet = laser(1.25f, 1.25f, 3.0f);
    quiet.PrepareForActivation(7.0f);
    quiet.Activate();
    driver.step(3 * 60);
    EXPECT_FALSE(quiet.hasStartedLaser());
    quiet.DestroySelf();
    EXPECT_EQ(audio->laserUsers, 0);
}

TEST_F(LaserObstacleTest, BeamsSharingAMaterialScrollItOncePerFrame) {
    LaserObstacle& one = laser(1.0f, 1.0f);
    LaserObstacle& two = laser(1.0f, 1.0f, 3.0f);
    auto* scrollerOne =
        one.Gfx().gameObject().transform().find("Beam")->gameObject().getComponent<game::LaserBeamScroller>();
    auto* scrollerTwo =
        two.Gfx().gameObject().transform().find("Beam")->gameObject().getComponent<game::LaserBeamScroller>();
    ASSERT_NE(scrollerOne, nullptr);
    ASSERT_NE(scrollerTwo, nullptr);
    const std::shared_ptr<engine::Material> material = scrollerOne->sharedMaterial();
    ASSERT_EQ(material, scrollerTwo->sharedMaterial());
    EXPECT_EQ(game::LaserBeamScroller::instancesCount(material.get()), 2);
    driver.step();
    const float before = material->mainTextureOffset().x;
    driver.step(6);
    // 3 repeats a second over six frames, once per frame however many beams.
    EXPECT_NEAR(material->mainTextureOffset().x - before, -3.0f * 6.0f / 60.0f, 1e-4f);
    scrollerOne->setEnabled(false);
    EXPECT_NE(material->mainTextureOffset().x, 0.0f);
    scrollerTwo->setEnabled(false);
    EXPECT_EQ(material->mainTextureOffset(), glm::vec2(0.0f));
    EXPECT_EQ(game::LaserBeamScroller::instancesCount(material.get()), 0);
}

TEST_F(LaserObstacleTest, AnOffPhaseShorterThanTheChargeUpKeepsARest) {
    // Off times no laser segment gives (its shortest is 0.75 s): the beam must still go off around the
    // ship's arrival and in every cycle after it, not stay on once its shrink overlaps the switch back.
    for (const float off : {0.2f, 0.55f, 0.6f}) {
        SCOPED_TRACE(off);
        LaserObstacle& obstacle = laser(1.0f, off);
        const double start = engine::Time::time();
        obstacle.PrepareForActivation(3.0f);
        EXPECT_GT(obstacle.laserDeactivatedDuration(), 0.0f);
        obstacle.Activate();
        const float cycle = obstacle.laserActivatedDuration() + obstacle.laserDeactivatedDuration();
        for (const float arrival : {3.0f, 3.0f + cycle, 3.0f + 2.0f * cycle}) {
            while (engine::Time::time() - 0.5 / 60.0 < start + arrival) {
                driver.step();
            }
            EXPECT_FALSE(colliderOn(obstacle)) << "at " << arrival << " s";
        }
        segment->removeObstacles();
        driver.step();
    }
}

}  // namespace
}  // namespace worldtest
