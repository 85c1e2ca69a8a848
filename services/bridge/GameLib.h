#pragma once
// GameLib: the platform component for game services: sign-in, leaderboards, achievements with their image
// stream, saved games and presence. It also decodes the replies of a turn-based and friends protocol whose
// requests this system never sends.
//
// Every request stores its callbacks before it is sent, because the local backend answers inside send.
// Reply data is outside input: a reply that does not decode answers its caller with the reply's failure
// value (logged once), and an event that does not decode is dropped with one log line.

#include "services/bridge/BaseComp.h"
#include "services/bridge/GameLibTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

class GameLib : public BaseComp {
public:
    // Commands, game to native.
    static constexpr std::int32_t INIT_LOGIN = 1;
    static constexpr std::int32_t AUTH_USER = 2;
    static constexpr std::int32_t CREATE_TB_GAME = 3;
    static constexpr std::int32_t LOAD_GAMES = 4;
    static constexpr std::int32_t GET_PLAYER_INFO = 5;
    static constexpr std::int32_t GET_TB_GAME_DATA = 6;
    static constexpr std::int32_t TB_SEND_MOVE = 7;
    static constexpr std::int32_t TB_END_MATCH = 8;
    static constexpr std::int32_t TB_NUDGE = 9;
    static constexpr std::int32_t TB_RESP_INVITE = 10;
    static constexpr std::int32_t TB_REMATCH = 11;
    static constexpr std::int32_t TB_REMOVE_GAME = 12;
    static constexpr std::int32_t TB_QUIT_OUT = 13;
    static constexpr std::int32_t LOAD_FRIENDS = 14;
    static constexpr std::int32_t FRIENDS_REQUEST = 15;
    static constexpr std::int32_t SET_SCORE = 16;
    static constexpr std::int32_t GET_SCORE = 17;
    static constexpr std::int32_t SHOW_SCORES = 18;
    static constexpr std::int32_t LOAD_ACHIEVEMENTS = 19;
    static constexpr std::int32_t REPORT_ACHIEVEMENT = 20;
    static constexpr std::int32_t GET_FRIENDS_BEST_SCORE = 21;
    static constexpr std::int32_t SHOW_ACHIEVEMENTS = 22;
    static constexpr std::int32_t LOGOUT_USER = 23;
    static constexpr std::int32_t IS_AVAILABLE = 24;
    static constexpr std::int32_t GET_SCORES = 25;
    static constexpr std::int32_t GET_STORAGE_DATA = 26;
    static constexpr std::int32_t SET_STORAGE_DATA = 27;
    static constexpr std::int32_t SHOW_USER_PROFILE = 28;
    static constexpr std::int32_t IS_STORAGE_AVAILABLE = 29;
    static constexpr std::int32_t SEND_EVENT = 30;
    static constexpr std::int32_t SET_PRESENCE = 31;
    static constexpr std::int32_t CANCEL_ACHIEVEMENTS_IMAGES = 32;

    // Replies, native to game.
    static constexpr std::int32_t R_LOGIN = 1;
    static constexpr std::int32_t R_CREATE_TB_GAME = 2;
    static constexpr std::int32_t R_LOAD_GAMES = 3;
    static constexpr std::int32_t R_GET_PLAYER_INFO = 4;
    static constexpr std::int32_t R_GET_TB_GAME_DATA = 5;
    static constexpr std::int32_t R_TB_SEND_MOVE = 6;
    static constexpr std::int32_t R_TB_TURN_EVENT = 7;
    static constexpr std::int32_t R_TB_END = 8;
    static constexpr std::int32_t R_TB_END_MATCH = 9;
    static constexpr std::int32_t R_TB_REQUEST_MATCH = 10;
    static constexpr std::int32_t R_TB_ACCEPT_INVITE = 11;
    static constexpr std::int32_t R_TB_NUDGE = 12;
    static constexpr std::int32_t R_TB_RESP_INVITE = 13;
    static constexpr std::int32_t R_TB_REMATCH = 14;
    static constexpr std::int32_t R_TB_REMOVE_GAME = 15;
    static constexpr std::int32_t R_TB_QUIT_OUT = 16;
    static constexpr std::int32_t R_LOAD_FRIENDS = 17;
    static constexpr std::int32_t R_FRIENDS_REQUEST = 18;
    static constexpr std::int32_t R_GET_SCORE = 19;
    static constexpr std::int32_t R_LOAD_ACHIEVEMENTS = 20;
    static constexpr std::int32_t R_GET_FRIENDS_BEST_SCORE = 21;
    static constexpr std::int32_t R_REPORT_ACHIEVEMENT = 22;
    static constexpr std::int32_t R_IS_AVAILABLE = 23;
    static constexpr std::int32_t R_GET_SCORES = 24;
    static constexpr std::int32_t R_GET_STORAGE_DATA = 25;
    static constexpr std::int32_t R_RESOLVE_STORAGE_CONFLICT = 26;
    static constexpr std::int32_t R_SET_STORAGE_DATA = 27;
    static constexpr std::int32_t R_IS_STORAGE_AVAILABLE = 28;
    static constexpr std::int32_t R_SHOW_ACHIEVEMENTS = 29;
    static constexpr std::int32_t R_GET_ACHIEVEMENTS_IMAGES = 30;

    // R_LOGIN status: 1 signed in, 2 error, 3 not signed in.
    static constexpr std::int32_t LOGIN_NO = 3;
    static constexpr std::int32_t PHOTO_SIZE_NONE = 0;
    static constexpr std::int32_t PHOTO_SIZE_SMALL = 1;
    static constexpr std::int32_t PHOTO_SIZE_NORMAL = 2;
    static constexpr std::int32_t MATCH_CANCEL = 3;
    static constexpr std::int32_t PLAYER_OUT_WON = 1;
    static constexpr std::int32_t PLAYER_OUT_LOST = 2;
    static constexpr std::int32_t PLAYER_OUT_TIE = 3;
    enum class TBErr : std::int32_t { CANCEL = 0, OTHER = 1 };

    // (status, forced by the platform, the user before this event, started by the player).
    using LoginStatusCB = std::function<void(
        std::int32_t status, bool forced, const std::optional<UserInfo>& previousUser, bool userInitiated)>;
    using ScoreCB = std::function<void(std::optional<Score> score, bool ok)>;
    using ScoresCB = std::function<void(bool ok, bool hasMore, std::optional<std::vector<Score>> scores)>;
    using AchievementsCB = std::function<void(std::optional<std::vector<Achievement>> achievements)>;
    using AchievementImageCB = std::function<void(const std::string& id, std::optional<std::string> bytes)>;
    using BoolCB = std::function<void(bool ok)>;
    using StorageDataCB = std::function<void(const StorageData& data)>;
    // The conflicting saved texts (nullopt when the platform sent none) and the id of their user.
    using StorageConflictCB = std::function<void(const std::optional<std::vector<std::string>>& versions,
                                                 const std::string& userId)>;

    // Callbacks of the turn-based and friends replies; index 0 of a request is the success callback,
    // index 1 the error callback.
    using TBGameCreatedCB = std::function<void(GameLib& component, const TBGameInfo& game)>;
    using TBGamesCB = std::function<void(GameLib& component, const std::vector<TBGameInfo>& games)>;
    using TBErrorCB = std::function<void(GameLib& component, TBErr error)>;
    using PlayersCB = std::function<void(const std::vector<UserInfo>& players)>;
    using TBDataCB = std::function<void(const std::optional<std::string>& matchData)>;
    using TBGameCB = std::function<void(const std::optional<TBGameInfo>& game)>;
    using VoidCB = std::function<void()>;
    using FriendsCB = std::function<void(const std::vector<std::string>& friendIds)>;

    GameLib(std::int32_t id, NComm& bridge);
    ~GameLib() override;

    // Sign-in. initLogin keeps the listener before it sends.
    void initLogin(LoginStatusCB status, std::int32_t photoSize);
    void authenticateUser();
    void logoutUser();
    [[nodiscard]] const std::optional<UserInfo>& getUserInfo() const { return currentUser; }

    // Leaderboards.
    void setScore(const std::string& leaderboardId, std::int32_t score);
    void getScoreForLocalPlayer(const std::string& leaderboardId, bool friends, ScoreCB onScore);
    void showScores(const std::string& leaderboardId);
    void getScores(const std::string& leaderboardId, bool friends, std::int32_t skip, std::int32_t limit,
                   ScoresCB cb);

    // Achievements. getAchievements starts a new image stream and retires the previous one.
    void loadAchievements(AchievementsCB cb, bool loadImages, std::int32_t imgIndex);
    void getAchievements(AchievementsCB achievements, AchievementImageCB imagesCB);
    void cancelGetAchievementsImages();
    void reportAchievement(const std::string& achievementId, std::int32_t percent, bool useLegacyAPI,
                           BoolCB cb);
    void showAchievements(BoolCB cb);
    [[nodiscard]] std::int32_t getAchievementsImagesIndex() const { return achievementsImagesIndex; }

    void isAvailable(BoolCB cb);
    void isCloudStorageAvailable(BoolCB cb);

    // Saved games. Data and conflicts arrive per storage name through the callbacks registered here;
    // registering a name again replaces both.
    void setSavedGameCB(const std::string& name, StorageDataCB cb, StorageConflictCB conflictCB);
    void loadStorageData(const std::string& name, const std::string& userId, bool useLegacyAPI,
                         bool forceReload);
    void setStorageData(const std::string& name, const std::string& sData, bool resolve,
                        std::int32_t dataIndex, const std::string& userId, bool useLegacyAPI, BoolCB cb);

    void setPresence(bool activeInTitle, const std::string& pId, const std::vector<std::string>& tokens);

    void handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                       const engine::Map* data) override;

private:
    void loginResult(std::int32_t ls, const engine::Map* data, bool forcedSign);
    void onGetScore(std::int32_t reqId, bool ok, const engine::Map* data);
    void onGetScores(std::int32_t reqId, bool ok, std::int32_t arg2, const engine::Map* data);
    void onLoadAchievements(std::int32_t reqId, bool ok, const engine::Map* data);
    void onAchievementImage(std::int32_t stream, const engine::Map* data);
    void onStorageData(bool ok, std::int32_t dataIndex, const engine::Map* data);
    void onStorageConflict(const engine::Map* data);
    void onTurnBasedReply(std::int32_t command, std::int32_t reqId, std::int32_t arg1,
                          const engine::Map* data);
    // Base64 decoding and the picture check run on a worker thread; the result comes back through the
    // main-thread queue.
    void decodeImage(std::string id, std::string base64);
    void deliverImage(const std::string& id, std::optional<std::string> bytes);

    LoginStatusCB loginStatus;
    std::optional<UserInfo> currentUser;
    std::map<std::string, StorageDataCB, std::less<>> storageDataCB;
    std::map<std::string, StorageConflictCB, std::less<>> storageConflictCB;
    AchievementImageCB achievementsImagesCB;
    std::int32_t achievementsImagesIndex = 0;
    // Lets image decodes that finish after this component is gone see that it is gone.
    std::shared_ptr<GameLib*> self;
};

}  // namespace services
