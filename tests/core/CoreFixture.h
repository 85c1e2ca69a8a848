#pragma once
// The world of a game-core test: the facade fixture's headless engine and data folder, the local backend
// (recording what it is sent) and the game core started on it, with the wall clock fixed.

#include "core/GCore.h"
#include "core/ProgressRecords.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessDriver.h"
#include "engine/Screen.h"
#include "engine/WallClock.h"
#include "engine/Workers.h"
#include "services/FacadeFixture.h"
#include "services/storage/CloudLogStorage2.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace testing_support {

// 2026-03-14 09:26:53 UTC: a fixed start for every clock-dependent test.
inline const engine::WallClock::TimePoint kTestStart =
    engine::WallClock::TimePoint(std::chrono::seconds(1773480413));

class CoreFixture : public FacadeFixture {
protected:
    CoreFixture() { setClock(kTestStart); }
    // The game core goes before the bridge and the data folder the facade fixture takes down.
    ~CoreFixture() override {
        core::GCore::destroyInstance();
        engine::workers::waitIdle();
    }

    // The game core on the local backend (or the test's), through its start-up (the progress storage loaded).
    core::GCore& startCore() {
        std::unique_ptr<RecordingLocalBackend> backend =
            makeBackend ? makeBackend() : std::make_unique<RecordingLocalBackend>();
        bridge = backend.get();
        services::NComm::setInstance(std::move(backend));
        core::GCore& made = core::GCore::get();
        bool done = false;
        made.initCore([&] { done = true; });
        EXPECT_TRUE(settle([&] { return done; })) << "start-up did not finish";
        return made;
    }
    // Ends the core and starts a new one on the same folder (a new process reading what was stored).
    core::GCore& restartCore() {
        flush();
        core::GCore::destroyInstance();
        engine::workers::waitIdle();
        services::NComm::destroyInstance();
        return startCore();
    }
    // The metadata hand-over with the game's own records.
    void handOverRecords(core::GCore& game) {
        const core::ProgressRecords& r = records();
        game.setShipsAndArtifactsMetaData(r.shipMetadata(), core::ProgressRecords::DEFAULT_SHIP,
                                          r.artifactMetadata());
    }
    static const core::ProgressRecords& records() {
        static const core::ProgressRecords loaded = core::ProgressRecords::load(QUORVEL_RECORDS_DIR);
        return loaded;
    }

    static services::CloudLogStorage2& progress() { return core::GCore::get().getTransactionsLog(); }

    void setClock(engine::WallClock::TimePoint t) {
        now = t;
        engine::WallClock::setFixed(t);
    }
    void advance(std::chrono::seconds by) { setClock(now + by); }

    // Every commit asked so far is on disk.
    void flush() {
        ASSERT_TRUE(settle([] { return progress().Storage2::canLoadData(); })) << "the commit did not finish";
    }
    // The stored progress file of this run (the storage's name, with the user's suffix when signed in).
    [[nodiscard]] std::filesystem::path storedProgressFile() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if ((name == "st_qo" || name.starts_with("st_qo_u")) && !name.ends_with("_tm")) {
                return entry.path();
            }
        }
        return {};
    }
    // The pass phrase of that file: the storage's own without a user, else the per-user one.
    [[nodiscard]] static std::string storedProgressPassword(const std::string& pass) {
        const services::Storage2::UserRef& user = progress().getCurrentUser();
        return progress().getPassword(user, pass, false);
    }

    engine::WallClock::TimePoint now;
    // The bridge of every start and restart: the local backend unless a test makes another.
    std::function<std::unique_ptr<RecordingLocalBackend>()> makeBackend;
    RecordingLocalBackend* bridge = nullptr;
};

}  // namespace testing_support
