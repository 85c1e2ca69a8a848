// Fuzzes the readers of the web service's replies: the storage endpoint's answer (decoded at the edge into
// a typed record or refused with a fault) and the friend-request store another version of the progress
// brings, merged into this device's store. The first byte picks the reader; the rest is the reply.

#include "engine/Json.h"
#include "engine/Value.h"
#include "services/FBRequestStore.h"
#include "services/storage/FBStorageReply.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

void storageReply(std::string_view bytes) {
    const services::FBStorageReply::Decoded decoded = services::FBStorageReply::decode(bytes);
    if ((decoded.fault == services::FBStorageReply::Fault::None) != decoded.reply.has_value()) {
        __builtin_trap();
    }
    if (services::FBStorageReply::describe(decoded.fault).empty()) {
        __builtin_trap();
    }
    if (decoded.reply) {
        // A version in text form reads as the same number it was given as.
        const std::string asText = std::to_string(decoded.reply->version);
        if (services::FBStorageReply::parseVersionText(asText) != decoded.reply->version) {
            __builtin_trap();
        }
    }
}

void friendRequests(std::string_view text) {
    engine::Value other;
    try {
        other = engine::json::parse(text);
    } catch (const engine::JsonError&) {
        return;
    }
    if (!other.isMap()) {
        return;
    }
    services::FBRequestStore store;
    store.saveReqData("lives", "1001");
    store.merge(other.asMap(), [](const std::string& type) { return type == "skipped"; });
    // Each id once per type, the local one first, and nothing of a skipped type.
    for (const std::string& type : store.types()) {
        if (type == "skipped") {
            __builtin_trap();
        }
        const std::vector<std::string> ids = store.getReqUserIds(type);
        if (std::set<std::string>(ids.begin(), ids.end()).size() != ids.size() ||
            (type == "lives" && ids.front() != "1001")) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        storageReply(rest);
    } else {
        friendRequests(rest);
    }
    return 0;
}
