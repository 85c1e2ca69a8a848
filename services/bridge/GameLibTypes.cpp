/*
 * Builds typed records from the maps found in replies and checks the pictures that come with them.
 * Each fromMap reads short keys and lets the exceptions of ReplyData pass to its caller, so a
 * missing required key means no record at all, while a bad user photo is merely left out.
 * isPicture is the shared gate: pictureFromBase64 applies it to photos embedded in a reply,
 * Achievement::loadImage to bodies fetched over the bridge. localTimeOf turns the epoch seconds of
 * the match records into calendar time.
 */
#include "services/bridge/GameLibTypes.h"

#include "engine/Crypto.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "services/bridge/NComm.h"
#include "services/bridge/ReplyData.h"

#include <algorithm>
#include <cctype>

namespace services {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length test has to come first: std::equal reads as many characters from text as prefix
    // has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values, which a plain char above 127 can
               // be, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool isWebAddress(std::string_view address) {
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}

}  // namespace

bool isPicture(std::string_view bytes, std::string* why) {
    return engine::Image::decode(bytes, why).has_value();
}

std::optional<std::string> pictureFromBase64(std::string_view text, std::string* why) {
    std::string bytes;
    try {
        bytes = engine::crypto::base64Decode(text);
    } catch (const engine::crypto::CryptoError& error) {
        if (why != nullptr) {
            *why = std::string("not Base64: ") + error.what();
        }
        return std::nullopt;
    }
    if (!isPicture(bytes, why)) {
        return std::nullopt;
    }
    return bytes;
}

std::tm localTimeOf(std::int64_t secondsSinceEpoch) {
    const auto seconds = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    // localtime_r writes into the local struct, not into the shared buffer that std::localtime
    // uses; it gives null when the year does not fit the int in std::tm.
    if (localtime_r(&seconds, &local) == nullptr) {
        throw engine::OverflowError("time out of range");
    }
    return local;
}

UserInfo UserInfo::fromMap(const engine::Map& data) {
    UserInfo user;
    user.id = ReplyData::text(&data, "i");
    user.name = ReplyData::optionalText(&data, "n");
    user.photoUrl = ReplyData::optionalText(&data, "u");
    // A "p" that is absent or not a string is passed over without a log line; one that is a string
    // but no picture is logged and leaves photo empty.
    if (const engine::Value* photo = ReplyData::find(&data, "p"); photo != nullptr && photo->isString()) {
        std::string why;
        user.photo = pictureFromBase64(photo->asString(), &why);
        if (!user.photo) {
            engine::Log::warning("UserInfo: photo of user {} left out: {}", user.id, why);
        }
    }
    return user;
}

std::string UserInfo::toString() const {
    return "UserInfo, id: " + id + ", name: " + name.value_or("");
}

Score Score::fromMap(const engine::Map* data) {
    Score entry;
    if (data == nullptr) {
        return entry;
    }
    // Whole numbers count too, so 50 and 50.0 both give 50; rank and score below take integers and
    // ignore a double.
    if (const engine::Value* percent = ReplyData::find(data, "p");
        percent != nullptr && (percent->isDouble() || percent->isInteger())) {
        entry.percent = percent->toDouble();
    }
    if (const engine::Value* rank = ReplyData::find(data, "r"); rank != nullptr && rank->isInteger()) {
        entry.rank = rank->toInt();
    }
    if (const engine::Value* score = ReplyData::find(data, "s"); score != nullptr && score->isInteger()) {
        entry.score = score->toLong();
    }
    entry.userName = ReplyData::optionalText(data, "u");
    entry.userId = ReplyData::optionalText(data, "i");
    entry.userPicUrl = ReplyData::optionalText(data, "pu");
    return entry;
}

Achievement Achievement::fromMap(const engine::Map& data) {
    // comm stays null here, so setNComm has to be called before loadImage can fetch anything.
    Achievement achievement(ReplyData::text(&data, "i"), ReplyData::int32(&data, "p"));
    // Presence alone counts, whatever the value says.
    achievement.isSecret = data.contains("s");
    achievement.name = ReplyData::optionalText(&data, "n");
    achievement.description = ReplyData::optionalText(&data, "d");
    achievement.url = ReplyData::optionalText(&data, "u");
    achievement.imgUrl = ReplyData::optionalText(&data, "m");
    if (std::optional<std::string> xp = ReplyData::optionalText(&data, "x")) {
        achievement.xp = std::move(*xp);
    }
    return achievement;
}

void Achievement::loadImage(ImageCB cb) const {
    if (!imgUrl) {
        cb(std::nullopt);
        return;
    }
    if (comm == nullptr) {
        engine::Log::warning("Achievement {}: no bridge to fetch its image", id);
        cb(std::nullopt);
        return;
    }
    if (!isWebAddress(*imgUrl)) {
        engine::Log::warning("Achievement {}: image address is not http(s), not fetched", id);
        cb(std::nullopt);
        return;
    }
    // The lambda holds its own id and callback, not this, so the achievement may be gone by the
    // time the reply comes.
    comm->onWWWRequest(*imgUrl, std::nullopt, std::nullopt,
                       [cb = std::move(cb), achievementId = id](std::optional<std::string> body,
                                                                std::optional<std::string> error) {
                           if (error || !body) {
                               cb(std::nullopt);
                               return;
                           }
                           std::string why;
                           if (!isPicture(*body, &why)) {
                               engine::Log::warning("Achievement {}: fetched image dropped: {}",
                                                    achievementId, why);
                               cb(std::nullopt);
                               return;
                           }
                           cb(std::move(body));
                       });
}

TBParticipantInfo TBParticipantInfo::fromMap(const engine::Map& data) {
    TBParticipantInfo participant;
    participant.playerId = ReplyData::optionalText(&data, "i");
    participant.lastUpdate = localTimeOf(ReplyData::int64(&data, "lu"));
    participant.status = ReplyData::int32(&data, "s");
    return participant;
}

TBGameInfo TBGameInfo::fromMap(const engine::Map& data) {
    TBGameInfo game;
    game.gameId = ReplyData::text(&data, "i");
    const std::vector<const engine::Map*> entries = ReplyData::maps(ReplyData::list(&data, "p"));
    // The upper limit is applied first and the lower one last. With three entries and maxPlayers
    // 2, the first two are kept; with one entry and minPlayers 2, the second slot stays a default
    // participant with PLACEHOLDER_STATUS.
    std::size_t count = entries.size();
    if (maxPlayers > 0 && static_cast<std::size_t>(maxPlayers) < count) {
        count = static_cast<std::size_t>(maxPlayers);
    }
    if (minPlayers > 0 && static_cast<std::size_t>(minPlayers) > count) {
        count = static_cast<std::size_t>(minPlayers);
    }
    game.participants.resize(count);
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        game.participants[i] = TBParticipantInfo::fromMap(*entries[i]);
    }
    // The flag is true for exactly 1; 0, 2 or -1 give false.
    game.hasMatchData = ReplyData::int64(&data, "hd") == 1;
    game.creationDate = localTimeOf(ReplyData::int64(&data, "cd"));
    game.currentParticipant = ReplyData::optionalText(&data, "cp");
    game.status = ReplyData::int32(&data, "s");
    game.isNudgeAvailable = ReplyData::int64(&data, "n") == 1;
    return game;
}

}  // namespace services
