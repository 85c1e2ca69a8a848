#pragma once
// The world of a mini-game test: the game core on its local backend (CoreFixture), the game's and the
// mini-game's content types, the source tree's content (the "mini" archive's folder and the templates),
// a sound library on the game's own bank over a backend that writes down what it plays, the scene
// transitioner of the entry scene, and a small "Gameplay" scene of the test's own that counts how often it
// was loaded. openMini() loads the scene "Mini" as the game does and runs it to its menu.

#include "core/CoreFixture.h"
#include "core/SceneTransitioner.h"
#include "engine/ActionMap.h"
#include "engine/Art.h"
#include "engine/Audio.h"
#include "engine/AudioBackend.h"
#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/SoundBank.h"
#include "engine/Terms.h"
#include "level/PoolManager.h"
#include "minigame/Bullet.h"
#include "minigame/EnemyController.h"
#include "minigame/GameController.h"
#include "minigame/LifeBar.h"
#include "minigame/MiniAudioManager.h"
#include "minigame/MiniScreenManager.h"
#include "minigame/PlayerController.h"
#include "minigame/Weapon.h"
#include "run/GameTestTypes.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Voices by clip: what started, what still sounds. One-shots end after their length, loops never.
class ClipRecorder final : public engine::AudioBackend {
public:
    float loadClip(const std::string& name, const std::filesystem::path&, std::string*) override {
        return name.starts_with("music") || name.find("drone") != std::string::npos ? 8.0f : 0.2f;
    }
    std::uint32_t play(const std::string& clip, float, float, bool) override {
        ++started[clip];
        live_[next_] = clip;
        return next_++;
    }
    void setVolume(std::uint32_t, float) override {}
    void stop(std::uint32_t voice) override { live_.erase(voice); }
    [[nodiscard]] bool playing(std::uint32_t voice) const override { return live_.contains(voice); }

    [[nodiscard]] int sounding(const std::string& clip) const {
        int n = 0;
        for (const auto& [voice, name] : live_) {
            n += name == clip ? 1 : 0;
        }
        return n;
    }
    std::map<std::string, int> started;

private:
    std::map<std::uint32_t, std::string> live_;
    std::uint32_t next_ = 1;
};

class MiniFixture : public CoreFixture {
protected:
    MiniFixture() {
        useContentTypes();
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        engine::Terms::global().loadFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "text");
        engine::Terms::global().setLanguage("en");
        engine.input().setActionMap(
            engine::ActionMap::load(std::string(QUORVEL_CONTENT_DIR) + "/input/ActionMap.json"));
        auto backend = std::make_unique<ClipRecorder>();
        clips = backend.get();
        engine.audio().setBackend(std::move(backend));
        const std::filesystem::path sounds = std::filesystem::path(QUORVEL_CONTENT_DIR) / "audio";
        engine.audio().useBank(engine::SoundBank::load((sounds / "SoundBank.json").string()), sounds);
        const std::filesystem::path archives = std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives";
        library.mountFolder(archives / "prefabs");
        library.mountFolder(archives / "mini");
        engine.registerScene("Gameplay", [this] { ++gameplayLoads; });
    }
    ~MiniFixture() override {
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
        engine::Art::setContentFolder(".");
    }

    // The game core (with the visits it has seen), the transitioner, and the scene run to its menu.
    void openMini(int earlierVisits = 3) {
        core::GCore& made = startCore();
        for (int i = 0; i < earlierVisits; ++i) {
            made.enteredSpecial();
        }
        engine::GameObject& holder = engine::GameObject::create("Transitioner");
        transitioner = &holder.addComponent<core::SceneTransitioner>();
        scenes.loadScene("Mini");
        driver.step(3);
        rules = engine::GameObject::findObjectOfType<skarnet::GameController>();
        ASSERT_NE(rules, nullptr);
        ship = rules->player.get();
        ASSERT_NE(ship, nullptr);
        audio = rules->audioManager.get();
        ASSERT_NE(audio, nullptr);
    }

    // A bullet of the ship's first gun, at a place, as the gun would fire it.
    skarnet::Bullet& bulletAt(glm::vec3 position) {
        skarnet::Weapon* gun = ship->weapons.front().get();
        engine::GameObject& made = game::PoolManager::Spawn(*gun->bullet, position);
        skarnet::Bullet* bullet = made.getComponent<skarnet::Bullet>();
        bullet->SetWeapon(gun);
        gun->bullets.push_back(bullet);
        return *bullet;
    }

    // The first live enemy killed by a bullet of its own.
    void killOne() {
        skarnet::EnemyController* enemy = rules->enemies.front();
        enemy->EnemyKilled(bulletAt(enemy->transform().position()).gameObject());
    }

    /* INPUT (through the engine's input, as SDL gives it) */
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.xrel = 1;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        engine.input().handle(e);
    }
    void key(const char* name, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_GetScancodeFromName(name);
        engine.input().handle(e);
    }

    [[nodiscard]] static float miniBus() { return engine::Engine::current().audio().busVolume("mini"); }

    engine::ContentLibrary library{engine::TypeRegistry::global()};
    engine::SceneManager scenes{engine, library};
    ClipRecorder* clips = nullptr;
    core::SceneTransitioner* transitioner = nullptr;
    skarnet::GameController* rules = nullptr;
    skarnet::PlayerController* ship = nullptr;
    skarnet::MiniAudioManager* audio = nullptr;
    int gameplayLoads = 0;
};

}  // namespace testing_support
