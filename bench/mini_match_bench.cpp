// The hidden mini-game at its busiest: a match in the scene "Mini" with 60 enemies chasing the ship and
// every gun firing, drawn each frame into a 720 x 1280 surface. BM_MiniMatchFrame times one whole frame
// (the rules, the actors, the physics step, the screens and the drawing); BM_MiniMatchAllocations counts
// what a frame allocates once the pools (enemies, bullets, effects) and the buffers are warm. Lives and
// the kill limit are lifted so that the match runs on, and the arena is topped up to 60 enemies every
// frame (kills and contacts take some away).
// This file replaces the global allocation functions with a counting malloc and free, a pairing the
// compiler cannot see through once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "core/GCore.h"
#include "core/SceneTransitioner.h"
#include "engine/Art.h"
#include "engine/Audio.h"
#include "engine/AudioBackend.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/SoundBank.h"
#include "engine/Terms.h"
#include "engine/TypeRegistry.h"
#include "engine/Workers.h"
#include "minigame/GameController.h"
#include "minigame/MiniGameTypes.h"
#include "minigame/PlayerController.h"
#include "minigame/Weapon.h"
#include "run/GameTypes.h"
#include "services/bridge/NComm.h"
#include "services/bridge/Other.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kEnemies = 60;

// A sound device that takes every clip and plays nothing: the voices come and go as on a real one.
class SilentDevice final : public engine::AudioBackend {
public:
    float loadClip(const std::string&, const std::filesystem::path&, std::string*) override { return 0.3f; }
    std::uint32_t play(const std::string&, float, float, bool) override { return next_++; }
    void setVolume(std::uint32_t, float) override {}
    void stop(std::uint32_t) override {}
    [[nodiscard]] bool playing(std::uint32_t) const override { return true; }

private:
    std::uint32_t next_ = 1;
};

class MiniMatch {
public:
    MiniMatch()
        : folder_(std::filesystem::temp_directory_path() /
                  ("quorvel_mini_bench_" + std::to_string(::getpid()))) {
        static const bool registered = [] {
            game::registerGameTypes(engine::TypeRegistry::global());
            skarnet::registerMiniGameTypes(engine::TypeRegistry::global());
            return true;
        }();
        (void)registered;
        std::filesystem::remove_all(folder_);
        engine::files::setDataFolder(folder_);
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        engine::Terms::global().loadFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "text");
        engine::Terms::global().setLanguage("en");
        engine_ = std::make_unique<engine::Engine>();
        // The game's bank on a silent device, so the scene's sources play as in the game.
        engine_->audio().setBackend(std::make_unique<SilentDevice>());
        const std::filesystem::path sounds = std::filesystem::path(QUORVEL_CONTENT_DIR) / "audio";
        engine_->audio().useBank(engine::SoundBank::load((sounds / "SoundBank.json").string()), sounds);
        driver_ = std::make_unique<engine::HeadlessDriver>(*engine_);
        driver_->enableDrawing(kWidth, kHeight);
        services::NComm::setInstance(std::make_unique<services::Other>());
        bool started = false;
        core::GCore::get().initCore([&] { started = true; });
        for (int i = 0; i < 600 && !started; ++i) {
            engine::workers::waitIdle();
            driver_->step();
        }
        const std::filesystem::path archives = std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives";
        library_.mountFolder(archives / "prefabs");
        library_.mountFolder(archives / "mini");
        scenes_ = std::make_unique<engine::SceneManager>(*engine_, library_);
        engine::GameObject::create("Transitioner").addComponent<core::SceneTransitioner>();
        scenes_->loadScene("Mini");
        driver_->step(3);
        rules_ = engine::GameObject::findObjectOfType<skarnet::GameController>();
        engine::Random::game().setSeed(1);
        rules_->StartOver();
        rules_->userLifes = INT_MAX;
        rules_->enemiesToKill = INT_MAX;
        rules_->maxEnemies = kEnemies;
    }
    ~MiniMatch() {
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine_->objects())) {
            engine::GameObject::destroy(*object);
        }
        driver_->step();
        scenes_.reset();
        core::GCore::destroyInstance();
        engine::workers::waitIdle();
        services::NComm::destroyInstance();
        driver_.reset();
        engine_.reset();
        engine::files::setDataFolder({});
        engine::Art::setContentFolder(".");
        std::filesystem::remove_all(folder_);
    }

    // One frame with the arena full; its seconds.
    double frame() {
        const auto start = std::chrono::steady_clock::now();
        if (rules_->enemiesCount < kEnemies) {
            rules_->RespawnEnemies(kEnemies - rules_->enemiesCount);
        }
        driver_->step();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    [[nodiscard]] int bulletsInFlight() const {
        int n = 0;
        for (const auto& gun : rules_->player.get()->weapons) {
            n += gun.get() != nullptr ? static_cast<int>(gun.get()->bullets.size()) : 0;
        }
        return n;
    }
    [[nodiscard]] int kills() const { return rules_->enemiesKilled; }
    [[nodiscard]] int enemies() const { return rules_->enemiesCount; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::ContentLibrary library_{engine::TypeRegistry::global()};
    std::unique_ptr<engine::SceneManager> scenes_;
    skarnet::GameController* rules_ = nullptr;
};

void BM_MiniMatchFrame(benchmark::State& state) {
    MiniMatch match;
    for (int i = 0; i < 600; ++i) {
        match.frame();
    }
    const int killsBefore = match.kills();
    long long bullets = 0;
    for (auto _ : state) {
        state.SetIterationTime(match.frame());
        bullets += match.bulletsInFlight();
    }
    state.counters["enemies"] = match.enemies();
    state.counters["bullets_in_flight"] =
        static_cast<double>(bullets) / static_cast<double>(state.iterations());
    state.counters["kills_per_second"] =
        static_cast<double>(match.kills() - killsBefore) * 60.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MiniMatchFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);

void BM_MiniMatchAllocations(benchmark::State& state) {
    MiniMatch match;
    // Pools, buffers and text caches at their high-water marks: a minute of the full arena.
    for (int i = 0; i < 3600; ++i) {
        match.frame();
    }
    // Frames with a kill show a new score: the label lays out a text it has not drawn before. They are
    // counted apart from the frames without one.
    for (auto _ : state) {
        const int frames = 1200;
        long long quiet = 0;
        long long quietFrames = 0;
        long long scoring = 0;
        long long scoringFrames = 0;
        for (int i = 0; i < frames; ++i) {
            const int kills = match.kills();
            allocations = 0;
            counting = true;
            match.frame();
            counting = false;
            if (match.kills() == kills) {
                quiet += allocations.load();
                ++quietFrames;
            } else {
                scoring += allocations.load();
                ++scoringFrames;
            }
        }
        state.counters["allocations_per_frame"] = static_cast<double>(quiet + scoring) / frames;
        state.counters["allocations_per_frame_without_a_kill"] =
            quietFrames > 0 ? static_cast<double>(quiet) / static_cast<double>(quietFrames) : 0.0;
        state.counters["allocations_per_frame_with_a_kill"] =
            scoringFrames > 0 ? static_cast<double>(scoring) / static_cast<double>(scoringFrames) : 0.0;
        state.counters["frames_with_a_kill"] = static_cast<double>(scoringFrames);
    }
}
BENCHMARK(BM_MiniMatchAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
