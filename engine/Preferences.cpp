/*
 * Keeps the preference values in one in-memory map that the getters, setters and save() share
 * under mutex_. Each of them takes the lock and then calls load(), which fills the map the first
 * time and returns at once after that. Setters change only the map, and save() writes the whole
 * map to the path load() chose. reload() drops the map and the flag, so the next call starts over.
 */
#include "engine/Preferences.h"

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"

#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFileName = "preferences.json";

// The first name beside file that is not taken: file.corrupt, file.corrupt-2, ...
fs::path asideName(const fs::path& file) {
    fs::path aside = file;
    aside += ".corrupt";
    std::error_code ignored;
    // A failed existence check counts as not taken, which ends the search.
    for (int n = 2; fs::exists(aside, ignored) && n < 1000; ++n) {
        // Starts from the plain name each round; otherwise the suffixes would pile up, as in
        // .corrupt.corrupt-2.
        aside = file;
        aside += fmt::format(".corrupt-{}", n);
    }
    return aside;
}

void keepAside(const fs::path& file, const std::string& fault) {
    const fs::path aside = asideName(file);
    std::error_code failed;
    fs::rename(file, aside, failed);
    if (failed) {
        Log::error("Preferences file {} is corrupt ({}) and could not be moved aside: {}", file.string(),
                   fault, failed.message());
    } else {
        Log::error("Preferences file {} is corrupt ({}); kept as {}, starting with empty preferences",
                   file.string(), fault, aside.string());
    }
}

}  // namespace

Preferences& Preferences::instance() {
    static Preferences preferences;
    return preferences;
}

void Preferences::load() const {
    if (loaded_) {
        return;
    }
    // Set before anything can fail, so a missing or unreadable file is tried once and logged once,
    // not again at each getter, until reload() clears the flag.
    loaded_ = true;
    values_.clear();
    // Fixed here for save() as well: a data folder that changes later has no effect until
    // reload().
    file_ = files::dataFolder() / kFileName;
    std::error_code ignored;
    if (!fs::exists(file_, ignored)) {
        return;
    }
    std::string error;
    const auto text = files::readWhole(file_, &error);
    if (!text) {
        Log::error("Preferences not loaded: {}", error);
        return;
    }
    try {
        // Parsed into a local first, so a fault halfway through leaves values_ empty rather than
        // partly filled.
        Value parsed = json::parse(*text);
        // Well-formed JSON with another top level, such as a list, is treated like a syntax error,
        // since it holds no keys.
        if (!parsed.isMap()) {
            keepAside(file_, fmt::format("a {} instead of a map", parsed.kindName()));
            return;
        }
        values_ = std::move(parsed.asMap());
    } catch (const JsonError& fault) {
        keepAside(file_, fault.what());
    }
}

bool Preferences::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    load();
    return values_.contains(key);
}

void Preferences::deleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    load();
    // Changes memory only: a reload() before the next save() brings the key back if the file has
    // it.
    values_.erase(key);
}

int Preferences::getInt(std::string_view key, int def) const {
    std::lock_guard lock(mutex_);
    load();
    const Value* value = values_.find(key);
    if (value == nullptr || !value->isInteger()) {
        return def;
    }
    const std::int64_t wide = value->toLong();
    // A whole number that does not fit an int, such as 3000000000, gives def instead of a wrapped
    // value.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        return def;
    }
    return static_cast<int>(wide);
}

void Preferences::setInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    load();
    values_.set(key, Value(std::int32_t{value}));
}

float Preferences::getFloat(std::string_view key, float def) const {
    std::lock_guard lock(mutex_);
    load();
    const Value* value = values_.find(key);
    if (value == nullptr || !value->isDouble()) {
        return def;
    }
    const double d = value->asDouble();
    // Written as a negated <= so that NaN, for which every comparison is false, gives def too, as
    // does a double beyond float such as 1e39.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        return def;
    }
    return static_cast<float>(d);
}

void Preferences::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::warning("Preference {} not set: {} cannot be stored", key, value);
        return;
    }
    std::lock_guard lock(mutex_);
    load();
    values_.set(key, Value(static_cast<double>(value)));
}

std::string Preferences::getString(std::string_view key, std::string def) const {
    std::lock_guard lock(mutex_);
    load();
    const Value* value = values_.find(key);
    if (value == nullptr || !value->isString()) {
        return def;
    }
    return value->asString();
}

void Preferences::setString(std::string_view key, std::string value) {
    // The trial write finds text that JSON cannot hold while the old value is still in place. Once
    // in the map, it would make every later save() fail, because save() writes all keys together.
    // It touches no shared state, so it runs before the lock.
    Value text(std::move(value));
    try {
        (void)json::write(text);
    } catch (const JsonError& fault) {
        Log::warning("Preference {} not set: {}", key, fault.what());
        return;
    }
    std::lock_guard lock(mutex_);
    load();
    values_.set(key, std::move(text));
}

bool Preferences::save() {
    std::lock_guard lock(mutex_);
    // Needed even when nothing was read before: it sets file_ and brings in the stored keys, which
    // an empty map would otherwise overwrite.
    load();
    std::string text;
    try {
        text = json::write(Value(values_));
    } catch (const JsonError& fault) {
        Log::error("Preferences not saved: {}", fault.what());
        return false;
    }
    fs::path tmp = file_;
    tmp += ".tmp";
    std::string error;
    if (!files::writeAtomic(file_, text, tmp, &error)) {
        Log::error("Preferences not saved: {}", error);
        return false;
    }
    return true;
}

void Preferences::reload() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    values_.clear();
}

}  // namespace engine
