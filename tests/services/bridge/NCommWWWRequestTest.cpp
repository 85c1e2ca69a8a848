// HTTP requests of the bridge, against a loopback server the test starts itself.
#include "services/bridge/NComm.h"

#include "TestBridge.h"
#include "engine/Engine.h"
#include "engine/HeadlessDriver.h"
#include "services/bridge/CoreNativeBehaviour.h"
#include "services/bridge/OSX.h"
#include "services/bridge/Other.h"
#include "support/LoopbackHttpServer.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using services::NComm;
using testing_support::TestBridge;

namespace {

// What the server saw of one request.
struct Seen {
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
    // Stays empty when the request has no such header.
    std::string testHeader;
    // Decoded fields in key order, since httplib keeps parameters in a sorted multimap. Expected
    // lists must use that order, not the order of sending.
    std::vector<std::pair<std::string, std::string>> params;
};

// A real HTTP server that records each request to /echo. Handlers run on server threads while the
// test reads from its own, so access to the recorded list goes through the mutex.
class LoopbackServer {
public:
    LoopbackServer() {
        const auto record = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            // The reference is used only while the lock is held; a later emplace_back may move the
            // elements.
            Seen& seen = requests.emplace_back();
            seen.method = request.method;
            seen.path = request.path;
            seen.body = request.body;
            seen.contentType = request.get_header_value("Content-Type");
            seen.testHeader = request.get_header_value("X-Quorvel-Test");
            for (const auto& [key, value] : request.params) {
                seen.params.emplace_back(key, value);
            }
            // Naming the method in the answer lets a test check from the reply alone whether a GET
            // or a POST arrived.
            response.set_content("answer to " + request.method, "text/plain");
        };
        http.server.Get("/echo", record);
        http.server.Post("/echo", record);
        // Answers with a body as well as the 404, so a test can show that the text of a failed
        // reply is not passed on. These requests are not recorded.
        http.server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        // Started last, once the routes are in place.
        http.start();
    }
    // The handlers capture this, so a copy would have handlers still writing into the original.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] std::string url(const std::string& path) const { return http.url(path); }
    // Returns a copy made under the lock, so the caller can inspect it while server threads go on
    // adding entries.
    [[nodiscard]] std::vector<Seen> seen() const {
        std::lock_guard lock(mutex);
        return requests;
    }

private:
    testing_support::LoopbackHttpServer http;
    // Mutable so that the const seen() can lock it.
    mutable std::mutex mutex;
    std::vector<Seen> requests;
};

// Every result the callback got, with the thread it ran on.
struct Results {
    struct One {
        std::optional<std::string> body;
        std::optional<std::string> error;
        std::thread::id thread;
    };
    std::vector<One> all;

    // The callback captures this, so the Results object must stay alive and in place for as long
    // as a request may still answer.
    NComm::WWWResult callback() {
        return [this](std::optional<std::string> body, std::optional<std::string> error) {
            all.push_back({std::move(body), std::move(error), std::this_thread::get_id()});
        };
    }
};

class WWWRequest : public testing::Test {
protected:
    bool stepUntil(const std::function<bool()>& condition) {
        return testing_support::stepUntil(driver, condition);
    }

    // Waits for the one result and checks that no second one follows.
    const Results::One& onlyResult() {
        EXPECT_TRUE(stepUntil([&] { return !results.all.empty(); }));
        // Five more steps give a wrongly repeated callback the chance to show up before the count
        // is checked.
        driver.step(5);
        EXPECT_EQ(results.all.size(), 1U);
        // The callback must run on the thread that steps the driver, not on a network thread.
        EXPECT_EQ(results.all.front().thread, std::this_thread::get_id());
        return results.all.front();
    }

    // The driver is built from a reference to the engine, so the engine has to be declared first.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    TestBridge bridge{true};
    LoopbackServer server;
    Results results;
};

// One way to call onWWWRequest and what the server must then see. The path is left empty in
// expected, because the test compares it with "/echo" directly.
struct RequestForm {
    const char* name;
    std::function<void(NComm&, const std::string& url, NComm::WWWResult)> issue;
    Seen expected;  // method, test header, and the form fields or else the body the server must see
    // Compared as a prefix, so a suffix such as a charset is accepted. An empty string matches
    // anything and leaves the content type unchecked.
    std::string contentTypeStart;
};

void PrintTo(const RequestForm& form, std::ostream* out) {
    *out << form.name;
}

// Uses WithParamInterface because WWWRequest already derives from testing::Test; TestWithParam
// would bring in a second copy of that base.
class WWWRequestForm : public WWWRequest, public testing::WithParamInterface<RequestForm> {};

TEST_P(WWWRequestForm, ReachesTheServerAsMeantAndAnswersOnceOnTheMainThread) {
    GetParam().issue(bridge, server.url("/echo"), results.callback());
    // Even a quick answer must wait for a driver step; the callback may not run inside
    // onWWWRequest.
    EXPECT_TRUE(results.all.empty());

    const Results::One& result = onlyResult();

    const Seen& expected = GetParam().expected;
    EXPECT_EQ(result.body, "answer to " + expected.method);
    EXPECT_EQ(result.error, std::nullopt);
    const std::vector<Seen> seen = server.seen();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].method, expected.method);
    EXPECT_EQ(seen[0].path, "/echo");
    EXPECT_EQ(seen[0].testHeader, expected.testHeader);
    // Form fields are compared after decoding, so the test doesn't depend on how characters were
    // escaped. Without fields the raw body is compared, which for a GET must be empty.
    if (expected.params.empty()) {
        EXPECT_EQ(seen[0].body, expected.body);
    } else {
        EXPECT_EQ(seen[0].params, expected.params);
    }
    // Searching backwards from position 0 can only match at the start, so the result is 0 for a
    // matching prefix and npos otherwise.
    EXPECT_EQ(seen[0].contentType.rfind(GetParam().contentTypeStart, 0), 0U) << seen[0].contentType;
}

engine::HttpForm sampleForm() {
    engine::HttpForm form;
    form.addField("ui", "1029384756");
    // The value needs escaping: sent as it is, "d=a b&c=d" would be read as two fields, d with "a
    // b" and c with "d".
    form.addField("d", "a b&c=d");
    return form;
}

const engine::HttpHeaders kTestHeaders{{"X-Quorvel-Test", "on"},
                                       {"Content-Type", "application/octet-stream"}};
// The length is given because the text holds a zero byte; without it the string would stop after
// "raw". The ten bytes are 3 + 1 + 5 + 1, and the last is not valid UTF-8, so treating the body as
// text would show.
const std::string kRawBody = std::string("raw\0bytes\xFF", 10);

INSTANTIATE_TEST_SUITE_P(
    Forms, WWWRequestForm,
    testing::Values(RequestForm{"FormPost",
                                [](NComm& b, const std::string& url, NComm::WWWResult cb) {
                                    // The fields are added as ui, then d, but expected as d, then
                                    // ui, because the server side sorts them by key.
                                    b.onWWWRequest(url, sampleForm(), std::move(cb));
                                },
                                Seen{"POST", "", "", "", "", {{"d", "a b&c=d"}, {"ui", "1029384756"}}},
                                "application/x-www-form-urlencoded"},
                    RequestForm{"FormlessGet",
                                [](NComm& b, const std::string& url, NComm::WWWResult cb) {
                                    // An empty form optional means a GET, not a POST with an empty
                                    // body.
                                    b.onWWWRequest(url, std::optional<engine::HttpForm>{}, std::move(cb));
                                },
                                Seen{"GET", "", "", "", "", {}}, ""},
                    RequestForm{"RawPostWithHeaders",
                                [](NComm& b, const std::string& url, NComm::WWWResult cb) {
                                    // The content type from the caller's headers must arrive at
                                    // the server along with the test header.
                                    b.onWWWRequest(url, kRawBody, kTestHeaders, std::move(cb));
                                },
                                Seen{"POST", "", kRawBody, "", "on", {}}, "application/octet-stream"},
                    RequestForm{"RawPost",
                                [](NComm& b, const std::string& url, NComm::WWWResult cb) {
                                    b.onWWWRequest(url, kRawBody, std::nullopt, std::move(cb));
                                },
                                Seen{"POST", "", kRawBody, "", "", {}}, ""},
                    RequestForm{"GetWithHeaders",
                                [](NComm& b, const std::string& url, NComm::WWWResult cb) {
                                    // Headers alone don't turn the request into a POST; the
                                    // missing body decides the method.
                                    b.onWWWRequest(url, std::nullopt,
                                                   engine::HttpHeaders{{"X-Quorvel-Test", "on"}},
                                                   std::move(cb));
                                },
                                Seen{"GET", "", "", "", "on", {}}, ""},
                    RequestForm{"RawGet",
                                [](NComm& b, const std::string& url, NComm::WWWResult cb) {
                                    b.onWWWRequest(url, std::nullopt, std::nullopt, std::move(cb));
                                },
                                Seen{"GET", "", "", "", "", {}}, ""}),
    [](const testing::TestParamInfo<RequestForm>& param) { return param.param.name; });

TEST_F(WWWRequest, AnErrorStatusGivesTheErrorTextAndNoBody) {
    bridge.onWWWRequest(server.url("/missing"), std::optional<engine::HttpForm>{}, results.callback());

    const Results::One& result = onlyResult();

    EXPECT_EQ(result.body, std::nullopt);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_FALSE(result.error->empty());
}

TEST_F(WWWRequest, AReplyAboveTheCapIsAnErrorAndNoBody) {
    ASSERT_NE(bridge.receiver(), nullptr);
    // "answer to GET" has 13 bytes, so the cap is 12 and the reply is too large by exactly one.
    // The cap must be set before the request goes out.
    bridge.receiver()->setMaxReplyBytes(std::string("answer to GET").size() - 1);
    bridge.onWWWRequest(server.url("/echo"), std::nullopt, std::nullopt, results.callback());

    const Results::One& result = onlyResult();

    EXPECT_EQ(result.body, std::nullopt);
    EXPECT_EQ(result.error, std::optional<std::string>("the reply is larger than 12 bytes"));
}

TEST_F(WWWRequest, AnUnreachableServerGivesAnErrorText) {
    std::string url;
    {
        // Starting a server and letting it go out of scope yields a well-formed address whose
        // server has already shut down.
        LoopbackServer closed;
        url = closed.url("/echo");
    }
    bridge.onWWWRequest(url, std::nullopt, std::nullopt, results.callback());

    const Results::One& result = onlyResult();

    EXPECT_EQ(result.body, std::nullopt);
    EXPECT_TRUE(result.error.has_value());
}

TEST_F(WWWRequest, WithoutAddressTheCallbackGetsAnErrorAFrameLaterAndWithNeitherNothingHappens) {
    // With neither address nor callback there is nothing to fetch and nobody to tell, so both
    // overloads must return quietly.
    bridge.onWWWRequest(std::nullopt, std::nullopt, std::nullopt, NComm::WWWResult{});
    bridge.onWWWRequest(std::nullopt, std::optional<engine::HttpForm>{}, NComm::WWWResult{});
    bridge.onWWWRequest(std::nullopt, std::optional<engine::HttpForm>{}, results.callback());
    // The error for the missing address is delivered later too, so callers see the same order of
    // events as with a real request.
    EXPECT_TRUE(results.all.empty());

    const Results::One& result = onlyResult();

    EXPECT_EQ(result.body, std::nullopt);
    EXPECT_TRUE(result.error.has_value());
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(WWWRequest, ARequestWithoutCallbackStillRuns) {
    bridge.onWWWRequest(server.url("/echo"), std::nullopt, std::nullopt, NComm::WWWResult{});
    // With no callback, the server's own record is the only sign that the request was sent.
    EXPECT_TRUE(stepUntil([&] { return !server.seen().empty(); }));
}

TEST(WWWRequestWithoutReceiver, RaisesOnTheBackendsWithoutReceiverUnlessThereIsNothingToDo) {
    engine::Engine engine;
    std::vector<std::unique_ptr<NComm>> backends;
    backends.push_back(std::make_unique<services::Other>());
    backends.push_back(std::make_unique<services::OSX>());
    for (const auto& backend : backends) {
        SCOPED_TRACE(typeid(*backend).name());
        EXPECT_EQ(backend->receiver(), nullptr);
        // Written as try and catch rather than EXPECT_THROW because the message is checked too.
        try {
            backend->onWWWRequest("http://127.0.0.1:9/", std::optional<engine::HttpForm>{},
                                  [](std::optional<std::string>, std::optional<std::string>) {});
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "initNativeCoreBehaviourListener not called");
        }
        // A missing address still raises when there is a callback, since reporting the error to it
        // needs the receiver.
        EXPECT_THROW(backend->onWWWRequest(std::nullopt, "x", std::nullopt,
                                           [](std::optional<std::string>, std::optional<std::string>) {}),
                     std::logic_error);
        // Without address and callback the receiver isn't needed, so its absence must not raise.
        EXPECT_NO_THROW(backend->onWWWRequest(std::nullopt, std::nullopt, std::nullopt, NComm::WWWResult{}));
        EXPECT_NO_THROW(
            backend->onWWWRequest(std::nullopt, std::optional<engine::HttpForm>{}, NComm::WWWResult{}));
    }
}

}  // namespace
