/*
 * Turns the bytes of a storage reply into a typed record in steps that stop at the first fault:
 * parse, check for a non-empty object, read the version, then pick up the optional keys. Once the
 * object is known to be non-empty, only its version can spoil the reply; an odd copy or request
 * list is left unset instead. Numeric and text versions obey the same 32-bit limits.
 */
#include "services/storage/FBStorageReply.h"

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Value.h"

#include <charconv>
#include <exception>
#include <limits>

namespace services {
namespace {

// A whole number is read at 64 bits and compared with the 32-bit limits first, since a plain cast
// would turn 4294967297 into version 1.
std::optional<std::int32_t> versionOf(const engine::Value& v) {
    if (v.isInteger()) {
        const std::int64_t wide = v.toLong();
        if (wide < std::numeric_limits<std::int32_t>::min() ||
            wide > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(wide);
    }
    if (v.isString()) {
        return FBStorageReply::parseVersionText(v.asString());
    }
    return std::nullopt;
}

}  // namespace

FBStorageReply::Decoded FBStorageReply::decode(std::string_view bytes) {
    engine::Value root;
    try {
        // The parser refuses text that is not UTF-8.
        root = engine::json::parse(bytes);
    } catch (const std::exception&) {
        // The parser's message may quote the reply, which can hold a stored copy: it is not passed on.
        return {Fault::NotAnObject, std::nullopt};
    }
    if (!root.isMap()) {
        return {Fault::NotAnObject, std::nullopt};
    }
    const engine::Map& object = root.asMap();
    if (object.empty()) {
        return {Fault::EmptyObject, std::nullopt};
    }
    const engine::Value* v = object.find("v");
    if (v == nullptr) {
        return {Fault::NoVersion, std::nullopt};
    }
    const std::optional<std::int32_t> version = versionOf(*v);
    if (!version) {
        return {Fault::BadVersion, std::nullopt};
    }
    FBStorageReply reply;
    reply.version = *version;
    // A copy of another kind leaves data unset, and the reply still counts as usable.
    if (const engine::Value* d = object.find("d"); d != nullptr && d->isString()) {
        reply.data = d->asString();
    }
    if (const engine::Value* r = object.find("r"); r != nullptr) {
        if (r->isString()) {
            reply.requestsCompleted = r->asString();
        } else {
            engine::Log::warning("Web storage reply: completed requests of kind {} are ignored",
                                 r->kindName());
        }
    }
    // Presence alone decides: the values under these two keys are not read.
    reply.accepted = object.contains("o");
    reply.conflict = object.contains("c");
    return {Fault::None, std::move(reply)};
}

std::optional<std::int32_t> FBStorageReply::parseVersionText(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        digits.remove_prefix(1);
    }
    // The sign is already off, so "-", "+" and "+-5" fail here. Passing this test also means that
    // text is not empty when its front is read below.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // from_chars takes "-" but not "+".
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: "2147483648" is out of range and refused, while "+7" gives
    // 7.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string_view FBStorageReply::describe(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "usable";
        case Fault::NotAnObject:
            return "not a JSON object";
        case Fault::EmptyObject:
            return "an empty object";
        case Fault::NoVersion:
            return "no version";
        case Fault::BadVersion:
            return "an unusable version";
    }
    return "unknown fault";
}

}  // namespace services
