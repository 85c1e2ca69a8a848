#pragma once
// UISettingsScreen: the settings. Completed by the screens issue (panels, buttons). What stands: what the
// game core's callbacks tell it.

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
