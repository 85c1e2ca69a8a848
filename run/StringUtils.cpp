/*
 * Builds the strings that labels show: translated terms, filled placeholders, escaped names and
 * challenge rewards. A reward text passes through Localize, then FormatChallengeDescription picks
 * the argument by reward kind, and fill puts it in place. The functions keep no state of their
 * own; the language and its terms come from the global term table.
 */
#include "run/StringUtils.h"

#include "core/ChallengeData.h"
#include "engine/Terms.h"
#include "ui/UIScreenManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace game::StringUtils {

namespace {

// Replaces each "{index}" in format; other braces are left as written.
std::string fill(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Matches exactly one digit between braces, so "{12}" stays as written. The length test
        // keeps the look-ahead inside the view.
        if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' &&
            std::isdigit(static_cast<unsigned char>(format[i + 1]))) {
            const auto index = static_cast<std::size_t>(format[i + 1] - '0');
            // With two arguments "{0}/{1}" can become "3/5", while "{2}" has no argument and is
            // copied literally. Inserted text is not scanned again, so braces inside an argument
            // are harmless.
            if (index < args.size()) {
                out += *(args.begin() + index);
                // Skips the digit and the closing brace together with the loop's own increment.
                i += 2;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// The language table's name of the current language ("en" -> "English").
std::string languageName(std::string_view code) {
    static const std::pair<std::string_view, std::string_view> kNames[] = {
        {"en", "English"}, {"de", "German"},     {"fr", "French"},  {"es", "Spanish"},
        {"it", "Italian"}, {"pt", "Portuguese"}, {"ru", "Russian"}, {"ja", "Japanese"}};
    for (const auto& [c, name] : kNames) {
        if (c == code) {
            return std::string(name);
        }
    }
    // A code outside the table is returned unchanged, so callers always get a name to test.
    return std::string(code);
}

}  // namespace

std::string Localize(std::string_view code) {
    const std::string& text = engine::Terms::global().get(code);
    return text.empty() ? std::string(code) : text;
}

bool IsLocaleEnglish() {
    // The code is turned into a name first, because the test looks for the word "english", which
    // "en" does not contain.
    return IsLocaleEnglish(languageName(engine::Terms::global().language()));
}

bool IsLocaleEnglish(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("english") != std::string::npos;
}

std::string EscapeRichText(std::string_view text) {
    // A word joiner (U+2060, drawn as nothing) after the "<" keeps it from starting a tag.
    static constexpr std::string_view TAG = "<sprite=";
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(TAG); at != std::string_view::npos; at = text.find(TAG, at + 1)) {
        // Copies up to and including the "<", so "a<sprite=2>" becomes "a<", the joiner, then
        // "sprite=2>". Without a match, from stays 0 and the final append copies the whole text.
        out.append(text.substr(from, at + 1 - from));
        out.append("\u2060");
        from = at + 1;
    }
    out.append(text.substr(from));
    return out;
}

std::string Vector3ToString(glm::vec3 v) {
    return fmt::format("({:.3f}, {:.3f}, {:.3f})", v.x, v.y, v.z);
}

std::string Format(std::string_view format, std::string_view arg0) {
    return fill(format, {arg0});
}

std::string Format(std::string_view format, std::string_view arg0, std::string_view arg1) {
    return fill(format, {arg0, arg1});
}

std::string Number(long long value) {
    return UIScreenManager::NUMBER_FORMAT_INFO.grouped(static_cast<std::int64_t>(value));
}

std::string FormatChallengeDescription(const core::ChallengeData& cd, std::string_view localized) {
    using core::CollectableType;
    // The reward kind decides both the argument and whether there is a text at all: an unlisted
    // kind gives an empty string even when a translation was passed in.
    switch (cd.RewardCollectableType()) {
        case CollectableType::ArcadeExtraLife:
            return Format(localized, Number(cd.RewardCount()));
        case CollectableType::Multiplier:
            return Format(localized,
                          fmt::format("<sprite={}> <sprite={}>", MultiplierSpriteIndex, SmallOrbSpriteIndex));
        case CollectableType::Shield:
            return Format(localized, fmt::format("<sprite={}>", ShieldSpriteIndex));
        case CollectableType::MegaJump:
            return Format(localized, fmt::format("<sprite={}>", MegaJumpSpriteIndex));
        default:
            return {};
    }
}

std::string FormatChallengeRewardDescription(const core::ChallengeData& cd) {
    // The temporary string from Localize lives until the end of this statement, long enough for
    // the view, and the result is a separate string.
    return FormatChallengeDescription(cd, Localize(cd.rewardDescription));
}

std::string FormatChallengeCompletedDescription(const core::ChallengeData& cd) {
    return FormatChallengeDescription(cd, Localize(cd.challengeCompletedDescription));
}

}  // namespace game::StringUtils
