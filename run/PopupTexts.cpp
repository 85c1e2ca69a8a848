/*
 * Registers a plain record of strings with the type registry, so that its fields can be reached by
 * name. Each entry pairs a quoted name with a pointer to the member; no text is looked up or
 * formatted here.
 */
#include "run/PopupTexts.h"

#include "engine/TypeRegistry.h"

namespace game {

void PopupTexts::registerType(engine::TypeRegistry& types) {
    // Registered as a record, not a component, since the struct has no component base and lives
    // inside other data. The compiler checks the member pointers but not the quoted names, so a
    // renamed member needs its string looked at as well, and a new member stays unknown to the
    // registry until it gets an entry.
    types.record<PopupTexts>("PopupTexts")
        .field("facebookAskLoginTitleText", &PopupTexts::facebookAskLoginTitleText)
        .field("facebookAskLoginDescriptionText", &PopupTexts::facebookAskLoginDescriptionText)
        .field("facebookAskRequestTitleText", &PopupTexts::facebookAskRequestTitleText)
        .field("facebookAskRequestDescriptionInviteText",
               &PopupTexts::facebookAskRequestDescriptionInviteText)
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

}  // namespace game
