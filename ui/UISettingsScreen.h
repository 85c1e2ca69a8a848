#pragma once
// UISettingsScreen: the settings screen: what the game core's callbacks tell it.

#include "ui/UIScreenBase.h"

namespace game {

class UISettingsScreen : public UIScreenBase {
public:
    void OnSoundToggled() { ++soundToggles; }
    void OnGameServicesLoggedEvent(bool isLogged) { lastLoggedIn = isLogged; }
    int soundToggles = 0;
    bool lastLoggedIn = false;
};

}  // namespace game
