// The mini-game's actors in its scene: an enemy's glide after the ship (top speed, facing), the guns'
// cadence, bullets leaving the view, one bullet for one enemy, and the ship under the pointer, the input
// axes and the edges of the view.

#include "minigame/MiniFixture.h"

#include "engine/Camera.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "minigame/PlayerNav.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace {

using testing_support::MiniFixture;

class MiniActorsTest : public MiniFixture {
protected:
    // A match whose guns are silent, so that only what the test does happens.
    void quietMatch(unsigned seed) {
        openMini();
        engine::Random::game().setSeed(seed);
        rules->StartOver();
        ship->StopFiring();
        ship->RemoveAllBullets();
    }
    [[nodiscard]] std::size_t bulletsInFlight() const {
        std::size_t n = 0;
        for (const auto& gun : ship->weapons) {
            n += gun.get() != nullptr ? gun.get()->bullets.size() : 0;
        }
        return n;
    }
};

TEST_F(MiniActorsTest, AnEnemyGlidesAfterTheShipNoFasterThanOneUnitASecondFacingIt) {
    quietMatch(1);
    skarnet::EnemyController* enemy = rules->enemies.front();
    for (skarnet::EnemyController* other : rules->enemies) {
        if (other != enemy) {
            other->target = {};  // the others stay where they are
        }
    }
    enemy->transform().setPosition(glm::vec3(6.0f, 0.0f, 0.0f));
    const float dt = static_cast<float>(driver.stepSeconds());
    float fastest = 0.0f;
    glm::vec3 last = enemy->transform().position();
    for (int frame = 0; frame < 180; ++frame) {
        driver.step();
        const glm::vec3 at = enemy->transform().position();
        fastest = std::max(fastest, glm::length(at - last) / dt);
        last = at;
    }
    EXPECT_LE(fastest, enemy->maxSpeed * 1.001f);
    EXPECT_GT(fastest, enemy->maxSpeed * 0.95f) << "it glides at its top speed once under way";
    EXPECT_NEAR(last.y, 0.0f, 1e-4f);
    // Three seconds at one unit a second, less the little it loses getting under way from rest.
    EXPECT_NEAR(last.x, 3.0f + enemy->smoothTime * 0.5f, 0.05f);
    // The ship lies along -x: the eye (its +x) looks there.
    EXPECT_NEAR(enemy->transform().eulerAngles().z, 180.0f, 0.01f);
}

TEST_F(MiniActorsTest, EachGunFiresOnItsPause) {
    openMini();
    ship->useRange = false;
    ship->fireTimeSeconds = 1;
    ship->StartFiring();
    const int guns = static_cast<int>(ship->weapons.size());
    ASSERT_GE(guns, 2);
    // A shot at once from every gun with the light flash, then one a second.
    EXPECT_EQ(clips->started["mini_fire"], guns);
    driver.step();
    EXPECT_EQ(ship->lightAnimator.get()->currentState().name, "LAnimation");
    driver.runFor(2.5);
    EXPECT_EQ(clips->started["mini_fire"], 3 * guns) << "at 0, 1 and 2 s";
    ship->StopFiring();
    driver.runFor(2.0);
    EXPECT_EQ(clips->started["mini_fire"], 3 * guns);

    // Random pauses in [min, max]: over three seconds each gun fires between 3 / max and 3 / min + 1 times.
    ship->useRange = true;
    clips->started.clear();
    engine::Random::game().setSeed(9);
    ship->StartFiring();
    driver.runFor(3.0);
    const int shots = clips->started["mini_fire"];
    EXPECT_GE(shots, guns * static_cast<int>(3.0f / ship->maxBulletSeconds));
    EXPECT_LE(shots, guns * (static_cast<int>(3.0f / ship->minBulletSeconds) + 1));
}

TEST_F(MiniActorsTest, ABulletIsTakenBackOnceItLeavesTheViewOnAnySideOrIsBehindTheCamera) {
    quietMatch(2);
    struct Case {
        const char* name;
        float degrees;  // its up axis turned this far anticlockwise from up
        float z;
    };
    const Case cases[] = {
        {"up", 0, 0}, {"left", 90, 0}, {"down", 180, 0}, {"right", 270, 0}, {"behind the camera", 0, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skarnet::Bullet& bullet = bulletAt(glm::vec3(0.0f, 0.0f, c.z));
        bullet.transform().setEulerAngles(glm::vec3(0.0f, 0.0f, c.degrees));
        int frames = 0;
        while (bulletsInFlight() > 0 && frames < 240) {
            ASSERT_TRUE(c.z < 0 || skarnet::Bullet::IsInView(bullet.transform().position()))
                << "still flying outside the view";
            driver.step();
            ++frames;
        }
        EXPECT_EQ(bulletsInFlight(), 0u);
        EXPECT_FALSE(bullet.gameObject().activeSelf()) << "back in the pool";
        if (c.z < 0) {
            EXPECT_EQ(frames, 1);
        } else {
            EXPECT_GT(frames, 10);
        }
    }
}

TEST_F(MiniActorsTest, OneBulletKillsOneEnemyEvenWhenItTouchesTwo) {
    quietMatch(4);
    skarnet::EnemyController* first = rules->enemies[0];
    skarnet::EnemyController* second = rules->enemies[1];
    const glm::vec3 spot(2.0f, 2.0f, 0.0f);
    for (skarnet::EnemyController* enemy : {first, second}) {
        enemy->transform().setPosition(spot);
        enemy->target = {};
    }
    skarnet::Bullet& bullet = bulletAt(spot);
    bullet.speed = 0.0f;
    driver.step();
    const int killed = (first->killed ? 1 : 0) + (second->killed ? 1 : 0);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(rules->enemiesKilled, 1);
    EXPECT_EQ(bulletsInFlight(), 0u);
    EXPECT_FALSE(bullet.gameObject().activeSelf());
    skarnet::EnemyController* dead = first->killed ? first : second;
    EXPECT_FALSE(dead->sr.get()->enabled());
    EXPECT_TRUE(dead->ps.get()->isPlaying());
    EXPECT_EQ(clips->started["mini_death"], 1);
    // Its burst over, it is back in the pool; the other is still there.
    driver.runFor(1.5);
    EXPECT_FALSE(dead->gameObject().activeSelf());
    EXPECT_TRUE((first->killed ? second : first)->gameObject().activeInHierarchy());
}

TEST_F(MiniActorsTest, AnEnemyThatReachesTheShipGoesAtOnceWithoutItsBurst) {
    quietMatch(6);
    skarnet::EnemyController* enemy = rules->enemies.front();
    enemy->transform().setPosition(ship->transform().position());
    driver.step();
    EXPECT_FALSE(enemy->gameObject().activeSelf());
    EXPECT_FALSE(enemy->ps.get()->isPlaying());
    EXPECT_EQ(rules->userLifes, 4);
    EXPECT_EQ(clips->started["mini_player_hit"], 1);
    EXPECT_EQ(clips->started["mini_death"], 0);
    EXPECT_EQ(ship->lifeTakenAnimator.get()->currentState().name, "AppearShape");
}

TEST_F(MiniActorsTest, TheShipFollowsADragAtItsOffsetSpinningAndStaysInsideTheView) {
    driver.enableDrawing(540, 960);
    quietMatch(8);
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const float startAngle = ship->transform().eulerAngles().z;
    // Down on the touch area a little right of and below the ship, then moved up by 100 pixels.
    mouse(SDL_MOUSEMOTION, 330, 560);
    mouse(SDL_MOUSEBUTTONDOWN, 330, 560);
    driver.step();
    const glm::vec3 offset =
        ship->transform().position() - camera->screenToWorldPoint(glm::vec3(330, 560, 0));
    mouse(SDL_MOUSEMOTION, 330, 460);
    driver.step(2);
    const glm::vec3 under = camera->screenToWorldPoint(glm::vec3(330, 460, 0));
    EXPECT_NEAR(ship->transform().position().x, under.x + offset.x, 1e-3f);
    EXPECT_NEAR(ship->transform().position().y, under.y + offset.y, 1e-3f);
    EXPECT_NE(ship->transform().eulerAngles().z, startAngle) << "the spin goes on while dragged";
    // Far past the top left corner: the ship stops at the edges of the view.
    mouse(SDL_MOUSEMOTION, -400, -600);
    driver.step(2);
    const engine::WorldRect view = camera->visibleRect();
    EXPECT_NEAR(ship->transform().position().x, view.minX + ship->screenMargin, 1e-3f);
    EXPECT_NEAR(ship->transform().position().y, view.maxY - ship->screenMargin, 1e-3f);
    mouse(SDL_MOUSEBUTTONUP, -400, -600);
    driver.step();
    mouse(SDL_MOUSEMOTION, 270, 480);
    driver.step(2);
    EXPECT_NEAR(ship->transform().position().x, view.minX + ship->screenMargin, 1e-3f) << "let go";
}

TEST_F(MiniActorsTest, TheInputAxesSteerTheShipUpToTheEdge) {
    quietMatch(10);
    key("Right", true);
    driver.runFor(0.5);
    const float moved = ship->transform().position().x;
    EXPECT_NEAR(moved, ship->playerSpeed * 0.5f, ship->playerSpeed * 0.05f);
    driver.runFor(3.0);
    const engine::WorldRect view = engine::Camera::main()->visibleRect();
    EXPECT_NEAR(ship->transform().position().x, view.maxX - ship->screenMargin, 1e-3f);
    key("Right", false);
}

TEST_F(MiniActorsTest, EmptyGunSlotsAreSkippedEverywhere) {
    openMini();
    ship->weapons.insert(ship->weapons.begin() + 1, engine::ComponentRef<skarnet::Weapon>{});
    ship->StartFiring();
    driver.runFor(0.5);
    ship->StopFiring();
    ship->RemoveAllBullets();
    EXPECT_EQ(bulletsInFlight(), 0u);
    for (const auto& gun : ship->weapons) {
        if (gun.get() != nullptr) {
            EXPECT_FALSE(gun.get()->isFiring());
        }
    }
}

}  // namespace
