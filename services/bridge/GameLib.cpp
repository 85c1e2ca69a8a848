/*
 * Turns calls for sign-in, scores, achievements, saved games and presence into numbered commands
 * with two integers and an optional map, and turns the native side's replies back into typed
 * callbacks. One-shot requests park their callbacks under an id that the reply brings back as
 * reqId. Sign-in, saved-game and image events carry no such id and go to listeners kept in
 * members. Replies enter through handleCommand, which answers the simple ones itself and passes
 * the rest to a decoder for that reply or to onTurnBasedReply. Pictures take a detour through a
 * worker thread and return on the main thread, guarded by a weak reference to the component.
 */
#include "services/bridge/GameLib.h"

#include "engine/Crypto.h"
#include "engine/Log.h"
#include "services/bridge/BGTask.h"
#include "services/bridge/NComm.h"
#include "services/bridge/ReplyData.h"
#include "services/bridge/ThreadBehaviour.h"

#include <any>
#include <exception>
#include <utility>

namespace services {

namespace {

// Reply decoders share this so that a decode error ends as one warning and never leaves
// handleCommand as an exception.
void logMalformed(std::string_view reply, const std::exception& error) {
    engine::Log::warning("GameLib: malformed {} reply: {}", reply, error.what());
}

// Element index of a request's callbacks, empty when the request stored fewer or an empty one.
template <typename T>
T callbackAt(const std::vector<std::any>& values, std::size_t index) {
    // An index past the end and an empty slot both give a default T, here an empty std::function,
    // so callers can test the result before calling it.
    if (index >= values.size() || !values[index].has_value()) {
        return T{};
    }
    // The cast needs the exact type that was stored: a slot holding another std::function type
    // throws std::bad_any_cast, so each reply must ask for the same alias its request stored.
    return std::any_cast<T>(values[index]);
}

// Turns missing data into an exception, so that a decoder run inside decodeOr treats it like any
// other malformed reply instead of dereferencing null.
const engine::Map& requireData(const engine::Map* data) {
    if (data == nullptr) {
        throw engine::KeyNotFound("no data");
    }
    return *data;
}

// One entry that cannot be read throws out of the loop, so the caller gets the whole list or none
// of it.
std::vector<TBGameInfo> gamesFrom(const engine::List& list) {
    std::vector<TBGameInfo> games;
    for (const engine::Map* entry : ReplyData::maps(list)) {
        games.push_back(TBGameInfo::fromMap(*entry));
    }
    return games;
}

}  // namespace

// self holds the component's address in a shared holder that no other member owns; workers get
// only weak references to it, so they cannot prolong its life.
GameLib::GameLib(std::int32_t id, NComm& bridge)
    : BaseComp(id, bridge), self(std::make_shared<GameLib*>(this)) {}

// self is the last member declared and therefore the first destroyed, so weak references expire
// before the callbacks and maps go.
GameLib::~GameLib() = default;

// ---- Requests ----

void GameLib::initLogin(LoginStatusCB status, std::int32_t photoSize) {
    loginStatus = std::move(status);
    // Request id 0 means no stored callback: R_LOGIN is answered through loginStatus, which stays
    // in place for later sign-in events too.
    send(INIT_LOGIN, 0, photoSize, 0, nullptr);
}

void GameLib::authenticateUser() {
    send(AUTH_USER, 0);
}

void GameLib::logoutUser() {
    send(LOGOUT_USER, 0);
}

void GameLib::setScore(const std::string& leaderboardId, std::int32_t score) {
    const engine::Map data{{"l", leaderboardId}};
    send(SET_SCORE, 0, score, 0, &data);
}

void GameLib::getScoreForLocalPlayer(const std::string& leaderboardId, bool friends, ScoreCB onScore) {
    const engine::Map data{{"l", leaderboardId}};
    const std::int32_t id = addCallbacksOf(std::move(onScore));
    // The friends flag travels as the first integer here, while getScores has to put it in the
    // map.
    send(GET_SCORE, id, friends ? 1 : 0, 0, &data);
}

void GameLib::showScores(const std::string& leaderboardId) {
    const engine::Map data{{"l", leaderboardId}};
    send(SHOW_SCORES, 0, &data);
}

void GameLib::getScores(const std::string& leaderboardId, bool friends, std::int32_t skip, std::int32_t limit,
                        ScoresCB cb) {
    // Both integers are taken by skip and limit, so the friends choice goes into the map under
    // "f".
    const engine::Map data{{"l", leaderboardId}, {"f", friends ? "f" : ""}};
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(GET_SCORES, id, skip, limit, &data);
}

void GameLib::loadAchievements(AchievementsCB cb, bool loadImages, std::int32_t imgIndex) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    // The image choice is sent as 1 or 2, not as 1 or 0 like the other flags. imgIndex is the
    // stream number that image replies must bring back to be accepted.
    send(LOAD_ACHIEVEMENTS, id, loadImages ? 1 : 2, imgIndex, nullptr);
}

void GameLib::getAchievements(AchievementsCB achievements, AchievementImageCB imagesCB) {
    // The listener and the new stream number must both be in place before the request goes out,
    // because images may arrive while send is still running and onAchievementImage compares them
    // with the current number.
    achievementsImagesCB = std::move(imagesCB);
    ++achievementsImagesIndex;
    loadAchievements(std::move(achievements), true, achievementsImagesIndex);
}

void GameLib::cancelGetAchievementsImages() {
    // Raising the number retires the running stream at once, whatever the native side still sends.
    // With stream 4 running, the number becomes 5 and late images marked 4 are dropped. The
    // listener itself is kept.
    ++achievementsImagesIndex;
    send(CANCEL_ACHIEVEMENTS_IMAGES, 0, achievementsImagesIndex, 0, nullptr);
}

void GameLib::reportAchievement(const std::string& achievementId, std::int32_t percent, bool useLegacyAPI,
                                BoolCB cb) {
    const engine::Map data{{"a", achievementId}, {"p", percent}};
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(REPORT_ACHIEVEMENT, id, useLegacyAPI ? 1 : 0, 0, &data);
}

void GameLib::showAchievements(BoolCB cb) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(SHOW_ACHIEVEMENTS, id);
}

void GameLib::isAvailable(BoolCB cb) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(IS_AVAILABLE, id);
}

void GameLib::isCloudStorageAvailable(BoolCB cb) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(IS_STORAGE_AVAILABLE, id);
}

void GameLib::setSavedGameCB(const std::string& name, StorageDataCB cb, StorageConflictCB conflictCB) {
    // Both maps are written even when a callback is empty; an empty entry makes events of that
    // name be ignored, just as an unregistered name does.
    storageDataCB.insert_or_assign(name, std::move(cb));
    storageConflictCB.insert_or_assign(name, std::move(conflictCB));
}

void GameLib::loadStorageData(const std::string& name, const std::string& userId, bool useLegacyAPI,
                              bool forceReload) {
    const engine::Map data{{"n", name}, {"i", userId}};
    // No callback id is sent: the reply names its storage under "n", and onStorageData finds the
    // listener by that name. Call setSavedGameCB first, or the reply is dropped.
    send(GET_STORAGE_DATA, 0, useLegacyAPI ? 1 : 0, forceReload ? 1 : 0, &data);
}

void GameLib::setStorageData(const std::string& name, const std::string& sData, bool resolve,
                             std::int32_t dataIndex, const std::string& userId, bool useLegacyAPI,
                             BoolCB cb) {
    // The user id goes under "u" here but under "i" in loadStorageData; the two keys are not
    // interchangeable.
    engine::Map data{{"n", name}, {"s", sData}, {"u", userId}};
    // The integers already carry resolve and dataIndex, so the legacy choice is a map entry,
    // present only when wanted.
    if (useLegacyAPI) {
        data.set("l", 1);
    }
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(SET_STORAGE_DATA, id, resolve ? 1 : 0, dataIndex, &data);
}

void GameLib::setPresence(bool activeInTitle, const std::string& pId,
                          const std::vector<std::string>& tokens) {
    engine::List tokenList(tokens.begin(), tokens.end());
    const engine::Map data{{"p", pId}, {"t", std::move(tokenList)}};
    send(SET_PRESENCE, 0, activeInTitle ? 1 : 0, 0, &data);
}

// ---- Replies ----

void GameLib::handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                            const engine::Map* data) {
    // Meaningful only for replies whose first integer is a result. For R_LOGIN it is a sign-in
    // status and for R_GET_ACHIEVEMENTS_IMAGES a stream number, so those two branches use arg1
    // directly.
    const bool ok = arg1 == OK;
    switch (command) {
        case R_LOGIN:
            loginResult(arg1, data, arg2 == 1);
            break;
        case R_GET_SCORE:
            onGetScore(reqId, ok, data);
            break;
        case R_GET_SCORES:
            onGetScores(reqId, ok, arg2, data);
            break;
        case R_LOAD_ACHIEVEMENTS:
            onLoadAchievements(reqId, ok, data);
            break;
        case R_GET_ACHIEVEMENTS_IMAGES:
            onAchievementImage(arg1, data);
            break;
        case R_REPORT_ACHIEVEMENT:
        case R_IS_AVAILABLE:
        case R_SET_STORAGE_DATA:
        case R_IS_STORAGE_AVAILABLE:
        case R_SHOW_ACHIEVEMENTS:
            // These five replies carry nothing but success or failure, so one branch serves them
            // all; their requests each store a single BoolCB at index 0.
            if (BoolCB cb = getCallback<BoolCB>(reqId, 0)) {
                cb(ok);
            }
            break;
        case R_GET_STORAGE_DATA:
            onStorageData(ok, arg2, data);
            break;
        case R_RESOLVE_STORAGE_CONFLICT:
            onStorageConflict(data);
            break;
        // Accepted and ignored on purpose of the switch: without these labels they would fall to
        // the default branch, which ignores them as well.
        case R_TB_TURN_EVENT:
        case R_TB_END:
        case R_TB_REQUEST_MATCH:
        case R_TB_ACCEPT_INVITE:
            break;
        default:
            onTurnBasedReply(command, reqId, arg1, data);
            break;
    }
}

void GameLib::loginResult(std::int32_t ls, const engine::Map* data, bool forcedSign) {
    // Copied before currentUser changes, because the listener is told who was signed in before
    // this event.
    std::optional<UserInfo> previousUser = currentUser;
    // Only the presence of "z" counts; its value is not read.
    const bool userInitiated = data != nullptr && data->contains("z");
    std::int32_t status = ls;
    if (ls == 1) {
        std::optional<UserInfo> user;
        try {
            if (data == nullptr) {
                throw engine::KeyNotFound("signed in without user data");
            }
            user = UserInfo::fromMap(*data);
        } catch (const std::exception& error) {
            // A sign-in whose user cannot be read is reported as a failed sign-in, so the listener still
            // hears about it.
            logMalformed("R_LOGIN", error);
            status = BaseComp::ERROR;
        }
        if (user) {
            // The same player signing in again refreshes the stored details without calling the
            // listener. After a sign-out currentUser is empty, so the next sign-in is reported
            // even for the same id.
            if (currentUser && currentUser->id == user->id) {
                currentUser = std::move(user);
                return;
            }
            currentUser = std::move(user);
        } else {
            currentUser.reset();
        }
    } else {
        currentUser.reset();
    }
    // currentUser is already updated here, so a listener that calls getUserInfo sees the new
    // state. If B signs in while A was current, it gets status 1 with A as previousUser and reads
    // B from getUserInfo.
    if (loginStatus) {
        loginStatus(status, forcedSign, previousUser, userInitiated);
    }
}

void GameLib::onGetScore(std::int32_t reqId, bool ok, const engine::Map* data) {
    ScoreCB cb = getCallback<ScoreCB>(reqId, 0);
    std::optional<Score> score;
    // A successful reply without data is not an error: the callback gets no score but ok stays
    // true. Callers must check the score as well as ok.
    if (ok && data != nullptr) {
        try {
            score = Score::fromMap(data);
        } catch (const std::exception& error) {
            logMalformed("R_GET_SCORE", error);
            ok = false;
        }
    }
    // The callback runs outside the try block, so an exception thrown by it is not mistaken for a
    // malformed reply.
    if (cb) {
        cb(std::move(score), ok);
    }
}

void GameLib::onGetScores(std::int32_t reqId, bool ok, std::int32_t arg2, const engine::Map* data) {
    ScoresCB cb = getCallback<ScoresCB>(reqId, 0);
    std::optional<std::vector<Score>> scores;
    bool hasMore = arg2 == 1;
    if (ok) {
        try {
            // Entries are gathered in a local list and handed over only when all were read, so a
            // bad third entry gives no scores rather than the first two.
            std::vector<Score> entries;
            for (const engine::Map* entry : ReplyData::maps(ReplyData::list(data, "l"))) {
                entries.push_back(Score::fromMap(entry));
            }
            scores = std::move(entries);
        } catch (const std::exception& error) {
            logMalformed("R_GET_SCORES", error);
            ok = false;
            // A page that could not be read must not invite the caller to ask for the next one.
            hasMore = false;
        }
    }
    if (cb) {
        cb(ok, hasMore, std::move(scores));
    }
}

void GameLib::onLoadAchievements(std::int32_t reqId, bool ok, const engine::Map* data) {
    AchievementsCB cb = getCallback<AchievementsCB>(reqId, 0);
    // This callback has no ok flag: nullopt stands for a failed or unreadable reply, while an
    // empty list means success with no achievements.
    std::optional<std::vector<Achievement>> achievements;
    if (ok) {
        try {
            std::vector<Achievement> entries;
            for (const engine::Map* entry : ReplyData::maps(ReplyData::list(data, "l"))) {
                entries.push_back(Achievement::fromMap(*entry));
            }
            achievements = std::move(entries);
        } catch (const std::exception& error) {
            logMalformed("R_LOAD_ACHIEVEMENTS", error);
        }
    }
    if (cb) {
        cb(std::move(achievements));
    }
}

void GameLib::onAchievementImage(std::int32_t stream, const engine::Map* data) {
    // Images of a retired stream are dropped here before any decoding. After getAchievements moves
    // the number from 1 to 2, a reply marked 1 ends at this test.
    if (stream != achievementsImagesIndex) {
        return;
    }
    std::string id;
    try {
        id = ReplyData::text(data, "i");
    } catch (const std::exception& error) {
        logMalformed("R_GET_ACHIEVEMENTS_IMAGES", error);
        return;
    }
    const engine::Value* image = ReplyData::find(data, "d");
    // A known achievement without a usable picture is still reported, with nullopt, so the
    // listener learns that none is coming for that id.
    if (image == nullptr || !image->isString()) {
        deliverImage(id, std::nullopt);
        return;
    }
    decodeImage(std::move(id), image->asString());
}

void GameLib::decodeImage(std::string id, std::string base64) {
    // Without the main-thread object (a process without the services facade) a worker's result could not
    // come back, so the picture is decoded at once.
    if (ThreadBehaviour::tryInstance() == nullptr) {
        std::string why;
        std::optional<std::string> bytes = pictureFromBase64(base64, &why);
        if (!bytes) {
            engine::Log::warning("GameLib: image of achievement {} dropped: {}", id, why);
        }
        deliverImage(id, std::move(bytes));
        return;
    }
    // The worker's closures hold this weak reference instead of this, since the component may be
    // destroyed while a picture is being decoded.
    const std::weak_ptr<GameLib*> owner = self;
    // Hands the result to the main thread; the component may be gone by then.
    auto deliver = [owner](std::string imageId, std::optional<std::string> bytes, std::string why) {
        ThreadBehaviour::run(
            [owner, imageId = std::move(imageId), bytes = std::move(bytes), why = std::move(why)] {
                // The lock keeps the pointer's holder alive, not the component, so it relies on
                // the component not being destroyed on another thread during the call.
                const std::shared_ptr<GameLib*> alive = owner.lock();
                if (!alive) {
                    return;
                }
                if (!bytes) {
                    engine::Log::warning("GameLib: image of achievement {} dropped: {}", imageId, why);
                }
                (*alive)->deliverImage(imageId, bytes);
            });
    };
    // The second function handles a task that failed with an error; it goes through the same
    // deliver path, so the listener gets nullopt for that id and the reason is logged.
    BGTask::Run(
        [deliver, id, base64 = std::move(base64)] {
            std::string why;
            std::optional<std::string> bytes = pictureFromBase64(base64, &why);
            deliver(id, std::move(bytes), std::move(why));
        },
        [deliver, id](const std::string& error) { deliver(id, std::nullopt, error); });
}

void GameLib::deliverImage(const std::string& id, std::optional<std::string> bytes) {
    // The listener is looked up on delivery, not when decoding began, so a picture goes to
    // whichever listener is set by then.
    if (achievementsImagesCB) {
        achievementsImagesCB(id, std::move(bytes));
    }
}

void GameLib::onStorageData(bool ok, std::int32_t dataIndex, const engine::Map* data) {
    StorageData record;
    StorageDataCB* cb = nullptr;
    try {
        const std::string& name = ReplyData::text(data, "n");
        auto found = storageDataCB.find(name);
        // Data for a name that nobody registered, or registered with an empty callback, is dropped
        // without a log line.
        if (found == storageDataCB.end() || !found->second) {
            return;
        }
        // The pointer stays valid because nothing changes the map before the callback is copied
        // below.
        cb = &found->second;
        // A reply without a readable name or user id cannot be attributed, so it is dropped.
        // Unreadable saved text, handled further down, still reaches the listener as a failure.
        record.userId = ReplyData::text(data, "i");
    } catch (const std::exception& error) {
        logMalformed("R_GET_STORAGE_DATA", error);
        return;
    }
    record.isOK = ok;
    record.index = dataIndex;
    try {
        record.sData = ReplyData::optionalText(data, "s");
    } catch (const std::exception& error) {
        // Unreadable saved data must not look like "nothing saved", or the local copy would replace it.
        logMalformed("R_GET_STORAGE_DATA", error);
        record.isOK = false;
    }
    // A copy: the callback may register the name again.
    StorageDataCB call = *cb;
    call(record);
}

void GameLib::onStorageConflict(const engine::Map* data) {
    StorageConflictCB cb;
    std::optional<std::vector<std::string>> versions;
    std::string userId;
    try {
        const std::string& name = ReplyData::text(data, "n");
        auto found = storageConflictCB.find(name);
        if (found == storageConflictCB.end() || !found->second) {
            return;
        }
        // Copied rather than referenced, so the callback may register the same name again while it
        // runs.
        cb = found->second;
        // A missing "l" makes the event malformed, whereas a key that is present but holds no
        // value passes this test and leaves versions as nullopt.
        if (!ReplyData::has(data, "l")) {
            throw engine::KeyNotFound("missing key \"l\"");
        }
        if (ReplyData::find(data, "l") != nullptr) {
            versions = ReplyData::texts(ReplyData::list(data, "l"));
        }
        userId = ReplyData::text(data, "i");
    } catch (const std::exception& error) {
        logMalformed("R_RESOLVE_STORAGE_CONFLICT", error);
        return;
    }
    cb(versions, userId);
}

void GameLib::onTurnBasedReply(std::int32_t command, std::int32_t reqId, std::int32_t arg1,
                               const engine::Map* data) {
    const bool ok = arg1 == OK;
    // Decodes the success value; on a decode failure the request's error callback answers instead.
    auto decodeOr = [&](const char* reply, auto decode) {
        using Result = decltype(decode());
        // Stays empty when decode throws, so each caller treats an empty result like a failed
        // request. The exception is logged and goes no further.
        std::optional<Result> result;
        try {
            result = decode();
        } catch (const std::exception& error) {
            logMalformed(reply, error);
        }
        return result;
    };
    switch (command) {
        case R_CREATE_TB_GAME: {
            // The accepted results are 1, 2 and 3; others return before the stored callbacks are
            // fetched.
            if (arg1 < 1 || arg1 > 3) {
                return;
            }
            const std::vector<std::any> pending = getCallbacks(reqId);
            std::optional<TBGameInfo> game;
            if (arg1 == 1) {
                game = decodeOr("R_CREATE_TB_GAME", [&] { return TBGameInfo::fromMap(requireData(data)); });
            }
            if (game) {
                if (auto cb = callbackAt<TBGameCreatedCB>(pending, 0)) {
                    cb(*this, *game);
                }
            } else if (auto cb = callbackAt<TBErrorCB>(pending, 1)) {
                // Result 3 becomes CANCEL. Result 2, and a result 1 whose game could not be read,
                // become OTHER.
                cb(*this, arg1 == 3 ? TBErr::CANCEL : TBErr::OTHER);
            }
            return;
        }
        case R_LOAD_GAMES: {
            if (arg1 != 1 && arg1 != 2) {
                return;
            }
            const std::vector<std::any> pending = getCallbacks(reqId);
            std::optional<std::vector<TBGameInfo>> games;
            if (arg1 == 1) {
                games = decodeOr("R_LOAD_GAMES", [&] {
                    // Success without data means no games; only data whose list cannot be read
                    // leads to the error callback.
                    return data == nullptr ? std::vector<TBGameInfo>{}
                                           : gamesFrom(ReplyData::list(data, "m"));
                });
            }
            if (games) {
                if (auto cb = callbackAt<TBGamesCB>(pending, 0)) {
                    cb(*this, *games);
                }
            } else if (auto cb = callbackAt<TBErrorCB>(pending, 1)) {
                cb(*this, TBErr::OTHER);
            }
            return;
        }
        case R_GET_PLAYER_INFO: {
            const std::vector<std::any> pending = getCallbacks(reqId);
            std::optional<std::vector<UserInfo>> players;
            if (ok) {
                players = decodeOr("R_GET_PLAYER_INFO", [&] {
                    std::vector<UserInfo> users;
                    for (const engine::Map* entry : ReplyData::maps(ReplyData::list(data, "u"))) {
                        users.push_back(UserInfo::fromMap(*entry));
                    }
                    return users;
                });
            }
            if (players) {
                if (auto cb = callbackAt<PlayersCB>(pending, 0)) {
                    cb(*players);
                }
            } else if (auto cb = callbackAt<TBErrorCB>(pending, 1)) {
                cb(*this, TBErr::OTHER);
            }
            return;
        }
        case R_GET_TB_GAME_DATA: {
            const std::vector<std::any> pending = getCallbacks(reqId);
            // The outer optional says whether the reply succeeded and was decoded, the inner one
            // whether there is match data. A success without "d" gives a filled outer and an empty
            // inner value, so the success callback runs with nullopt.
            std::optional<std::optional<std::string>> matchData;
            if (ok) {
                matchData = decodeOr("R_GET_TB_GAME_DATA", [&]() -> std::optional<std::string> {
                    std::optional<std::string> text = ReplyData::optionalText(data, "d");
                    if (!text) {
                        return std::nullopt;
                    }
                    return engine::crypto::base64Decode(*text);
                });
            }
            if (matchData) {
                if (auto cb = callbackAt<TBDataCB>(pending, 0)) {
                    cb(*matchData);
                }
            } else if (auto cb = callbackAt<TBErrorCB>(pending, 1)) {
                cb(*this, TBErr::OTHER);
            }
            return;
        }
        case R_TB_SEND_MOVE:
        case R_TB_END_MATCH:
        case R_TB_REMATCH:
        case R_TB_RESP_INVITE: {
            const std::vector<std::any> pending = getCallbacks(reqId);
            // Nested as for the match data: an empty outer value selects the error callback, an
            // empty inner one is a success without a game.
            std::optional<std::optional<TBGameInfo>> game;
            if (ok) {
                game = decodeOr("turn-based", [&]() -> std::optional<TBGameInfo> {
                    // Only an invite response may succeed without a game, recognised by missing
                    // data or a missing "i". For the other three commands missing data is a decode
                    // failure.
                    if (command == R_TB_RESP_INVITE && (data == nullptr || !data->contains("i"))) {
                        return std::nullopt;
                    }
                    return TBGameInfo::fromMap(requireData(data));
                });
            }
            if (game) {
                if (auto cb = callbackAt<TBGameCB>(pending, 0)) {
                    cb(*game);
                }
            } else if (auto cb = callbackAt<VoidCB>(pending, 1)) {
                // The error callback here is a VoidCB, unlike the TBErrorCB of the branches above,
                // and is told no reason.
                cb();
            }
            return;
        }
        case R_TB_NUDGE:
            if (BoolCB cb = getCallback<BoolCB>(reqId, 0)) {
                cb(ok);
            }
            return;
        case R_TB_REMOVE_GAME:
        case R_TB_QUIT_OUT:
            // The result picks the slot: success calls index 0, failure index 1. Both hold the
            // same type, so one fetch is enough.
            if (VoidCB cb = getCallback<VoidCB>(reqId, ok ? 0 : 1)) {
                cb();
            }
            return;
        case R_LOAD_FRIENDS: {
            const std::vector<std::any> pending = getCallbacks(reqId);
            std::optional<std::vector<std::string>> friendIds;
            if (ok) {
                friendIds = decodeOr("R_LOAD_FRIENDS", [&] {
                    const engine::Value* list = ReplyData::find(data, "f");
                    // An absent friends list counts as an empty one, so the success callback still
                    // runs.
                    return list == nullptr ? std::vector<std::string>{}
                                           : ReplyData::texts(ReplyData::list(data, "f"));
                });
            }
            if (friendIds) {
                if (auto cb = callbackAt<FriendsCB>(pending, 0)) {
                    cb(*friendIds);
                }
            } else if (auto cb = callbackAt<VoidCB>(pending, 1)) {
                cb();
            }
            return;
        }
        // The result is not looked at: the callback only learns that the request has been
        // answered.
        case R_FRIENDS_REQUEST:
            if (VoidCB cb = getCallback<VoidCB>(reqId, 0)) {
                cb();
            }
            return;
        case R_GET_FRIENDS_BEST_SCORE:
            // Has the same shape as R_GET_SCORE, so its stored callback must be a ScoreCB at index
            // 0.
            onGetScore(reqId, ok, data);
            return;
        // Unknown commands end here without a log line and without fetching any stored callback.
        default:
            return;
    }
}

}  // namespace services
