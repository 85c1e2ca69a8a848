#pragma once
// Other: the bridge backend for platforms without native services (the desktop). It answers a fixed set of
// requests itself with sample data, inside send and before send returns, so the whole services layer runs
// end to end without a device platform. Requests it does not answer simply stay pending.
//
// Three requests fail once per process on purpose, so the failure paths run too: the first interactive
// sign-in, the first achievement load with images and the first friends page after the first page.

#include "services/bridge/NComm.h"

#include <cstdint>
#include <string>

namespace services {

class Other : public NComm {
public:
    Other() { initListener(); }

    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override;

    // Base64 text of the sample user's picture, a 20x20 RGB PNG.
    static const std::string& getTestAvatar();
    // One sample leaderboard entry.
    static engine::Map compileScore(std::int64_t score, std::int32_t rank, double per,
                                    const std::string& name, const std::string& id);

    // Set to 1 after the one failing friends-page reply.
    [[nodiscard]] std::int32_t getTestGetScores() const { return testGetScores; }
    // Achievement loads that asked for images.
    [[nodiscard]] std::int32_t getTestGetAchievements() const { return testGetAchievements; }
    // Interactive sign-in requests.
    [[nodiscard]] std::int32_t getTestLogin() const { return testLogin; }

protected:
    // No receiver object: replies are delivered inside send, and HTTP requests are not available.
    void initListener() override {}

private:
    void answerGameLib(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                       const engine::Map* data);
    void answerMisc(std::int32_t command, std::int32_t reqId);
    void reply(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
               std::int32_t arg2, const engine::Map* data = nullptr) {
        onNativeMessage(component, command, reqId, arg1, arg2, data);
    }

    std::int32_t testGetScores = 0;
    std::int32_t testGetAchievements = 0;
    std::int32_t testLogin = 0;
};

}  // namespace services
