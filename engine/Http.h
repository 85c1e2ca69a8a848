#pragma once
// HTTP requests on libcurl. A transfer runs on a worker thread; the main thread polls done(), typically
// from a routine (co_await WaitUntil{...}), and then reads the result.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// text with every byte but the unreserved characters of RFC 3986 (letters, digits, "-", ".", "_", "~")
// written as %XX.
std::string percentEncode(std::string_view text);

// Text fields of a form post, sent as application/x-www-form-urlencoded.
class HttpForm {
public:
    void addField(std::string name, std::string value) {
        fields_.emplace_back(std::move(name), std::move(value));
    }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    // name=value pairs joined by '&', each side percent-encoded.
    [[nodiscard]] std::string encoded() const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// Only http and https addresses are fetched, and redirects are followed (up to 10) only to http and https
// addresses. TLS certificates and host names are always verified. A request with a body or a form and the
// method left at "GET" is sent as a POST; a form is sent as application/x-www-form-urlencoded (unless a
// Content-Type header is given). A request with both a body and a form, a header whose name is empty or
// whose name or value holds a line break, or an empty address fails without being sent.
struct HttpRequest {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;
    std::optional<std::string> body;
    std::optional<HttpForm> form;
    // The whole transfer, connecting included; 0 or less means no limit.
    double timeoutSeconds = 30;
    // Connecting only (name look-up, TCP and TLS set-up); the shorter of the two limits applies.
    double connectTimeoutSeconds = 10;
    // A PEM file of the certificate authorities trusted in place of the system's (for example a service's
    // own authority); empty: HttpTransfer::trustedAuthorities(), and when that is empty too the system's.
    // Certificates are verified either way.
    std::string caFile;
    // The largest reply body taken; a larger one ends the transfer as failed. Callers set it per kind
    // of request, so that no server can fill the memory.
    std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
    static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = std::size_t{16} << 20;
};

// ok is false on a transport error, a time-out or an HTTP status of 400 or more; error then says why:
// "HTTP 404" for a status (body then holds what the server sent with it), "the reply is larger than N
// bytes" for a body above the request's maxBodyBytes, the transfer library's own text for the others (for
// instance "Operation timed out after 2000 milliseconds with 0 bytes received").
struct HttpResult {
    bool ok = false;
    long status = 0;
    std::string body;
    std::string error;
};

class HttpTransfer {
public:
    // Starts the request on a worker thread and returns at once. The worker holds the transfer until it
    // has finished, so the caller may drop the returned pointer at any time.
    static std::shared_ptr<HttpTransfer> start(HttpRequest request);

    // The PEM file of authorities trusted by every request that names none of its own, in place of the
    // system's; empty (the default) restores the system's. Thread-safe.
    static void setTrustedAuthorities(std::string caFile);
    [[nodiscard]] static std::string trustedAuthorities();

    // Thread-safe.
    [[nodiscard]] bool done() const { return done_.load(std::memory_order_acquire); }
    // Valid once done() is true.
    [[nodiscard]] const HttpResult& result() const { return result_; }

private:
    void run(const HttpRequest& request);

    HttpResult result_;
    std::atomic<bool> done_{false};
};

}  // namespace engine
