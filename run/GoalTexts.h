#pragma once
// GoalTexts: the term keys of the goal panel's lines (texts in content/text/): the reach formats take
// {0} = the required orbs, the others no argument. The zone numbers are shown as written.

#include <string>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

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
