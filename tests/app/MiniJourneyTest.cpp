// The player's way into the hidden mini-game and back, through the program's real window and input: the
// game-over hub's artefacts, the "eye", the shooter's menu, a match flown by a scripted pilot (the arrow
// keys, away from the nearest enemy) until its lives are gone, and the back button, which brings the
// player to the artefacts screen again with the progress and the sound as they were.

#include "app/Journey.h"
#include "core/ArtifactsManager.h"
#include "core/SceneTransitioner.h"
#include "engine/Audio.h"
#include "minigame/EnemyController.h"
#include "minigame/GameController.h"
#include "minigame/MiniScreenManager.h"
#include "minigame/PlayerController.h"
#include "run/AudioManager.h"
#include "ui/ArtefactTile.h"

#include <glm/geometric.hpp>

#include <map>

namespace journey {
namespace {

class MiniGameJourney : public JourneyTest {
protected:
    static skarnet::GameController* rules() {
        return engine::GameObject::findObjectOfType<skarnet::GameController>();
    }
    static game::MiniScreenManager* miniScreens() { return game::MiniScreenManager::Instance(); }

    // The tile of an artefact on the artefacts screen.
    static game::ArtefactTile* tileOf(const std::string& id) {
        std::vector<engine::Transform*> open{&screens().ArtifactScreen->transform()};
        while (!open.empty()) {
            engine::Transform* at = open.back();
            open.pop_back();
            if (auto* tile = at->gameObject().getComponent<game::ArtefactTile>();
                tile != nullptr && tile->ArtifactID() == id) {
                return tile;
            }
            for (engine::Transform* child : at->children()) {
                open.push_back(child);
            }
        }
        return nullptr;
    }
    void clickObject(const engine::GameObject& target) {
        const SDL_Point at = centreOf(target);
        pushMouse(SDL_MOUSEMOTION, at);
        step();
        pushMouse(SDL_MOUSEBUTTONDOWN, at);
        step();
        pushMouse(SDL_MOUSEBUTTONUP, at);
        step();
    }

    // The pilot: every few frames the arrow keys that lead away from the nearest enemy, for the first
    // quarter of a minute; then it lets go and the crowd catches it (a match ends in well under a minute).
    void fly(const skarnet::GameController& match, long matchFrames) {
        if (frames % 6 != 0) {
            return;
        }
        if (matchFrames > 60 * 15) {
            letGo();
            return;
        }
        const glm::vec3 ship = match.player.get()->transform().position();
        glm::vec3 away(0.0f);
        float nearest = 1e9f;
        for (const skarnet::EnemyController* enemy : match.enemies) {
            const glm::vec3 d = ship - enemy->transform().position();
            if (glm::length(d) < nearest) {
                nearest = glm::length(d);
                away = d;
            }
        }
        const std::map<SDL_Scancode, bool> want = {{SDL_SCANCODE_RIGHT, away.x > 0.3f},
                                                   {SDL_SCANCODE_LEFT, away.x < -0.3f},
                                                   {SDL_SCANCODE_UP, away.y > 0.3f},
                                                   {SDL_SCANCODE_DOWN, away.y < -0.3f}};
        for (const auto& [key, down] : want) {
            if (held_[key] != down) {
                pushKey(key, down);
                held_[key] = down;
            }
        }
    }
    void letGo() {
        for (auto& [key, down] : held_) {
            if (down) {
                pushKey(key, false);
                down = false;
            }
        }
    }

    std::map<SDL_Scancode, bool> held_;
};

TEST_F(MiniGameJourney, FromTheArtefactsEyeThroughAMatchToItsEndAndBack) {
    startPlayer([](core::GCore& game) {
        game.setHasCompletedTutorial();
        game.addOrbs(800, true);
        game.getArtifactsManager().setArtifactFound("eye");
        for (int entered = 0; entered < 3; ++entered) {
            game.enteredSpecial();  // the mini-game was found before: the artefacts are open
        }
    });
    ASSERT_TRUE(dashUntilTheRunIsUnderWay());
    ASSERT_TRUE(dashUntilTheHub());
    click(screens().GameOverScreen, "Bottom/Row/Artefacts");
    ASSERT_TRUE(waitForScreen(screens().ArtifactScreen));
    screenshot("mini-1-artefacts");
    const int orbs = core::GCore::get().getOrbs();
    const bool sound = core::GCore::get().getSoundState();

    // The eye opens the shooter behind a fade.
    game::ArtefactTile* eye = tileOf("eye");
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(eye->TileButton(), nullptr);
    clickObject(eye->TileButton()->gameObject());
    ASSERT_TRUE(waitUntil(
        [] {
            return miniScreens() != nullptr && miniScreens()->Screens().MenuScreen() != nullptr &&
                   miniScreens()->Screens().MenuScreen()->isInteractable() &&
                   !core::SceneTransitioner::Instance()->isTransitioning();
        },
        60 * 30, true))
        << "the mini-game did not open";
    skarnet::GameController* match = rules();
    ASSERT_NE(match, nullptr);
    screenshot("mini-2-menu");

    click(miniScreens()->Screens().MenuScreen(), "Panel/Buttons/Play");
    ASSERT_TRUE(match->isMatchRunning());
    const long matchStart = frames;
    const bool ended = waitUntil(
        [&] {
            fly(*match, frames - matchStart);
            if (frames - matchStart == 60 * 10) {
                screenshot("mini-3-match");
            }
            return !match->isMatchRunning();
        },
        60 * 120);
    letGo();
    ASSERT_TRUE(ended) << "the match did not end";
    EXPECT_GT(match->enemiesKilled, 10) << "the pilot scored next to nothing";
    EXPECT_EQ(match->submittedScore(), match->enemiesKilled);
    EXPECT_EQ(match->enemiesKilledLabel.get()->text(), std::to_string(match->enemiesKilled));
    settle(0.5);
    screenshot("mini-4-over");

    // Back: the sound fades out, and the artefacts screen comes again with everything as it was.
    click(miniScreens()->Screens().GamePlayScreen(), "Top/Back");
    ASSERT_TRUE(waitUntil(
        [] {
            return manager() != nullptr && screens().ArtifactScreen != nullptr &&
                   topIs(screens().ArtifactScreen) && screens().ArtifactScreen->isInteractable();
        },
        60 * 30, true))
        << "the game did not come back";
    settle(1.0);
    screenshot("mini-5-back");
    EXPECT_EQ(rules(), nullptr) << "the mini-game's scene is gone";
    EXPECT_EQ(core::GCore::get().getOrbs(), orbs);
    EXPECT_EQ(core::GCore::get().getSoundState(), sound);
    ASSERT_NE(game::AudioManager::Instance(), nullptr);
    EXPECT_EQ(game::AudioManager::Instance()->isSoundEnabled(), sound);
    EXPECT_GT(engine::Engine::current().audio().busVolume("sfx"), 0.0f) << "the main game's sound is back on";

    // And the way out of it works as before.
    pressKey(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(waitForScreen(screens().GameOverScreen));
}

}  // namespace
}  // namespace journey
