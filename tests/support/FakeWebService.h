#pragma once
// The maker's web service as this program relies on it, served over HTTPS on a loopback port with a
// throw-away certificate that the process trusts for its lifetime (HttpTransfer::setTrustedAuthorities).
//
// Storage endpoint: keeps one copy per (app id, user id, storage name) with a version. A load answers the
// copy and its version ({"v":0} when there is none); a save that carries the current version is stored
// with the next one and answered {"v":new,"o":1}; a save that carries another version is refused with
// {"v":current,"c":1,"d":copy}. Completed friend-request types of the user are added under "r" and then
// forgotten.
// Friend-request endpoint: records new requests ("d", "i", "c", "a", "u") and completions ("d", "p", "a",
// "u"); once as many invited friends as required have completed a player's request of a type, that type
// is reported to the player through "r". Answers "ok".
//
// A test can script the next answers of an endpoint (any status and body, or no answer at all until the
// client gives up), and hold requests before they are handled until it releases them.

#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/Json.h"
#include "engine/Value.h"
#include "support/TestCertificate.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace testing_support {

class FakeWebService {
public:
    enum class Endpoint { Storage, Requests };

    // An answer given in place of the service's own; the service's state does not change.
    struct Scripted {
        int status = 200;
        std::string body;
        // No answer until the service ends (the client's time-out ends the request first).
        bool hang = false;
        // Only for a request with this field and value (any request when unset).
        std::optional<std::pair<std::string, std::string>> when;
    };

    // One request as it arrived.
    struct Seen {
        Endpoint endpoint;
        std::string contentType;
        std::string body;
        // The decoded fields in the order of the body.
        std::vector<std::pair<std::string, std::string>> fields;

        [[nodiscard]] std::optional<std::string> field(const std::string& name) const {
            for (const auto& [key, value] : fields) {
                if (key == name) {
                    return value;
                }
            }
            return std::nullopt;
        }
        [[nodiscard]] std::vector<std::string> names() const {
            std::vector<std::string> all;
            for (const auto& [key, value] : fields) {
                all.push_back(key);
            }
            return all;
        }
    };

    struct Copy {
        std::string data;
        std::int32_t version = 0;
    };

    struct Ask {
        std::string app;
        std::string user;
        std::string type;
        std::vector<std::string> invited;
        int required = 0;
        std::set<std::string> completedBy;
        bool reported = false;
    };

    FakeWebService() : server(identity.certificate(), identity.privateKey()) {
        authorityFile = engine::files::dataFolder() / fmt::format("web-service-{}.pem", ++instances);
        identity.writeAuthorityFile(authorityFile);
        engine::HttpTransfer::setTrustedAuthorities(authorityFile.string());
        server.Post("/fb_services/fb_storage.php",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        handle(Endpoint::Storage, req, res);
                    });
        server.Post("/fb_services/fb_requests.php",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        handle(Endpoint::Requests, req, res);
                    });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~FakeWebService() {
        {
            std::lock_guard lock(mutex);
            ending = true;
        }
        changed.notify_all();
        server.stop();
        thread.join();
        engine::HttpTransfer::setTrustedAuthorities({});
    }
    FakeWebService(const FakeWebService&) = delete;
    FakeWebService& operator=(const FakeWebService&) = delete;

    [[nodiscard]] std::string host() const { return fmt::format("127.0.0.1:{}", port); }

    // --- Storage state ----------------------------------------------------------------------------------
    void putCopy(const std::string& app, const std::string& user, const std::string& name, std::string data,
                 std::int32_t version) {
        std::lock_guard lock(mutex);
        copies[{app, user, name}] = Copy{std::move(data), version};
    }
    [[nodiscard]] std::optional<Copy> copy(const std::string& app, const std::string& user,
                                           const std::string& name) const {
        std::lock_guard lock(mutex);
        auto found = copies.find({app, user, name});
        return found == copies.end() ? std::nullopt : std::optional<Copy>(found->second);
    }

    // --- Friend requests --------------------------------------------------------------------------------
    [[nodiscard]] std::vector<Ask> asks() const {
        std::lock_guard lock(mutex);
        return askList;
    }
    // A type completed for user, reported with the user's next storage reply.
    void reportCompleted(const std::string& user, const std::string& type) {
        std::lock_guard lock(mutex);
        completedFor[user].push_back(type);
    }

    // --- What arrived -----------------------------------------------------------------------------------
    [[nodiscard]] std::vector<Seen> seen(Endpoint endpoint) const {
        std::lock_guard lock(mutex);
        std::vector<Seen> found;
        std::copy_if(requests.begin(), requests.end(), std::back_inserter(found),
                     [&](const Seen& s) { return s.endpoint == endpoint; });
        return found;
    }
    [[nodiscard]] std::size_t count(Endpoint endpoint) const { return seen(endpoint).size(); }
    // Every body that arrived, for checks of what must never be sent or logged.
    [[nodiscard]] std::vector<std::string> bodies() const {
        std::lock_guard lock(mutex);
        std::vector<std::string> all;
        for (const Seen& s : requests) {
            all.push_back(s.body);
        }
        return all;
    }

    // --- Faults -----------------------------------------------------------------------------------------
    void script(Endpoint endpoint, Scripted reply) {
        std::lock_guard lock(mutex);
        scripted[endpoint].push_back(std::move(reply));
    }
    // The next request of the endpoint (with the field and value, when given) waits, before it is handled,
    // until release().
    void holdNext(Endpoint endpoint, std::optional<std::pair<std::string, std::string>> when = std::nullopt) {
        std::lock_guard lock(mutex);
        holdsAsked[endpoint].push_back(std::move(when));
    }
    [[nodiscard]] int held() const {
        std::lock_guard lock(mutex);
        return holding;
    }
    // Lets every held request go on; hung ones stay hung.
    void release() {
        {
            std::lock_guard lock(mutex);
            ++releases;
        }
        changed.notify_all();
    }

private:
    using Key = std::tuple<std::string, std::string, std::string>;

    static std::string percentDecoded(const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }
    static std::vector<std::pair<std::string, std::string>> fieldsOf(const std::string& body) {
        std::vector<std::pair<std::string, std::string>> fields;
        std::size_t start = 0;
        while (start <= body.size() && !body.empty()) {
            const std::size_t end = std::min(body.find('&', start), body.size());
            const std::string pair = body.substr(start, end - start);
            const std::size_t equals = pair.find('=');
            fields.emplace_back(
                percentDecoded(pair.substr(0, equals)),
                equals == std::string::npos ? std::string() : percentDecoded(pair.substr(equals + 1)));
            start = end + 1;
        }
        return fields;
    }
    static std::vector<std::string> split(const std::string& text) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = text.find(',', start);
            parts.push_back(text.substr(start, comma - start));
            if (comma == std::string::npos) {
                return parts;
            }
            start = comma + 1;
        }
    }

    void handle(Endpoint endpoint, const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex);
        Seen& arrived = requests.emplace_back();
        arrived.endpoint = endpoint;
        arrived.contentType = req.get_header_value("Content-Type");
        arrived.body = req.body;
        arrived.fields = fieldsOf(req.body);
        const Seen s = arrived;
        const auto applies = [&](const std::optional<std::pair<std::string, std::string>>& when) {
            return !when || s.field(when->first) == when->second;
        };
        std::deque<std::optional<std::pair<std::string, std::string>>>& holds = holdsAsked[endpoint];
        if (auto hold = std::find_if(holds.begin(), holds.end(), applies); hold != holds.end()) {
            holds.erase(hold);
            ++holding;
            const int released = releases;
            changed.wait(lock, [&] { return ending || releases != released; });
            --holding;
        }
        std::deque<Scripted>& replies = scripted[endpoint];
        if (auto found = std::find_if(replies.begin(), replies.end(),
                                      [&](const Scripted& reply) { return applies(reply.when); });
            found != replies.end()) {
            const Scripted reply = *found;
            replies.erase(found);
            if (reply.hang) {
                changed.wait(lock, [&] { return ending; });
                return;
            }
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
            return;
        }
        if (endpoint == Endpoint::Storage) {
            res.set_content(answerStorage(s), "application/json");
        } else {
            answerRequests(s);
            res.set_content("ok", "text/plain");
        }
    }

    std::string answerStorage(const Seen& s) {
        const Key key{s.field("a").value_or(""), s.field("u").value_or(""), s.field("n").value_or("")};
        engine::Map reply;
        auto found = copies.find(key);
        const std::int32_t current = found == copies.end() ? 0 : found->second.version;
        if (const std::optional<std::string> data = s.field("d")) {
            const std::int32_t version = std::stoi(s.field("v").value_or("-1"));
            if (version == current) {
                copies[key] = Copy{*data, current + 1};
                reply.set("v", current + 1);
                reply.set("o", 1);
            } else {
                reply.set("v", current);
                reply.set("c", 1);
                if (found != copies.end()) {
                    reply.set("d", found->second.data);
                }
            }
        } else {
            reply.set("v", current);
            if (found != copies.end()) {
                reply.set("d", found->second.data);
            }
        }
        std::vector<std::string>& completed = completedFor[std::get<1>(key)];
        if (!completed.empty()) {
            reply.set("r", fmt::format("{}", fmt::join(completed, ",")));
            completed.clear();
        }
        return engine::json::write(engine::Value(reply));
    }

    void answerRequests(const Seen& s) {
        const std::string user = s.field("u").value_or("");
        const std::string type = s.field("d").value_or("");
        if (const std::optional<std::string> invited = s.field("i")) {
            askList.push_back(Ask{s.field("a").value_or(""),
                                  user,
                                  type,
                                  split(*invited),
                                  std::stoi(s.field("c").value_or("0")),
                                  {},
                                  false});
            return;
        }
        for (const std::string& asker : split(s.field("p").value_or(""))) {
            for (Ask& ask : askList) {
                if (ask.user != asker || ask.type != type ||
                    std::find(ask.invited.begin(), ask.invited.end(), user) == ask.invited.end()) {
                    continue;
                }
                ask.completedBy.insert(user);
                if (!ask.reported && static_cast<int>(ask.completedBy.size()) >= ask.required) {
                    ask.reported = true;
                    completedFor[asker].push_back(type);
                }
            }
        }
    }

    inline static int instances = 0;
    TestCertificate identity;
    std::filesystem::path authorityFile;
    httplib::SSLServer server;
    int port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool ending = false;
    std::map<Key, Copy> copies;
    std::vector<Ask> askList;
    std::map<std::string, std::vector<std::string>> completedFor;
    std::vector<Seen> requests;
    std::map<Endpoint, std::deque<Scripted>> scripted;
    std::map<Endpoint, std::deque<std::optional<std::pair<std::string, std::string>>>> holdsAsked;
    int holding = 0;
    int releases = 0;
};

}  // namespace testing_support
