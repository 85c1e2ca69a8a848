// The heads-up display as the player sees it: the game started as the desktop program starts it (on a
// profile of its own, past the tutorial with 3,200 orbs), then a campaign, an arcade and a challenge run in
// turn (the campaign run opening on its goal panel), each with its numbers changing (orbs and a multiplier,
// arcade score; the lives), ended after a few seconds into the hub. Keys move it through the intro, the
// landing screen and the hub, as a player would. The tutorial's texts show in the game's own first run.
//
//   hud_showcase [--landscape] [--language de]                in a window, over and over
//   hud_showcase --headless PREFIX [--landscape] [--language de]
//       PREFIX-campaign.png, PREFIX-arcade.png, PREFIX-challenge.png (mid-run, numbers counting) and
//       PREFIX-hub.png (the orb total and lives under the hub)
#include "app/ArchiveFolders.h"
#include "app/GameStart.h"
#include "app/SoundAndInput.h"
#include "core/GCore.h"
#include "engine/AppFolders.h"
#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/OffscreenTarget.h"
#include "engine/SceneManager.h"
#include "engine/Terms.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"
#include "run/GameTypes.h"
#include "run/Player.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIScreenBase.h"
#include "ui/UIScreenManager.h"

#include <SDL_events.h>
#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace {

using game::GameMode;
using game::GameState;

constexpr GameMode kModes[] = {GameMode::Campaign, GameMode::Arcade, GameMode::Challenge};

const char* modeName(GameMode mode) {
    switch (mode) {
        case GameMode::Campaign:
            return "campaign";
        case GameMode::Arcade:
            return "arcade";
        case GameMode::Challenge:
            return "challenge";
    }
    return "?";
}

// Plays the three modes in turn and says when a moment worth a picture is on screen.
class Director : public engine::Component {
public:
    std::function<void(const std::string& moment)> capture;
    bool loop = false;  // in a window: start over after the last mode
    bool finished = false;

    void update() override {
        ++frame_;
        if (keyDown_) {
            key(SDL_KEYUP);
        }
        game::GameController* run = game::GameController::Instance();
        game::UIScreenManager* screens = game::UIScreenManager::Instance();
        if (finished) {
            return;
        }
        if (run == nullptr || screens == nullptr) {
            pressEvery(30);  // through the intro's pages
            return;
        }
        const GameMode mode = kModes[modeIndex_];
        if (run->gameState() != GameState::Gameplay) {
            played_ = 0;
            if (!funded_ && core::GCore::get().isCoreInitialized()) {
                // A player with some history: the arcade and the first challenges are open.
                funded_ = true;
                core::GCore::get().addOrbs(3200, true);
                core::GCore::get().setHasCompletedTutorial();
                if (game::LevelController* level = game::LevelController::Instance()) {
                    level->setHasCompletedTutorial(true);  // past the tutorial: a run opens on its goal
                }
                if (game::CollectablesController* rules = game::CollectablesController::Instance()) {
                    rules->campaign().setTotalOrbsCount(core::GCore::get().getOrbs());
                }
            }
            if (run->gameMode() != mode) {
                run->setGameMode(mode);
            }
            const game::UIScreenBase* top = screens->GetScreenOnTop();
            if (!capturedHub_ && top != nullptr && top == screens->Screens.GameOverScreen &&
                frame_ - hubAt_ > 150) {
                capturedHub_ = true;
                shoot("hub");
            }
            if (frame_ - hubAt_ > 160) {
                pressEvery(30);  // through the intro's pages, the landing screen and the hub
            }
            return;
        }
        game::Player::CanDie = false;  // the course goes on around a ship that does not dash
        ++played_;
        game::CollectablesController* rules = game::CollectablesController::Instance();
        if (rules != nullptr && played_ % 9 == 0 && played_ < 200) {
            if (mode == GameMode::Campaign) {
                rules->CollectOrb();
                if (played_ == 90) {
                    rules->CollectMultiplier();
                }
            } else if (mode == GameMode::Arcade) {
                rules->CollectArcadeScore(rules->arcade().CurrentScoreCollectableValue());
            }
        }
        if (played_ == 190) {
            shoot(modeName(mode));
        }
        if (played_ == dieAt()) {
            game::Player::CanDie = true;
            if (game::Player* ship = game::Player::Instance()) {
                ship->Die();
            }
            hubAt_ = frame_;
            capturedHub_ = modeIndex_ != 1;  // the hub after the arcade run: orbs and lives
            modeIndex_ = (modeIndex_ + 1) % 3;
            finished = modeIndex_ == 0 && !loop;
        }
    }

private:
    // In a window a person looks for longer.
    [[nodiscard]] int dieAt() const { return loop ? 600 : 240; }
    void shoot(const std::string& moment) {
        fmt::print("{}\n", moment);
        std::fflush(stdout);
        if (capture) {
            capture(moment);
        }
    }
    void key(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        gameObject().engine().input().handle(e);
        keyDown_ = type == SDL_KEYDOWN;
    }
    void pressEvery(int frames) {
        if (frame_ % frames == 0) {
            key(SDL_KEYDOWN);
        }
    }

    long frame_ = 0;
    long hubAt_ = -1000;
    int played_ = 0;
    std::size_t modeIndex_ = 0;
    bool capturedHub_ = true;
    bool keyDown_ = false;
    bool funded_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::string headless;
    std::string language;
    bool landscape = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--headless" && i + 1 < argc) {
            headless = argv[++i];
        } else if (arg == "--language" && i + 1 < argc) {
            language = argv[++i];
        } else if (arg == "--landscape") {
            landscape = true;
        } else {
            fmt::print(stderr, "usage: hud_showcase [--headless PREFIX] [--landscape] [--language LANG]\n");
            return 2;
        }
    }
    try {
        // A fresh profile of its own: the player's saves stay untouched.
        const std::filesystem::path data =
            std::filesystem::temp_directory_path() / fmt::format("quorvel-hud-{}", ::getpid());
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        ::setenv("QUORVEL_DATA_DIR", data.c_str(), 1);
        game::registerGameTypes(engine::TypeRegistry::global());
        app::ArchiveFolders::use();
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        engine::Terms::global().loadFolder(engine::AppFolders::resources() / "text");
        engine::Terms::global().useSystemLanguage();
        if (!language.empty() && !engine::Terms::global().setLanguage(language)) {
            fmt::print(stderr, "no term table for {}\n", language);
            return 2;
        }
        const int width = landscape ? 960 : 540;
        const int height = landscape ? 540 : 960;
        engine::Engine engine;
        engine::SceneManager scenes(engine, engine::ContentLibrary::global());
        engine::GameObject& directorObject = engine::GameObject::create("HudDirector");
        engine::GameObject::dontDestroyOnLoad(directorObject);
        Director& director = directorObject.addComponent<Director>();
        int result = 0;
        if (!headless.empty()) {
            engine::HeadlessDriver driver(engine);
            engine::OffscreenTarget& target = driver.enableDrawing(width, height);
            director.capture = [&target, &headless](const std::string& moment) {
                const std::string path = headless + "-" + moment + ".png";
                std::string error;
                if (!target.savePng(path, &error)) {
                    engine::Log::error("{}: {}", path, error);
                }
            };
            app::useSoundAndInput(engine);
            app::prepareGameCore();
            app::openEntryScene(scenes);
            // Four moments in at most three minutes of game time.
            for (int i = 0; i < 60 * 180 && !director.finished; ++i) {
                driver.step();
            }
            result = director.finished ? 0 : 1;
        } else {
            engine::WindowSettings settings;
            settings.width = width;
            settings.height = height;
            settings.title = "Quorvel HUD";
            engine::DesktopDriver driver(engine, settings);
            std::string error;
            if (!driver.open(&error)) {
                fmt::print(stderr, "{}\n", error);
                return 1;
            }
            director.loop = true;
            app::useSoundAndInput(engine);
            app::prepareGameCore();
            app::openEntryScene(scenes);
            result = driver.run();
        }
        app::endGameCore();
        std::filesystem::remove_all(data);
        return result;
    } catch (const std::exception& e) {
        fmt::print(stderr, "hud_showcase stopped: {}\n", e.what());
        return 1;
    }
}
