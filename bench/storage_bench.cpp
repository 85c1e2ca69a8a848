// The game storage's commit and load of a progress-sized document (about 2,000 keys, encrypted with the
// game storage's pass phrase), each beside the cipher alone on the same text, so that what the protocol
// adds (copy, JSON, worker thread, atomic write with its syncs, the main-thread hand-back) shows.
//
// Commit: from commit() to its completion on the main thread; the document changes every time, so every
// commit writes. Load: from masterInit to the loaded document on the main thread.
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessDriver.h"
#include "engine/Json.h"
#include "services/Settings.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/storage/Crypt.h"
#include "services/storage/Storage2.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kKeys = 2000;

const std::string& passPhrase() {
    return services::Settings::build().text("storage.progressPass");
}

// About the shape of the game's progress: counters, flags, timed values and a few nested records.
engine::Map progressDocument() {
    engine::Map document;
    for (int i = 0; document.size() < kKeys; ++i) {
        const std::string key = "k" + std::to_string(i);
        switch (i % 5) {
            case 0:
                document.set(key, engine::Value(i * 7919 % 100000));
                break;
            case 1:
                document.set(key, engine::Value(i % 3 == 0));
                break;
            case 2:
                document.set(key, engine::Value("ship-" + std::to_string(i)));
                document.set(key + "-t", engine::Value(200000000 + i));
                break;
            case 3:
                document.set(key, engine::Map{{"u", true}, {"s", i}, {"l", engine::List{1, 2, 3}}});
                break;
            default:
                document.set(key, engine::Value(std::int64_t{1} << 40));
                break;
        }
    }
    return document;
}

// A headless engine with the main-thread object and a data folder of its own.
class World {
public:
    World() {
        std::string folder = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        dataFolder = folder;
        engine::files::setDataFolder(dataFolder);
        services::ThreadBehaviour::init(nullptr);
    }
    ~World() {
        engine::files::setDataFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }
    void stepUntil(const std::function<bool()>& done) {
        while (!done()) {
            driver.step();
        }
    }

    std::filesystem::path dataFolder;
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

// Counts finished commits.
class CountingStorage : public services::Storage2 {
public:
    using Storage2::Storage2;
    void saveData(const UserRef& uInfo, bool forced, bool resolve, std::int32_t index,
                  SaveCallback cb) override {
        Storage2::saveData(uInfo, forced, resolve, index,
                           [this, cb](std::optional<std::string> text, bool changed) {
                               ++finished;
                               cb(std::move(text), changed);
                           });
    }
    int finished = 0;
};

void load(World& world, services::Storage2& storage) {
    bool loaded = false;
    services::Storage2::masterInit({&storage}, false, false, [&] { loaded = true; });
    world.stepUntil([&] { return loaded; });
}

void commitProgress(benchmark::State& state) {
    World world;
    CountingStorage storage("qo", passPhrase(), false);
    load(world, storage);
    for (const auto& [key, value] : progressDocument()) {
        storage.set(key, value);
    }
    int n = 0;
    for (auto _ : state) {
        storage.set("k0", ++n);
        const int before = storage.finished;
        storage.commit();
        world.stepUntil([&] { return storage.finished > before; });
    }
}
BENCHMARK(commitProgress)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadProgress(benchmark::State& state) {
    World world;
    {
        CountingStorage storage("qo", passPhrase(), false);
        load(world, storage);
        for (const auto& [key, value] : progressDocument()) {
            storage.set(key, value);
        }
        storage.commit();
        world.stepUntil([&] { return storage.finished > 0; });
    }
    for (auto _ : state) {
        services::Storage2 storage("qo", passPhrase(), false);
        load(world, storage);
        benchmark::DoNotOptimize(storage.getData());
    }
}
BENCHMARK(loadProgress)->Unit(benchmark::kMillisecond)->UseRealTime();

void encryptProgressText(benchmark::State& state) {
    const std::string json = engine::json::write(engine::Value(progressDocument()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(services::Crypt::encrypt(json, passPhrase()));
    }
    state.counters["bytes"] = static_cast<double>(json.size());
}
BENCHMARK(encryptProgressText)->Unit(benchmark::kMillisecond);

void decryptProgressText(benchmark::State& state) {
    const std::string stored =
        services::Crypt::encrypt(engine::json::write(engine::Value(progressDocument())), passPhrase());
    for (auto _ : state) {
        benchmark::DoNotOptimize(services::Crypt::decrypt(stored, passPhrase()));
    }
}
BENCHMARK(decryptProgressText)->Unit(benchmark::kMillisecond);

}  // namespace
