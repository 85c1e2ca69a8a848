// Random picks over the seeded source, term keys translated, the English test and the challenge texts.

#include "core/ChallengeData.h"
#include "engine/Random.h"
#include "engine/Terms.h"
#include "run/Extensions.h"
#include "run/StringUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

namespace Extensions = game::Extensions;
namespace StringUtils = game::StringUtils;

// The generator behind game() is shared, so the test seeds it first and the same picks come back
// on every run.
TEST(Extensions, PicksStayInTheirBoundsAndEmptyListsGiveTheEmptyValue) {
    engine::Random::game().setSeed(19);
    const std::array<int, 10> values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 50; ++i) {
        // start 2, length 3: the bound is min(3, 10), so only index 2
        EXPECT_EQ(Extensions::GetRandomElement(std::span<const int>(values), game::IntRange{2, 3}), 2);
    }
    // The two empty cases differ: the string picker returns "", while the float picker throws
    // because it has no neutral value to give back.
    EXPECT_EQ(Extensions::GetRandomElement(std::vector<std::string>{}), "");
    EXPECT_THROW(Extensions::GetRandomValue(std::span<const float>{}), std::invalid_argument);
    std::set<float> sides;
    const std::array<float, 2> both{-1.0f, 1.0f};
    // Collecting fifty draws in a set shows that both ends of the array can be reached; a bound
    // one too small would leave only -1.
    for (int i = 0; i < 50; ++i) {
        sides.insert(Extensions::GetRandomValue(std::span<const float>(both)));
    }
    EXPECT_EQ(sides, (std::set<float>{-1.0f, 1.0f}));
}

TEST(Extensions, ShuffleIsAPermutationReplayedFromTheSeed) {
    std::vector<int> none;
    std::vector<int> one{4};
    Extensions::Shuffle(none);
    Extensions::Shuffle(one);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<int>{4});

    // Seeding inside the helper restarts the sequence for each list. Seeded once outside, the
    // second shuffle would continue where the first stopped and the two results could differ.
    auto shuffled = [](std::uint64_t seed) {
        engine::Random::game().setSeed(seed);
        std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
        Extensions::Shuffle(list);
        return list;
    };
    const std::vector<int> first = shuffled(7);
    EXPECT_EQ(first, shuffled(7));
    // A multiset compares contents without order, so a lost or doubled element fails. The test
    // does not demand that the order changed.
    EXPECT_EQ(std::multiset<int>(first.begin(), first.end()), (std::multiset<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(StringUtils, LocalizeFallsBackToTheKeyAndTheEnglishTestIgnoresCase) {
    // The term table and the language live in a global object, and the call without an argument at
    // the end of this test runs with "en" set here.
    engine::Terms::global().addTable("en", engine::Value(engine::Map{{"greeting", "Hello"}}), "en.json");
    engine::Terms::global().setLanguage("en");
    EXPECT_EQ(StringUtils::Localize("greeting"), "Hello");
    EXPECT_EQ(StringUtils::Localize("no_such_term"), "no_such_term");
    struct Case {
        const char* name;
        bool english;
    };
    // The name may carry more than the language, as in "English (United Kingdom)", and an empty
    // name counts as not English.
    for (const Case& c : {Case{"English", true}, Case{"English (United Kingdom)", true},
                          Case{"ENGLISH", true}, Case{"German", false}, Case{"", false}}) {
        EXPECT_EQ(StringUtils::IsLocaleEnglish(c.name), c.english) << c.name;
    }
    EXPECT_TRUE(StringUtils::IsLocaleEnglish());
}

// A name from outside never draws an icon: its "<sprite=" keeps a joiner after the "<" (drawn as nothing).
TEST(StringUtils, OutsideTextShowsTagsAsWritten) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Only the full opening "<sprite=" gets the joiner, at every occurrence; "<3" and the
    // unfinished "<sprite" stay as they are.
    for (const Case& c : {Case{"Ace", "Ace"}, Case{"<sprite=0>", "<\u2060sprite=0>"},
                          Case{"a<sprite=1><sprite=2>", "a<\u2060sprite=1><\u2060sprite=2>"},
                          Case{"<3 <sprite", "<3 <sprite"}, Case{"", ""}}) {
        EXPECT_EQ(StringUtils::EscapeRichText(c.text), c.shown) << c.text;
    }
}

TEST(StringUtils, ChallengeDescriptionsFillTheRewardByKind) {
    using core::CollectableType;
    struct Case {
        CollectableType reward;
        int count;
        const char* expected;
    };
    // The extra-life reward prints its count with a thousands separator, the next three print
    // sprite tags and ignore the count, and Orb gives an empty text although the template has
    // words of its own.
    for (const Case& c :
         {Case{CollectableType::ArcadeExtraLife, 1500, "Win 1,500"},
          Case{CollectableType::Multiplier, 0, "Win <sprite=2> <sprite=0>"},
          Case{CollectableType::Shield, 0, "Win <sprite=4>"},
          Case{CollectableType::MegaJump, 0, "Win <sprite=5>"}, Case{CollectableType::Orb, 3, ""}}) {
        core::ChallengeData challenge;
        challenge.rewardCollectableType = c.reward;
        challenge.rewardCount = c.count;
        EXPECT_EQ(StringUtils::FormatChallengeDescription(challenge, "Win {0}"), c.expected);
    }
    EXPECT_EQ(StringUtils::Vector3ToString({1.0f, -2.5f, 0.12345f}), "(1.000, -2.500, 0.123)");
}

}  // namespace
