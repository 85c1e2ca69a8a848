#pragma once
// The world of a services-facade test: a headless engine with its own data folder, a bridge put in place
// before the facade is made (the local backend, recording what it is sent, or a scripted bridge whose
// replies the test delivers), a scene-archive loader the test finishes by hand, and a facade that records
// what its virtual operations hear.

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessDriver.h"
#include "engine/Screen.h"
#include "engine/WallClock.h"
#include "engine/Workers.h"
#include "services/BaseCore.h"
#include "services/assets/SceneArchiveLoader.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/Misc.h"
#include "services/bridge/NativeMessage.h"
#include "services/bridge/Other.h"
#include "services/storage/CloudStorage2.h"
#include "services/storage/Storage2.h"
#include "support/RecordingBackend.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// The local backend, recording every request before it answers it.
class RecordingLocalBackend : public services::Other {
public:
    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override {
        sent.push_back(
            {component, command, reqId, arg1, arg2, data ? std::optional<engine::Map>(*data) : std::nullopt});
        Other::send(component, command, reqId, arg1, arg2, data);
    }

    // The commands sent to one component, in order.
    [[nodiscard]] std::vector<std::int32_t> commandsTo(std::int32_t component) const {
        std::vector<std::int32_t> commands;
        for (const services::NativeMessage& message : sent) {
            if (message.component == component) {
                commands.push_back(message.command);
            }
        }
        return commands;
    }
    [[nodiscard]] int count(std::int32_t component, std::int32_t command) const {
        int n = 0;
        for (const services::NativeMessage& message : sent) {
            n += message.component == component && message.command == command ? 1 : 0;
        }
        return n;
    }

    std::vector<services::NativeMessage> sent;
};

// A scene-archive loader whose loads the test reports progress for and finishes.
class ManualSceneLoader : public services::SceneArchiveLoader {
public:
    struct Load {
        std::string name;
        std::vector<std::string> ignored;
        ProgressCB progress;
        FinishedCB finished;
    };
    struct Defaults {
        Text variant;
        Text lang;
        Text country;
    };

    void setDefaults(Text variant, Text lang, Text country) override {
        defaults.push_back({std::move(variant), std::move(lang), std::move(country)});
    }
    void load(const std::string& name, const std::vector<std::string>& ignoreDependencyBundles,
              ProgressCB onProgress, FinishedCB onFinished) override {
        loads.push_back({name, ignoreDependencyBundles, std::move(onProgress), std::move(onFinished)});
        if (failAtOnce) {
            loads.back().finished(failAtOnce);
        }
    }

    void progress(int percent) const { loads.back().progress(percent); }
    void finish(const Text& error = std::nullopt) const { loads.back().finished(error); }

    std::vector<Load> loads;
    std::vector<Defaults> defaults;
    // Set: every load fails inside load with this error.
    Text failAtOnce;
};

// What a scripted device answers to the start-up chain's requests.
struct ChainReplies {
    // PLATFORM_HARDWARE: arg1 1 = a TV, arg2 1 = a tablet; data "w" = a watch, "f" = Facebook.
    std::int32_t hardwareArg1 = services::BaseComp::ERROR;
    std::int32_t hardwareArg2 = services::BaseComp::ERROR;
    std::optional<engine::Map> hardwareData;
    std::int32_t storeVariant = services::Misc::PLATFORM_VARIANT_NONE;
    std::int32_t gamesVariant = services::Misc::PLATFORM_VARIANT_NONE;
    bool gameServices = true;
    bool cloudStorage = false;
    // None: the display query fails.
    std::optional<engine::Map> display;
};

// Makes the scripted bridge answer the chain's requests inside send, as the local backend does; every
// other request stays for the test to answer.
inline void answerChain(RecordingBackend& bridge, ChainReplies replies) {
    using services::BaseComp;
    using services::GameLib;
    using services::Misc;
    using services::NComm;
    bridge.responder = [replies](RecordingBackend& b, const services::NativeMessage& m) {
        const auto flag = [](bool value) { return value ? BaseComp::OK : BaseComp::ERROR; };
        if (m.component == NComm::COMP_MISC && m.command == Misc::MISC_PLATFORM_HARDWARE) {
            b.reply(NComm::COMP_MISC, Misc::R_MISC_PLATFORM_HARDWARE, m.reqId, replies.hardwareArg1,
                    replies.hardwareArg2, replies.hardwareData);
        } else if (m.component == NComm::COMP_MISC && m.command == Misc::MISC_GET_PLATFORM_VARIANT) {
            b.reply(NComm::COMP_MISC, Misc::R_MISC_GET_PLATFORM_VARIANT, m.reqId, replies.storeVariant,
                    replies.gamesVariant);
        } else if (m.component == NComm::COMP_GAME_LIB && m.command == GameLib::IS_AVAILABLE) {
            b.reply(NComm::COMP_GAME_LIB, GameLib::R_IS_AVAILABLE, m.reqId, flag(replies.gameServices));
        } else if (m.component == NComm::COMP_GAME_LIB && m.command == GameLib::IS_STORAGE_AVAILABLE) {
            b.reply(NComm::COMP_GAME_LIB, GameLib::R_IS_STORAGE_AVAILABLE, m.reqId,
                    flag(replies.cloudStorage));
        } else if (m.component == NComm::COMP_MISC && m.command == Misc::MISC_CONNECTED_DISPLAY_INFO) {
            b.reply(NComm::COMP_MISC, Misc::R_MISC_CONNECTED_DISPLAY_INFO, m.reqId,
                    flag(replies.display.has_value()), 0, replies.display);
        }
    };
}

// The requests of one component and command that were sent.
inline std::vector<services::NativeMessage> sentOf(const std::vector<services::NativeMessage>& sent,
                                                   std::int32_t component, std::int32_t command) {
    std::vector<services::NativeMessage> found;
    for (const services::NativeMessage& message : sent) {
        if (message.component == component && message.command == command) {
            found.push_back(message);
        }
    }
    return found;
}

// A facade that records what its virtual operations hear.
class ObservedCore : public services::BaseCore {
public:
    using BaseCore::BaseCore;
    using BaseCore::checkInitialGamesServicesLogin;

    struct Status {
        LoginStatus status;
        bool willLoadAchievementsLater;
        friend bool operator==(const Status&, const Status&) = default;
    };

    int pauses = 0;
    int resumes = 0;
    int watchOrientations = 0;
    // Makes the watch-orientation hook fail, as a game's override might.
    bool watchOrientationThrows = false;
    std::vector<Status> statuses;

protected:
    void onPause() override {
        ++pauses;
        BaseCore::onPause();
    }
    void onResume() override {
        ++resumes;
        BaseCore::onResume();
    }
    void onSetWatchOrientation() override {
        ++watchOrientations;
        if (watchOrientationThrows) {
            throw std::runtime_error("no screen to turn");
        }
        BaseCore::onSetWatchOrientation();
    }
    void onGSLoginStatus(LoginStatus status, bool willLoadAchievementsLater) override {
        statuses.push_back({status, willLoadAchievementsLater});
        BaseCore::onGSLoginStatus(status, willLoadAchievementsLater);
    }
};

// An alert as the game's presenter got it.
struct Alert {
    std::string title;
    std::string message;
    friend bool operator==(const Alert&, const Alert&) = default;
};

class FacadeFixture : public ::testing::Test {
protected:
    FacadeFixture() {
        folder = freshTestFolder("facade");
        engine::files::setDataFolder(folder);
        services::NComm::destroyInstance();
    }
    ~FacadeFixture() override {
        // The facade goes before the bridge: its cloud storages hold the game-services component.
        core.reset();
        engine::workers::waitIdle();
        services::NComm::destroyInstance();
        services::BaseCore::setSceneArchiveLoaderFactory({});
        services::BaseCore::setFBRequestManagerFactory({});
        engine::Screen::reset();
        engine::WallClock::setFixed(std::nullopt);
        engine::files::setDataFolder({});
    }

    RecordingLocalBackend& useLocalBackend() {
        auto made = std::make_unique<RecordingLocalBackend>();
        RecordingLocalBackend& bridge = *made;
        services::NComm::setInstance(std::move(made));
        return bridge;
    }
    RecordingBackend& useScriptedBridge() {
        auto made = std::make_unique<RecordingBackend>();
        RecordingBackend& bridge = *made;
        services::NComm::setInstance(std::move(made));
        return bridge;
    }

    // The facade of a player, on the bridge put in place before (else the backend of its platform).
    ObservedCore& makeCore(engine::RuntimePlatform runtime = engine::RuntimePlatform::LinuxPlayer) {
        core.reset();
        core = std::make_unique<ObservedCore>(engine::RuntimeInfo{runtime, false});
        return *core;
    }
    // Hands the facade a scene-archive loader of the test's own.
    ManualSceneLoader& useManualSceneLoader() {
        auto made = std::make_unique<ManualSceneLoader>();
        ManualSceneLoader& loader = *made;
        core->setSceneArchiveLoader(std::move(made));
        return loader;
    }
    void recordAlerts() {
        core->setGenericAlertCB(
            [this](const std::string& title, const std::string& message, const std::optional<std::string>&) {
                alerts.push_back({title, message});
            });
    }

    // Steps frames, each after every worker task has finished, until cond holds; false when it did not
    // within maxFrames.
    bool settle(const std::function<bool()>& cond, int maxFrames = 600) {
        for (int frame = 0; frame <= maxFrames; ++frame) {
            engine::workers::waitIdle();
            if (cond()) {
                return true;
            }
            driver.step();
        }
        return false;
    }
    // Steps a number of frames, each after every worker has finished.
    void settleFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine::workers::waitIdle();
            driver.step();
        }
        engine::workers::waitIdle();
    }
    [[nodiscard]] std::optional<std::string> storedFile(const std::string& name) const {
        return engine::files::readWhole(folder / name);
    }

    std::filesystem::path folder;
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    std::unique_ptr<ObservedCore> core;
    std::vector<Alert> alerts;
};

}  // namespace testing_support
