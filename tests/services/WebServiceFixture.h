#pragma once
// The world of a web-service test: the storage fixture, a recording bridge with the receiver object that
// runs HTTP requests (its Misc and GameLib are the real components, so Facebook logins and saved-games
// replies are injected the way the platform delivers them), and the fake web service on a loopback HTTPS
// port that the process trusts.
//
// Two clocks matter. Network replies take real time; waitFor steps frames with scaled game time standing
// still, so that no timer moves while a reply travels. Timers run in scaled game time; advance steps
// frames with time running, so a test says exactly how much timer time passes.

#include "engine/Time.h"
#include "engine/Workers.h"
#include "services/BaseCore.h"
#include "services/bridge/CoreNativeBehaviour.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/Misc.h"
#include "services/bridge/NComm.h"
#include "services/storage/CloudStorage2.h"
#include "services/storage/Crypt.h"
#include "services/storage/StorageDocument.h"
#include "services/storage/StorageFixture.h"
#include "support/FakeWebService.h"
#include "support/LogCapture.h"
#include "support/RecordingBackend.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class WebServiceFixture : public StorageFixture {
protected:
    static constexpr const char* kApp = "app-4711";
    static constexpr const char* kName = "qo";
    inline static const std::string kPass = "tests-own-phrase-19";
    using Endpoint = FakeWebService::Endpoint;

    WebServiceFixture() {
        auto recording = std::make_unique<RecordingBackend>();
        bridge = recording.get();
        // The platform accepts every saved-games push, inside the sending call as the local backend does.
        bridge->responder = [](RecordingBackend& backend, const services::NativeMessage& message) {
            if (message.component == services::NComm::COMP_GAME_LIB &&
                message.command == services::GameLib::SET_STORAGE_DATA) {
                backend.reply(services::NComm::COMP_GAME_LIB, services::GameLib::R_SET_STORAGE_DATA,
                              message.reqId, 1);
            }
        };
        services::NComm::setInstance(std::move(recording));
        bridge->initNativeCoreBehaviourListener().setRequestTimeout(kRequestTimeout);
    }
    ~WebServiceFixture() override {
        expectNoSecretsLogged();
        if (HasFailure()) {
            for (const std::string& line : log.lines()) {
                std::cerr << "log: " << line << "\n";
            }
        }
        // Hung requests end with the service; then no transfer is left for the workers to finish.
        service.reset();
        engine::workers::waitIdle();
        engine::Time::setTimeScale(1);
        storages.clear();
        services::NComm::destroyInstance();
    }

    // Real seconds a request may take before the bridge gives up on it: generous, so that a loaded machine
    // never times out a request that is answered; shortened only around a request that is never answered.
    static constexpr double kRequestTimeout = 20.0;
    static constexpr double kShortTimeout = 0.5;
    // Requests started from now on give up after seconds.
    void setRequestTimeout(double seconds) { bridge->receiver()->setRequestTimeout(seconds); }

    // No log line quotes a form body, a stored copy or the document in it, a password or a login token.
    void expectNoSecretsLogged() const {
        std::vector<std::string> secrets;
        for (const Endpoint endpoint : {Endpoint::Storage, Endpoint::Requests}) {
            for (const FakeWebService::Seen& seen : service->seen(endpoint)) {
                secrets.push_back(seen.body);
                const std::string user = seen.field("u").value_or("");
                secrets.push_back(passwordOf(user));
                secrets.push_back("token-of-" + user);
                if (const std::optional<std::string> copy = seen.field("d"); copy && copy->size() > 16) {
                    secrets.push_back(*copy);
                    secrets.push_back(decrypted(*copy, user));
                }
            }
        }
        for (const std::string& line : log.lines()) {
            for (const std::string& secret : secrets) {
                if (secret.size() >= 8 && secret != "none") {
                    EXPECT_EQ(line.find(secret), std::string::npos) << "logged: " << line;
                }
            }
        }
    }

    // --- Clocks -------------------------------------------------------------------------------------------
    // Steps frames, with game time standing still, until cond holds; false after 60 s of real time.
    bool waitFor(const std::function<bool()>& cond) {
        engine::Time::setTimeScale(0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool held = cond();
        while (!held && std::chrono::steady_clock::now() < deadline) {
            driver.step();
            held = cond();
            if (!held) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        engine::Time::setTimeScale(1);
        return held;
    }
    // Waits until lines with text have been logged count times in all.
    bool waitForLog(const std::string& text, int count) {
        return waitFor([&] {
            return log.count(engine::LogLevel::Warning, text) + log.count(engine::LogLevel::Debug, text) >=
                   count;
        });
    }
    // Game time passes: timers that come due fire.
    void advance(double seconds) { driver.runFor(seconds); }

    // --- The platform -------------------------------------------------------------------------------------
    void fbLogin(const std::string& userId, bool friendsPerm = true, bool diverted = false,
                 const std::string& app = kApp) {
        engine::List perms{engine::Value("public_profile")};
        if (friendsPerm) {
            perms.emplace_back("user_friends");
        }
        engine::Map data{{"a", app}, {"u", userId}, {"p", perms}, {"t", "token-of-" + userId}};
        if (diverted) {
            data.set("d", 1);
        }
        bridge->reply(services::NComm::COMP_MISC, services::Misc::R_MISC_FB_COMMAND, 0,
                      services::Misc::FB_INIT_LOGIN, 1, data);
    }
    void fbLogout() {
        bridge->reply(services::NComm::COMP_MISC, services::Misc::R_MISC_FB_COMMAND, 0,
                      services::Misc::FB_INIT_LOGIN, 2, engine::Map{});
    }
    services::Misc& misc() { return core.getMisc(); }

    [[nodiscard]] std::vector<services::NativeMessage> sent(std::int32_t component,
                                                            std::int32_t command) const {
        std::vector<services::NativeMessage> found;
        for (const services::NativeMessage& message : bridge->sent) {
            if (message.component == component && message.command == command) {
                found.push_back(message);
            }
        }
        return found;
    }
    [[nodiscard]] std::vector<services::NativeMessage> pushes() const {
        return sent(services::NComm::COMP_GAME_LIB, services::GameLib::SET_STORAGE_DATA);
    }

    // --- The progress storage -----------------------------------------------------------------------------
    // A cloud storage of the game's kind with the given providers, loaded with cloud sync as the start-up
    // does. Its merge takes the bigger of two integers and fills in keys it lacks.
    services::CloudStorage2& makeStorage(services::CloudStorage2::Providers providers) {
        auto storage = std::make_unique<services::CloudStorage2>(
            kName, kPass, false, core, [](services::CloudStorage2&, bool) {},
            [this](services::CloudStorage2& s, const engine::Map& other) {
                merged.push_back(other);
                for (const auto& [key, value] : other) {
                    if (value.isInteger()) {
                        s.mergeBiggerInt(key, value);
                    } else {
                        s.mergeOther(key, value);
                    }
                }
            },
            [](services::CloudStorage2&) {}, std::move(providers));
        services::CloudStorage2& made = *storage;
        storages.push_back(std::move(storage));
        load({&made}, true);
        return made;
    }
    // Signs the game-services user in and answers the saved-games load with "no data".
    void bind(services::CloudStorage2& storage, const std::string& id) {
        const std::size_t asked =
            sent(services::NComm::COMP_GAME_LIB, services::GameLib::GET_STORAGE_DATA).size();
        storage.setUser(services::UserInfo(id, "Player " + id, std::nullopt));
        ASSERT_TRUE(waitFor([&] {
            return sent(services::NComm::COMP_GAME_LIB, services::GameLib::GET_STORAGE_DATA).size() > asked;
        }));
        bridge->reply(services::NComm::COMP_GAME_LIB, services::GameLib::R_GET_STORAGE_DATA, 0, 1, 0,
                      engine::Map{{"n", kName}, {"i", id}});
        ASSERT_TRUE(waitFor([&] { return storage.hasReceivedFirstData() && storage.canLoadData(); }));
    }

    // The per-user password of a copy kept under a user.
    static std::string passwordOf(const std::string& id) {
        const std::size_t k = std::min<std::size_t>(id.size(), 3);
        return kPass.substr(k) + id.substr(id.size() - k);
    }
    static std::string encrypted(const std::string& json, const std::string& userId) {
        return services::Crypt::encrypt(json, passwordOf(userId));
    }
    static std::string decrypted(const std::string& copy, const std::string& userId) {
        return jsonOf(services::StorageDocument::decode(copy, passwordOf(userId)));
    }
    // The JSON of the service's copy for a Facebook user, or "none".
    [[nodiscard]] std::string serverJson(const std::string& userId) const {
        const auto copy = service->copy(kApp, userId, kName);
        return copy ? decrypted(copy->data, userId) : "none";
    }
    [[nodiscard]] std::int32_t serverVersion(const std::string& userId) const {
        const auto copy = service->copy(kApp, userId, kName);
        return copy ? copy->version : -1;
    }

    LogCapture log;
    std::unique_ptr<FakeWebService> service = std::make_unique<FakeWebService>();
    services::BaseCore core;
    RecordingBackend* bridge = nullptr;
    std::vector<std::unique_ptr<services::CloudStorage2>> storages;
    std::vector<engine::Map> merged;
};

}  // namespace testing_support
