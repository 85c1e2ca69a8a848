#include "engine/Http.h"

#include "engine/Log.h"
#include "engine/Workers.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>

namespace engine {
namespace {

// curl_global_init must run once before any other use and not at the same time as one; every entry point
// of this file goes through here first.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            Log::error("HTTP set-up failed: {}", curl_easy_strerror(code));
        }
    });
}

std::string escape(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("form field too long");
    }
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr) {
        throw std::bad_alloc();
    }
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

struct Body {
    std::string* text;
    std::size_t limit;
    bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* sink) {
    Body& body = *static_cast<Body*>(sink);
    const std::size_t bytes = size * count;
    if (bytes > body.limit - body.text->size()) {
        body.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    body.text->append(data, bytes);
    return bytes;
}

long milliseconds(double seconds) {
    return static_cast<long>(std::clamp(std::ceil(seconds * 1000.0), 1.0, static_cast<double>(LONG_MAX)));
}

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A header that would end the header line early could smuggle in headers or a whole request.
bool validHeader(const std::pair<std::string, std::string>& header) {
    const auto& [name, value] = header;
    return !name.empty() && name.find_first_of("\r\n:") == std::string::npos &&
           value.find_first_of("\r\n") == std::string::npos;
}

struct EasyHandle {
    CURL* handle = curl_easy_init();
    ~EasyHandle() { curl_easy_cleanup(handle); }
};

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    bool add(const std::string& line) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) {
            return false;
        }
        list = grown;
        return true;
    }
};

std::mutex authoritiesMutex;
std::string& authoritiesFile() {
    static std::string file;
    return file;
}

HttpResult failure(std::string error) {
    HttpResult result;
    result.error = std::move(error);
    return result;
}

HttpResult perform(const HttpRequest& request) {
    if (request.url.empty()) {
        return failure("no address to fetch");
    }
    if (request.body && request.form) {
        return failure("a request cannot have both a body and a form");
    }
    if (!std::all_of(request.headers.begin(), request.headers.end(), validHeader)) {
        return failure("invalid header name or value");
    }

    EasyHandle easy;
    CURL* curl = easy.handle;
    if (curl == nullptr) {
        return failure("cannot start an HTTP transfer");
    }
    HttpResult result;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HeaderList headers;
    std::string payload;
    const bool hasPayload = request.body || request.form;
    if (request.form) {
        payload = request.form->encoded();
    } else if (request.body) {
        payload = *request.body;
    }
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        hasContentType = hasContentType || sameName(name, "Content-Type");
        // "Name:" would make the library drop the header; "Name;" is its way to send an empty one.
        if (!headers.add(value.empty() ? name + ";" : name + ": " + value)) {
            return failure("out of memory");
        }
    }
    if (request.form && !hasContentType && !headers.add("Content-Type: application/x-www-form-urlencoded")) {
        return failure("out of memory");
    }

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals cannot be used for time-outs off the main thread
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    Body body{&result.body, request.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves TLS once a request started on it: the body would go out in the clear.
    const bool secure =
        request.url.size() >= 8 &&
        std::equal(request.url.begin(), request.url.begin() + 8, "https://",
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    double connectLimit = request.connectTimeoutSeconds;
    if (request.timeoutSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(request.timeoutSeconds));
        connectLimit = std::min(connectLimit, request.timeoutSeconds);
    }
    if (connectLimit > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(connectLimit));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = request.caFile.empty() ? HttpTransfer::trustedAuthorities() : request.caFile;
    if (!caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }

    const std::string& method = hasPayload && request.method == "GET" ? std::string("POST") : request.method;
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        if (hasPayload || method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.data());
        }
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (body.tooLarge) {
        result.body.clear();
        result.error = fmt::format("the reply is larger than {} bytes", request.maxBodyBytes);
        Log::error("HTTP {} failed: {}", method, result.error);
        return result;
    }
    if (code != CURLE_OK) {
        result.error =
            errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
        return result;
    }
    if (result.status >= 400) {
        result.error = fmt::format("HTTP {}", result.status);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

std::string percentEncode(std::string_view text) {
    initCurl();
    return escape(text);
}

std::string HttpForm::encoded() const {
    initCurl();
    std::string out;
    for (const auto& [name, value] : fields_) {
        if (!out.empty()) {
            out += '&';
        }
        out += escape(name);
        out += '=';
        out += escape(value);
    }
    return out;
}

void HttpTransfer::setTrustedAuthorities(std::string caFile) {
    std::lock_guard lock(authoritiesMutex);
    authoritiesFile() = std::move(caFile);
}

std::string HttpTransfer::trustedAuthorities() {
    std::lock_guard lock(authoritiesMutex);
    return authoritiesFile();
}

std::shared_ptr<HttpTransfer> HttpTransfer::start(HttpRequest request) {
    initCurl();
    auto transfer = std::make_shared<HttpTransfer>();
    workers::start([transfer, request = std::move(request)] { transfer->run(request); },
                   [transfer](const std::string& fault) {
                       transfer->result_ = failure(fault);
                       transfer->done_.store(true, std::memory_order_release);
                   });
    return transfer;
}

void HttpTransfer::run(const HttpRequest& request) {
    result_ = perform(request);
    done_.store(true, std::memory_order_release);
}

}  // namespace engine
