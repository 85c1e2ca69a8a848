#pragma once
// StringUtils: term keys translated for the screen, the English test, the icon numbers texts embed as
// rich-text sprite tags ("<sprite=2>") and the challenge reward texts.

#include <glm/vec3.hpp>

#include <string>
#include <string_view>

namespace core {
struct ChallengeData;
}

namespace game {

namespace StringUtils {

inline constexpr int SmallOrbSpriteIndex = 0;
inline constexpr int LargeOrbSpriteIndex = 1;
inline constexpr int MultiplierSpriteIndex = 2;
inline constexpr int LifeSpriteIndex = 3;
inline constexpr int ShieldSpriteIndex = 4;
inline constexpr int MegaJumpSpriteIndex = 5;

// The translation of a term key in the current language; the key itself when it has no text.
std::string Localize(std::string_view code);
// Whether the current language's name, in any letter case, contains "english"; false for an empty name.
bool IsLocaleEnglish();
bool IsLocaleEnglish(std::string_view languageName);
// Text from outside (a player's or an achievement's name) made safe for a rich-text label: a "<sprite="
// in it shows as written instead of drawing an icon.
std::string EscapeRichText(std::string_view text);
// "(x, y, z)" with three decimals.
std::string Vector3ToString(glm::vec3 vector);

// A {0} placeholder filled; "{0}" kept as is when format has none. Numbers go through the screens'
// shared number format.
std::string Format(std::string_view format, std::string_view arg0);
std::string Format(std::string_view format, std::string_view arg0, std::string_view arg1);
std::string Number(long long value);

// The reward description filled with {0} by the reward kind: lives -> the reward count; Multiplier ->
// "<sprite=2> <sprite=0>"; Shield -> "<sprite=4>"; MegaJump -> "<sprite=5>". Any other kind: "".
std::string FormatChallengeDescription(const core::ChallengeData& challengeData,
                                       std::string_view localizedRewardDescription);
std::string FormatChallengeRewardDescription(const core::ChallengeData& challengeData);
std::string FormatChallengeCompletedDescription(const core::ChallengeData& challengeData);

}  // namespace StringUtils
}  // namespace game
