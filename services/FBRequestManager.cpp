/*
 * Carries friend requests between Facebook, the game's callbacks, the stored map and the request
 * service. Incoming data is either parsed at once or parked until setOnRequestCB supplies the
 * matching callback, and parsing then sorts it by whether its type has reached the target.
 * Outgoing forms all end in serverReq, whose answer may come before the call returns or much
 * later, so the callers set up their shared state before posting and hold a weak token to detect a
 * destroyed manager. checkCompletedRequests drives the later completions: it first retries the
 * owed ones, then posts one batch from the store, which onCheckReply settles after the last
 * answer.
 */
#include "services/FBRequestManager.h"

#include "engine/Log.h"
#include "services/BaseCore.h"
#include "services/bridge/Misc.h"
#include "services/storage/FBStorageProvider.h"
#include "services/storage/FBStorageRequest.h"
#include "services/storage/Storage2.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <stdexcept>

namespace services {
namespace {

// An empty list gives an empty string, and ids "12" and "7" give "12,7". Ids are not escaped, so
// one containing a comma would read as two.
std::string joined(const std::vector<std::string>& ids) {
    return fmt::format("{}", fmt::join(ids, ","));
}

// Groups requests by type, types in order of first arrival, requests in arrival order.
using Groups = std::vector<std::pair<std::string, std::vector<FBRequestData>>>;

// Types arriving as help, gift, help become two groups: help with the first and third request,
// then gift with the second.
void addTo(Groups& groups, const std::string& type, const FBRequestData& request) {
    auto found =
        std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == type; });
    if (found == groups.end()) {
        groups.emplace_back(type, std::vector<FBRequestData>{request});
    } else {
        found->second.push_back(request);
    }
}

}  // namespace

FBRequestManager::FBRequestManager(BaseCore& baseCore, Misc& miscComp)
    : FBRequestManager(baseCore, miscComp, FBStorageProvider::configuredHost()) {}

FBRequestManager::FBRequestManager(BaseCore& baseCore, Misc& miscComp, std::string serviceHost)
    : core(baseCore), misc(miscComp), host(std::move(serviceHost)) {}

FBRequestManager& FBRequestManager::of(BaseCore& baseCore) {
    // The pointer form of dynamic_cast yields null on a mismatch, which lets the error below name
    // the cause instead of surfacing as std::bad_cast.
    auto* manager = dynamic_cast<FBRequestManager*>(&baseCore.getFBRequestManager());
    if (manager == nullptr) {
        throw std::logic_error("The facade's friend-request handler is not an FBRequestManager");
    }
    return *manager;
}

// --- Callbacks and held data
// ---------------------------------------------------------------------------------

void FBRequestManager::setOnRequestCB(Storage2& storage, FriendRequestCB friendRequest,
                                      RequestTypeCompletedCB typeCompleted, IsReqCompletedCB isCompleted,
                                      GivePrizeCB givePrize) {
    // The storage is kept as a plain pointer, so it must outlive its use here. It and all four
    // callbacks are assigned before the replay below, because parsing held requests consults
    // isReqCompletedCB and stores through st.
    st = &storage;
    onFriendRequestCB = std::move(friendRequest);
    onRequestTypeCompleted = std::move(typeCompleted);
    isReqCompletedCB = std::move(isCompleted);
    onReqTargetReachedGiveLocalPrice = std::move(givePrize);
    if (tmpReqData && onFriendRequestCB) {
        // The list is moved to a local and the optional reset before parsing, since a moved-from
        // optional still counts as holding a value. A callback that calls back into setOnRequestCB
        // therefore cannot replay the same requests.
        const std::vector<FBRequestData> held = std::move(*tmpReqData);
        tmpReqData.reset();
        parseRequestData(held);
    }
    if (tmpReqCompleted && onRequestTypeCompleted) {
        const std::vector<std::string> held = std::move(*tmpReqCompleted);
        tmpReqCompleted.reset();
        // Each held text is parsed by itself, so two held reports give two calls of
        // onRequestTypeCompleted, in arrival order.
        for (const std::string& text : held) {
            parseCompletedRequests(text);
        }
    }
}

void FBRequestManager::handleRequestData(const std::vector<FBRequestData>& reqData) {
    if (onFriendRequestCB) {
        tmpReqData.reset();
        parseRequestData(reqData);
        return;
    }
    // Requests are deleted from Facebook as soon as they are handed over, so a list held earlier must not
    // be dropped for a later one.
    if (!tmpReqData) {
        tmpReqData.emplace();
    }
    for (const FBRequestData& request : reqData) {
        // The search covers the entries just added too, so a repeat inside one delivery is also
        // dropped: ids 1, 1, 2 leave 1 and 2.
        const bool known =
            std::any_of(tmpReqData->begin(), tmpReqData->end(),
                        [&](const FBRequestData& held) { return held.reqId == request.reqId; });
        if (!known) {
            tmpReqData->push_back(request);
        }
    }
}

void FBRequestManager::handleRequestsCompleted(const std::string& requestsCompleted) {
    if (onRequestTypeCompleted) {
        parseCompletedRequests(requestsCompleted);
        return;
    }
    if (!tmpReqCompleted) {
        tmpReqCompleted.emplace();
    }
    tmpReqCompleted->push_back(requestsCompleted);
}

// --- Incoming requests and completed types
// -------------------------------------------------------------------

void FBRequestManager::parseRequestData(const std::vector<FBRequestData>& reqData) {
    Groups reached;
    Groups open;
    for (const FBRequestData& request : reqData) {
        // A request without data has no type to store or complete, so it bypasses both groups and
        // is shown before any typed request of the same delivery.
        if (!request.data) {
            if (onFriendRequestCB) {
                onFriendRequestCB(request);
            }
            continue;
        }
        const std::string& type = *request.data;
        // Without isReqCompletedCB every type counts as open. The callback is asked once per
        // request, not once per type.
        addTo(isReqCompletedCB && isReqCompletedCB(type) ? reached : open, type, request);
    }
    for (const auto& [type, requests] : reached) {
        std::vector<std::string> senders;
        for (const FBRequestData& request : requests) {
            senders.push_back(request.fromId);
        }
        // Not shown and no prize: the target was reached before the request arrived.
        const std::string users = joined(senders);
        std::weak_ptr<int> token = alive;
        // The reply may arrive after this loop has ended, so type and users are captured by value.
        // The token is tested before owedCompletions is touched, because by then the manager may
        // be gone.
        completeRequestForUsers(type, users, [this, token, type = type, users](bool ok) {
            if (!ok && token.lock()) {
                owedCompletions.emplace_back(type, users);
            }
        });
    }
    // With no storage set, open requests are still shown further down, but nothing is saved.
    if (!open.empty() && st != nullptr) {
        FBRequestStore store = getReqStorage();
        bool added = false;
        for (const auto& [type, requests] : open) {
            for (const FBRequestData& request : requests) {
                // saveReqData stands left of || so that it runs for every request; the other way
                // round, the first new sender would stop all later ones from being saved.
                added = store.saveReqData(type, request.fromId) || added;
            }
        }
        // When every sender was already stored, neither a write nor a commit takes place.
        if (added) {
            putReqStorage(store);
            st->commit();
        }
    }
    // Shown only after the commit, so a callback that reads the store already finds these senders.
    // The order is by group: arrivals A1, B1, A2 are shown as A1, A2, B1.
    for (const auto& [type, requests] : open) {
        for (const FBRequestData& request : requests) {
            if (onFriendRequestCB) {
                onFriendRequestCB(request);
            }
        }
    }
}

void FBRequestManager::parseCompletedRequests(const std::string& requestsCompleted) {
    std::vector<std::string> types;
    std::string_view rest = requestsCompleted;
    while (true) {
        const std::size_t comma = rest.find(',');
        // When no comma is left, the length is npos and substr takes the whole remainder. "a,,b"
        // gives "a", "" and "b", and an empty text gives one empty piece, not an empty list.
        types.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    if (onRequestTypeCompleted) {
        onRequestTypeCompleted(types);
    }
}

// --- Asking friends and completing
// ---------------------------------------------------------------------------

void FBRequestManager::requestFromFriends(const std::string& reqData, std::int32_t requiredUsers,
                                          const std::optional<std::string>& requestSelfTitle,
                                          const std::optional<std::string>& reqText, ResultCB cb) {
    if (!misc.isFBLoggedIn(true, false)) {
        if (cb) {
            cb(false);
        }
        return;
    }
    std::weak_ptr<int> token = alive;
    misc.fbRequest(requestSelfTitle, Misc::FB_REQ_TYPE::NONE, reqText, std::nullopt,
                   Misc::FB_REQ_FILTER::NONE, std::nullopt, reqData,
                   [this, token, reqData, requiredUsers, cb](std::optional<std::string> requestId,
                                                             std::optional<std::vector<std::string>> invited,
                                                             std::optional<std::string>) {
                       // If the manager was destroyed while the Facebook dialog was open, nothing
                       // is registered and cb is not called at all.
                       if (!token.lock()) {
                           return;
                       }
                       // Without a request id the request counts as not sent, so the service is
                       // not told about it.
                       if (!requestId) {
                           if (cb) {
                               cb(false);
                           }
                           return;
                       }
                       engine::HttpForm form;
                       form.addField("d", reqData);
                       form.addField("i", joined(invited.value_or(std::vector<std::string>{})));
                       form.addField("c", std::to_string(requiredUsers));
                       serverReq(std::move(form), cb);
                   });
}

void FBRequestManager::checkCompletedRequests() {
    // Runs before the early return, as owed completions need neither the storage nor the game's
    // callbacks.
    postOwedCompletions();
    if (!isReqCompletedCB || st == nullptr) {
        return;
    }
    FBRequestStore store = getReqStorage();
    auto check = std::make_shared<Check>();
    for (const std::string& type : store.types()) {
        // A type still in flight is skipped because its ids remain in the store until its own
        // check ends; posting it again could earn a second prize for the same friends.
        if (inFlight.contains(type) || !isReqCompletedCB(type)) {
            continue;
        }
        std::vector<std::string> ids = store.getReqUserIds(type);
        if (ids.empty()) {
            // Nobody to complete for: posting would earn a prize for no friend's request.
            continue;
        }
        check->posted.emplace_back(type, std::move(ids));
    }
    if (check->posted.empty()) {
        return;
    }
    check->sent = check->posted.size();
    // Marked before any post, because a failed post can answer at once. If that ended the check
    // first, types marked afterwards would stay in flight and be skipped by later checks.
    for (const auto& [type, ids] : check->posted) {
        inFlight.insert(type);
    }
    std::weak_ptr<int> token = alive;
    // The list is complete before the first post, so an answer given at once cannot end the check early.
    for (std::size_t i = 0; i < check->posted.size(); ++i) {
        // Each reply carries its index into posted, and the shared pointer keeps the batch alive
        // until the last reply has run.
        completeRequestForUsers(check->posted[i].first, joined(check->posted[i].second),
                                [this, token, check, i](bool ok) {
                                    if (token.lock()) {
                                        onCheckReply(check, i, ok);
                                    }
                                });
    }
}

void FBRequestManager::onCheckReply(const std::shared_ptr<Check>& check, std::size_t which, bool ok) {
    ++check->answered;
    if (ok) {
        check->accepted.push_back(which);
    }
    // Failures count as answers too. With three types posted and the second refused, the third
    // answer lets the check go on with accepted holding 0 and 2.
    if (check->answered != check->sent) {
        return;
    }
    // Released for refused types as well, and before the early return, so that the next check can
    // post them again.
    for (const auto& [type, ids] : check->posted) {
        inFlight.erase(type);
    }
    if (check->accepted.empty() || st == nullptr) {
        return;
    }
    // Only the ids that were posted are removed: a request of the same type that arrived meanwhile still
    // waits for its own completion.
    FBRequestStore store = getReqStorage();
    for (const std::size_t index : check->accepted) {
        store.removeUsers(check->posted[index].first, check->posted[index].second);
    }
    // The shortened store is put back before the prizes are given, so a prize callback that
    // commits the storage saves the removal too.
    putReqStorage(store);
    for (const std::size_t index : check->accepted) {
        if (onReqTargetReachedGiveLocalPrice) {
            onReqTargetReachedGiveLocalPrice(check->posted[index].first);
        }
    }
    st->commit();
}

void FBRequestManager::postOwedCompletions() {
    // The list is emptied before posting because a post that fails at once appends to
    // owedCompletions; looping over the member itself would then invalidate the iteration.
    std::vector<std::pair<std::string, std::string>> owed = std::move(owedCompletions);
    owedCompletions.clear();
    std::weak_ptr<int> token = alive;
    for (auto& [type, users] : owed) {
        completeRequestForUsers(type, users, [this, token, type = type, users = users](bool ok) {
            if (!ok && token.lock()) {
                owedCompletions.emplace_back(type, users);
            }
        });
    }
}

void FBRequestManager::completeRequestForUsers(const std::string& reqData, const std::string& users,
                                               ResultCB cb) {
    engine::HttpForm form;
    form.addField("d", reqData);
    form.addField("p", users);
    serverReq(std::move(form), std::move(cb));
}

void FBRequestManager::serverReq(engine::HttpForm form, ResultCB cb) {
    const std::optional<FBLoginData>& login = misc.getLastFBLoginData();
    const std::optional<UserInfo> profile = misc.getFBUserProfile();
    // Each missing part ends in cb(false) before this function returns. The missing host is logged
    // once per manager, while a missing login or profile is not logged.
    if (!login || !login->isLoginOK() || !login->appId || !profile || host.empty()) {
        if (host.empty() && !reportedNoService) {
            reportedNoService = true;
            engine::Log::warning("Friend requests: no service host is set; nothing is posted");
        }
        if (cb) {
            cb(false);
        }
        return;
    }
    form.addField("a", *login->appId);
    form.addField("u", profile->id);
    // Captures only cb and not this, so the reply itself is harmless after the manager is
    // destroyed; callbacks that use the manager must check their own token.
    NComm::WWWResult onResult = [cb](std::optional<std::string> body, std::optional<std::string> error) {
        const bool ok = !error && body && !body->empty();
        if (!ok) {
            engine::Log::warning("Friend-request post failed: {}",
                                 error ? *error : std::string("empty reply"));
        }
        if (cb) {
            cb(ok);
        }
    };
    try {
        core.wwwRequest(FBStorageRequest::url(host, REQUESTS_PATH), std::move(form), std::move(onResult));
    } catch (const std::exception& error) {
        // A bridge that cannot send (no receiver object for HTTP) fails like the network.
        engine::Log::warning("Friend-request post failed: not sent: {}", error.what());
        // cb is still usable here, because onResult captured a copy and only onResult was moved
        // into the call.
        if (cb) {
            cb(false);
        }
    }
}

// --- The store
// -----------------------------------------------------------------------------------------------

void FBRequestManager::mergeData(const engine::Map& newData) {
    FBRequestStore store = getReqStorage();
    store.merge(newData,
                [this](const std::string& type) { return isReqCompletedCB && isReqCompletedCB(type); });
    putReqStorage(store);
}

bool FBRequestManager::saveReqData(const std::string& reqData, const std::string& fromId) {
    FBRequestStore store = getReqStorage();
    const bool added = store.saveReqData(reqData, fromId);
    putReqStorage(store);
    return added;
}

std::vector<std::string> FBRequestManager::getReqUserIds(const std::string& reqData) {
    FBRequestStore store = getReqStorage();
    std::vector<std::string> ids = store.getReqUserIds(reqData);
    putReqStorage(store);
    return ids;
}

FBRequestStore FBRequestManager::getReqStorage() {
    // The parsing and checking paths test st beforehand and skip the store, whereas mergeData,
    // saveReqData and getReqUserIds let this exception reach their caller.
    if (st == nullptr) {
        throw std::logic_error("Friend-request store used before setOnRequestCB");
    }
    const engine::Value value = st->get(PREF_REQ_STORAGE, engine::Value());
    if (value.isNull()) {
        st->set(PREF_REQ_STORAGE, engine::Map());
        return FBRequestStore();
    }
    return FBRequestStore(value);
}

void FBRequestManager::putReqStorage(const FBRequestStore& store) {
    // Replaces the value in the storage without committing it, so callers that need it saved must
    // call commit afterwards.
    st->set(PREF_REQ_STORAGE, store.data());
}

}  // namespace services
