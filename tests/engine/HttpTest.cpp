/*
 * Sends real requests through HttpTransfer to a server on the loopback address and checks the
 * status, body and error text that come back. The fixture registers the replies before the server
 * starts, and fetch starts a transfer, waits until the workers are idle and returns the result.
 * Handlers run on the server's threads, so the request counter is atomic and the flag for the
 * stalling reply is guarded by a mutex. The remaining tests cover form encoding, which needs no
 * server, and a refused connection, which must not have one.
 */
#include "engine/Http.h"

#include "engine/Workers.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

using engine::HttpForm;
using engine::HttpRequest;
using engine::HttpResult;
using engine::HttpTransfer;

namespace {

class Http : public testing::Test {
protected:
    // Sets up the replies before the start, so no request can arrive ahead of its handler.
    void SetUp() override {
        server_.server.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests_;
            // Without the header the reply is "hello " with nothing after it, which the redirect
            // case relies on.
            res.set_content("hello " + req.get_header_value("X-Player"), "text/plain");
        });
        server_.server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests_;
            // Sends back what arrived, with bars between the parts, so one comparison covers the
            // method, two headers and the body.
            res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" +
                                req.get_header_value("X-Token") + "|" + req.body,
                            "text/plain");
        });
        server_.server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests_;
            std::string decoded = req.get_header_value("Content-Type");
            // The names are listed in a fixed order, and the values are those the server decoded.
            // A field that went missing would look like an empty one.
            for (const char* name : {"name", "note", "sum", "empty"}) {
                decoded += "|" + std::string(name) + "=" + req.get_param_value(name);
            }
            res.set_content(decoded, "text/plain");
        });
        server_.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        // Has no body, to show that the error text comes from the status and not from the reply.
        server_.server.Get("/broken",
                           [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server_.server.Get(
            "/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // If the client followed this, the text of a local file would turn up as the body.
        server_.server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server_.server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1:9/");
        });
        server_.server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300000, 'x'), "text/plain");
        });
        // Sent in pieces without a length, so that only counting what arrives can stop it.
        server_.server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // Does not report an end, so the server keeps asking for pieces until a write fails
            // because the client has gone.
            res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                const std::string piece(65536, 'z');
                return sink.write(piece.data(), piece.size());
            });
        });
        server_.server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(stallMutex_);
            // The condition covers wake-ups without a reason and a release that came before the
            // wait began.
            stalled_.wait(lock, [this] { return released_; });
            res.set_content("too late", "text/plain");
        });
        server_.start();
    }

    // A handler still waiting would otherwise hold its server thread for good.
    void TearDown() override { releaseStall(); }

    void releaseStall() {
        {
            // The flag changes under the lock, so a handler cannot check it, miss the change and
            // then sleep through the notification. The lock ends before the notification, which
            // lets a woken handler go on at once.
            std::lock_guard lock(stallMutex_);
            released_ = true;
        }
        stalled_.notify_all();
    }

    // Runs the request to its end; waiting for idle workers is waiting for this transfer.
    static HttpResult fetch(HttpRequest request) {
        auto transfer = HttpTransfer::start(std::move(request));
        engine::workers::waitIdle();
        // The result may be read only after the transfer is done.
        EXPECT_TRUE(transfer->done());
        return transfer->result();
    }

    testing_support::LoopbackHttpServer server_;
    // Counts what reaches /hello, /echo and /form; the other routes leave it alone.
    std::atomic<int> requests_{0};
    std::mutex stallMutex_;
    std::condition_variable stalled_;
    // Guarded by stallMutex_. Once true it stays so for the test, and later requests to /stall are
    // answered at once.
    bool released_ = false;
};

TEST_F(Http, GetWithAHeaderGivesTheBody) {
    HttpRequest request{.url = server_.url("/hello"), .headers = {{"X-Player", "ada"}}};
    const HttpResult result = fetch(request);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "hello ada");
    EXPECT_EQ(result.error, "");
}

TEST_F(Http, PostSendsTheExactBodyWithItsHeaders) {
    // The length is 7 bytes of JSON, one zero byte and 4 more, 12 in all. Without it the body
    // would end at the zero byte and the test would miss a body cut short there.
    const std::string body("{\"a\":1}\0tail", 12);
    for (const char* method : {"POST", "GET"}) {  // a body with the method left at GET is a POST
        HttpRequest request{.url = server_.url("/echo"),
                            .method = method,
                            .headers = {{"Content-Type", "application/json"}, {"X-Token", "t0k"}},
                            .body = body};
        const HttpResult result = fetch(request);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.body, "POST|application/json|t0k|" + body) << method;
    }
}

TEST_F(Http, AFormPostArrivesDecoded) {
    HttpForm form;
    form.addField("name", "Zo\xc3\xab & Co");
    form.addField("note", "a=b;c?d/e#f");
    // Sent as it is, the plus sign would arrive as a space, and so would the literal %20. Both
    // must be encoded to come back unchanged.
    form.addField("sum", "1+1 %20");
    form.addField("empty", "");
    HttpRequest request{.url = server_.url("/form"), .method = "POST", .form = form};
    const HttpResult result = fetch(request);
    EXPECT_TRUE(result.ok) << result.error;
    // No header was given, so the content type must come from the form itself.
    EXPECT_EQ(result.body,
              "application/x-www-form-urlencoded|name=Zo\xc3\xab & Co|note=a=b;c?d/e#f|sum=1+1 %20|empty=");
}

TEST(HttpForm, EncodesEachNameAndValue) {
    HttpForm form;
    EXPECT_EQ(form.encoded(), "");
    form.addField("user id", "a&b=c");
    form.addField("t", "-._~+/\xc3\xa9");
    form.addField("", "");
    // A space becomes %20 and not a plus sign, the marks -._~ stay, and the two bytes of the
    // accented letter are encoded one by one. An empty name with an empty value still leaves "=".
    EXPECT_EQ(form.encoded(), "user%20id=a%26b%3Dc&t=-._~%2B%2F%C3%A9&=");
}

// A route and the whole result it must give.
struct StatusCase {
    const char* path;
    long status;
    // Empty means that the request is expected to succeed.
    const char* error;
    const char* body;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.path;
}

class HttpStatus : public Http, public testing::WithParamInterface<StatusCase> {};

TEST_P(HttpStatus, FromFourHundredOnIsAFailureNamingTheStatus) {
    const StatusCase& c = GetParam();
    const HttpResult result = fetch(HttpRequest{.url = server_.url(c.path)});
    EXPECT_EQ(result.ok, std::string(c.error).empty()) << c.path;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.body, c.body);
}

// A failure keeps the body the server sent, as with the 404. The redirect reports the 200 of the
// page it ends on, not the status of the redirect itself.
INSTANTIATE_TEST_SUITE_P(Statuses, HttpStatus,
                         testing::Values(StatusCase{"/missing", 404, "HTTP 404", "no such thing"},
                                         StatusCase{"/broken", 500, "HTTP 500", ""},
                                         StatusCase{"/moved", 200, "", "hello "}));

TEST_F(Http, OnlyHttpAddressesAreFetchedAndFollowed) {
    // The first two reach the forbidden address through a redirect and the last two ask for it
    // directly, since a check of the first address alone would not cover both.
    for (const std::string& url : {server_.url("/to-file"), server_.url("/to-ftp"),
                                   std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1:9/")}) {
        const HttpResult result = fetch(HttpRequest{.url = url});
        EXPECT_FALSE(result.ok) << url;
        // These addresses could also fail for other reasons, such as a refused connection. The
        // text shows that the protocol was the reason.
        EXPECT_NE(result.error.find("Protocol"), std::string::npos) << url << ": " << result.error;
        EXPECT_EQ(result.body.find("root:"), std::string::npos) << url;
    }
}

TEST_F(Http, ABodyAboveTheRequestsCapEndsTheTransferAsFailed) {
    struct Case {
        const char* path;
        std::size_t cap;
        bool ok;
    };
    // The cap is inclusive: 300000 bytes pass at 300000 and fail at 299999. For the endless reply,
    // 16 pieces of 65536 bytes fill the cap of 1048576 exactly, and the next byte breaks it.
    const Case cases[] = {{"/large", 300000, true}, {"/large", 299999, false}, {"/endless", 1 << 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.cap));
        // Made anew for each case, so the count below covers one transfer.
        testing_support::LogCapture log;
        const HttpResult result = fetch(HttpRequest{.url = server_.url(c.path), .maxBodyBytes = c.cap});
        EXPECT_EQ(result.ok, c.ok) << result.error;
        if (c.ok) {
            EXPECT_EQ(result.body.size(), 300000u);
        } else {
            EXPECT_EQ(result.error, "the reply is larger than " + std::to_string(c.cap) + " bytes");
            // What had arrived before the cap is dropped, so callers do not get a partial body.
            EXPECT_TRUE(result.body.empty());
            EXPECT_EQ(log.count(engine::LogLevel::Error, "larger than"), 1);
        }
    }
}

TEST_F(Http, AStalledServerEndsInATimeOut) {
    HttpRequest request{.url = server_.url("/stall"), .timeoutSeconds = 0.3};
    const HttpResult result = fetch(request);
    // Comes after the result is in; an earlier release would let the server answer and there would
    // be no time-out.
    releaseStall();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
}

TEST(HttpConnection, ARefusedConnectionIsAFailureWithTheReason) {
    // A bound socket that does not listen: connecting to its port is refused, and no one else can take it.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, which lets the system pick a free one.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    // Reads back the port the system picked, needed for the address below.
    ASSERT_EQ(::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    auto transfer = HttpTransfer::start(HttpRequest{.url = url, .timeoutSeconds = 5});
    // The socket must stay open until the transfer has ended, or another process could take the
    // port and answer.
    engine::workers::waitIdle();
    ::close(sock);
    ASSERT_TRUE(transfer->done());
    EXPECT_FALSE(transfer->result().ok);
    // No reply came, so there is no status to report.
    EXPECT_EQ(transfer->result().status, 0);
    EXPECT_NE(transfer->result().error.find("connect"), std::string::npos) << transfer->result().error;
}

TEST_F(Http, MalformedRequestsFailWithoutBeingSent) {
    HttpForm form;
    form.addField("a", "b");
    // In order: a line break in a value that would smuggle in a second header, a line break in a
    // name, an empty name, a body together with a form, and an empty address.
    const HttpRequest bad[] = {
        {.url = server_.url("/hello"), .headers = {{"X-Player", "ada\r\nX-Admin: 1"}}},
        {.url = server_.url("/hello"), .headers = {{"X-Bad\nName", "v"}}},
        {.url = server_.url("/hello"), .headers = {{"", "v"}}},
        {.url = server_.url("/echo"), .method = "POST", .body = "x", .form = form},
        {.url = ""},
    };
    for (const HttpRequest& request : bad) {
        const HttpResult result = fetch(request);
        EXPECT_FALSE(result.ok) << request.url;
        EXPECT_NE(result.error, "") << request.url;
    }
    // The routes used here count their requests, so zero proves that the failures happened before
    // anything was sent.
    EXPECT_EQ(requests_.load(), 0);
}

TEST_F(Http, ACallerMayDropTheTransferBeforeItEnds) {
    // Gives up the handle at once. The count below shows that the request still runs to its end
    // without an owner.
    HttpTransfer::start(HttpRequest{.url = server_.url("/hello")}).reset();
    // The handle ends with this statement while the server stalls. The short time-out ends the
    // transfer, so the wait for idle workers returns; /stall does not count, which leaves the
    // total at one.
    HttpTransfer::start(HttpRequest{.url = server_.url("/stall"), .timeoutSeconds = 0.2});
    engine::workers::waitIdle();
    EXPECT_EQ(requests_.load(), 1);
}

}  // namespace
