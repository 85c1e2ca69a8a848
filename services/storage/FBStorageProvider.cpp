/*
 * Keeps a copy of the storage's document at a web service for the Facebook user who is logged in.
 * A login change drops the held copy, makes earlier work stale and starts a load; the version in
 * the load reply is what later saves send along. Loads and saves both go through post, which turns
 * a network failure, an unreadable reply or a good one into an Outcome, and failures lead to a
 * delayed retry. Replies and timers act only if their index is still current and their user still
 * logged in. init must run first, as requests go out through core.
 */
#include "services/storage/FBStorageProvider.h"

#include "engine/Log.h"
#include "services/BaseCore.h"
#include "services/Settings.h"
#include "services/bridge/BGTask.h"
#include "services/bridge/Misc.h"
#include "services/bridge/ThreadBehaviour.h"
#include "services/storage/FBStorageRequest.h"

#include <utility>

namespace services {

std::string FBStorageProvider::configuredHost() {
    // A missing setting gives an empty host, which hasService treats as having no service, so
    // loads and saves then end without a request.
    const Settings& settings = Settings::build();
    return settings.has(HOST_SETTING) ? settings.text(HOST_SETTING) : std::string();
}

FBStorageProvider::FBStorageProvider() : FBStorageProvider(configuredHost()) {}

FBStorageProvider::FBStorageProvider(std::string serviceHost) : host(std::move(serviceHost)) {}

void FBStorageProvider::init(BaseCore& baseCore, DataCallback onDataUpdated, std::string storageName) {
    BaseStorageProvider::init(baseCore, std::move(onDataUpdated), std::move(storageName));
    core = &baseCore;
    // The login callback may be called after this provider is gone, so it holds only a weak token
    // and checks it before touching this.
    std::weak_ptr<int> token = alive;
    core->getMisc().addFBLoginCB(
        [this, token](const FBLoginData& login) {
            if (token.lock()) {
                onFBLogin(login);
            }
        },
        {}, {}, {});
}

void FBStorageProvider::onFBLogin(const FBLoginData& login) {
    // Only a change of user id goes further. With user "7" held, a login of "7" does nothing, "8"
    // switches the user, and a login without an id clears it. Diverted logins are ignored
    // altogether.
    if (login.isDiverted) {
        return;
    }
    // Stored before onFBUserChanged, because the load started there needs it at once. An app id
    // already held is not replaced by later logins.
    if (!appId && login.userId) {
        appId = login.appId;
    }
    if (fbUser) {
        if (!login.userId) {
            onFBUserChanged(std::nullopt);
        } else if (*login.userId != fbUser->id) {
            onFBUserChanged(login.userId);
        }
    } else if (login.userId) {
        onFBUserChanged(login.userId);
    }
}

void FBStorageProvider::onFBUserChanged(const std::optional<std::string>& uId) {
    fbUser = uId ? std::optional<UserInfo>(UserInfo(*uId, std::nullopt, std::nullopt)) : std::nullopt;
    initialDataLoaded = false;
    sData.reset();
    // Raised before the load below, which captures the current index; replies and retry timers of
    // earlier loads then no longer match.
    dataLoadIndex.raise();
    // Saves of the previous user are stale too, also when the same user logs in again before they end.
    dataSaveIndex.raise();
    // The new user starts with fresh retry counts, even if retries for the previous one had been
    // given up.
    saveRetry.reset();
    loadRetry.reset();
    if (fbUser) {
        loadServerData(*fbUser);
    }
}

void FBStorageProvider::setNewData(const std::optional<UserInfo>& uInfo, std::string data) {
    static_cast<void>(uInfo);
    sData = std::move(data);
    // Replies and retry timers of older saves become stale here, so an old failure cannot trigger
    // another post once this copy has its own. Without a Facebook user the copy is only held.
    dataSaveIndex.raise();
    if (fbUser) {
        saveServerData(*fbUser);
    }
}

void FBStorageProvider::setMainUser(std::optional<UserInfo> user, bool hasDataChange) {
    BaseStorageProvider::setMainUser(std::move(user), hasDataChange);
    // The held copy is handed over again because the main user's data changed. Before the first
    // load there is no server data to pass on; storageManageServerData sends it when it arrives.
    if (hasDataChange && initialDataLoaded) {
        sendNewData(sData);
    }
}

// --- Requests
// ------------------------------------------------------------------------------------------------

bool FBStorageProvider::hasService() {
    // The warning is logged once per provider, though each load and save asks here.
    if (host.empty() && !reportedNoService) {
        reportedNoService = true;
        engine::Log::warning("Web storage: no service host is set; the Facebook copy is not kept");
    }
    return !host.empty();
}

void FBStorageProvider::post(std::string body, std::function<void(Outcome)> onReply) {
    std::weak_ptr<int> token = alive;
    // Shared, since the network callback, the worker's two endings and the catch below all need
    // the same reply handler. The token check drops the outcome if the provider has gone
    // meanwhile.
    auto deliver = std::make_shared<std::function<void(Outcome)>>(
        [token, onReply = std::move(onReply)](Outcome outcome) {
            if (token.lock()) {
                onReply(std::move(outcome));
            }
        });
    NComm::WWWResult onResult = [deliver](std::optional<std::string> bytes,
                                          std::optional<std::string> error) {
        // An empty body counts as a transport failure, not as a refused reply, so it is retried as
        // Failure::Transport.
        if (error || !bytes || bytes->empty()) {
            if (error) {
                engine::Log::warning("Web storage request failed: {}", *error);
            } else {
                engine::Log::warning("Web storage request failed: empty reply");
            }
            (*deliver)(Outcome{true, {}});
            return;
        }
        // Decoding runs on a worker thread; its result comes back through the main-thread queue.
        BGTask::Run(
            [deliver, bytes = std::move(*bytes)] {
                Reply::Decoded decoded = Reply::decode(bytes);
                ThreadBehaviour::run([deliver, decoded = std::move(decoded)]() mutable {
                    (*deliver)(Outcome{false, std::move(decoded)});
                });
            },
            [deliver](const std::string&) {
                // A failed decode task is reported as an undecodable reply, so the caller still
                // gets an outcome and counts the failure.
                ThreadBehaviour::run([deliver] {
                    (*deliver)(Outcome{false, Reply::Decoded{Reply::Fault::NotAnObject, std::nullopt}});
                });
            });
    };
    // If sending throws, the handler runs before post returns, unlike the other endings, so
    // callers must have their state ready before they call post.
    try {
        core->wwwRequest(FBStorageRequest::url(host, FBStorageRequest::PATH), std::move(body),
                         FBStorageRequest::headers(), std::move(onResult));
    } catch (const std::exception& error) {
        // A bridge that cannot send (no receiver object for HTTP) fails like the network.
        engine::Log::warning("Web storage request failed: not sent: {}", error.what());
        (*deliver)(Outcome{true, {}});
    }
}

// --- Load
// ----------------------------------------------------------------------------------------------------

void FBStorageProvider::loadServerData(const UserInfo& uInfo) {
    // Without a host no retry is planned either, and initialDataLoaded stays false.
    if (!hasService()) {
        return;
    }
    if (!appId) {
        // Not expected: the app id comes with the login that brought the user.
        engine::Log::warning("Web storage: no Facebook app id; the load is asked again later");
        retryLoad(uInfo, RequestRetry::Failure::Transport);
        return;
    }
    const std::int32_t index = dataLoadIndex.current();
    const FBStorageRequest form{*appId, uInfo.id, getName()};
    post(form.loadBody(), [this, index, uInfo](Outcome outcome) {
        // Both checks are needed: when the same user logs out and in again, isUserOK holds but the
        // index has moved on, and the new login has started its own load.
        if (!dataLoadIndex.isCurrent(index) || !isUserOK(uInfo)) {
            engine::Log::debug("Web storage: a load reply for an earlier Facebook user is dropped");
            // The same user logged in again meanwhile: the completed requests are still this user's, and
            // the service does not repeat them.
            if (isUserOK(uInfo) && outcome.decoded.reply && outcome.decoded.reply->requestsCompleted) {
                onRequestsCompleted(*outcome.decoded.reply->requestsCompleted);
            }
            return;
        }
        if (outcome.transportFailed) {
            retryLoad(uInfo, RequestRetry::Failure::Transport);
            return;
        }
        // A reply that arrived but could not be decoded is Failure::Counted, kept apart from
        // network trouble, which is Failure::Transport.
        if (!outcome.decoded.reply) {
            engine::Log::warning("Web storage load reply refused: {}",
                                 Reply::describe(outcome.decoded.fault));
            retryLoad(uInfo, RequestRetry::Failure::Counted);
            return;
        }
        storageManageServerData(*outcome.decoded.reply);
    });
}

void FBStorageProvider::retryLoad(const UserInfo& uInfo, RequestRetry::Failure failure) {
    // onFailure decides whether another try is allowed, and a refusal ends the chain. A login
    // change resets loadRetry and starts again.
    if (!loadRetry.onFailure(failure)) {
        engine::Log::warning("Web storage: the load is not asked again until another Facebook user logs in");
        return;
    }
    // The timer remembers the index of the failed load, so a user change during the wait cancels
    // the retry.
    const std::int32_t index = dataLoadIndex.current();
    std::weak_ptr<int> token = alive;
    ThreadBehaviour::waitForSeconds(loadRetry.delaySeconds(), [this, token, index, uInfo] {
        if (token.lock() && dataLoadIndex.isCurrent(index) && isUserOK(uInfo)) {
            loadServerData(uInfo);
        }
    });
}

void FBStorageProvider::storageManageServerData(const Reply& reply) {
    if (reply.requestsCompleted) {
        onRequestsCompleted(*reply.requestsCompleted);
    }
    // Version, copy and flag are set before sendNewData: if the receiver answers with setNewData,
    // that save must carry this version, and its newer copy must not be overwritten afterwards by
    // reply.data.
    lastDataVersion = reply.version;
    sData = reply.data;
    initialDataLoaded = true;
    sendNewData(reply.data);
}

// --- Save
// ----------------------------------------------------------------------------------------------------

void FBStorageProvider::saveServerData(const UserInfo& uInfo) {
    if (!hasService()) {
        return;
    }
    // Without an app id or a held copy there is nothing to post, and no retry is planned.
    if (!appId || !sData) {
        return;
    }
    const std::int32_t index = dataSaveIndex.current();
    const FBStorageRequest form{*appId, uInfo.id, getName()};
    post(form.saveBody(*sData, lastDataVersion), [this, index, uInfo](Outcome outcome) {
        // The user is checked before the index, since completed requests in a reply for another
        // user must not be reported, while those in an overtaken reply for this user are.
        if (!isUserOK(uInfo)) {
            engine::Log::debug("Web storage: a save reply for an earlier Facebook user is dropped");
            return;
        }
        if (!dataSaveIndex.isCurrent(index)) {
            engine::Log::debug("Web storage: a save reply overtaken by a newer copy is dropped");
            // A newer copy has been posted since; only the completed requests of this user still count,
            // as the service may not repeat them.
            if (outcome.decoded.reply && outcome.decoded.reply->requestsCompleted) {
                onRequestsCompleted(*outcome.decoded.reply->requestsCompleted);
            }
            return;
        }
        if (outcome.transportFailed) {
            retrySave(uInfo, RequestRetry::Failure::Transport);
            return;
        }
        if (!outcome.decoded.reply) {
            engine::Log::warning("Web storage save reply refused: {}",
                                 Reply::describe(outcome.decoded.fault));
            retrySave(uInfo, RequestRetry::Failure::Counted);
            return;
        }
        storageManageClientData(std::move(*outcome.decoded.reply), uInfo);
    });
}

void FBStorageProvider::retrySave(const UserInfo& uInfo, RequestRetry::Failure failure) {
    if (!saveRetry.onFailure(failure)) {
        engine::Log::warning("Web storage: the save is not asked again; the next change posts again");
        return;
    }
    // A setNewData during the wait raises the index and posts by itself, so this timer then does
    // nothing. Otherwise saveServerData runs again with the copy and version held at that time.
    const std::int32_t index = dataSaveIndex.current();
    std::weak_ptr<int> token = alive;
    ThreadBehaviour::waitForSeconds(saveRetry.delaySeconds(), [this, token, index, uInfo] {
        if (token.lock() && dataSaveIndex.isCurrent(index) && isUserOK(uInfo)) {
            saveServerData(uInfo);
        }
    });
}

void FBStorageProvider::storageManageClientData(Reply reply, const UserInfo& uInfo) {
    if (reply.requestsCompleted) {
        onRequestsCompleted(*reply.requestsCompleted);
        // Cleared after reporting, because a conflict passes the same reply to
        // storageManageServerData, which would report the requests a second time.
        reply.requestsCompleted.reset();
    }
    // The held copy is the one just accepted, as the index was still current, so only the version
    // moves on.
    if (reply.accepted) {
        lastDataVersion = reply.version;
        return;
    }
    // A conflict is handled like a load: the service's data replaces the held copy and goes to the
    // receiver. If the save was sent with version 4 and the reply carries 6, the next save is sent
    // with 6.
    if (reply.conflict) {
        storageManageServerData(reply);
        return;
    }
    engine::Log::warning("Web storage save reply refused: neither accepted nor a conflict");
    // A reply that is neither is counted like an undecodable one, so repeated answers of this kind
    // use up the retries that onFailure allows.
    retrySave(uInfo, RequestRetry::Failure::Counted);
}

void FBStorageProvider::onRequestsCompleted(const std::string& requestsCompleted) {
    core->getMisc().internalReportFBRequestsCompleted(requestsCompleted);
}

}  // namespace services
