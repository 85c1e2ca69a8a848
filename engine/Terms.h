#pragma once
// Terms: the localization store. Term tables per language ("en", "de", ...), each a flat JSON object
// of key to text in <language>.json (content/text/ in the source tree, packed with the build). English
// is the complete table; the current language comes from the system locale when a table for it exists,
// else English. A key missing in the current language falls back to English; a key missing everywhere
// shows as the key itself and is logged once. Main thread only.
//
// Numbers are shown in one shared format: "." as the decimal point, "," between groups of three.

#include "engine/Value.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Terms {
public:
    static constexpr std::string_view kFallback = "en";

    // The game's store (empty until tables are loaded).
    static Terms& global();

    // Adds every <language>.json of the folder. Throws LoadError naming the file and key for a file that
    // is not a flat object of texts.
    void loadFolder(const std::filesystem::path& folder);
    // Adds (or replaces) one language's table; throws LoadError as above, with file as the name.
    void addTable(std::string language, const Value& table, const std::string& file);

    // The system locale's language (LC_ALL, LC_MESSAGES, LANG: "de_DE.UTF-8" is "de") when there is a
    // table for it, else English.
    void useSystemLanguage();
    // False (and nothing changes) when there is no table for the language.
    bool setLanguage(std::string_view language);
    [[nodiscard]] const std::string& language() const { return language_; }
    [[nodiscard]] std::vector<std::string> languages() const;
    // The two letters of the system locale, lower case; "" when none is set (or "C"/"POSIX").
    [[nodiscard]] static std::string systemLanguage();

    // The text of key; see above for the fallbacks.
    const std::string& get(std::string_view key);
    [[nodiscard]] bool has(std::string_view key) const;
    // The keys of a language's table that English lacks (every table must be a subset of English).
    [[nodiscard]] std::vector<std::string> keysMissingInEnglish(std::string_view language) const;

    // 1234567 -> "1,234,567"; -1234.5 with 2 decimals -> "-1,234.50".
    [[nodiscard]] static std::string formatNumber(std::int64_t value);
    [[nodiscard]] static std::string formatNumber(double value, int decimals);

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    std::map<std::string, Table, std::less<>> tables_;
    std::string language_{kFallback};
    std::set<std::string, std::less<>> reportedMissing_;
};

}  // namespace engine
