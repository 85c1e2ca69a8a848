// HTTPS against loopback servers with throw-away certificates: the certificate and the host name are
// checked, and only an authority the caller names is trusted in place of the system's.
#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/Workers.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using engine::HttpRequest;
using engine::HttpResult;
using engine::HttpTransfer;
using testing_support::TestCertificate;

namespace {

// An HTTPS server on a free loopback port with the given identity, for the life of the object.
class TlsServer {
public:
    // A POST to "/moved" is redirected (307, body kept) to redirectTarget, or to this server's own
    // "/hello" when none is given.
    explicit TlsServer(const TestCertificate& identity, std::string redirectTarget = {})
        : server(identity.certificate(), identity.privateKey()) {
        // GET and POST answer alike because a 307 makes the client repeat its POST; without the
        // second handler the redirected request would find no page.
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello over TLS", "text/plain");
        });
        server.Post("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello over TLS", "text/plain");
        });
        // The target is copied into the handler, which outlives the constructor call. url() runs
        // when a request arrives and so sees the port that is bound further down.
        server.Post("/moved", [this, redirectTarget](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(redirectTarget.empty() ? url("/hello") : redirectTarget, 307);
        });
        // Binding comes before the thread starts, so the port is set before a handler can read it.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waiting here keeps a test from reaching the destructor's stop() while the server is
        // still starting.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // listen_after_bind() runs until the server is stopped, so stop() has to come before join(),
    // which would otherwise not return.
    ~TlsServer() {
        server.stop();
        thread.join();
    }
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    [[nodiscard]] std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }
    [[nodiscard]] HttpRequest hello(const std::string& caFile) const {
        HttpRequest request;
        request.url = url("/hello");
        request.caFile = caFile;
        return request;
    }

private:
    httplib::SSLServer server;
    int port = 0;
    std::thread thread;
};

class HttpTls : public testing::Test {
protected:
    // The authorities belong to the process, not to a test, so they are emptied here before
    // another test can inherit them.
    void TearDown() override { HttpTransfer::setTrustedAuthorities({}); }

    // Turns the asynchronous transfer into a plain call: waitIdle() blocks until the workers have
    // nothing left, so the result can be read straight afterwards.
    static HttpResult fetch(HttpRequest request) {
        auto transfer = HttpTransfer::start(std::move(request));
        engine::workers::waitIdle();
        EXPECT_TRUE(transfer->done());
        return transfer->result();
    }
    static std::string authorityFile(const TestCertificate& certificate, const std::string& name) {
        const std::filesystem::path path = engine::files::dataFolder() / name;
        certificate.writeAuthorityFile(path);
        return path.string();
    }
};

}  // namespace

TEST_F(HttpTls, TheCertificateIsVerifiedAgainstTheNamedAuthorities) {
    const TestCertificate identity;
    const TestCertificate stranger;
    const TlsServer server(identity);
    const std::string trusted = authorityFile(identity, "http-tls-trusted.pem");
    const std::string other = authorityFile(stranger, "http-tls-stranger.pem");
    struct Case {
        const char* what;
        std::string requestCa;
        std::string processCa;
        bool ok;
    };
    // The fifth row names a stranger on the request and the right authority for the process, and
    // must fail: the request's choice replaces the process's and does not add to it.
    const std::vector<Case> cases{
        {"the system's authorities do not know it", "", "", false},
        {"another authority", other, "", false},
        {"its own authority on the request", trusted, "", true},
        {"its own authority for the process", "", trusted, true},
        {"the request's authority wins", other, trusted, false},
        {"an authority file that is missing", trusted + ".missing", "", false},
    };
    for (const Case& c : cases) {
        // Set in each round, even to an empty path, so that one row's authority does not carry
        // over into the next.
        HttpTransfer::setTrustedAuthorities(c.processCa);
        const HttpResult result = fetch(server.hello(c.requestCa));
        EXPECT_EQ(result.ok, c.ok) << c.what << ": " << result.error;
        if (c.ok) {
            EXPECT_EQ(result.body, "hello over TLS") << c.what;
        } else {
            EXPECT_FALSE(result.error.empty()) << c.what;
            EXPECT_TRUE(result.body.empty()) << c.what;
        }
    }
}

TEST_F(HttpTls, ATrustedCertificateForAnotherHostIsRefused) {
    const TestCertificate elsewhere("DNS:elsewhere.test");
    const TlsServer server(elsewhere);
    // The certificate's own authority is trusted here, which leaves the host name as the one
    // ground for refusal.
    const HttpResult result = fetch(server.hello(authorityFile(elsewhere, "http-tls-elsewhere.pem")));
    EXPECT_FALSE(result.ok) << "the certificate does not name 127.0.0.1";
    EXPECT_NE(result.error.find("name"), std::string::npos)
        << "a name mismatch, not another fault: " << result.error;
}

TEST_F(HttpTls, ARedirectNeverLeavesTls) {
    // Atomic because the handler would count on a server thread. It is declared before the server,
    // so it is destroyed after it and the handler's reference stays valid.
    std::atomic<int> reachedInTheClear{0};
    testing_support::LoopbackHttpServer plain;
    plain.server.Post("/landing", [&](const httplib::Request&, httplib::Response& res) {
        ++reachedInTheClear;
        res.set_content("landed", "text/plain");
    });
    plain.start();
    const TestCertificate identity;
    const std::string trusted = authorityFile(identity, "http-tls-redirect.pem");
    const TlsServer toPlain(identity, plain.url("/landing"));
    // The counterpart to the first server: it shows that a 307 within TLS is followed, so the
    // other failure comes from the plain target.
    const TlsServer toItself(identity);
    for (const TlsServer* server : {&toPlain, &toItself}) {
        HttpRequest request;
        request.url = server->url("/moved");
        request.caFile = trusted;
        // A 307 keeps method and body, so following it to plain http would send this body
        // unencrypted.
        request.method = "POST";
        request.body = "a saved copy";
        const HttpResult result = fetch(request);
        if (server == &toPlain) {
            EXPECT_FALSE(result.ok) << "a redirect to plain http is not followed";
        } else {
            EXPECT_TRUE(result.ok) << result.error;
            EXPECT_EQ(result.body, "hello over TLS");
        }
    }
    // A failed result alone could also come after the request was sent; the count shows that
    // nothing arrived.
    EXPECT_EQ(reachedInTheClear.load(), 0);
}
