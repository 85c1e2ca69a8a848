#pragma once
// UISettingsScreen: the sound switch and the player's accounts. Four account panels (games-services
// login or the signed-in player with leaderboard, achievements and logout buttons; Facebook login with its
// one-time orb bonus, or invite and share) follow the services' flags at every entry and after every login
// change, and are centred when only one of the two services exists. A tell-a-friend button shows where the
// platform can share. A login makes the screen non-interactable until its answer; a games-services status
// that never comes gives the screen back after LOGIN_STATUS_TIMEOUT.
#include "core/ScreenOrientation.h"
#include "engine/CanvasImage.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineHandle.h"
#include "engine/Sprite.h"
#include "run/PopupTexts.h"
#include "ui/UIScreenBase.h"

#include <memory>
#include <string>

namespace engine {
class TypeRegistry;
}

namespace game {

class SoundTweenButton;
class TweenButton;

class SettingsPanelBase : public engine::Component {
public:
    /* CONTENT */
    engine::ComponentRef<TweenButton> defaultSelection;
    engine::ObjectRef contentWrapper;
    float portraitOffsetToCentre = 0.0f;
    float landscapeOffsetToCentre = 0.0f;

    virtual void Initialize(bool isPanelActive) { (void)isPanelActive; }
    // The object the screen selects first in this panel, or none while the panel is hidden.
    [[nodiscard]] virtual engine::GameObject* GetDefaultSelection() const;
    virtual void OnUpdateOrientation(core::ScreenOrientation orientation, bool repositionInCentre);
};

class SettingsGCLoginPanel : public SettingsPanelBase {
public:
    std::string gameCenterIcon;
    std::string playIcon;
    std::string facebookIcon;
    engine::ComponentRef<engine::CanvasImage> icon;
    void Initialize(bool isPanelActive) override;
};

class SettingsGCUserPanel : public SettingsPanelBase {
public:
    engine::ComponentRef<engine::CanvasImage> gamerIcon;
    engine::ComponentRef<engine::Label> gamerTag;
    engine::ObjectRef achievementsButton;
    engine::ObjectRef leaderboardButton;
    engine::ObjectRef singleLAButton;
    engine::ObjectRef logoutButton;
    void Initialize(bool isPanelActive) override;
    [[nodiscard]] engine::GameObject* GetDefaultSelection() const override;
};

class SettingsFBLoginPanel : public SettingsPanelBase {
public:
    std::shared_ptr<const PopupTexts> helperTexts;
    engine::ComponentRef<engine::Label> loginDescription;
    engine::ObjectRef lowerSeparator;
    void Initialize(bool isPanelActive) override;
    void OnUpdateOrientation(core::ScreenOrientation orientation, bool repositionInCentre) override;
};

class SettingsFBUserPanel : public SettingsPanelBase {
public:
    engine::ObjectRef lowerSeparator;
    engine::ObjectRef icon;
    engine::ObjectRef btnInvite;
    engine::ObjectRef btnShare;
    void Initialize(bool isPanelActive) override;
    void OnUpdateOrientation(core::ScreenOrientation orientation, bool repositionInCentre) override;
};

class UISettingsScreen : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    // How long a games-services login or logout may go without a status before the screen is given back.
    static constexpr float LOGIN_STATUS_TIMEOUT = 15.0f;

    /* CONTENT */
    engine::ComponentRef<TweenButton> backButton;
    engine::ComponentRef<SoundTweenButton> soundButton;
    engine::ObjectRef landscapeBottomSeparator;
    engine::ComponentRef<SettingsGCLoginPanel> gameCenterLogin;
    engine::ComponentRef<SettingsGCUserPanel> gameCenterUser;
    engine::ComponentRef<SettingsFBLoginPanel> gameFacebookLogin;
    engine::ComponentRef<SettingsFBUserPanel> gameFacebookUser;
    engine::ObjectRef tellAFriend;
    std::string fbInviteTitle;
    std::string fbInviteMsg;
    // The buttons by which the screen's content calls the handlers below.
    engine::ComponentRef<TweenButton> facebookLoginButton;
    engine::ComponentRef<TweenButton> facebookInviteButton;
    engine::ComponentRef<TweenButton> facebookShareButton;
    engine::ComponentRef<TweenButton> gameCenterLoginButton;
    engine::ComponentRef<TweenButton> gameCenterLogoutButton;
    engine::ComponentRef<TweenButton> gameCenterLeaderboardButton;
    engine::ComponentRef<TweenButton> gameCenterAchievementsButton;
    engine::ComponentRef<TweenButton> gameCenterSingleButton;
    engine::ComponentRef<TweenButton> tellAFriendButton;

    void awake() override;
    void OnEnter(const std::any& data) override;
    void OnExit() override;
    void OnGainedFocus() override;
    void PerformBack() override;
    void UpdateOrientation(core::ScreenOrientation orientation) override;

    virtual void OnSoundToggled();
    virtual void OnGameServicesLoggedEvent(bool isLogged);
    [[nodiscard]] bool WaitingForLoginStatus() const { return waitingForLoginStatus_; }

    /* BUTTON HANDLERS */
    void OnBackButtonPressed();
    void OnClickToggleSound();
    void OnClickLoginToFacebook();
    void OnClickFacebookInvite();
    void OnClickFacebookShare();
    void OnClickLoginToGameCenter();
    void OnClickLogoutFromGameCenter();
    void OnClickGameCenterLeaderboard();
    void OnClickGameCenterAchievements();
    void OnClickTellAFriend();

    void InitializePanels();
    void TryToRealignPanels(core::ScreenOrientation orientation);

private:
    void InitializeGCLoginPanel();
    void InitializeGCUserPanel();
    void InitializeFBLoginPanel();
    void InitializeFBUserPanel();
    void SetDefaultSelectableButton();
    [[nodiscard]] engine::GameObject* FindDefaultSelectableButton() const;
    void SetSelectedButtonGameCenter();
    void SetSelectedButtonFacebook();
    void ToggleGameServicesLogin();
    engine::Routine LoginStatusTimeout();

    engine::RoutineHandle loginTimeout_;
    bool waitingForLoginStatus_ = false;
};

}  // namespace game
