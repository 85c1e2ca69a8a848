// The device backends: how each is set up, and the parts of them that run on this machine.
#include "services/bridge/Android.h"
#include "services/bridge/AndroidNativeComm.h"
#include "services/bridge/CoreNativeBehaviour.h"
#include "services/bridge/OSX.h"
#include "services/bridge/OSXNativeComm.h"
#include "services/bridge/Other.h"
#include "services/bridge/ThirdParty.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/bridge/Tizen.h"
#include "services/bridge/WSA.h"
#include "services/bridge/iOS.h"

#include "EchoComp.h"
#include "engine/Engine.h"
#include "engine/HeadlessDriver.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <vector>

using engine::LogLevel;
using engine::Map;
using engine::Value;
using services::CoreNativeBehaviour;
using services::NComm;
using testing_support::EchoComp;
using testing_support::LogCapture;

namespace {

// The expected class is held as a type_index because a type_info cannot be copied into a table.
struct PlatformCase {
    NComm::Platform platform;
    std::type_index backend;
    bool makesReceiver;
};

void PrintTo(const PlatformCase& platform, std::ostream* out) {
    *out << static_cast<int>(platform.platform);
}

class BackendSetUp : public testing::TestWithParam<PlatformCase> {
protected:
    // TearDown runs before the members are destroyed, so the bridge ends while the engine still
    // exists, and the next case starts without an instance.
    void TearDown() override { NComm::destroyInstance(); }
    engine::Engine engine;
};

TEST_P(BackendSetUp, MakesTheBackendOfThePlatformWithItsReceiver) {
    // Removes an instance that an earlier test may have left, so that the one examined is made for
    // this platform.
    NComm::destroyInstance();
    NComm::initInstance(GetParam().platform);
    NComm* bridge = NComm::getInstance();
    ASSERT_NE(bridge, nullptr);
    // Dereferencing inside typeid gives the class of the object itself, so a backend derived from
    // the expected one would fail as well.
    EXPECT_EQ(std::type_index(typeid(*bridge)), GetParam().backend);

    if (GetParam().makesReceiver) {
        ASSERT_NE(bridge->receiver(), nullptr);
        // The link must hold both ways: the receiver is the one shared instance, and it points
        // back to this bridge.
        EXPECT_EQ(bridge->receiver(), CoreNativeBehaviour::tryInstance());
        EXPECT_EQ(bridge->receiver()->getNComm(), bridge);
    } else {
        EXPECT_EQ(bridge->receiver(), nullptr);
        // Asking with tryInstance must not create a receiver; for these platforms it has to stay
        // null.
        EXPECT_EQ(CoreNativeBehaviour::tryInstance(), nullptr);
    }
}

// Two of the seven platforms, OSX and Other, work without a receiver.
INSTANTIATE_TEST_SUITE_P(
    Platforms, BackendSetUp,
    testing::Values(PlatformCase{NComm::Platform::iOS, typeid(services::iOS), true},
                    PlatformCase{NComm::Platform::Android, typeid(services::Android), true},
                    PlatformCase{NComm::Platform::OSX, typeid(services::OSX), false},
                    PlatformCase{NComm::Platform::WSA, typeid(services::WSA), true},
                    PlatformCase{NComm::Platform::ThirdParty, typeid(services::ThirdParty), true},
                    PlatformCase{NComm::Platform::Tizen, typeid(services::Tizen), true},
                    PlatformCase{NComm::Platform::Other, typeid(services::Other), false}));

// No message is delivered before the three static questions, so this checks their answers with
// only a backend built.
TEST(WSABackend, KeepsWhatItsCompanionReported) {
    engine::Engine engine;
    services::WSA bridge;
    EXPECT_TRUE(services::WSA::isRunningOnPhone());
    EXPECT_TRUE(services::WSA::isTouchCapable());
    EXPECT_FALSE(services::WSA::isConsole());
}

// A Java runtime for the test, recording every static call.
struct JavaCall {
    std::string className;
    std::string method;
    // Component, command, request number, arg1 and arg2, in the order callStatic receives them.
    std::int32_t values[5];
    std::optional<std::string> text;
};

// The backend owns this object through a unique_ptr, so the calls go into a list that belongs to
// the test. That list must outlive the backend.
class RecordingJavaClass : public services::AndroidNativeComm::JavaClass {
public:
    RecordingJavaClass(std::string className, std::vector<JavaCall>& log)
        : name(std::move(className)), calls(log) {}
    void callStatic(std::string_view method, std::int32_t component, std::int32_t command, std::int32_t reqId,
                    std::int32_t arg1, std::int32_t arg2, const std::optional<std::string>& text) override {
        // The method name is copied because a string_view need not stay valid after the call.
        calls.push_back({name, std::string(method), {component, command, reqId, arg1, arg2}, text});
    }

private:
    std::string name;
    std::vector<JavaCall>& calls;
};

class AndroidBackend : public testing::Test {
protected:
    // The runtime is set through a static call and outlasts a test. One test's factory refers to a
    // local list, so leaving it in place would let a later backend use a dead reference.
    void TearDown() override { services::AndroidNativeComm::setJavaRuntime({}); }
    engine::Engine engine;
};

TEST_F(AndroidBackend, WithoutAJavaRuntimeRequestsAreDroppedAndThatIsLoggedOnce) {
    // Captures from before the backend is built, so a line logged during construction would count
    // towards the total too.
    LogCapture log;
    services::Android bridge;
    EXPECT_FALSE(bridge.hasJavaClass());
    const Map data{{"t", Value("Title")}};

    EXPECT_NO_THROW(bridge.send(NComm::COMP_MISC, 2, 1, 0, 0, &data));
    EXPECT_NO_THROW(bridge.send(NComm::COMP_GAME_LIB, 1, 0, 0, 0, nullptr));

    // Two requests were dropped but one line is logged, and it describes the first of them:
    // component 4, command 2, request 1.
    ASSERT_EQ(log.lines().size(), 1U) << testing::PrintToString(log.lines());
    EXPECT_EQ(log.count(LogLevel::Error, "no Java class"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "component 4, command 2, request 1"), 1);
}

TEST_F(AndroidBackend, SendsTheFiveIntegersAndTheDataTextToTheBridgeClass) {
    std::vector<JavaCall> calls;
    // Set before the backend is built, because the class is expected to be there straight
    // afterwards.
    services::AndroidNativeComm::setJavaRuntime([&](std::string_view className) {
        return std::make_unique<RecordingJavaClass>(std::string(className), calls);
    });
    services::Android bridge;
    ASSERT_TRUE(bridge.hasJavaClass());
    const Map data{{"l", Value("board")}, {"f", Value("")}};

    bridge.send(NComm::COMP_GAME_LIB, 25, 3, 10, -1, &data);
    bridge.send(NComm::COMP_ADS, 4, 0, 0, 0, nullptr);

    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].className, "com.velmarrow.anative.ANative");
    EXPECT_EQ(calls[0].method, "onMessage");
    // Built-in arrays have no comparison of their own, so the five numbers are copied into a
    // vector.
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(calls[0].values), std::end(calls[0].values)),
              (std::vector<std::int32_t>{1, 25, 3, 10, -1}));
    // An empty text value keeps its key in the JSON and is not left out.
    EXPECT_EQ(calls[0].text, std::optional<std::string>(R"({"l":"board","f":""})"));
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(calls[1].values), std::end(calls[1].values)),
              (std::vector<std::int32_t>{5, 4, 0, 0, 0}));
    // No data map means no text at all, neither an empty one nor the word null.
    EXPECT_EQ(calls[1].text, std::nullopt);
}

TEST_F(AndroidBackend, AJavaClassThatCannotBeOpenedLeavesTheBackendWorking) {
    services::AndroidNativeComm::setJavaRuntime(
        [](std::string_view) -> std::unique_ptr<services::AndroidNativeComm::JavaClass> {
            // The exception must not leave the backend's constructor; the backend is then left
            // without a class.
            throw std::runtime_error("ClassNotFoundException");
        });
    LogCapture log;
    services::Android bridge;

    EXPECT_FALSE(bridge.hasJavaClass());
    bridge.send(NComm::COMP_MISC, 3, 1, 0, 0, nullptr);
    // Still one line after the send, so the reason for the failure is not logged again with each
    // request.
    EXPECT_EQ(log.count(LogLevel::Error, "ClassNotFoundException"), 1);
}

// The macOS backend with components put in place by the test.
class TestOSX : public services::OSX {
public:
    // Ownership moves into the backend's table. The reference is taken before the move empties the
    // pointer, and it stays valid because the component itself does not move. Installing under a
    // used id replaces the component there.
    template <typename T>
    T& install(std::int32_t id) {
        auto made = std::make_unique<T>(id, *this);
        T& component = *made;
        loadedComponents[id] = std::move(made);
        return component;
    }
};

class OSXListener : public testing::Test {
protected:
    void SetUp() override { services::ThreadBehaviour::init(nullptr); }

    // Hands the map to the listener from a thread of its own, as the macOS side does.
    static void deliverFromNativeThread(Map envelope) {
        // The map moves into the closure, so the thread works on its own copy and shares nothing
        // with the test.
        std::thread native([envelope = std::move(envelope)] {
            services::OSXNativeComm::MessageCB listener = services::OSXNativeComm::listener();
            // A failed ASSERT leaves only this lambda, not the test; it keeps an empty listener
            // from being called.
            ASSERT_TRUE(listener);
            listener(envelope);
        });
        // After the join the listener has returned, so a check that nothing has been answered yet
        // does not race with the delivery.
        native.join();
    }

    // The driver takes the engine by reference, so the engine must be declared first and is
    // destroyed last.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

TEST_F(OSXListener, AMapFromANativeThreadIsDispatchedOnTheMainThreadAtTheNextFrame) {
    TestOSX bridge;
    EchoComp& misc = bridge.install<EchoComp>(NComm::COMP_MISC);
    std::optional<std::int32_t> answer;
    std::thread::id answeredOn;
    const std::int32_t reqId = misc.ask([&](std::int32_t a1) {
        answer = a1;
        answeredOn = std::this_thread::get_id();
    });

    // The integers are a deliberate mix of 32-bit and 64-bit values; both widths must be accepted.
    // Component 4 is the one installed above.
    deliverFromNativeThread(Map{{"co", Value(std::int64_t{4})},
                                {"c", Value(std::int32_t{1})},
                                {"r", Value(std::int64_t{reqId})},
                                {"a1", Value(std::int32_t{1})},
                                {"a2", Value(std::int64_t{0})},
                                {"d", Value(Map{{"v", Value("2.1")}})}});
    // The listener only queues the map. An answer at this point would have run on the native
    // thread.
    EXPECT_EQ(answer, std::nullopt);

    driver.step();

    EXPECT_EQ(answer, 1);
    // The thread that steps the driver is the one that must run the callback.
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

TEST_F(OSXListener, AMalformedMapIsDroppedWithOneLogLine) {
    TestOSX bridge;
    EchoComp& misc = bridge.install<EchoComp>(NComm::COMP_MISC);
    misc.ask([](std::int32_t) {});
    LogCapture log;

    // The request number is 2 to the power of 40, which does not fit 32 bits; cutting it down
    // would give 0. The whole map has to be dropped instead of being dispatched with a wrong
    // number.
    deliverFromNativeThread(Map{{"co", Value(std::int64_t{4})},
                                {"c", Value(std::int32_t{1})},
                                {"r", Value(std::int64_t{1} << 40)},
                                {"a1", Value(std::int32_t{1})},
                                {"a2", Value(std::int32_t{0})},
                                {"d", Value()}});
    driver.step();

    EXPECT_EQ(misc.handled, 0);
    // The first request of a fresh component has number 1, and it must still be waiting after the
    // bad map.
    EXPECT_TRUE(misc.hasPendingRequest(1));
    ASSERT_EQ(log.lines().size(), 1U) << testing::PrintToString(log.lines());
    EXPECT_EQ(log.count(LogLevel::Warning, "\"r\""), 1);
}

TEST_F(OSXListener, ARepliesQueuedWhenTheBackendEndsIsDroppedAndTheListenerRemoved) {
    {
        // The inner scope ends the backend while the reply is still queued, since no frame has run
        // since the delivery.
        TestOSX bridge;
        bridge.install<EchoComp>(NComm::COMP_MISC).ask([](std::int32_t) {
            FAIL() << "answered after the end";
        });
        // Well formed and addressed to the pending request 1, so only the end of the backend can
        // keep it from being answered.
        deliverFromNativeThread(Map{{"co", Value(std::int64_t{4})},
                                    {"c", Value(std::int64_t{1})},
                                    {"r", Value(std::int64_t{1})},
                                    {"a1", Value(std::int64_t{1})},
                                    {"a2", Value(std::int64_t{0})},
                                    {"d", Value()}});
    }
    EXPECT_FALSE(services::OSXNativeComm::listener());
    LogCapture log;
    // This frame would run the queued reply. It must neither reach the destroyed component nor log
    // anything.
    driver.step();
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
