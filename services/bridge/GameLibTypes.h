#pragma once
// The records the game-services component builds from reply data: the signed-in user, leaderboard entries,
// achievements, saved-games data and the decoded-only turn-based match records. Every fromMap reads outside
// input and throws (engine::KeyNotFound, TypeError, OverflowError) when a required key is missing or a key
// holds the wrong kind; GameLib turns that into the reply's failure value.

#include "engine/Value.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

class NComm;

// A signed-in game-services or Facebook user.
struct UserInfo {
    std::string id;
    std::optional<std::string> name;
    // Image bytes; only ever a whole PNG or JPEG picture.
    std::optional<std::string> photo;
    std::optional<std::string> photoUrl;

    UserInfo() = default;
    UserInfo(std::string userId, std::optional<std::string> userName, std::optional<std::string> userPhotoUrl)
        : id(std::move(userId)), name(std::move(userName)), photoUrl(std::move(userPhotoUrl)) {}

    // "i" (required) id, "n" name, "p" photo as Base64 text, "u" photo address. A photo that is not valid
    // Base64 of a decodable image is left out (with a log line) rather than failing the whole record, so a
    // bad avatar never blocks a sign-in.
    static UserInfo fromMap(const engine::Map& data);

    // "UserInfo, id: <id>, name: <name>".
    [[nodiscard]] std::string toString() const;

    friend bool operator==(const UserInfo&, const UserInfo&) = default;
};

// A leaderboard entry. Every key is optional; a key of another kind than the ones below gives 0.
struct Score {
    std::int64_t score = 0;
    std::int32_t rank = 0;
    double percent = 0;
    std::optional<std::string> userId;
    std::optional<std::string> userName;
    std::optional<std::string> userPicUrl;

    // nullptr gives the defaults. "r" that does not fit 32 bits throws OverflowError.
    static Score fromMap(const engine::Map* data);

    friend bool operator==(const Score&, const Score&) = default;
};

// An achievement of the game services.
class Achievement {
public:
    // Image bytes, or nullopt when there is no image or it could not be fetched.
    using ImageCB = std::function<void(std::optional<std::string> bytes)>;

    std::string id;
    bool isSecret = false;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::string xp = "--";
    std::optional<std::string> url;
    std::optional<std::string> imgUrl;

    Achievement() = default;
    Achievement(std::string achievementId, std::int32_t achievementProgress)
        : id(std::move(achievementId)), progress(achievementProgress) {}

    // "i" and "p" required; "s" present (any value) makes it secret; "n", "d", "u", "m" when present; "x"
    // when present, else "--".
    static Achievement fromMap(const engine::Map& data);

    [[nodiscard]] std::int32_t getProgress() const { return progress; }
    void setProgress(std::int32_t value) { progress = value; }
    [[nodiscard]] bool canLoadImage() const { return imgUrl.has_value(); }
    // The bridge that fetches the image.
    void setNComm(NComm* bridge) { comm = bridge; }
    [[nodiscard]] NComm* getNComm() const { return comm; }

    // Fetches the image address with an HTTP GET through the bridge. cb(nullopt) at once without an
    // address, without a bridge or for an address that is not http(s); cb(nullopt) later when the request
    // fails or the body is not an image. Throws when the bridge cannot make HTTP requests.
    void loadImage(ImageCB cb) const;

    friend bool operator==(const Achievement& a, const Achievement& b) {
        return a.id == b.id && a.isSecret == b.isSecret && a.name == b.name &&
               a.description == b.description && a.xp == b.xp && a.url == b.url && a.imgUrl == b.imgUrl &&
               a.progress == b.progress;
    }

private:
    std::int32_t progress = 0;
    NComm* comm = nullptr;
};

// Saved-games data of one storage name.
struct StorageData {
    std::optional<std::string> sData;
    bool isOK = false;
    std::string userId;
    // The data index the platform assigned.
    std::int32_t index = 0;

    friend bool operator==(const StorageData&, const StorageData&) = default;
};

// One participant of a turn-based match (decoded only).
struct TBParticipantInfo {
    static constexpr std::int32_t PLACEHOLDER_STATUS = 6;

    std::optional<std::string> playerId;
    // Local time.
    std::tm lastUpdate{};
    std::int32_t status = PLACEHOLDER_STATUS;

    // "i" player id, "lu" (required) seconds since 1970 UTC, "s" (required) status.
    static TBParticipantInfo fromMap(const engine::Map& data);
};

// A turn-based match (decoded only; this system never starts one).
struct TBGameInfo {
    // Limits of the participants array; 0 leaves it as long as the list.
    static inline std::int32_t maxPlayers = 0;
    static inline std::int32_t minPlayers = 0;

    std::string gameId;
    std::vector<TBParticipantInfo> participants;
    std::optional<std::string> currentParticipant;
    bool hasMatchData = false;
    // Local time.
    std::tm creationDate{};
    std::int32_t status = 0;
    bool isNudgeAvailable = false;

    // "i", "p" (list of participant maps), "hd", "cd", "s", "n" required; "cp" when present.
    static TBGameInfo fromMap(const engine::Map& data);
};

// Seconds since 1970-01-01 00:00 UTC as local time.
std::tm localTimeOf(std::int64_t secondsSinceEpoch);

// True when the bytes are a whole, decodable PNG or JPEG picture; *why says what is wrong otherwise.
bool isPicture(std::string_view bytes, std::string* why = nullptr);
// The bytes of a picture sent as Base64 text; nullopt (and *why) when the text is not Base64 or the bytes
// are not a picture.
std::optional<std::string> pictureFromBase64(std::string_view text, std::string* why = nullptr);

}  // namespace services
