/*
 * Checks the engine object that receives text messages for the bridge and ticks it on each frame.
 * The fixture puts an echo component on a bridge; deliver() posts a text to the object and steps
 * one frame, after which a well-formed envelope has reached the request's callback. Malformed text
 * must leave the pending request in place and log a single warning. The last test hands the same
 * receiver from an ended bridge to the next one.
 */
#include "services/bridge/CoreNativeBehaviour.h"

#include "EchoComp.h"
#include "TestBridge.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using engine::LogLevel;
using services::CoreNativeBehaviour;
using services::NComm;
using testing_support::EchoComp;
using testing_support::LogCapture;
using testing_support::TestBridge;

namespace {

class Receiver : public testing::Test {
protected:
    // Addresses the receiver by object and method name, as an outside sender would, then steps a
    // frame so that the message is handled before the caller checks anything.
    void deliver(const std::string& text) {
        engine.postMessage(std::string(CoreNativeBehaviour::OBJECT_NAME),
                           std::string(CoreNativeBehaviour::MESSAGE_METHOD), text);
        driver.step();
    }

    // Declaration order matters: the driver is built on the engine and misc is installed on the
    // bridge, and destruction runs the other way.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    TestBridge bridge{true};
    EchoComp& misc = bridge.install<EchoComp>(NComm::COMP_MISC);
};

TEST_F(Receiver, IsOneHiddenObjectThatSurvivesSceneLoadsAndTicksTheBridgeEveryFrame) {
    CoreNativeBehaviour* receiver = bridge.receiver();
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(&bridge.initNativeCoreBehaviourListener(), receiver);
    EXPECT_EQ(&CoreNativeBehaviour::getInstance(bridge), receiver);
    EXPECT_EQ(receiver->getNComm(), &bridge);
    EXPECT_EQ(receiver->gameObject().name(), CoreNativeBehaviour::OBJECT_NAME);
    EXPECT_TRUE(receiver->gameObject().hidden());

    engine.registerScene("Next", [] {});
    engine.loadScene("Next");
    driver.step(3);

    EXPECT_EQ(CoreNativeBehaviour::tryInstance(), receiver);
    // Just a lower bound, since the scene load lies in between; the exact rate of one update per
    // frame is checked by the two steps below.
    EXPECT_GE(bridge.updates, 3);
    const int before = bridge.updates;
    driver.step(2);
    EXPECT_EQ(bridge.updates, before + 2);
}

TEST_F(Receiver, AReplyTextIsParsedAndDispatchedOnTheMainThread) {
    int answer = 0;
    const std::int32_t reqId = misc.ask([&](std::int32_t a1) { answer = a1; });

    // EchoComp hands on arg1 alone, so the answer is 2 whatever "d" holds.
    deliver(R"({"co":4,"c":1,"r":)" + std::to_string(reqId) + R"(,"a1":2,"a2":0,"d":{"e":"denied"}})");

    EXPECT_EQ(answer, 2);
    EXPECT_FALSE(misc.hasPendingRequest(reqId));
}

struct Malformed {
    const char* name;
    const char* text;
    const char* fault;
};

void PrintTo(const Malformed& malformed, std::ostream* out) {
    *out << malformed.text;
}

class ReceiverMalformed : public Receiver, public testing::WithParamInterface<Malformed> {};

TEST_P(ReceiverMalformed, IsDroppedWithOneLogLineAndNothingDispatched) {
    int answers = 0;
    misc.ask([&](std::int32_t) { ++answers; });
    LogCapture log;

    deliver(GetParam().text);

    EXPECT_EQ(misc.handled, 0);
    EXPECT_EQ(answers, 0);
    // The request asked above was the component's first and so has id 1, the "r" used in the
    // envelopes.
    EXPECT_TRUE(misc.hasPendingRequest(1));
    ASSERT_EQ(log.lines().size(), 1U) << testing::PrintToString(log.lines());
    EXPECT_EQ(log.count(LogLevel::Warning, "Malformed native message"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, GetParam().fault), 1) << log.lines().front();

    // The receiver still takes the next good reply.
    deliver(R"({"co":4,"c":1,"r":1,"a1":1,"a2":0,"d":null})");
    EXPECT_EQ(answers, 1);
}

// Each row breaks one rule and names the words its warning must contain. 2147483648 is one more
// than a signed 32-bit integer can hold, and 1.0 is refused because it is written as a fraction,
// although its value is whole.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, ReceiverMalformed,
    testing::Values(
        Malformed{"DataMissing", R"({"co":4,"c":1,"r":1,"a1":1,"a2":0})", "\"d\""},
        Malformed{"FractionalArgument", R"({"co":4,"c":1,"r":1,"a1":1.0,"a2":0,"d":null})", "\"a1\""},
        Malformed{"RequestIdAbove32Bits", R"({"co":4,"c":1,"r":2147483648,"a1":1,"a2":0,"d":null})", "\"r\""},
        Malformed{"NotJson", "co=4&c=1", "not valid JSON"},
        Malformed{"NotAnObject", "[4,1,1,1,0,null]", "not a JSON object"},
        Malformed{"DataIsAList", R"({"co":4,"c":1,"r":1,"a1":1,"a2":0,"d":[]})", "\"d\""}),
    [](const testing::TestParamInfo<Malformed>& param) { return param.param.name; });

TEST_F(Receiver, ACutReplyIsLoggedWithoutItsText) {
    const std::string token = "EAAGm0PX4ZCpsBAKZCtoken";
    LogCapture log;
    // The first text stops inside the token's string, the second after it but before the closing
    // braces. Both fail to parse, and neither warning may show a piece of the input.
    deliver(R"({"co":4,"c":1,"r":1,"a1":1,"a2":0,"d":{"accessToken":")" + token.substr(0, 12));
    deliver(R"({"co":4,"c":1,"r":1,"a1":1,"a2":0,"d":{"accessToken":")" + token + R"(",)");

    EXPECT_EQ(log.count(LogLevel::Warning, "Malformed native message"), 2);
    EXPECT_FALSE(log.mentions(token.substr(0, 6))) << testing::PrintToString(log.lines());
    EXPECT_FALSE(log.mentions("accessToken")) << testing::PrintToString(log.lines());
}

TEST(ReceiverLifetime, ABridgeThatEndsLeavesTheReceiverWithoutOneAndTheNextBridgeTakesIt) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    CoreNativeBehaviour* receiver = nullptr;
    {
        TestBridge first(true);
        receiver = first.receiver();
        driver.step();
    }
    ASSERT_EQ(CoreNativeBehaviour::tryInstance(), receiver);
    EXPECT_EQ(receiver->getNComm(), nullptr);
    // A frame without a bridge must pass quietly; the single update counted below then belongs to
    // the second bridge alone.
    driver.step();

    TestBridge second(true);
    EXPECT_EQ(second.receiver(), receiver);
    EXPECT_EQ(receiver->getNComm(), &second);
    driver.step();
    EXPECT_EQ(second.updates, 1);
}

}  // namespace
