#pragma once
// Key-value preferences (whole numbers, floats, texts) kept in dataFolder()/"preferences.json" as one
// JSON object. The file is read on first use and written, atomically, only by save(). A file that cannot
// be parsed is logged and moved aside to "preferences.json.corrupt" (or ".corrupt-2", ...) so that the
// next save does not destroy what a person may still recover; the preferences then start empty.
//
// Each key holds one kind: a getter for another kind than the key holds gives its default, as does a
// missing key. Thread-safe.

#include "engine/Value.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
public:
    static Preferences& instance();

    [[nodiscard]] bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);

    [[nodiscard]] int getInt(std::string_view key, int def = 0) const;
    void setInt(std::string_view key, int value);
    [[nodiscard]] float getFloat(std::string_view key, float def = 0) const;
    // A NaN or infinite value cannot be stored in the file: it is refused with a warning and the key
    // keeps what it held.
    void setFloat(std::string_view key, float value);
    [[nodiscard]] std::string getString(std::string_view key, std::string def = {}) const;
    // Text that is not valid UTF-8 cannot be stored in the file: it is refused with a warning.
    void setString(std::string_view key, std::string value);

    // Writes every key to the file (atomically); false, with the reason logged, when that failed.
    bool save();

    // Forgets the values in memory without saving; the next use reads the file again, from the data
    // folder of that moment. For tests and after the data folder changed.
    void reload();

private:
    Preferences() = default;
    void load() const;  // with mutex_ held

    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable Map values_;
    mutable std::filesystem::path file_;
};

}  // namespace engine
