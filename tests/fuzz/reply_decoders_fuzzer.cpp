// Fuzzes the decoders of the components' replies: the data map of a native reply is outside input, read
// by typed decoders that either give a value or throw one of the documented errors (which the components
// turn into the reply's failure). The input is the data map as JSON; its first byte picks the reply's
// status for the decoders that take one.

#include "engine/Json.h"
#include "engine/Value.h"
#include "services/bridge/GameLibTypes.h"
#include "services/bridge/MiscTypes.h"
#include "services/bridge/ReplyData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Runs one decoder; only the documented errors may come out of it.
void decode(const std::function<void()>& decoder) {
    try {
        decoder();
    } catch (const engine::KeyNotFound&) {
    } catch (const engine::TypeError&) {
    } catch (const engine::OverflowError&) {
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool status = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    engine::Value parsed;
    try {
        parsed = engine::json::parse(text);
    } catch (const engine::JsonError&) {
        return 0;
    }
    if (!parsed.isMap()) {
        return 0;
    }
    const engine::Map& map = parsed.asMap();

    decode([&] {
        const services::ConnectedDisplayInfo display = services::ConnectedDisplayInfo::fromMap(map);
        if (!(display.refreshRate >= 0) || !std::isfinite(display.refreshRate)) {
            __builtin_trap();
        }
        (void)display.toString();
    });
    decode([&] { (void)services::FBLoginData::fromReply(status, &map); });
    decode([&] { (void)services::FBLoginData::fromReply(status, nullptr); });
    decode([&] { (void)services::FBRequestData::fromMap(map); });
    decode([&] { (void)services::UserInfo::fromMap(map); });
    decode([&] { (void)services::Score::fromMap(&map); });
    decode([&] { (void)services::Score::fromMap(nullptr); });
    decode([&] { (void)services::Achievement::fromMap(map); });
    decode([&] { (void)services::TBParticipantInfo::fromMap(map); });
    decode([&] { (void)services::TBGameInfo::fromMap(map); });
    // The typed reads under every key, as the components make them.
    for (const auto& entry : map) {
        const std::string& key = entry.first;
        const engine::Value& value = entry.second;
        decode([&] { (void)services::ReplyData::text(&map, key); });
        decode([&] { (void)services::ReplyData::int32(&map, key); });
        decode([&] { (void)services::ReplyData::int64(&map, key); });
        decode([&] { (void)services::ReplyData::optionalText(&map, key); });
        decode([&] {
            const engine::List& list = services::ReplyData::list(&map, key);
            decode([&] { (void)services::ReplyData::texts(list); });
            decode([&] { (void)services::ReplyData::maps(list); });
        });
        if (value.isString()) {
            const std::optional<float> rate = services::parseRefreshRate(value.asString());
            if (rate && (!(*rate >= 0) || !std::isfinite(*rate))) {
                __builtin_trap();
            }
            (void)services::pictureFromBase64(value.asString());
        }
    }
    return 0;
}
