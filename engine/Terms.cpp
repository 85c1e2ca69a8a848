/*
 * Loads one table of texts per language from JSON and answers lookups from the current language,
 * then from kFallback. Loading goes from loadFolder through addTable, which replaces a language's
 * table whole; setLanguage accepts only a language that already has one, so tables must be loaded
 * before a language is chosen. Lookups share the set of keys already reported missing, which also
 * owns the strings get returns for them.
 */
#include "engine/Terms.h"

#include "engine/NumberFormat.h"

#include "engine/ContentReader.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace engine {

Terms& Terms::global() {
    static Terms terms;
    return terms;
}

void Terms::loadFolder(const std::filesystem::path& folder) {
    // With the error code, a folder that cannot be opened yields no entries instead of throwing,
    // so no table is added.
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes the same bad file the first one reported on
    // every run. Tables added before it stay.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& path : files) {
        const std::string file = path.filename().string();
        std::string readError;
        const std::optional<std::string> text = files::readWhole(path, &readError);
        if (!text) {
            throw LoadError(file, "", readError);
        }
        Value parsed;
        try {
            parsed = json::parse(*text);
        } catch (const JsonError& e) {
            throw LoadError(file, "", e.what());
        }
        addTable(path.stem().string(), parsed, file);
    }
}

void Terms::addTable(std::string language, const Value& table, const std::string& file) {
    ContentReader reader(file, TypeRegistry::global(), nullptr);
    if (!table.isMap()) {
        reader.expected("an object of key to text", table);
    }
    // Filled aside and moved in at the end, so a text that throws leaves the language's previous
    // table whole.
    Table terms;
    for (const auto& [key, text] : table.asMap()) {
        const auto step = reader.at(key);
        terms[key] = content::readText(text, reader);
    }
    tables_[std::move(language)] = std::move(terms);
    // A new table may supply keys reported earlier, so reporting starts afresh. This also ends the
    // life of references get returned for missing keys.
    reportedMissing_.clear();
}

std::string Terms::systemLanguage() {
    // The first variable that is set and not empty decides alone: LC_ALL=C gives no language even
    // when LANG is de_DE.UTF-8.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        const std::string_view locale(value);
        if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) {
            return {};
        }
        std::string letters;
        for (const char c : locale.substr(0, 2)) {
            if (!std::isalpha(static_cast<unsigned char>(c))) {
                return {};
            }
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return letters.size() == 2 ? letters : std::string();
    }
    return {};
}

void Terms::useSystemLanguage() {
    if (!setLanguage(systemLanguage())) {
        language_ = std::string(kFallback);
    }
}

bool Terms::setLanguage(std::string_view language) {
    if (!tables_.contains(language)) {
        return false;
    }
    language_ = std::string(language);
    return true;
}

std::vector<std::string> Terms::languages() const {
    std::vector<std::string> out;
    for (const auto& [language, table] : tables_) {
        out.push_back(language);
    }
    return out;
}

const std::string& Terms::get(std::string_view key) {
    // When the current language is already kFallback, the second pass just repeats the first.
    for (const std::string_view language : {std::string_view(language_), kFallback}) {
        const auto table = tables_.find(language);
        if (table == tables_.end()) {
            continue;
        }
        const auto found = table->second.find(key);
        if (found != table->second.end()) {
            return found->second;
        }
    }
    // The set keeps its own copy of the key, so the returned reference outlives the caller's view;
    // emplace reports true only the first time, which limits the warning to one.
    auto [entry, first] = reportedMissing_.emplace(key);
    if (first) {
        Log::warning("No text for term '{}' (language {})", key, language_);
    }
    return *entry;
}

bool Terms::has(std::string_view key) const {
    for (const std::string_view language : {std::string_view(language_), kFallback}) {
        const auto table = tables_.find(language);
        if (table != tables_.end() && table->second.contains(key)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Terms::keysMissingInEnglish(std::string_view language) const {
    std::vector<std::string> missing;
    const auto table = tables_.find(language);
    const auto english = tables_.find(kFallback);
    if (table == tables_.end()) {
        return missing;
    }
    for (const auto& [key, text] : table->second) {
        // Without an English table, every key of the language counts as missing.
        if (english == tables_.end() || !english->second.contains(key)) {
            missing.push_back(key);
        }
    }
    return missing;
}

std::string Terms::formatNumber(std::int64_t value) {
    return NumberFormat{}.grouped(value);
}

std::string Terms::formatNumber(double value, int decimals) {
    // Decimals outside 0 to 9 are clamped: 12 is shown as 9, -1 as 0.
    return NumberFormat{}.fixed(value, std::clamp(decimals, 0, 9), true);
}

}  // namespace engine
