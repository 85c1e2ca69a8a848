/*
 * Binds the text records to the names their content uses, one registration function per record.
 * Each field pairs a string with a pointer to a member, and the registry reaches the record's data
 * through these pairs. The functions are independent of each other and handle no text themselves:
 * translating and filling placeholders happen elsewhere.
 */
#include "run/TextKeys.h"

#include "engine/TypeRegistry.h"

namespace game {

void PopupTexts::registerType(engine::TypeRegistry& types) {
    // Each string repeats its member's name, but the compiler does not check that the two agree.
    // Renaming a member therefore needs no change to the string, whereas changing the string
    // changes the name the registry knows. A member added to the struct also needs a line here, or
    // the registry will not know of it.
    types.record<PopupTexts>("PopupTexts")
        .field("facebookAskLoginTitleText", &PopupTexts::facebookAskLoginTitleText)
        .field("facebookAskLoginDescriptionText", &PopupTexts::facebookAskLoginDescriptionText)
        .field("facebookAskRequestTitleText", &PopupTexts::facebookAskRequestTitleText)
        .field("facebookAskRequestDescriptionInviteText", &PopupTexts::facebookAskRequestDescriptionInviteText)
        .field("facebookAskRequestDescriptionRequestText",
               &PopupTexts::facebookAskRequestDescriptionRequestText)
        .field("facebookShipUnlockedTitleText", &PopupTexts::facebookShipUnlockedTitleText)
        .field("facebookShipUnlockedDescriptionText", &PopupTexts::facebookShipUnlockedDescriptionText)
        .field("facebookEarnedOrbsTitleText", &PopupTexts::facebookEarnedOrbsTitleText)
        .field("facebookEarnedOrbsDescriptionText", &PopupTexts::facebookEarnedOrbsDescriptionText)
        .field("facebookSendRequestTitleText", &PopupTexts::facebookSendRequestTitleText)
        .field("facebookSendRequestDescriptionText", &PopupTexts::facebookSendRequestDescriptionText)
        .field("facebookConnectTitleText", &PopupTexts::facebookConnectTitleText)
        .field("facebookConnectDescriptionBonus", &PopupTexts::facebookConnectDescriptionBonus)
        .field("facebookConnectDescriptionText", &PopupTexts::facebookConnectDescriptionText);
}

void OtherTexts::registerType(engine::TypeRegistry& types) {
    // A record with a single field still gets its own type name, so it is registered separately
    // from the popups' texts.
    types.record<OtherTexts>("OtherTexts").field("unlockWithOrbsErrorText", &OtherTexts::unlockWithOrbsErrorText);
}

void GoalTexts::registerType(engine::TypeRegistry& types) {
    // zoneNumbers is the one list among these fields, and the one with a default in the struct:
    // index 0 is "01" and index 5 is "99". The other members are strings that start empty.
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
