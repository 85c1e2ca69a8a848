// The mini-game's rules in its own scene: the first wave on the circle, the respawns per kill with their
// caps, lives and the life bar, the end of a match (lives gone, or the arena empty once spawning has
// stopped) with its score submitted once, and contacts and kills outside a match that change nothing.

#include "minigame/MiniFixture.h"

#include "engine/CanvasImage.h"
#include "engine/Label.h"
#include "engine/Time.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using testing_support::MiniFixture;

class MiniRulesTest : public MiniFixture {
protected:
    [[nodiscard]] std::string label() const { return rules->enemiesKilledLabel.get()->text(); }
    [[nodiscard]] bool menuShown() const { return rules->menuUI.get()->activeSelf(); }

    // The first listed enemy put on the ship: the contact comes in the next physics step.
    void touchShip(int enemies = 1) {
        for (int i = 0; i < enemies; ++i) {
            rules->enemies[static_cast<std::size_t>(i)]->transform().setPosition(
                ship->transform().position());
        }
        driver.step();
    }
};

TEST_F(MiniRulesTest, TheFirstWaveComesOnTheCircleAroundTheShipAndTheMenuGoes) {
    openMini();
    ASSERT_TRUE(menuShown());
    EXPECT_TRUE(rules->enemies.empty());
    rules->RespawnEnemies(3);  // before the first match there is no arena to spawn into
    EXPECT_TRUE(rules->enemies.empty());

    engine::Random::game().setSeed(7);
    rules->StartOver();
    ASSERT_EQ(rules->enemies.size(), 10u);
    EXPECT_EQ(rules->enemiesCount, 10);
    EXPECT_EQ(ship->transform().position(), glm::vec3(0.0f));
    for (const skarnet::EnemyController* enemy : rules->enemies) {
        EXPECT_NEAR(glm::length(enemy->transform().position()), 6.0f, 1e-4f);
        EXPECT_EQ(enemy->transform().parent(), &rules->transform());
    }
    EXPECT_FALSE(menuShown());
    EXPECT_EQ(label(), "0");
    EXPECT_TRUE(rules->isMatchRunning());
    for (const auto& gun : ship->weapons) {
        EXPECT_TRUE(gun.get()->isFiring());
    }
}

TEST_F(MiniRulesTest, EachKillBringsOneEnemyUpToFiftyThenOneToThreeUnderTheCapsUntilTheHundredTwentieth) {
    openMini();
    engine::Random::game().setSeed(11);
    rules->StartOver();
    std::map<int, int> broughtAfterFifty;
    while (rules->enemiesKilled < rules->enemiesToKill) {
        const int alive = rules->enemiesCount;
        killOne();
        const int brought = rules->enemiesCount - (alive - 1);
        SCOPED_TRACE("kill " + std::to_string(rules->enemiesKilled));
        ASSERT_EQ(rules->enemiesCount, static_cast<int>(rules->enemies.size()));
        ASSERT_LE(rules->enemiesCount, rules->maxEnemies);
        if (rules->enemiesKilled <= 50) {
            ASSERT_EQ(brought, 1);
        } else if (rules->enemiesKilled < rules->enemiesToKill) {
            ASSERT_GE(brought, 0);  // none only when three more would pass the cap
            ASSERT_LE(brought, 3);
            ASSERT_TRUE(brought > 0 || alive - 1 > rules->maxEnemies - 3);
            ++broughtAfterFifty[brought];
        } else {
            ASSERT_EQ(brought, 0);  // the 120th brings nobody
        }
    }
    EXPECT_GT(broughtAfterFifty[2] + broughtAfterFifty[3], 0) << "the waves never grew";
    EXPECT_EQ(label(), "120");
    EXPECT_TRUE(rules->isMatchRunning()) << "the match goes on with the enemies still alive";

    // The rest shot down: the arena is empty and nothing more comes, so the match ends with its score.
    while (!rules->enemies.empty()) {
        killOne();
    }
    const int score = rules->enemiesKilled;
    EXPECT_FALSE(rules->isMatchRunning());
    EXPECT_TRUE(menuShown());
    EXPECT_EQ(rules->submittedScore(), score);
    EXPECT_EQ(label(), std::to_string(score));
}

TEST_F(MiniRulesTest, ContactsTakeLivesAndScoreUntilTheFifthEndsTheMatchWithTheLabelsScore) {
    openMini();
    engine::Random::game().setSeed(3);
    rules->StartOver();
    skarnet::LifeBar* bar = rules->lifeBar.get();
    engine::CanvasImage* fill = bar->progressImage.get();
    ASSERT_FLOAT_EQ(fill->fillAmount(), 1.0f);
    const float lifeBarSeconds = skarnet::LifeBar::ANIMATION_SECONDS;
    struct Step {
        int lives;
        float fill;
        const char* label;
    };
    const Step steps[] = {{4, 0.8f, "1"}, {3, 0.6f, "2"}, {2, 0.4f, "3"}, {1, 0.2f, "4"}};
    for (const Step& step : steps) {
        SCOPED_TRACE("lives " + std::to_string(step.lives));
        const int alive = rules->enemiesCount;
        const float before = fill->fillAmount();
        touchShip();
        EXPECT_EQ(rules->userLifes, step.lives);
        EXPECT_EQ(label(), step.label);
        EXPECT_EQ(rules->enemiesCount, alive - 1) << "a contact brings no enemy";
        // The bar moves over 0.3 s: part of the way after a frame, there at the end.
        driver.step();
        EXPECT_GT(fill->fillAmount(), step.fill);
        EXPECT_LT(fill->fillAmount(), before);
        driver.runFor(lifeBarSeconds);
        EXPECT_NEAR(fill->fillAmount(), step.fill, 1e-4f);
    }
    // The last life: no score for the enemy that took it; two at once take no more than there is.
    touchShip(2);
    EXPECT_EQ(rules->userLifes, 0);
    EXPECT_FALSE(rules->isMatchRunning());
    EXPECT_EQ(label(), "4");
    EXPECT_EQ(rules->submittedScore(), 4);
    EXPECT_TRUE(rules->enemies.empty()) << "the enemies left go at game over";
    EXPECT_TRUE(menuShown());
    driver.runFor(lifeBarSeconds);
    EXPECT_NEAR(fill->fillAmount(), 0.0f, 1e-4f);
    for (const auto& gun : ship->weapons) {
        EXPECT_FALSE(gun.get()->isFiring());
        EXPECT_TRUE(gun.get()->bullets.empty());
    }

    // A new match starts full.
    rules->StartOver();
    EXPECT_EQ(rules->userLifes, 5);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
    EXPECT_EQ(label(), "0");
}

TEST_F(MiniRulesTest, KillsAndContactsOutsideAMatchChangeNothing) {
    openMini();
    engine::Random::game().setSeed(5);
    rules->StartOver();
    killOne();
    // An enemy hit in the same step as the game over: still dying when the match has ended.
    skarnet::EnemyController* late = rules->enemies.front();
    rules->GameOver();
    const int score = rules->submittedScore();
    ASSERT_EQ(score, 1);
    rules->EnemyKilled(*late);
    rules->LifeTaken(*late);
    EXPECT_EQ(rules->enemiesKilled, 1);
    EXPECT_EQ(rules->userLifes, 5);
    EXPECT_EQ(rules->enemiesCount, 0);
    EXPECT_TRUE(rules->enemies.empty()) << "no enemy spawned into the menu";
    EXPECT_EQ(rules->submittedScore(), score);
    EXPECT_EQ(label(), "1");
    rules->GameOver();  // a second end submits nothing more
    EXPECT_EQ(rules->submittedScore(), score);
}

}  // namespace
