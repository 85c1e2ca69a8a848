#pragma once
// The world of a cloud storage test: the storage fixture plus a recording bridge whose game-services
// component is the real GameLib, so that saved-games requests are seen as sent and replies are injected the
// way the platform delivers them; and a provider double.

#include "services/BaseCore.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/NComm.h"
#include "services/storage/BaseStorageProvider.h"
#include "services/storage/CloudStorage2.h"
#include "services/storage/Crypt.h"
#include "services/storage/StorageDocument.h"
#include "services/storage/StorageFixture.h"
#include "support/RecordingBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A provider whose state the test sets and whose received copies it reads.
class FakeProvider : public services::BaseStorageProvider {
public:
    [[nodiscard]] std::optional<std::string> getData() const override { return data; }
    [[nodiscard]] bool isAvailable() const override { return available; }
    [[nodiscard]] std::optional<services::UserInfo> getCryptUser() const override { return cryptUser; }
    void setNewData(const std::optional<services::UserInfo>&, std::string copy) override {
        received.push_back(copy);
        data = std::move(copy);
    }
    // Delivers a copy to the storage, as after a load from the provider's service.
    void deliver(std::optional<std::string> copy) { sendNewData(std::move(copy)); }

    bool available = false;
    std::optional<services::UserInfo> cryptUser;
    std::optional<std::string> data;
    std::vector<std::string> received;
    std::vector<std::optional<services::UserInfo>> mainUsers;

    void setMainUser(std::optional<services::UserInfo> user, bool hasDataChange) override {
        BaseStorageProvider::setMainUser(user, hasDataChange);
        mainUsers.push_back(std::move(user));
    }
};

class CloudFixture : public StorageFixture {
protected:
    static constexpr const char* kName = "qo";
    inline static const std::string kPass = "tests-own-phrase-19";

    CloudFixture() {
        auto recording = std::make_unique<RecordingBackend>();
        bridge = recording.get();
        // The platform accepts every push, inside the sending call as the local backend does.
        bridge->responder = [this](RecordingBackend& backend, const services::NativeMessage& message) {
            if (message.component == services::NComm::COMP_GAME_LIB &&
                message.command == services::GameLib::SET_STORAGE_DATA && acceptPushes) {
                backend.reply(services::NComm::COMP_GAME_LIB, services::GameLib::R_SET_STORAGE_DATA,
                              message.reqId, 1);
            }
        };
        services::NComm::setInstance(std::move(recording));
    }
    ~CloudFixture() override {
        engine::workers::waitIdle();
        storages.clear();
        services::NComm::destroyInstance();
    }

    using Storage = Observed<services::CloudStorage2>;

    // A cloud storage of the game's kind, loaded as the start-up does.
    Storage& makeStorage(bool cloudSync = true, bool cloudOnly = false, bool legacy = false) {
        auto storage = std::make_unique<Storage>(
            kName, kPass, legacy, core,
            [this](services::CloudStorage2&, bool userChanged) { dataUpdated.push_back(userChanged); },
            [this](services::CloudStorage2& s, engine::Map newData) {
                merged.push_back(newData);
                if (merge) {
                    merge(s, newData);
                }
            },
            [this](services::CloudStorage2&) { ++initialLoads; },
            services::CloudStorage2::Providers{provider});
        Storage& made = *storage;
        storages.push_back(std::move(storage));
        load({&made}, cloudSync, cloudOnly);
        return made;
    }

    static services::UserInfo user(const std::string& id) {
        return services::UserInfo(id, "Player " + id, std::nullopt);
    }
    // The per-user password of the stored documents with cloud sync.
    static std::string passwordOf(const std::string& id) {
        const std::size_t k = std::min<std::size_t>(id.size(), 3);
        return kPass.substr(k) + id.substr(id.size() - k);
    }
    static std::string encrypted(const std::string& json, const std::string& password) {
        return services::Crypt::encrypt(json, password);
    }

    // Saved-games data for the storage, as the platform replies to a load.
    void replyData(const std::string& userId, std::optional<std::string> text, bool ok = true,
                   std::int32_t index = 0) {
        engine::Map data{{"n", kName}, {"i", userId}};
        if (text) {
            data.set("s", *text);
        }
        bridge->reply(services::NComm::COMP_GAME_LIB, services::GameLib::R_GET_STORAGE_DATA, 0, ok ? 1 : 2,
                      index, data);
    }
    // A conflict report of the platform.
    void replyConflict(const std::string& userId, const std::vector<std::string>& texts) {
        engine::List list;
        for (const std::string& text : texts) {
            list.emplace_back(text);
        }
        bridge->reply(services::NComm::COMP_GAME_LIB, services::GameLib::R_RESOLVE_STORAGE_CONFLICT, 0, 1, 0,
                      engine::Map{{"n", kName}, {"l", list}, {"i", userId}});
    }

    // The requests of one GameLib command sent so far.
    [[nodiscard]] std::vector<services::NativeMessage> sent(std::int32_t command) const {
        std::vector<services::NativeMessage> found;
        for (const services::NativeMessage& message : bridge->sent) {
            if (message.component == services::NComm::COMP_GAME_LIB && message.command == command) {
                found.push_back(message);
            }
        }
        return found;
    }
    [[nodiscard]] std::size_t loadsAsked() const { return sent(services::GameLib::GET_STORAGE_DATA).size(); }
    [[nodiscard]] std::vector<services::NativeMessage> pushes() const {
        return sent(services::GameLib::SET_STORAGE_DATA);
    }
    // The document of a pushed text, decrypted with the user's password.
    static std::string pushedJson(const services::NativeMessage& push, const std::string& userId) {
        return jsonOf(services::StorageDocument::decode(push.data->at("s").asString(), passwordOf(userId)));
    }

    services::BaseCore core;
    RecordingBackend* bridge = nullptr;
    bool acceptPushes = true;
    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
    std::vector<std::unique_ptr<Storage>> storages;
    std::vector<bool> dataUpdated;
    std::vector<engine::Map> merged;
    std::function<void(services::CloudStorage2&, const engine::Map&)> merge;
    int initialLoads = 0;
};

}  // namespace testing_support
