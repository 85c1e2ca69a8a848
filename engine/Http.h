#pragma once
// HTTP requests on libcurl. A transfer runs on a worker thread; the main thread polls done(), typically
// from a routine (co_await WaitUntil{...}), and then reads the result.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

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

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;
    std::optional<std::string> body;
    std::optional<HttpForm> form;
    double timeoutSeconds = 30;
};

// ok is false on a transport error, a time-out or an HTTP status of 400 or more; error then says why.
struct HttpResult {
    bool ok = false;
    long status = 0;
    std::string body;
    std::string error;
};

class HttpTransfer {
public:
    static std::shared_ptr<HttpTransfer> start(HttpRequest request);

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
