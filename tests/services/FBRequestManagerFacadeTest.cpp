// The friend-request manager as the started facade makes and feeds it.
#include "FacadeFixture.h"

#include "engine/Json.h"
#include "services/FBRequestManager.h"

#include <gtest/gtest.h>

using services::FBRequestData;
using services::FBRequestManager;
using services::Misc;
using services::NComm;
using testing_support::answerChain;
using testing_support::ChainReplies;
using testing_support::FacadeFixture;

namespace {

class FBRequestManagerFacade : public FacadeFixture {
protected:
    // The bridge answers the chain by itself, so the core is ready when this returns. The Facebook
    // login callback is set only after that. A failed assertion here leaves just this helper, not
    // the test that called it.
    void start() {
        bridge = &useScriptedBridge();
        ChainReplies replies;
        replies.hardwareData = engine::Map{{"f", 1}};
        answerChain(*bridge, replies);
        makeCore(engine::RuntimePlatform::AndroidPlayer);
        core->initCore([] {});
        ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
        core->setFBLoginCB([](const services::FBLoginData&) {}, nullptr, false);
    }
    void fbEvent(std::int32_t subCommand, engine::Map data) {
        // The request id is 0 because these events answer no command of the facade; they arrive on
        // their own.
        bridge->reply(NComm::COMP_MISC, Misc::R_MISC_FB_COMMAND, 0, subCommand, 1, std::move(data));
    }
    static engine::Map requestList(std::initializer_list<std::pair<const char*, const char*>> requests) {
        engine::List list;
        for (const auto& [id, type] : requests) {
            engine::Map request{{"i", id}, {"n", "Friend"}, {"fi", std::string("from-") + id}};
            // A null type leaves out the "d" entry, which makes the request an untyped one. The
            // sender is derived from the id, so "r1" comes from "from-r1".
            if (type != nullptr) {
                request.set("d", type);
            }
            list.emplace_back(std::move(request));
        }
        return engine::Map{{"l", engine::Value(std::move(list))}};
    }

    testing_support::RecordingBackend* bridge = nullptr;
};

}  // namespace

TEST_F(FBRequestManagerFacade, TheFacadesManagerHoldsEveryListAndTextUntilTheGameRegisters) {
    start();
    FBRequestManager& manager = FBRequestManager::of(*core);
    EXPECT_EQ(&manager, &FBRequestManager::of(*core)) << "made once";

    fbEvent(Misc::FB_REQUEST_DATA, requestList({{"r1", "fb_3_500"}}));
    fbEvent(Misc::FB_REQUEST_DATA, requestList({{"r2", nullptr}, {"r3", "fb_6_100"}}));
    fbEvent(Misc::FB_REQUESTS_COMPLETED, engine::Map{{"r", "fb_3_500"}});
    // The events wait through 70 frames with no game callbacks registered, so holding them must
    // not depend on the registration following soon.
    settleFrames(70);

    std::vector<std::string> shown;
    std::vector<std::vector<std::string>> completed;
    services::Storage2& game = core->getMiscStorage();
    manager.setOnRequestCB(
        game, [&](const FBRequestData& r) { shown.push_back(r.reqId); },
        [&](const std::vector<std::string>& types) { completed.push_back(types); },
        [](const std::string&) { return false; }, [](const std::string&) {});
    // The untyped r2 comes first although it arrived in the second list; r1 and r3 follow by type.
    // Since r2 has no type, it does not appear in the stored map checked below.
    EXPECT_EQ(shown, (std::vector<std::string>{"r2", "r1", "r3"}))
        << "the first list is not lost: the facade deleted both from Facebook";
    EXPECT_EQ(completed, (std::vector<std::vector<std::string>>{{"fb_3_500"}}));
    EXPECT_EQ(engine::json::write(game.get("rst", engine::Value())),
              R"({"fb_3_500":["from-r1"],"fb_6_100":["from-r3"]})");
}
