#pragma once
// FBRequestManager: the game's Facebook friend requests that ask friends for help. A player asks friends
// with a request type; each friend who receives it must reach a target in their own game; when they do,
// their device reports the completion to the maker's friend-request service, which tells the asking player
// through the web storage replies (FBStorageProvider), and the friend receives a prize.
//
// The manager keeps, in the game storage under "rst" (FBRequestStore), which friends' requests this player
// has received and not yet completed; posts new requests and completions to the service; passes incoming
// requests and completed types to the game core; and merges its store when the progress storage meets a
// conflicting version. Request data and completed types that arrive before the game core has registered
// its callbacks are held and replayed then.
//
// A prize is given once per completion the service accepted, together with the removal of the completed
// requests from the store, so that a commit can never save one without the other; a type whose
// completion is still being posted is not posted again. Main thread only.

#include "engine/Http.h"
#include "services/FBRequestHandler.h"
#include "services/FBRequestStore.h"
#include "services/bridge/MiscTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

class BaseCore;
class Misc;
class Storage2;

class FBRequestManager : public FBRequestHandler {
public:
    static constexpr const char* PREF_REQ_STORAGE = "rst";
    static constexpr std::string_view REQUESTS_PATH = "/fb_services/fb_requests.php";

    using FriendRequestCB = std::function<void(const FBRequestData& request)>;
    using RequestTypeCompletedCB = std::function<void(const std::vector<std::string>& types)>;
    using IsReqCompletedCB = std::function<bool(const std::string& type)>;
    using GivePrizeCB = std::function<void(const std::string& type)>;
    using ResultCB = std::function<void(bool ok)>;

    // The service host of the build's settings (see FBStorageProvider::HOST_SETTING).
    FBRequestManager(BaseCore& core, Misc& misc);
    // host: the friend-request service's host (with ":port" when needed); empty: nothing is ever posted.
    FBRequestManager(BaseCore& core, Misc& misc, std::string host);
    FBRequestManager(const FBRequestManager&) = delete;
    FBRequestManager& operator=(const FBRequestManager&) = delete;
    ~FBRequestManager() override = default;

    // The facade's manager (BaseCore::getFBRequestManager); std::logic_error when the facade was given
    // another kind of handler.
    static FBRequestManager& of(BaseCore& core);

    // The game core's callbacks and storage; replays what was held for them.
    void setOnRequestCB(Storage2& st, FriendRequestCB onFriendRequestCB,
                        RequestTypeCompletedCB onRequestTypeCompleted, IsReqCompletedCB isReqCompletedCB,
                        GivePrizeCB onReqTargetReachedGiveLocalPrice);
    // Incoming requests: parsed now when the game core's handler is set, else held with those held before
    // (a request id already held is not held twice).
    void handleRequestData(const std::vector<FBRequestData>& reqData) override;
    // Completed types reported for this player: parsed now when the game core's handler is set, else held
    // with the texts held before.
    void handleRequestsCompleted(const std::string& requestsCompleted) override;
    [[nodiscard]] bool hasFriendRequestCB() const { return static_cast<bool>(onFriendRequestCB); }
    [[nodiscard]] bool hasRequestTypeCompletedCB() const { return static_cast<bool>(onRequestTypeCompleted); }

    // Sorts incoming requests: untyped ones go to the game at once; a type whose target is already reached
    // is completed with the service and not shown; open ones are stored (each sender once, one commit) and
    // shown, duplicates included.
    void parseRequestData(const std::vector<FBRequestData>& reqData);
    // onRequestTypeCompleted(the text split at every ","; empty pieces stay).
    void parseCompletedRequests(const std::string& requestsCompleted);

    // Sends a Facebook request and registers it with the service; cb(false) without a Facebook login that
    // has a user id and the friends permission.
    void requestFromFriends(const std::string& reqData, std::int32_t requiredUsers,
                            const std::optional<std::string>& requestSelfTitle,
                            const std::optional<std::string>& reqText, ResultCB cb);
    // Posts a completion for every stored type whose target is reached; accepted ones are removed from the
    // store and rewarded once every reply of this check has arrived.
    void checkCompletedRequests();
    // Posts the completion form ("d" reqData, "p" users).
    void completeRequestForUsers(const std::string& reqData, const std::string& users, ResultCB cb);
    // Adds "a" (app id) and "u" (user id), posts the form, and calls cb with whether the service took it
    // (no transport error and a non-empty body); cb(false) at once without a Facebook login that carries
    // a user id.
    void serverReq(engine::HttpForm form, ResultCB cb);

    // Merges another version's store into the local one; types already reached are left out. Nothing is
    // committed: the conflict handling saves the merged document.
    void mergeData(const engine::Map& newData);
    // Adds fromId under reqData in the store (not committed); false when it was there.
    bool saveReqData(const std::string& reqData, const std::string& fromId);
    std::vector<std::string> getReqUserIds(const std::string& reqData);
    // The store under "rst"; an absent one is set as an empty map (not committed). A value of another kind
    // is an engine::TypeError.
    FBRequestStore getReqStorage();

private:
    // One run of checkCompletedRequests: the prizes wait until every reply has arrived.
    struct Check {
        std::size_t sent = 0;
        std::size_t answered = 0;
        std::vector<std::pair<std::string, std::vector<std::string>>> posted;
        std::vector<std::size_t> accepted;
    };
    void onCheckReply(const std::shared_ptr<Check>& check, std::size_t which, bool ok);
    void putReqStorage(const FBRequestStore& store);
    void postOwedCompletions();

    BaseCore& core;
    Misc& misc;
    std::string host;
    FriendRequestCB onFriendRequestCB;
    RequestTypeCompletedCB onRequestTypeCompleted;
    std::optional<std::vector<FBRequestData>> tmpReqData;
    std::optional<std::vector<std::string>> tmpReqCompleted;
    IsReqCompletedCB isReqCompletedCB;
    Storage2* st = nullptr;
    GivePrizeCB onReqTargetReachedGiveLocalPrice;

    // Types whose completion is being posted by a check that has not ended.
    std::set<std::string> inFlight;
    // Completions of requests whose target was reached when they arrived, whose post failed: asked again at
    // the next check (the requests are gone from Facebook, so this is the friend's only credit).
    std::vector<std::pair<std::string, std::string>> owedCompletions;
    bool reportedNoService = false;
    // Replies and Facebook results outlive nothing: they hold this weakly.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace services
