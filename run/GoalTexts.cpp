/*
 * Binds the goal texts to the names under which content sets them; the chain below is the full
 * list, so a member added to the struct stays out of content's reach until it gets a line here.
 */
#include "run/GoalTexts.h"

#include "engine/TypeRegistry.h"

namespace game {

void GoalTexts::registerType(engine::TypeRegistry& types) {
    // Each field takes its type from the member pointer: zoneNumbers is a list of strings, the
    // rest are single strings. That list is read by zone index, so with the defaults index 0 shows
    // "01" and index 5 shows "99"; a list set in content needs an entry for each zone.
    types.record<GoalTexts>("GoalTexts")
        .field("zoneNumbers", &GoalTexts::zoneNumbers)
        .field("reachZoneGateTextFormat", &GoalTexts::reachZoneGateTextFormat)
        .field("zoneGateOpenFirstTextFormat", &GoalTexts::zoneGateOpenFirstTextFormat)
        .field("zoneGateOpenSecondTextFormat", &GoalTexts::zoneGateOpenSecondTextFormat)
        .field("reachNewShipTextFormat", &GoalTexts::reachNewShipTextFormat)
        .field("newShipAvailableTextFormat", &GoalTexts::newShipAvailableTextFormat)
        .field("afterGateFirstTextFormat", &GoalTexts::afterGateFirstTextFormat)
        .field("noGoalsLeftTextFormat", &GoalTexts::noGoalsLeftTextFormat)
        .field("reachNewChallengeTextFormat", &GoalTexts::reachNewChallengeTextFormat)
        .field("newChallengeAvailableTextFormat", &GoalTexts::newChallengeAvailableTextFormat)
        .field("reachArcadeTextFormat", &GoalTexts::reachArcadeTextFormat)
        .field("arcadeAvailableTextFormat", &GoalTexts::arcadeAvailableTextFormat)
        .field("reachFirstChallengeTextFormat", &GoalTexts::reachFirstChallengeTextFormat)
        .field("firstChallengeAvailableTextFormat", &GoalTexts::firstChallengeAvailableTextFormat);
}

}  // namespace game
