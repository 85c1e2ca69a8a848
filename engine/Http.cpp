/*
 * Runs HTTP requests through libcurl, which is opened at run time. HttpTransfer::start hands a
 * request to a worker, whose run() calls perform(): that refuses malformed requests, fetches the
 * shared table of library functions, fills in an easy handle and blocks while collect() gathers
 * the reply. The result is written first and done_ is set after it, so a thread that sees done()
 * true can read the result without a lock. Transfers share two things: the function table, built
 * once, and the path of the trusted authorities, kept behind a mutex.
 */
#include "engine/Http.h"

#include "engine/Log.h"
#include "engine/SharedLibrary.h"
#include "engine/Workers.h"

// The library's functions are called through the pointers below, not by name.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <mutex>
#include <string_view>

namespace engine {
namespace {

// The transfer library, opened at the first request: most sessions make none, and it brings a long chain
// of libraries (TLS, name look-up, authentication) with it. Opened and set up (curl_global_init, which must
// run once before any other call and not beside one) under the static's guard; never closed, since a
// worker may still be in a transfer when the program ends.
struct Curl {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // initialisers below already look functions up in it.
    SharedLibrary library{"libcurl.so.4"};
    template <typename Function>
    Function* find(const char* name) {
        return library.function<Function>(name);
    }
    // decltype takes the signature from curl.h without using the function itself, so the program
    // needs no link to the library. A pointer left null is caught in the constructor.
    decltype(&curl_global_init) globalInit = find<decltype(curl_global_init)>("curl_global_init");
    decltype(&curl_easy_strerror) errorText = find<decltype(curl_easy_strerror)>("curl_easy_strerror");
    decltype(&curl_easy_init) init = find<decltype(curl_easy_init)>("curl_easy_init");
    decltype(&curl_easy_cleanup) cleanup = find<decltype(curl_easy_cleanup)>("curl_easy_cleanup");
    decltype(&curl_easy_setopt) setopt = find<decltype(curl_easy_setopt)>("curl_easy_setopt");
    decltype(&curl_easy_perform) perform = find<decltype(curl_easy_perform)>("curl_easy_perform");
    decltype(&curl_easy_getinfo) getinfo = find<decltype(curl_easy_getinfo)>("curl_easy_getinfo");
    decltype(&curl_slist_append) slistAppend = find<decltype(curl_slist_append)>("curl_slist_append");
    decltype(&curl_slist_free_all) slistFreeAll = find<decltype(curl_slist_free_all)>("curl_slist_free_all");
    // Empty when every function was found and the set-up succeeded.
    std::string fault;

    Curl() {
        // All pointers are checked before globalInit is called, since the else branch calls both
        // it and errorText.
        if (!library.loaded() || !globalInit || !errorText || !init || !cleanup || !setopt || !perform ||
            !getinfo || !slistAppend || !slistFreeAll) {
            fault = "the HTTP library cannot be loaded: " + library.error();
        } else if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            fault = fmt::format("HTTP set-up failed: {}", errorText(code));
        }
        if (!fault.empty()) {
            Log::error("{}", fault);
        }
    }
};

// The first caller builds the table while callers on other threads wait for it. A failed load is
// kept as well: later requests get the same fault and nothing is tried again.
const Curl& curlLibrary() {
    static const Curl* const loaded = new Curl;
    return *loaded;
}

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        // Without the cast a byte above 0x7F could be negative, and the shift below would give a
        // negative index.
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
        } else {
            // The high four bits come first, then the low four: a space (0x20) becomes %20, and
            // the UTF-8 bytes C3 A9 become %C3%A9.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
}

// What collect() needs to know of one transfer. text points at the result's body in perform(), so
// both must live until the transfer has ended.
struct Body {
    std::string* text;
    std::size_t limit;
    bool tooLarge = false;
};

// Called by libcurl, possibly many times, from inside the blocking perform call; sink is the
// pointer given as CURLOPT_WRITEDATA.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* sink) {
    Body& body = *static_cast<Body*>(sink);
    const std::size_t bytes = size * count;
    // The subtraction cannot wrap, because text starts empty and grows only when the piece fits.
    // With a limit of 100 and 70 bytes held, a piece of 30 is taken and one of 31 is refused
    // whole.
    if (bytes > body.limit - body.text->size()) {
        body.tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    body.text->append(data, bytes);
    return bytes;
}

// Rounds up and gives at least 1, because libcurl reads a time-out of 0 as "not set": 0.0002 s
// becomes 1 ms, 2.5 s becomes 2500 ms.
long milliseconds(double seconds) {
    return static_cast<long>(std::clamp(std::ceil(seconds * 1000.0), 1.0, static_cast<double>(LONG_MAX)));
}

// Header names are compared without regard to case. Passing both ends makes names of different
// length unequal instead of reading past the shorter one.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A header that would end the header line early could smuggle in headers or a whole request.
bool validHeader(const std::pair<std::string, std::string>& header) {
    const auto& [name, value] = header;
    // A colon is refused in the name only, where it would move the split between name and value;
    // values such as times or addresses may hold one.
    return !name.empty() && name.find_first_of("\r\n:") == std::string::npos &&
           value.find_first_of("\r\n") == std::string::npos;
}

// Owns one libcurl handle, so every early return in perform() releases it. Create one only after
// the library's fault was found empty, as init is null otherwise, and do not copy it, or the
// handle would be cleaned up twice.
struct EasyHandle {
    CURL* handle = curlLibrary().init();
    ~EasyHandle() { curlLibrary().cleanup(handle); }
};

// Owns the header lines. libcurl uses the list without copying it, so it must outlive the
// transfer; each line's text is copied on append, so temporaries may be passed to add().
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curlLibrary().slistFreeAll(list); }
    bool add(const std::string& line) {
        curl_slist* grown = curlLibrary().slistAppend(list, line.c_str());
        // A failed append leaves the old list as it was. Keeping the old pointer lets the
        // destructor still free it.
        if (grown == nullptr) {
            return false;
        }
        list = grown;
        return true;
    }
};

// Guards the string below; hold it for every use of authoritiesFile().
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

// Does one whole request on the calling thread and reports every failure in the result. The
// request is checked before curlLibrary() is called, so a malformed one does not cause the library
// to be loaded.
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
    const Curl& library = curlLibrary();
    if (!library.fault.empty()) {
        return failure(library.fault);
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
    // Tests whether a body or form is present, not whether it has content: an empty body still
    // turns a GET into a POST.
    const bool hasPayload = request.body || request.form;
    if (request.form) {
        payload = request.form->encoded();
    } else if (request.body) {
        payload = *request.body;
    }
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        // Remembers a Content-Type from the caller, in any case, so that the form's own is not
        // added as a second one.
        hasContentType = hasContentType || sameName(name, "Content-Type");
        // "Name:" would make the library drop the header; "Name;" is its way to send an empty one.
        if (!headers.add(value.empty() ? name + ";" : name + ": " + value)) {
            return failure("out of memory");
        }
    }
    if (request.form && !hasContentType && !headers.add("Content-Type: application/x-www-form-urlencoded")) {
        return failure("out of memory");
    }

    library.setopt(curl, CURLOPT_URL, request.url.c_str());
    library.setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals cannot be used for time-outs off the main thread
    // libcurl writes its detailed message here. The buffer starts zeroed, so an empty one after
    // the transfer means there was none.
    library.setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    library.setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    Body body{&result.body, request.maxBodyBytes};
    library.setopt(curl, CURLOPT_WRITEDATA, &body);
    library.setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves TLS once a request started on it: the body would go out in the clear.
    const bool secure =
        request.url.size() >= 8 &&
        std::equal(request.url.begin(), request.url.begin() + 8, "https://",
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    library.setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    library.setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    library.setopt(curl, CURLOPT_MAXREDIRS, 10L);
    double connectLimit = request.connectTimeoutSeconds;
    if (request.timeoutSeconds > 0) {
        library.setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(request.timeoutSeconds));
        // With limits of 10 s for connecting and 4 s overall, connecting gets 4 s. A connect limit
        // of 0 leaves the option unset, and the overall limit, if there is one, still applies.
        connectLimit = std::min(connectLimit, request.timeoutSeconds);
    }
    if (connectLimit > 0) {
        library.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(connectLimit));
    }
    library.setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    library.setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    library.setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = request.caFile.empty() ? HttpTransfer::trustedAuthorities() : request.caFile;
    if (!caFile.empty()) {
        library.setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        // Clears the library's built-in directory of authorities, which would otherwise be trusted
        // beside the file. The null has a type because setopt takes variable arguments.
        library.setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }

    const std::string& method = hasPayload && request.method == "GET" ? std::string("POST") : request.method;
    if (method == "GET") {
        library.setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        library.setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST") {
            // Replaces only the word in the request line. A PUT with a body is therefore set up
            // like a POST below, and a DELETE without one like a GET.
            library.setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        if (hasPayload || method == "POST") {
            // The size is given because the payload may hold zero bytes. libcurl does not copy the
            // data, so payload must stay unchanged until the transfer ends. A POST without payload
            // sends an empty body.
            library.setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
            library.setopt(curl, CURLOPT_POSTFIELDS, payload.data());
        }
    }

    const CURLcode code = library.perform(curl);
    // Stays 0 when no reply arrived, for instance when connecting failed.
    library.getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // Checked before code, since the stop made by collect() also shows up there as a plain write
    // error. The partial body is dropped.
    if (body.tooLarge) {
        result.body.clear();
        result.error = fmt::format("the reply is larger than {} bytes", request.maxBodyBytes);
        Log::error("HTTP {} failed: {}", method, result.error);
        return result;
    }
    if (code != CURLE_OK) {
        result.error =
            errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(library.errorText(code));
        return result;
    }
    // To libcurl a 404 is a completed transfer, so the status is judged here; 204 and 304 count as
    // ok.
    if (result.status >= 400) {
        result.error = fmt::format("HTTP {}", result.status);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

std::string percentEncode(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

std::string HttpForm::encoded() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        // Works for empty fields too: after the first field out holds at least "=". The field "a
        // b" with value "1&2" gives a%20b=1%262.
        if (!out.empty()) {
            out += '&';
        }
        appendEscaped(out, name);
        out += '=';
        appendEscaped(out, value);
    }
    return out;
}

// Affects requests that have not yet read the path; a transfer already past that point keeps its
// own copy.
void HttpTransfer::setTrustedAuthorities(std::string caFile) {
    std::lock_guard lock(authoritiesMutex);
    authoritiesFile() = std::move(caFile);
}

std::string HttpTransfer::trustedAuthorities() {
    std::lock_guard lock(authoritiesMutex);
    return authoritiesFile();
}

std::shared_ptr<HttpTransfer> HttpTransfer::start(HttpRequest request) {
    auto transfer = std::make_shared<HttpTransfer>();
    // Both callbacks hold the shared pointer, which keeps the transfer alive without the caller.
    // The second turns a fault into a failed result, so that a poller of done() is not left
    // waiting.
    workers::start([transfer, request = std::move(request)] { transfer->run(request); },
                   [transfer](const std::string& fault) {
                       transfer->result_ = failure(fault);
                       transfer->done_.store(true, std::memory_order_release);
                   });
    return transfer;
}

void HttpTransfer::run(const HttpRequest& request) {
    result_ = perform(request);
    // The release store pairs with the acquire load in done(): whoever reads true also sees the
    // finished result_. Nothing may be written to result_ after it.
    done_.store(true, std::memory_order_release);
}

}  // namespace engine
