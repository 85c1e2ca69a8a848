#pragma once
// PopupTexts: the term keys of the social popups (texts in content/text/). The texts with {0} and {1}
// take the numbers noted at their keys.

#include <string>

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

}  // namespace game
