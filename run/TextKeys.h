#pragma once
// The records of term keys the run shows: the social popups' texts (PopupTexts), the hangar's refusal
// (OtherTexts) and the goal timeline's texts (GoalTexts). The keys are content (content/archives/.../text/),
// their translations are in content/text/; the texts with {0} and {1} take the numbers their users name.

#include <string>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

struct PopupTexts {
    std::string facebookAskLoginTitleText;
    std::string facebookAskLoginDescriptionText;
    std::string facebookAskRequestTitleText;
    std::string facebookAskRequestDescriptionInviteText;
    // {0} orbs each friend must collect, {1} the prize.
    std::string facebookAskRequestDescriptionRequestText;
    std::string facebookShipUnlockedTitleText;
    std::string facebookShipUnlockedDescriptionText;
    std::string facebookEarnedOrbsTitleText;
    // {0} the prize.
    std::string facebookEarnedOrbsDescriptionText;
    std::string facebookSendRequestTitleText;
    // {0} friends needed, {1} orbs each friend must collect.
    std::string facebookSendRequestDescriptionText;
    std::string facebookConnectTitleText;
    // {0} reward orbs.
    std::string facebookConnectDescriptionBonus;
    std::string facebookConnectDescriptionText;

    static void registerType(engine::TypeRegistry& types);
};

struct OtherTexts {
    std::string unlockWithOrbsErrorText;

    static void registerType(engine::TypeRegistry& types);
};

struct GoalTexts {
    // Shown untranslated, one per zone index of the level definition.
    std::vector<std::string> zoneNumbers{"01", "02", "03", "04", "05", "99"};
    // {0} the required orbs in every reach format; the others take no argument.
    std::string reachZoneGateTextFormat;
    std::string zoneGateOpenFirstTextFormat;
    std::string zoneGateOpenSecondTextFormat;
    std::string reachNewShipTextFormat;
    std::string newShipAvailableTextFormat;
    std::string afterGateFirstTextFormat;
    std::string noGoalsLeftTextFormat;
    std::string reachNewChallengeTextFormat;
    std::string newChallengeAvailableTextFormat;
    std::string reachArcadeTextFormat;
    std::string arcadeAvailableTextFormat;
    std::string reachFirstChallengeTextFormat;
    std::string firstChallengeAvailableTextFormat;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
