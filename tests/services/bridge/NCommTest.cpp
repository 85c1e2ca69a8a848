/*
 * Drives the bridge from both ends: requests go out through a component's ask, and answers are fed
 * back by hand with reply, which has to find the right component and the callback stored under the
 * request id. Other tests cover what dispatch rests on: creating components by id once, asking the
 * current facade for the custom one, and the global bridge instance. An undeliverable reply must
 * end as one warning and not as an exception, so the log tests count all lines as well as matching
 * ones. For that reason each LogCapture is made only after the setup calls.
 */
#include "services/bridge/NComm.h"

#include "EchoComp.h"
#include "TestBridge.h"

#include "services/BaseCore.h"
#include "services/bridge/Ads.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/Misc.h"
#include "services/bridge/Network.h"
#include "services/bridge/Other.h"
#include "services/bridge/Social.h"
#include "services/bridge/Store.h"
#include "support/LogCapture.h"
#include "support/RecordingBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using engine::LogLevel;
using services::BaseComp;
using services::BaseCore;
using services::NComm;
using testing_support::EchoComp;
using testing_support::LogCapture;
using testing_support::TestBridge;

namespace {

// A facade that supplies a custom component when asked to.
class TestCore : public BaseCore {
public:
    explicit TestCore(bool supplies = false) : suppliesCustom(supplies) {}

    std::unique_ptr<BaseComp> getCustomComponent(std::int32_t comp, NComm& bridge) override {
        // Counted even when null is returned, so a test can tell a facade that was asked in vain
        // from one that was not asked.
        ++customAsked;
        return suppliesCustom ? std::make_unique<EchoComp>(comp, bridge) : nullptr;
    }

    bool suppliesCustom;
    int customAsked = 0;
};

// Returns the what() text of a std::exception. If nothing is thrown, the fixed text makes the
// caller's comparison fail with a readable message.
std::string throwMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST(BridgeRequests, IdsCountFromOnePerComponentAndAReplyReachesOnlyItsComponent) {
    TestBridge bridge;
    EchoComp& games = bridge.install<EchoComp>(NComm::COMP_GAME_LIB);
    EchoComp& misc = bridge.install<EchoComp>(NComm::COMP_MISC);
    std::vector<std::string> answers;

    EXPECT_EQ(games.ask([&](std::int32_t a1) { answers.push_back("games 1: " + std::to_string(a1)); }), 1);
    EXPECT_EQ(games.ask([&](std::int32_t a1) { answers.push_back("games 2: " + std::to_string(a1)); }), 2);
    EXPECT_EQ(misc.ask([&](std::int32_t a1) { answers.push_back("misc 1: " + std::to_string(a1)); }), 1);
    ASSERT_EQ(bridge.sent.size(), 3U);
    // The third message overall still carries id 1, because misc counts separately from games.
    EXPECT_EQ(bridge.sent[2],
              (services::NativeMessage{NComm::COMP_MISC, EchoComp::ASK, 1, 0, 0, std::nullopt}));

    // Id 1 is pending in both components here, so the id alone can't pick the callback; the
    // component number must decide.
    bridge.reply(NComm::COMP_MISC, EchoComp::R_ANSWER, 1, BaseComp::OK);

    EXPECT_EQ(answers, std::vector<std::string>{"misc 1: 1"});
    EXPECT_TRUE(games.hasPendingRequest(1));
    EXPECT_TRUE(games.hasPendingRequest(2));
    EXPECT_FALSE(misc.hasPendingRequest(1));
    // Ids are never reused after an answer.
    EXPECT_EQ(misc.ask([](std::int32_t) {}), 2);
}

struct StrayReply {
    const char* name;
    std::int32_t reqId;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// StrayReply. Failures then show the name instead of raw bytes.
void PrintTo(const StrayReply& reply, std::ostream* out) {
    *out << reply.name;
}

class BridgeStrayReply : public testing::TestWithParam<StrayReply> {};

TEST_P(BridgeStrayReply, ChangesNothingThrowsNothingAndIsLoggedOnce) {
    TestBridge bridge;
    EchoComp& misc = bridge.install<EchoComp>(NComm::COMP_MISC);
    int calls = 0;
    // Two requests leave id 1 answered and id 2 still open, so each stray id can be checked
    // against a live entry that must survive.
    misc.ask([&](std::int32_t) { ++calls; });
    misc.ask([&](std::int32_t) { ++calls; });
    bridge.reply(NComm::COMP_MISC, EchoComp::R_ANSWER, 1);
    ASSERT_EQ(calls, 1);

    LogCapture log;
    EXPECT_NO_THROW(bridge.reply(NComm::COMP_MISC, EchoComp::R_ANSWER, GetParam().reqId));

    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(misc.hasPendingRequest(2));
    EXPECT_EQ(misc.pendingRequestCount(), 1U);
    // For the AlreadyAnswered case this becomes "component 4, command 1, request 1".
    const std::string where = "component 4, command 1, request " + std::to_string(GetParam().reqId);
    EXPECT_EQ(log.count(LogLevel::Warning, where), 1) << testing::PrintToString(log.lines());
    EXPECT_EQ(log.lines().size(), 1U);
}

// Id 1 was used up in the setup, 0 lies below the first id, and 99 is beyond the two handed out.
INSTANTIATE_TEST_SUITE_P(Replies, BridgeStrayReply,
                         testing::Values(StrayReply{"AlreadyAnswered", 1}, StrayReply{"IdZero", 0},
                                         StrayReply{"UnknownId", 99}),
                         [](const testing::TestParamInfo<StrayReply>& param) { return param.param.name; });

TEST(BridgeDispatch, ACallbackThatThrowsLeavesItsEntryRemovedAndTheBridgeWorking) {
    TestBridge bridge;
    EchoComp& misc = bridge.install<EchoComp>(NComm::COMP_MISC);
    misc.ask([](std::int32_t) { throw std::runtime_error("screen went away"); });
    LogCapture log;

    EXPECT_NO_THROW(bridge.reply(NComm::COMP_MISC, EchoComp::R_ANSWER, 1));

    // The entry is gone although its callback threw, so a repeated answer could not run it again.
    EXPECT_FALSE(misc.hasPendingRequest(1));
    EXPECT_EQ(log.count(LogLevel::Warning, "screen went away"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "component 4, command 1, request 1"), 1);

    int answer = 0;
    const std::int32_t next = misc.ask([&](std::int32_t a1) { answer = a1; });
    bridge.reply(NComm::COMP_MISC, EchoComp::R_ANSWER, next, BaseComp::ERROR);
    EXPECT_EQ(answer, BaseComp::ERROR);
    // Still one line: both texts searched for above were in the same warning, and the second,
    // normal answer added none.
    EXPECT_EQ(log.lines().size(), 1U);
}

struct DroppedComponent {
    const char* name;
    std::int32_t component;
    const char* reason;
};

void PrintTo(const DroppedComponent& dropped, std::ostream* out) {
    *out << dropped.component;
}

class BridgeDroppedComponent : public testing::TestWithParam<DroppedComponent> {};

TEST_P(BridgeDroppedComponent, ReplyIsDroppedWithOneLogLine) {
    TestBridge bridge;
    TestCore core;  // supplies no custom component
    // The component returned doesn't matter. The call hands the facade to the bridge, which
    // dispatch later uses to look up components.
    bridge.getComponent(NComm::COMP_MISC, &core);
    LogCapture log;

    EXPECT_NO_THROW(bridge.reply(GetParam().component, 1, 1));

    EXPECT_EQ(log.count(LogLevel::Warning, GetParam().reason), 1) << testing::PrintToString(log.lines());
    EXPECT_EQ(log.lines().size(), 1U);
}

// Ids 0 and 8 belong to no component, while COMP_CUST is a known id whose facade returns null. The
// reasons are the same texts that getComponent throws when called directly.
INSTANTIATE_TEST_SUITE_P(
    Components, BridgeDroppedComponent,
    testing::Values(DroppedComponent{"Zero", 0, "Unknown component: 0"},
                    DroppedComponent{"CustomNotSupplied", NComm::COMP_CUST, "Custom component not defined"},
                    DroppedComponent{"Eight", 8, "Unknown component: 8"}),
    [](const testing::TestParamInfo<DroppedComponent>& param) { return param.param.name; });

TEST(BridgeComponents, EachIdMakesItsComponentOnceAndUnknownIdsThrow) {
    testing_support::RecordingBackend bridge;
    TestCore core;
    // type_index is used because type_info objects can't be copied into a container.
    const std::vector<std::pair<std::int32_t, std::type_index>> made{
        {NComm::COMP_GAME_LIB, typeid(services::GameLib)}, {NComm::COMP_STORE, typeid(services::Store)},
        {NComm::COMP_SOCIAL, typeid(services::Social)},    {NComm::COMP_MISC, typeid(services::Misc)},
        {NComm::COMP_ADS, typeid(services::Ads)},          {NComm::COMP_NETWORK, typeid(services::Network)}};
    for (const auto& [id, type] : made) {
        SCOPED_TRACE(id);
        BaseComp& component = bridge.getComponent(id, &core);
        EXPECT_EQ(std::type_index(typeid(component)), type);
        EXPECT_EQ(component.getCommId(), id);
        // The same address on the second call shows that the component is kept, not rebuilt.
        EXPECT_EQ(&bridge.getComponent(id, &core), &component);
    }
    EXPECT_EQ(throwMessage([&] { bridge.getComponent(0, &core); }), "Unknown component: 0");
    EXPECT_EQ(throwMessage([&] { bridge.getComponent(8, &core); }), "Unknown component: 8");
    EXPECT_EQ(throwMessage([&] { bridge.getComponent(NComm::COMP_CUST, &core); }),
              "Custom component not defined");
    EXPECT_EQ(throwMessage([&] { bridge.getComponent(NComm::COMP_CUST, nullptr); }),
              "Custom component not defined");
}

TEST(BridgeComponents, TheFacadePassedLastIsTheOneUsedForDispatch) {
    testing_support::RecordingBackend bridge;
    TestCore first;  // no custom component
    TestCore last(true);
    services::Misc& misc = bridge.getComponent<services::Misc>(NComm::COMP_MISC, &first);
    // The facade is replaced even though the component already exists and is returned unchanged.
    EXPECT_EQ(&bridge.getComponent<services::Misc>(NComm::COMP_MISC, &last), &misc);
    EXPECT_EQ(bridge.getBaseCore(), &last);
    LogCapture log;

    // The custom component is looked up through the facade the dispatch holds: only the last one has it.
    bridge.reply(NComm::COMP_CUST, EchoComp::R_ANSWER + 1, 0);

    EXPECT_EQ(first.customAsked, 0);
    EXPECT_EQ(last.customAsked, 1);
    // Dispatch has already created this component, so the lookup must return that one, with its
    // handled count of 1, without asking the facade again. A wrong type would make the reference
    // cast throw.
    auto& custom = dynamic_cast<EchoComp&>(bridge.getComponent(NComm::COMP_CUST, &last));
    EXPECT_EQ(custom.handled, 1);
    EXPECT_EQ(last.customAsked, 1);
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
}

TEST(BridgeInstance, TheFirstBackendStaysAndUnknownPlatformsThrow) {
    // The instance is global, so one left behind by another test would turn initInstance into a
    // no-op and hide the expected exceptions.
    NComm::destroyInstance();
    EXPECT_EQ(NComm::getInstance(), nullptr);
    for (std::int32_t platform : {-1, 7, 100}) {
        EXPECT_EQ(throwMessage([&] { NComm::initInstance(platform); }), "Unimplemented platform");
        EXPECT_EQ(NComm::getInstance(), nullptr);
    }
    NComm::initInstance(NComm::Platform::Other);
    NComm* first = NComm::getInstance();
    ASSERT_NE(dynamic_cast<services::Other*>(first), nullptr);

    NComm::initInstance(NComm::Platform::Android);
    // With an instance in place the platform number has no effect, so even 42 neither throws nor
    // replaces it.
    NComm::initInstance(42);

    EXPECT_EQ(NComm::getInstance(), first);
    NComm::destroyInstance();
    EXPECT_EQ(NComm::getInstance(), nullptr);
}

}  // namespace
