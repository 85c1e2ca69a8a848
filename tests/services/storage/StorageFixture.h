#pragma once
// The world of a storage test: an engine stepped headless with the main-thread object, and a data folder
// of its own, so that every test starts without stored documents.

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessDriver.h"
#include "engine/Json.h"
#include "engine/Workers.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/storage/Storage2.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class StorageFixture : public ::testing::Test {
protected:
    StorageFixture() {
        folder = freshTestFolder("storage");
        engine::files::setDataFolder(folder);
        services::ThreadBehaviour::init(nullptr);
    }
    ~StorageFixture() override {
        engine::workers::waitIdle();
        engine::files::setDataFolder({});
    }

    // Steps frames, each after every worker task has finished, until cond holds; false when it did not
    // within maxFrames.
    bool settle(const std::function<bool()>& cond, int maxFrames = 600) {
        engine::workers::waitIdle();
        if (cond()) {
            return true;
        }
        return driver.stepUntil(
            [&] {
                engine::workers::waitIdle();
                return cond();
            },
            maxFrames);
    }
    // Steps frames (each after every worker has finished) for seconds of game time.
    void settleFor(double seconds) {
        const int frames = static_cast<int>(seconds / driver.stepSeconds()) + 1;
        for (int i = 0; i < frames; ++i) {
            engine::workers::waitIdle();
            driver.step();
        }
        engine::workers::waitIdle();
    }

    // Waits (without stepping) until at most n worker tasks run, e.g. after releasing one of two held saves.
    static void waitForWorkersAtMost(int n) {
        while (engine::workers::running() > n) {
            std::this_thread::yield();
        }
    }

    // Loads storages as the start-up does and waits until they are loaded.
    void load(const std::vector<services::Storage2*>& storages, bool cloudSync = false,
              bool cloudOnly = false) {
        bool loaded = false;
        services::Storage2::masterInit(storages, cloudSync, cloudOnly, [&] { loaded = true; });
        ASSERT_TRUE(settle([&] { return loaded; }));
    }

    [[nodiscard]] std::filesystem::path file(const std::string& name) const { return folder / name; }
    [[nodiscard]] std::optional<std::string> read(const std::string& name) const {
        return engine::files::readWhole(file(name));
    }
    void write(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(engine::files::writeAtomic(file(name), text, file(name + ".test_tm")));
    }
    // The file's inode: a save replaces the file, so a new inode shows that it was written.
    [[nodiscard]] ino_t inodeOf(const std::string& name) const {
        struct stat info {};
        return ::stat(file(name).c_str(), &info) == 0 ? info.st_ino : 0;
    }
    // Files in the folder whose names begin with prefix.
    [[nodiscard]] std::vector<std::filesystem::path> filesStartingWith(const std::string& prefix) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with(prefix)) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    std::filesystem::path folder;
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

// The JSON of a decoded document ("none" when it did not decode), for readable comparisons.
inline std::string jsonOf(const std::optional<engine::Map>& document) {
    return document ? engine::json::write(engine::Value(*document)) : "none";
}

// Holds saves at their worker-thread hook until the test releases them.
class SaveGate {
public:
    void hold(std::int32_t index) {
        std::lock_guard guard(lock);
        held.insert(index);
    }
    void release(std::int32_t index) {
        std::lock_guard guard(lock);
        held.erase(index);
        changed.notify_all();
    }
    // Blocks until the save with index has reached the hook.
    void waitUntilArrived(std::int32_t index) {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return arrived.contains(index); });
    }
    // Called by the hook on the worker thread.
    void pass(std::int32_t index) {
        std::unique_lock guard(lock);
        arrived.insert(index);
        changed.notify_all();
        changed.wait(guard, [&] { return !held.contains(index); });
    }
    [[nodiscard]] int arrivals() {
        std::lock_guard guard(lock);
        return static_cast<int>(arrived.size());
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::set<std::int32_t> held;
    std::set<std::int32_t> arrived;
};

// A save's completion as the commit protocol sees it.
struct SaveResult {
    std::int32_t index = 0;
    bool forced = false;
    std::optional<std::string> text;
    bool changed = false;
};

// A storage whose saves can be held and whose completions are recorded.
template <typename Base>
class Observed : public Base {
public:
    using Base::Base;
    ~Observed() override { this->waitForWorkers(); }

    void saveData(const services::Storage2::UserRef& uInfo, bool forced, bool resolve, std::int32_t index,
                  services::Storage2::SaveCallback cb) override {
        ++saves;
        Base::saveData(
            uInfo, forced, resolve, index,
            [this, index, forced, cb](std::shared_ptr<const std::string> text, bool changed) {
                results.push_back(
                    {index, forced, text ? std::optional<std::string>(*text) : std::nullopt, changed});
                cb(std::move(text), changed);
            });
    }
    void onPreEncryptDataWorkerThread(const services::Storage2::UserRef& uInfo, const std::string* sData,
                                      bool encrypt, const std::optional<std::string>& passPhrase,
                                      std::int32_t index) override {
        Base::onPreEncryptDataWorkerThread(uInfo, sData, encrypt, passPhrase, index);
        gate.pass(index);
    }

    int saves = 0;
    std::vector<SaveResult> results;
    SaveGate gate;
};

}  // namespace testing_support
