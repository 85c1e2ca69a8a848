/*
 * Parses a JSON object once and answers typed lookups by dotted path. Each typed getter goes
 * through value, which turns a failed find into an error, and then checks the kind before it
 * converts. Failures of parsing, lookup and kind all surface as SettingsError with the path or the
 * parser's message in the text.
 */
#include "services/Settings.h"

#include "engine/Json.h"

#include <fmt/format.h>

namespace services {

Settings::Settings(std::string_view text) {
    try {
        root_ = engine::json::parse(text);
    } catch (const engine::JsonError& e) {
        throw SettingsError(fmt::format("settings are not valid JSON: {}", e.what()));
    }
    if (!root_.isMap()) {
        throw SettingsError(fmt::format("settings must be a JSON object, not a {}", root_.kindName()));
    }
}

const Settings& Settings::build() {
    // Being static, the object lives until the program ends, so references taken from it stay
    // usable.
    static const Settings settings(quorvel::packedSettingsText());
    return settings;
}

const engine::Value* Settings::find(std::string_view path) const {
    const engine::Value* current = &root_;
    // Walks one object per step. For "cipher.iv" the first step has dot at 6 and key "cipher", the
    // second starts at 7, finds no dot and returns the member "iv". A dot at the very end leads to
    // a lookup of the empty key.
    for (std::size_t start = 0;;) {
        const std::size_t dot = path.find('.', start);
        const std::string_view key = path.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!current->isMap()) {
            return nullptr;
        }
        current = current->asMap().find(key);
        if (current == nullptr || dot == std::string_view::npos) {
            return current;
        }
        start = dot + 1;
    }
}

bool Settings::has(std::string_view path) const {
    return find(path) != nullptr;
}

// The reference points into root_, so it must not outlive this Settings object.
const engine::Value& Settings::value(std::string_view path) const {
    const engine::Value* found = find(path);
    if (found == nullptr) {
        throw SettingsError(fmt::format("setting \"{}\" is missing", path));
    }
    return *found;
}

namespace {

[[noreturn]] void wrongKind(std::string_view path, std::string_view wanted, const engine::Value& found) {
    throw SettingsError(fmt::format("setting \"{}\" must be {}, not a {}", path, wanted, found.kindName()));
}

}  // namespace

const std::string& Settings::text(std::string_view path) const {
    const engine::Value& found = value(path);
    if (!found.isString()) {
        wrongKind(path, "a string", found);
    }
    return found.asString();
}

std::int64_t Settings::integer(std::string_view path) const {
    const engine::Value& found = value(path);
    if (!found.isInteger()) {
        wrongKind(path, "an integer", found);
    }
    return found.toLong();
}

std::size_t Settings::positiveSize(std::string_view path) const {
    const std::int64_t found = integer(path);
    // Checked before the cast, since a negative number would turn into a huge unsigned size.
    if (found <= 0) {
        throw SettingsError(fmt::format("setting \"{}\" must be above 0, not {}", path, found));
    }
    return static_cast<std::size_t>(found);
}

bool Settings::flag(std::string_view path) const {
    const engine::Value& found = value(path);
    if (!found.isBool()) {
        wrongKind(path, "true or false", found);
    }
    return found.asBool();
}

std::string Settings::bytes(std::string_view path) const {
    const engine::Value& found = value(path);
    if (!found.isList()) {
        wrongKind(path, "an array of integers 0..255", found);
    }
    std::string bytes;
    for (const engine::Value& element : found.asList()) {
        // The kind is tested first, so toLong is reached for integers only. Each accepted element
        // adds one byte, which makes bytes.size() the index of the failing one: for [16, 300] the
        // message names element 1 and the value 300.
        if (!element.isInteger() || element.toLong() < 0 || element.toLong() > 255) {
            throw SettingsError(fmt::format(
                "setting \"{}\" must be an array of integers 0..255; element {} is {}", path, bytes.size(),
                element.isInteger() ? std::to_string(element.toLong())
                                    : std::string("a ") + element.kindName()));
        }
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(element.toLong())));
    }
    return bytes;
}

}  // namespace services
