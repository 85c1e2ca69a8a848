/*
 * Sends requests over the bridge and routes the replies back to whoever asked. A request with a
 * callback stores it through addCallbacksOf and sends the id it gets; handleCommand later finds
 * the callback by that id, while requests without one send id 0. Facebook traffic is nested inside
 * MISC_FB_COMMAND: sendFB puts the sub-command in the first argument and onFBCommand switches on
 * it. The last login reply is kept in lastFBLoginData, which decides whether later Facebook calls
 * go out. Facebook events that arrive before their listener are parked in the tmp fields until
 * addFBLoginCB delivers them.
 */
#include "services/bridge/Misc.h"

#include "engine/Crypto.h"
#include "engine/Log.h"
#include "services/bridge/ReplyData.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace services {

namespace {

void logMalformed(std::string_view reply, const std::exception& error) {
    engine::Log::warning("Misc: malformed {} reply: {}", reply, error.what());
}

engine::List listOf(const std::vector<std::string>& texts) {
    return engine::List(texts.begin(), texts.end());
}

}  // namespace

// ---- Requests ----

void Misc::showAlert(const std::string& title, const std::string& msg,
                     const std::optional<std::string>& okBut, const std::optional<std::string>& cancelBut,
                     BoolCB okPressed) {
    engine::Map data{{"t", title}, {"m", msg}};
    // A button without a text gets no key at all, which keeps it distinct from a button whose text
    // is empty.
    if (okBut) {
        data.set("o", *okBut);
    }
    if (cancelBut) {
        data.set("c", *cancelBut);
    }
    // Registration comes before send because the id is part of the request, and because even a
    // reply arriving during send would then find its callback. The other requests with a callback
    // keep the same order.
    const std::int32_t id = addCallbacksOf(std::move(okPressed));
    send(MISC_ALERT, id, &data);
}

void Misc::getPlatformVariant(VariantCB cb) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(MISC_GET_PLATFORM_VARIANT, id);
}

void Misc::getPlatformHardware(HardwareCB cb) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(MISC_PLATFORM_HARDWARE, id);
}

void Misc::getPackageVersion(TextCB cb) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(MISC_GET_PACKAGE_VERSION, id);
}

void Misc::scheduleNotification(const std::string& title, const std::string& desc,
                                const std::optional<std::string>& param, std::int32_t startAfterInSeconds,
                                std::int32_t repeatInSeconds) {
    engine::Map data{{"t", title}, {"d", desc}};
    if (param) {
        data.set("p", *param);
    }
    send(MISC_SCHEDULE_NOTIFICATION, 0, startAfterInSeconds, repeatInSeconds, &data);
}

void Misc::stopNotification() {
    send(MISC_STOP_NOTIFICATION, 0);
}

void Misc::loadAssetData(const std::string& name, bool isText, AssetDataCB cb) {
    const engine::Map data{{"n", name}};
    const std::int32_t id = addCallbacksOf(std::move(cb));
    // The first argument tells text (1) from binary (0). The reply carries its own marker for
    // this, which onLoadAssetData reads to decide whether to decode Base64.
    send(MISC_LOAD_ASSET_DATA, id, isText ? 1 : 0, 0, &data);
}

void Misc::loadOnDemandAsset(const std::string& tag, bool isPatch, ProgressCB progress,
                             FinishedCB onFinished) {
    const engine::Map data{{"t", tag}};
    // One id serves two callbacks: onFinished goes into the common callback store, progress into a
    // separate map under the same id, since it can be called many times before the request ends.
    // onOnDemandAsset removes the progress entry when the final reply comes.
    const std::int32_t id = addCallbacksOf(std::move(onFinished));
    if (progress) {
        if (!onDemandProgressCB) {
            onDemandProgressCB = std::make_unique<std::map<std::int32_t, ProgressCB>>();
        }
        onDemandProgressCB->insert_or_assign(id, std::move(progress));
    }
    send(MISC_LOAD_ON_DEMAND_ASSET, id, isPatch ? 1 : 0, 0, &data);
}

void Misc::unloadOnDemandAsset(const std::string& tag, bool isPatch) {
    const engine::Map data{{"t", tag}};
    send(MISC_UNLOAD_ON_DEMAND_ASSET, 0, isPatch ? 1 : 0, 0, &data);
}

void Misc::isRateAvailable(RateAvailableCB cb) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(MISC_RATE_AVAILABLE, id);
}

void Misc::nativeRate(const MarketInfo& mi) {
    engine::Map data;
    mi.exportTo(data);
    send(MISC_NATIVE_RATE, 0, &data);
}

void Misc::vibrate(std::int32_t vibrateDurationWithAmplitude, std::int32_t amplitudePer,
                   std::int32_t vibrateDurationNoAmplitude, std::int32_t vibrateType) {
    // The duration and strength for vibration with amplitude travel as plain arguments, the
    // duration without amplitude and the type in the map, so all four values are sent on each
    // call.
    const engine::Map data{{"v", vibrateDurationNoAmplitude}, {"t", vibrateType}};
    send(MISC_VIBRATE, 0, vibrateDurationWithAmplitude, amplitudePer, &data);
}

void Misc::getConnectedDisplayInfo(DisplayCB cb) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(MISC_CONNECTED_DISPLAY_INFO, id);
}

void Misc::askNotificationPermission() {
    send(MISC_ASK_NOTIFICATION_PERM, 0);
}

// ---- Facebook requests ----

void Misc::sendFB(std::int32_t reqId, std::int32_t command, std::int32_t arg, const engine::Map* data) {
    // The sub-command takes the first argument's place, which leaves a single number for the
    // sub-command's own use; anything more has to go into data.
    send(MISC_FB_COMMAND, reqId, command, arg, data);
}

void Misc::addFBLoginCB(FBLoginCB cb, AskLoginCB askLoginCB, FBRequestDataCB reqDataCB,
                        FBRequestsCompletedCB reqCompletedCB) {
    // The ask, request-data and completed callbacks have one slot each, so a new one replaces the
    // old and an empty one leaves it alone. Login callbacks are added to a list instead.
    if (askLoginCB) {
        askFBLoginCB = std::move(askLoginCB);
        if (tmpAskLogin) {
            // The flag is cleared before the call, so a callback that calls addFBLoginCB again
            // does not get the same event twice. The two parked values below are moved out and
            // reset first for the same reason.
            tmpAskLogin = false;
            askFBLoginCB();
        }
    }
    if (reqDataCB) {
        fbReqDataCB = std::move(reqDataCB);
        if (tmpReqData) {
            std::vector<FBRequestData> parked = std::move(*tmpReqData);
            tmpReqData.reset();
            fbReqDataCB(parked);
        }
    }
    if (reqCompletedCB) {
        fbReqCompletedCB = std::move(reqCompletedCB);
        if (tmpReqCompleted) {
            std::string parked = std::move(*tmpReqCompleted);
            tmpReqCompleted.reset();
            fbReqCompletedCB(parked);
        }
    }
    // Remembered before the list is made, because the list's existence marks that registration has
    // happened. It is made even when cb is empty, so FB_INIT_LOGIN is sent by the first call and
    // not by later ones.
    const bool firstRegistration = !fbLoginCB;
    if (firstRegistration) {
        fbLoginCB = std::make_unique<std::vector<FBLoginCB>>();
    }
    if (cb) {
        fbLoginCB->push_back(cb);
        // A listener that joins after a login reply hears the last known outcome at once, within
        // this call, whether that login succeeded or failed.
        if (lastFBLoginData) {
            cb(*lastFBLoginData);
        }
    }
    // Sent last, when the callbacks are already in place to receive what comes back.
    if (firstRegistration) {
        sendFB(0, FB_INIT_LOGIN, 0, nullptr);
    }
}

// Takes no callback: the outcome reaches the listeners of addFBLoginCB as an FB_INIT_LOGIN reply.
// Asking for neither permission is allowed and sends an empty map, while asking for both throws
// before anything is sent.
void Misc::fbLogin(bool needsFriendsPerm, bool needsPublishPerm) {
    if (needsFriendsPerm && needsPublishPerm) {
        throw std::invalid_argument("Can't login with both needsFriendsPerm and needsPublishPerm");
    }
    engine::Map data;
    if (needsFriendsPerm) {
        data.set("f", 1);
    }
    if (needsPublishPerm) {
        data.set("p", 1);
    }
    sendFB(0, FB_LOGIN, 1, &data);
}

void Misc::fbShare(const std::optional<std::string>& url, const std::optional<std::string>& actionType,
                   const std::optional<std::string>& openGraphObjectKey,
                   const std::optional<std::string>& openGraphObjectId, BoolCB cb) {
    engine::Map data;
    // A url wins over the Open Graph values, which are then ignored even if all three are given.
    // Without a url all three are needed. The throw comes before addCallbacksOf, so a refused call
    // leaves no callback waiting.
    if (url) {
        data.set("u", *url);
    } else if (actionType && openGraphObjectKey && openGraphObjectId) {
        data.set("a", *actionType);
        data.set("k", *openGraphObjectKey);
        data.set("o", *openGraphObjectId);
    } else {
        throw std::invalid_argument(
            "url or (actionType && openGraphObjectKey && openGraphObjectId) must be supplied");
    }
    const std::int32_t id = addCallbacksOf(std::move(cb));
    sendFB(id, FB_SHARE, 0, &data);
}

void Misc::fbRequest(const std::optional<std::string>& title, FB_REQ_TYPE type,
                     const std::optional<std::string>& message, const std::optional<std::string>& objectId,
                     FB_REQ_FILTER filter, const std::optional<std::vector<std::string>>& recipients,
                     const std::optional<std::string>& data, FBRequestCB cb) {
    // Needs a successful login with the friends permission. Otherwise cb is called before this
    // method returns, with an error and no request id, so callers must be ready for an answer
    // during the call itself.
    if (!lastFBLoginData || !lastFBLoginData->isLoginOK() || !lastFBLoginData->hasFriendsPerm()) {
        if (cb) {
            cb(std::nullopt, std::nullopt, "Facebook requests are not available");
        }
        return;
    }
    engine::Map request;
    if (title) {
        request.set("t", *title);
    }
    if (message) {
        request.set("m", *message);
    }
    if (objectId) {
        request.set("o", *objectId);
    }
    if (data) {
        request.set("d", *data);
    }
    if (recipients) {
        request.set("l", listOf(*recipients));
    }
    // Only the listed types are sent; with any other value the "y" key stays out of the request.
    // The filter below follows the same pattern with "f".
    if (type == FB_REQ_TYPE::ASKFOR || type == FB_REQ_TYPE::SEND || type == FB_REQ_TYPE::TURN) {
        request.set("y", static_cast<std::int32_t>(type));
    }
    if (filter == FB_REQ_FILTER::APP_NON_USERS || filter == FB_REQ_FILTER::APP_USERS) {
        request.set("f", static_cast<std::int32_t>(filter));
    }
    const std::int32_t id = addCallbacksOf(std::move(cb));
    sendFB(id, FB_REQUEST, 0, &request);
}

void Misc::fbDeleteRequests(const std::vector<std::string>& requestIds) {
    const engine::Map data{{"l", listOf(requestIds)}};
    sendFB(0, FB_REQUEST_DELETE, 0, &data);
}

void Misc::fbReportAchievement(const std::optional<std::string>& achievementId) {
    // Without an id or the publish permission the report is dropped silently, and the caller gets
    // no sign of it.
    if (!achievementId || !lastFBLoginData || !lastFBLoginData->hasPublishPerm()) {
        return;
    }
    const engine::Map data{{"a", *achievementId}};
    sendFB(0, FB_REPORT_ACHIEVEMENT, 0, &data);
}

void Misc::fbSetScore(std::int32_t score) {
    // Zero is a valid score and is sent; a negative one is dropped, as is any score while the
    // publish permission is absent.
    if (score < 0 || !lastFBLoginData || !lastFBLoginData->hasPublishPerm()) {
        return;
    }
    sendFB(0, FB_SET_SCORE, score, nullptr);
}

bool Misc::isFBLoggedIn(bool checkFriendsPerm, bool checkPublishPerm) const {
    // Each flag adds a condition to the login itself: with both false a successful login is
    // enough, with checkFriendsPerm true the friends permission must be there too. The null test
    // stands first because the rest dereferences the login data.
    return lastFBLoginData && lastFBLoginData->isLoginOK() &&
           (!checkFriendsPerm || lastFBLoginData->hasFriendsPerm()) &&
           (!checkPublishPerm || lastFBLoginData->hasPublishPerm());
}

std::optional<UserInfo> Misc::getFBUserProfile() const {
    if (!lastFBLoginData || !lastFBLoginData->isLoginOK()) {
        return std::nullopt;
    }
    // userId is dereferenced without a test of its own, so login data that counts as OK has to
    // carry one. The picture goes into photoUrl; the photo bytes of the result stay empty.
    return UserInfo(*lastFBLoginData->userId, lastFBLoginData->userName, lastFBLoginData->userPhoto);
}

std::optional<std::string> Misc::getFBAppId() const {
    if (!lastFBLoginData || !lastFBLoginData->isLoginOK()) {
        return std::nullopt;
    }
    return lastFBLoginData->appId;
}

// Lets code on this side report completed requests along the same path as an FB_REQUESTS_COMPLETED
// reply, including the parking when no listener is set.
void Misc::internalReportFBRequestsCompleted(const std::string& requestsCompleted) {
    onFBRequestsCompleted(requestsCompleted);
}

// ---- Replies ----

void Misc::handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                         const engine::Map* data) {
    // Meaningful only for commands whose first argument is a status. Others use arg1 for a variant
    // number, a progress marker or a Facebook sub-command and ignore ok.
    const bool ok = arg1 == OK;
    switch (command) {
        case R_MISC_UPGRADED:
        case R_MISC_ALERT:
            if (BoolCB cb = getCallback<BoolCB>(reqId, 0)) {
                cb(ok);
            }
            break;
        case R_MISC_ACTIVITY:
            onActivity(ok);
            break;
        case R_MISC_GET_PLATFORM_VARIANT:
            if (VariantCB cb = getCallback<VariantCB>(reqId, 0)) {
                cb(arg1, arg2);
            }
            break;
        case R_MISC_PLATFORM_HARDWARE:
            if (HardwareCB cb = getCallback<HardwareCB>(reqId, 0)) {
                // The keys "w", "f" and "d" count by their presence, whatever value they hold,
                // while the flag in arg2 must be exactly 1.
                cb(PlatformCapabilities{ok, ReplyData::has(data, "w"), arg2 == 1, ReplyData::has(data, "f"),
                                        ReplyData::has(data, "d")});
            }
            break;
        case R_MISC_GET_PACKAGE_VERSION: {
            TextCB cb = getCallback<TextCB>(reqId, 0);
            std::optional<std::string> version;
            // A malformed version is logged and leaves the optional empty, and the callback still
            // runs, so the asker is not left waiting.
            try {
                version = ReplyData::optionalText(data, "v");
            } catch (const std::exception& error) {
                logMalformed("R_MISC_GET_PACKAGE_VERSION", error);
            }
            if (cb) {
                cb(std::move(version));
            }
            break;
        }
        case R_MISC_LOAD_ASSET_DATA:
            onLoadAssetData(reqId, arg1, data);
            break;
        case R_MISC_LOAD_ON_DEMAND_ASSET:
            onOnDemandAsset(reqId, arg1, arg2, data);
            break;
        case R_MISC_FB_COMMAND:
            onFBCommand(reqId, arg1, arg2 == 1, data);
            break;
        case R_MISC_RATE_AVAILABLE:
            if (RateAvailableCB cb = getCallback<RateAvailableCB>(reqId, 0)) {
                // The third value is inverted: it is true when "m" is absent, which includes a
                // reply without any data.
                cb(ok, arg2 == 1, !ReplyData::has(data, "m"));
            }
            break;
        case R_MISC_CONNECTED_DISPLAY_INFO:
            onDisplayInfo(reqId, ok, data);
            break;
        default:
            break;
    }
}

// Overlapping activities are counted so that the callback hears only the outer edges. For begin,
// begin, end, end the count goes 1, 2, 1, 0: the first begin reports true, the last end reports
// false, and the two in between report nothing.
void Misc::onActivity(bool begins) {
    if (begins) {
        if (activityCalled == 0 && activityCB) {
            activityCB(true);
        }
        ++activityCalled;
        return;
    }
    if (activityCalled == 1 && activityCB) {
        activityCB(false);
    }
    // An end without a matching begin leaves the count at 0; a negative count would make the next
    // begin go unreported.
    if (activityCalled > 0) {
        --activityCalled;
    }
}

void Misc::onLoadAssetData(std::int32_t reqId, std::int32_t arg1, const engine::Map* data) {
    AssetDataCB cb = getCallback<AssetDataCB>(reqId, 0);
    std::optional<std::string> value;
    try {
        value = ReplyData::optionalText(data, "d");
        // An arg1 of 1 marks plain text, passed on as it came. Any other value means the text is
        // Base64 and is decoded to bytes.
        if (value && arg1 != 1) {
            value = engine::crypto::base64Decode(*value);
        }
    } catch (const std::exception& error) {
        logMalformed("R_MISC_LOAD_ASSET_DATA", error);
        // Needed because value already holds the raw Base64 text when decoding throws, and the
        // callback would otherwise receive that as the asset.
        value.reset();
    }
    if (cb) {
        cb(std::move(value));
    }
}

void Misc::onOnDemandAsset(std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                           const engine::Map* data) {
    // An arg1 of 1 is a progress report with the amount in arg2, and the request stays open.
    // Anything else is the final reply and goes on to the cleanup below.
    if (arg1 == 1) {
        if (onDemandProgressCB) {
            auto found = onDemandProgressCB->find(reqId);
            if (found != onDemandProgressCB->end() && found->second) {
                // Called through a copy, since the callback may start another load and change the
                // map, or end up destroying the entry it was called from.
                ProgressCB progress = found->second;
                progress(arg2);
            }
        }
        return;
    }
    if (onDemandProgressCB) {
        // The progress entry goes before onFinished runs, so a load started from there begins with
        // this one fully cleared. An empty map is freed, and loadOnDemandAsset makes a new one
        // when needed.
        onDemandProgressCB->erase(reqId);
        if (onDemandProgressCB->empty()) {
            onDemandProgressCB.reset();
        }
    }
    FinishedCB onFinished = getCallback<FinishedCB>(reqId, 0);
    std::optional<std::string> path;
    std::optional<std::string> error;
    try {
        path = ReplyData::optionalText(data, "p");
        error = ReplyData::optionalText(data, "e");
    } catch (const std::exception& failure) {
        logMalformed("R_MISC_LOAD_ON_DEMAND_ASSET", failure);
        // The path may have been read before "e" turned out bad. Dropping it and setting an error
        // makes the reply an unmistakable failure instead of a mix of both.
        path.reset();
        error = "unreadable on-demand resource reply";
    }
    if (onFinished) {
        onFinished(std::move(path), std::move(error));
    }
}

void Misc::onDisplayInfo(std::int32_t reqId, bool ok, const engine::Map* data) {
    DisplayCB cb = getCallback<DisplayCB>(reqId, 0);
    std::optional<ConnectedDisplayInfo> display;
    if (ok) {
        try {
            // Throwing here sends a successful reply without data down the same path as an
            // unreadable one: it is logged and the callback gets nullopt. A reply that is not ok
            // gives nullopt without a log line.
            if (data == nullptr) {
                throw engine::KeyNotFound("no display data");
            }
            display = ConnectedDisplayInfo::fromMap(*data);
        } catch (const std::exception& error) {
            logMalformed("R_MISC_CONNECTED_DISPLAY_INFO", error);
        }
    }
    if (cb) {
        cb(std::move(display));
    }
}

void Misc::onFBCommand(std::int32_t reqId, std::int32_t subCommand, bool ok, const engine::Map* data) {
    switch (subCommand) {
        case FB_REQUEST: {
            FBRequestCB cb = getCallback<FBRequestCB>(reqId, 0);
            std::optional<std::string> requestId;
            std::optional<std::vector<std::string>> recipients;
            std::optional<std::string> error;
            try {
                if (ok) {
                    requestId = ReplyData::text(data, "r");
                    // The recipients are optional, so "l" is looked up first; a success reply
                    // without it gives a request id and no recipients. A present "l" of the wrong
                    // kind makes the whole reply unreadable.
                    if (ReplyData::find(data, "l") != nullptr) {
                        recipients = ReplyData::texts(ReplyData::list(data, "l"));
                    }
                } else {
                    error = ReplyData::optionalText(data, "e");
                }
            } catch (const std::exception& failure) {
                logMalformed("FB_REQUEST", failure);
                requestId.reset();
                recipients.reset();
                error = "unreadable Facebook request reply";
            }
            if (cb) {
                cb(std::move(requestId), std::move(recipients), std::move(error));
            }
            break;
        }
        case FB_INIT_LOGIN: {
            FBLoginData login;
            try {
                login = FBLoginData::fromReply(ok, data);
            } catch (const std::exception& failure) {
                // Reported as a failed login, so whoever waits for the login hears about it.
                logMalformed("FB_INIT_LOGIN", failure);
                login = FBLoginData("unreadable Facebook login reply");
            }
            // Stored before the listeners run, so one that calls isFBLoggedIn or getFBUserProfile
            // sees the new state. With no listeners yet, this is what addFBLoginCB replays later.
            lastFBLoginData = login;
            if (fbLoginCB) {
                // A copy: a callback may register another one.
                const std::vector<FBLoginCB> listeners = *fbLoginCB;
                for (const FBLoginCB& listener : listeners) {
                    if (listener) {
                        listener(login);
                    }
                }
            }
            break;
        }
        case FB_SHARE:
            if (BoolCB cb = getCallback<BoolCB>(reqId, 0)) {
                cb(ok);
            }
            break;
        case FB_LOGIN_ASK:
            if (askFBLoginCB) {
                // Copied before the call because the callback may register a new one through
                // addFBLoginCB, which would replace the function while it runs.
                AskLoginCB ask = askFBLoginCB;
                ask();
            } else {
                // A flag, not a count: several asks before a listener exists lead to one call.
                tmpAskLogin = true;
            }
            break;
        case FB_REQUEST_DATA: {
            std::vector<FBRequestData> requests;
            try {
                // The inner try skips a single bad entry, the outer one catches a missing or wrong
                // "l". Of three entries with one not a map, two are delivered; without a list
                // nothing is delivered or parked.
                std::size_t unreadable = 0;
                for (const engine::Value& entry : ReplyData::list(data, "l")) {
                    try {
                        if (!entry.isMap()) {
                            throw engine::TypeError("request entry is not a map");
                        }
                        requests.push_back(FBRequestData::fromMap(entry.asMap()));
                    } catch (const std::exception&) {
                        ++unreadable;
                    }
                }
                if (unreadable > 0) {
                    // The readable requests still count; each carries its own reward.
                    engine::Log::warning("Misc: {} unreadable Facebook request(s) left out", unreadable);
                }
            } catch (const std::exception& failure) {
                logMalformed("FB_REQUEST_DATA", failure);
                break;
            }
            if (fbReqDataCB) {
                FBRequestDataCB cb = fbReqDataCB;
                cb(requests);
            } else {
                tmpReqData = std::move(requests);
            }
            break;
        }
        case FB_REQUESTS_COMPLETED: {
            std::string completed;
            try {
                completed = ReplyData::text(data, "r");
            } catch (const std::exception& failure) {
                logMalformed("FB_REQUESTS_COMPLETED", failure);
                break;
            }
            onFBRequestsCompleted(completed);
            break;
        }
        default:
            // FB_LOGIN, FB_REQUEST_DELETE, FB_REPORT_ACHIEVEMENT, FB_SET_SCORE and unknown values: an
            // interactive login's outcome arrives as FB_INIT_LOGIN.
            break;
    }
}

void Misc::onFBRequestsCompleted(const std::string& requestsCompleted) {
    if (fbReqCompletedCB) {
        FBRequestsCompletedCB cb = fbReqCompletedCB;
        cb(requestsCompleted);
    } else {
        // Every text is kept, not only the last: the web service reports a completed type once.
        tmpReqCompleted = tmpReqCompleted ? *tmpReqCompleted + "," + requestsCompleted : requestsCompleted;
    }
}

}  // namespace services
