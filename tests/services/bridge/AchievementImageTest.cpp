// Achievement pictures with the main-thread object in place: the image stream decodes on a worker thread
// and answers on the main thread, and an achievement fetches its picture through the bridge from a
// loopback server the test starts itself.
#include "engine/Crypto.h"
#include "engine/Engine.h"
#include "engine/HeadlessDriver.h"
#include "engine/Image.h"
#include "engine/Workers.h"
#include "services/bridge/BridgeTestSupport.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/NComm.h"
#include "services/bridge/Other.h"
#include "services/bridge/TestBridge.h"
#include "services/bridge/ThreadBehaviour.h"
#include "support/LoopbackHttpServer.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace bridge_test;
using services::Achievement;
using services::GameLib;
using services::NComm;
using services::ThreadBehaviour;
using testing_support::LogCapture;
using Journal = std::vector<std::string>;

// Turns an answer into short text for the journal: "-" for no picture, the size such as "20x20"
// for one that decodes, and a fixed text for bytes that do not.
std::string describePicture(const std::optional<std::string>& bytes) {
    if (!bytes) {
        return "-";
    }
    const auto image = engine::Image::decode(*bytes);
    return image ? fmt::format("{}x{}", image->width, image->height) : "not a picture";
}

class WithMainThread : public testing::Test {
protected:
    void SetUp() override {
        // Runs on the thread of the test, which thereby plays the main thread. One frame follows,
        // so the tests start with the object in place.
        ThreadBehaviour::init(nullptr);
        driver.step();
    }
    // No worker may still be running when the engine and the driver are destroyed after this.
    void TearDown() override { engine::workers::waitIdle(); }

    bool stepUntil(const std::function<bool()>& condition) {
        return testing_support::stepUntil(driver, condition);
    }
    // Lets every started worker finish and the main thread take their results.
    void settle() {
        // The order matters: a frame run first would find no results and leave them waiting for a
        // later one.
        engine::workers::waitIdle();
        driver.step();
    }

    // Declared before the driver, which keeps working on it and so must be destroyed first.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    Journal journal;
    // Base64 text of a picture of 20 by 20 pixels.
    const std::string avatar = services::Other::getTestAvatar();
};

class ImageStream : public WithMainThread {
protected:
    // Opens a new image stream. The list of achievements is ignored, and the pictures go into the
    // journal.
    void start(GameLib& lib) {
        lib.getAchievements(
            [](std::optional<std::vector<Achievement>>) {},
            [this](const std::string& id, std::optional<std::string> bytes) {
                // An answer on the wrong thread adds " off main" to its line, so comparing the
                // journal checks the thread as well.
                journal.push_back(id + " " + describePicture(bytes) +
                                  (std::this_thread::get_id() == mainThread ? "" : " off main"));
            });
    }
    void image(testing_support::RecordingBackend& bridge, std::int32_t stream, const std::string& id,
               const std::string& data) {
        // Plays the platform sending one picture. The stream number tells which call of start it
        // belongs to: 1 for the first, 2 for the second.
        bridge.reply(NComm::COMP_GAME_LIB, GameLib::R_GET_ACHIEVEMENTS_IMAGES, 0, stream, 0,
                     engine::Map{{"i", id}, {"d", data}});
    }

    // Set while the fixture is built, which happens on the thread of the test.
    const std::thread::id mainThread = std::this_thread::get_id();
};

// Two of the three pictures are faulty in different ways: "bad" is not base64 at all, while "text"
// decodes to bytes that are no picture. Both are still answered, with none, and log one warning
// each.
TEST_F(ImageStream, PicturesAreDecodedOffTheMainThreadAndAnsweredOnIt) {
    testing_support::RecordingBackend bridge;
    GameLib& lib = bridge.getComponent<GameLib>(NComm::COMP_GAME_LIB, nullptr);
    start(lib);
    LogCapture log;
    image(bridge, 1, "id2", avatar);
    image(bridge, 1, "bad", "not base64!");
    image(bridge, 1, "text", engine::crypto::base64Encode("plain text"));
    engine::workers::waitIdle();
    // The workers are done, yet nothing has been called: the results wait for the next frame.
    EXPECT_TRUE(journal.empty());
    driver.step();
    // The workers may finish in any order, so the lines are sorted before they are compared.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (Journal{"bad -", "id2 20x20", "text -"}));
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "dropped"), 2);
}

// The stream number is checked when a picture comes in, not when its result is delivered. "first"
// came while stream 1 was current and is kept, although stream 2 has opened since. "retired" comes
// for stream 1 after that and is dropped.
TEST_F(ImageStream, PicturesAlreadyBeingDecodedStillArriveAfterANewStream) {
    testing_support::RecordingBackend bridge;
    GameLib& lib = bridge.getComponent<GameLib>(NComm::COMP_GAME_LIB, nullptr);
    start(lib);
    image(bridge, 1, "first", avatar);
    start(lib);
    image(bridge, 1, "retired", avatar);
    image(bridge, 2, "second", avatar);
    settle();
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (Journal{"first 20x20", "second 20x20"}));
}

TEST_F(ImageStream, AComponentGoneBeforeTheResultIsNotCalled) {
    // Held by pointer so that it can be destroyed in the middle of the test. The reference to its
    // component is dead after that.
    auto bridge = std::make_unique<testing_support::RecordingBackend>();
    GameLib& lib = bridge->getComponent<GameLib>(NComm::COMP_GAME_LIB, nullptr);
    start(lib);
    image(*bridge, 1, "id2", avatar);
    // The picture has been handed in but no frame has run since, so its result can only come up
    // after the component is gone.
    bridge.reset();
    settle();
    EXPECT_TRUE(journal.empty());
}

TEST_F(ImageStream, TheLocalBackendsImageArrivesAfterTheList) {
    services::Other other;
    GameLib& lib = other.getComponent<GameLib>(NComm::COMP_GAME_LIB, nullptr);
    start(lib);  // the first load with images fails
    start(lib);
    // Even the local backend does not answer within the call. The single line after settling comes
    // from the second start.
    EXPECT_TRUE(journal.empty());
    settle();
    EXPECT_EQ(journal, Journal{"id2 20x20"});
}

// ---- Download of an achievement's picture ----

class PictureServer {
public:
    explicit PictureServer(std::string picture) {
        // The handler keeps its own copy of the picture, because requests come long after the
        // parameter is gone. The routes are set up before the server starts.
        http.server.Get("/picture.png", [picture](const httplib::Request&, httplib::Response& response) {
            response.set_content(picture, "image/png");
        });
        http.server.Get("/page.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html>not a picture</html>", "text/html");
        });
        http.start();
    }

    [[nodiscard]] std::string url(const std::string& path) const { return http.url(path); }

private:
    testing_support::LoopbackHttpServer http;
};

class AchievementDownload : public WithMainThread {
protected:
    testing_support::TestBridge bridge{true};
    // The server sends the raw picture, so the base64 text is decoded first.
    PictureServer server{engine::crypto::base64Decode(services::Other::getTestAvatar())};
};

TEST_F(AchievementDownload, AnswersWithThePictureOrNone) {
    struct DownloadCase {
        std::string path;
        std::string answer;
        int warnings;
    };
    // The page is delivered properly but is no picture, which gives none and a warning. The
    // missing path has no route, so the server answers with 404, and that gives none without a
    // warning about an image.
    const std::vector<DownloadCase> cases = {
        {"/picture.png", "20x20", 0},
        {"/page.html", "-", 1},
        {"/missing.png", "-", 0},
    };
    for (const DownloadCase& c : cases) {
        Achievement achievement("id2", 100);
        achievement.imgUrl = server.url(c.path);
        // The achievement downloads through this bridge, so it has to be set before loadImage.
        achievement.setNComm(&bridge);
        // The wait below ends as soon as the journal has a line, so one left from the case before
        // would end it at once.
        journal.clear();
        LogCapture log;
        achievement.loadImage(
            [this](std::optional<std::string> bytes) { journal.push_back(describePicture(bytes)); });
        EXPECT_TRUE(stepUntil([&] { return !journal.empty(); })) << c.path;
        // A few more frames give a wrong second answer time to show up, and the journal must still
        // hold exactly one line.
        driver.step(3);
        EXPECT_EQ(journal, Journal{c.answer}) << c.path;
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "image"), c.warnings) << c.path;
    }
}

}  // namespace
