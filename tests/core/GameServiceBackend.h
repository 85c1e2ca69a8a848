#pragma once
// The local backend with a game service that keeps what it is told: reported achievements are stored
// (the larger progress wins) and answered as accepted, and the achievements load returns them. The store
// belongs to the test, so it outlives a restart of the game core like a real service.

#include "services/FacadeFixture.h"
#include "services/bridge/BaseComp.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/NComm.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace testing_support {

class GameServiceBackend : public RecordingLocalBackend {
public:
    explicit GameServiceBackend(std::map<std::string, std::int32_t>& store) : earned(store) {}

    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override {
        using services::GameLib;
        using services::NComm;
        if (component == NComm::COMP_GAME_LIB && command == GameLib::LOAD_ACHIEVEMENTS) {
            sent.push_back({component, command, reqId, arg1, arg2, std::nullopt});
            engine::List list;
            for (const auto& [id, progress] : earned) {
                list.emplace_back(engine::Map{{"i", id}, {"p", progress}});
            }
            const engine::Map reply{{"l", std::move(list)}};
            onNativeMessage(NComm::COMP_GAME_LIB, GameLib::R_LOAD_ACHIEVEMENTS, reqId, services::BaseComp::OK,
                            0, &reply);
            return;
        }
        RecordingLocalBackend::send(component, command, reqId, arg1, arg2, data);
        if (component == NComm::COMP_GAME_LIB && command == GameLib::REPORT_ACHIEVEMENT && data) {
            std::int32_t& kept = earned[data->at("a").asString()];
            kept = std::max(kept, data->at("p").asInt32());
            onNativeMessage(NComm::COMP_GAME_LIB, GameLib::R_REPORT_ACHIEVEMENT, reqId,
                            services::BaseComp::OK, 0, nullptr);
        }
    }

    // The (achievement, progress) reports sent, in order.
    [[nodiscard]] std::vector<std::pair<std::string, std::int32_t>> reports() const {
        std::vector<std::pair<std::string, std::int32_t>> found;
        for (const services::NativeMessage& m : sent) {
            if (m.component == services::NComm::COMP_GAME_LIB &&
                m.command == services::GameLib::REPORT_ACHIEVEMENT && m.data) {
                found.emplace_back(m.data->at("a").asString(), m.data->at("p").asInt32());
            }
        }
        return found;
    }

    std::map<std::string, std::int32_t>& earned;
};

}  // namespace testing_support
