// Pictures from outside: only https addresses are fetched, downloads and pictures are capped, and
// whatever does not decode gives no sprite; decoding runs on a worker and hands the sprite back on the
// main thread.

#include "engine/Component.h"
#include "engine/Crypto.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Http.h"
#include "engine/Image.h"
#include "engine/Workers.h"
#include "run/Utils.h"
#include "services/bridge/Other.h"
#include "support/TestCertificate.h"
#include "support/TestFolder.h"
#include "ui/UIImageLoader.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace {

using game::UIImageLoader;

// Both tests lean on this picture being 20 x 20: one checks the width of the sprite made from it,
// the other the height.
std::string picture() {
    return engine::crypto::base64Decode(services::Other::getTestAvatar());
}

// A PNG whose header claims width x height pixels (its data is not a real image).
std::string claimedPng(std::uint32_t width, std::uint32_t height) {
    // The length is passed because the literal holds zero bytes, at which a plain C string would
    // end. The 16 bytes are the 8-byte signature, the chunk length 13 and the chunk type.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers with the highest byte first, so 5000 (0x1388) goes out as 00 00 13 88.
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<char>((v >> shift) & 0xffu));
        }
    }
    // Bit depth 8, colour type 6 (RGBA) and three zero method bytes complete the 13 header bytes:
    // 4 + 4 + 5. No checksum or pixel data follows.
    bytes.append("\x08\x06\0\0\0", 5);
    return bytes;
}

// Has no behaviour of its own; it gives the fixture a component to start routines on.
class Host : public engine::Component {};

class UIImageLoaderTest : public ::testing::Test {
protected:
    UIImageLoaderTest() : server(identity.certificate(), identity.privateKey()) {
        server.Get("/avatar.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(picture(), "image/png");
        });
        // One byte more than the cap allows.
        server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(game::Utils::MAX_PICTURE_BYTES + 1, 'x'), "image/png");
        });
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not a picture</html>", "text/html");
        });
        // Binding here, before the thread starts, means the port is already known when url()
        // builds an address.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // The listening loop starts on the other thread, so wait until it runs before a test can
        // send a request.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The server's certificate comes from a test authority, so that authority has to be
        // trusted before the first download.
        caFile = testing_support::freshTestFolder("images") / "ca.pem";
        identity.writeAuthorityFile(caFile);
        engine::HttpTransfer::setTrustedAuthorities(caFile.string());
        host = &engine::GameObject::create("Host").addComponent<Host>();
    }
    ~UIImageLoaderTest() override {
        // The trusted authorities are set through a static call and would otherwise outlive this
        // fixture.
        engine::HttpTransfer::setTrustedAuthorities("");
        // Stopping makes listen_after_bind return, which lets the join finish. Waiting for the
        // workers comes last in the body, while the engine member still exists.
        server.stop();
        thread.join();
        engine::workers::waitIdle();
    }
    [[nodiscard]] std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }
    // Runs a routine on the host until it hands over its result.
    std::optional<engine::Sprite> run(engine::Routine routine, bool& done) {
        std::optional<engine::Sprite> result;
        host->startRoutine(std::move(routine));
        // Stepping alone takes almost no real time, so each frame sleeps 2 ms to let the server
        // and worker threads get on. The limit of 600 frames, at least 1.2 s, turns a callback
        // that never comes into a failed check instead of a hang.
        for (int frame = 0; frame < 600 && !done; ++frame) {
            driver.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(done);
        return result;
    }
    // An empty result means the callback came without a sprite; a callback that never came fails
    // inside run().
    std::optional<engine::Sprite> download(const std::string& address) {
        bool done = false;
        std::optional<engine::Sprite> got;
        run(UIImageLoader::Download(address,
                                    [&](std::optional<engine::Sprite> sprite) {
                                        got = std::move(sprite);
                                        done = true;
                                    }),
            done);
        return got;
    }

    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    // Must stay above the server, which is constructed from its certificate and key; members are
    // initialised in the order of declaration.
    testing_support::TestCertificate identity;
    httplib::SSLServer server;
    std::thread thread;
    int port = 0;
    std::filesystem::path caFile;
    Host* host = nullptr;
};

TEST_F(UIImageLoaderTest, OnlyHttpsAddressesWithAHostAreFetched) {
    for (const char* allowed :
         {"https://example.com/a.png", "HTTPS://example.com", "https://127.0.0.1:8443/x"}) {
        EXPECT_TRUE(UIImageLoader::IsAllowedUrl(allowed)) << allowed;
    }
    // The list covers other schemes, https with an empty host, and addresses with no scheme at
    // all.
    for (const char* refused :
         {"http://example.com/a.png", "file:///etc/passwd", "https://", "https:///path",
          "ftp://example.com/a.png", "", "javascript:alert(1)", "//example.com/a.png"}) {
        EXPECT_FALSE(UIImageLoader::IsAllowedUrl(refused)) << refused;
    }
    // Refused at once, without a request.
    EXPECT_FALSE(download("http://127.0.0.1:" + std::to_string(port) + "/avatar.png").has_value());
}

TEST_F(UIImageLoaderTest, ADownloadedPictureBecomesASpriteAndAnythingElseNone) {
    const std::optional<engine::Sprite> avatar = download(url("/avatar.png"));
    ASSERT_TRUE(avatar.has_value());
    EXPECT_EQ(avatar->art->width(), 20);
    EXPECT_EQ(avatar->pivot, glm::vec2(0.5f, 0.5f));
    // Three ways to get no sprite: a body over the byte cap, a body that is no image, and a path
    // the server has no handler for.
    EXPECT_FALSE(download(url("/huge")).has_value());
    EXPECT_FALSE(download(url("/text")).has_value());
    EXPECT_FALSE(download(url("/missing")).has_value());
}

TEST_F(UIImageLoaderTest, PicturesDecodeOnAWorkerWithinTheirPixelCap) {
    bool done = false;
    std::optional<engine::Sprite> got;
    run(UIImageLoader::Decode(picture(),
                              [&](std::optional<engine::Sprite> sprite) {
                                  got = std::move(sprite);
                                  done = true;
                              }),
        done);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->art->height(), 20);

    // The size is read from the header alone, as these bytes hold no pixels: 5000 x 4000 claims 20
    // million.
    EXPECT_EQ(engine::Image::headerSize(claimedPng(5000, 4000)), (std::pair<int, int>(5000, 4000)));
    std::string why;
    EXPECT_FALSE(engine::Image::decode(claimedPng(5000, 4000), &why, game::Utils::MAX_PICTURE_PIXELS));
    // These bytes could not decode anyway, so only the reason shows that the pixel cap refused
    // them.
    EXPECT_NE(why.find("larger than allowed"), std::string::npos) << why;
    EXPECT_FALSE(game::Utils::GetSpriteFromBytes(claimedPng(5000, 4000)).valid());
    EXPECT_FALSE(
        game::Utils::GetSpriteFromBytes(std::string(game::Utils::MAX_PICTURE_BYTES + 1, '\0')).valid());
    // The same call accepts a real picture, so the two refusals above come from their input.
    EXPECT_TRUE(game::Utils::GetSpriteFromBytes(picture()).valid());
}

}  // namespace
