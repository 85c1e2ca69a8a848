// One change of the player's progress committed (earn orbs + commit: the log entry, the document copy,
// JSON, cipher, atomic write with its syncs and the main-thread hand-back) beside the cipher and the file
// write alone on the same document, which is what any save must pay.
#include "core/GCore.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessDriver.h"
#include "engine/Json.h"
#include "engine/Workers.h"
#include "services/Settings.h"
#include "services/bridge/NComm.h"
#include "services/storage/CloudLogStorage2.h"
#include "services/storage/Crypt.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A started game core with a progress of a real player's size: every ship, artefact and challenge touched.
class World {
public:
    World() {
        std::string folder = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        dataFolder = folder;
        engine::files::setDataFolder(dataFolder);
        core::GCore& core = core::GCore::get();
        bool started = false;
        core.initCore([&] { started = true; });
        stepUntil([&] { return started; });
        core.addOrbs(26000, false);
        core.setCurrentZone(4, 0);
        for (int i = 1; i <= 10; ++i) {
            const std::string id = "ch" + std::to_string(100 + i).substr(1);
            core.challengeUnlocked(id, false);
            core.getChallengeManager().complete(id, i % 2 == 0);
            core.getShipsDataContainer().setAdSeen("s" + std::to_string(i), i);
        }
        for (const char* art : {"light_bulb", "tree", "sand_clock", "alien", "snow_flacke", "single_star"}) {
            engine::Map rti = core.getTransactionsLog().get("rti", engine::Value(engine::Map())).asMap();
            rti.set(art, engine::Map{{"a", true}});
            core.getTransactionsLog().set("rti", std::move(rti));
        }
        for (int n = 0; n < 40; ++n) {
            core.setLives(n % 6, false);
        }
        flush();
    }
    ~World() {
        core::GCore::destroyInstance();
        engine::workers::waitIdle();
        services::NComm::destroyInstance();
        engine::files::setDataFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }
    void stepUntil(const std::function<bool()>& done) {
        while (!done()) {
            engine::workers::waitIdle();
            driver.step();
        }
    }
    void flush() {
        services::CloudLogStorage2& st = core::GCore::get().getTransactionsLog();
        stepUntil([&] { return st.Storage2::canLoadData(); });
    }

    std::filesystem::path dataFolder;
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

void earnOrbsAndCommit(benchmark::State& state) {
    World world;
    core::GCore& core = core::GCore::get();
    for (auto _ : state) {
        core.addOrbs(7, true);
        world.flush();
    }
    state.counters["bytes"] =
        static_cast<double>(engine::json::write(engine::Value(*core.getTransactionsLog().getData())).size());
}
// Each earn adds a log entry (folded after seven days), so the document grows over the run: both
// benchmarks run 1000 iterations and the one below writes the document of the run's middle.
constexpr int kIterations = 1000;
BENCHMARK(earnOrbsAndCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);

void cipherAndFileWriteAlone(benchmark::State& state) {
    World world;
    core::GCore& core = core::GCore::get();
    for (int i = 0; i < kIterations / 2; ++i) {
        core.addOrbs(7, false);
    }
    core.getTransactionsLog().commit();  // the log entries enter the document at a commit
    world.flush();
    const std::string pass = services::Settings::build().text(core::GCore::PASS_SETTING);
    const std::string json = engine::json::write(engine::Value(*core.getTransactionsLog().getData()));
    const std::filesystem::path path = world.dataFolder / "st_alone";
    for (auto _ : state) {
        const std::string stored = services::Crypt::encrypt(json, pass);
        if (!engine::files::writeAtomic(path, stored, world.dataFolder / "st_alone_tm")) {
            state.SkipWithError("write failed");
        }
    }
    state.counters["bytes"] = static_cast<double>(json.size());
}
BENCHMARK(cipherAndFileWriteAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kIterations);

}  // namespace
