/*
 * Runs the settings screen: login and account panels for the game service and for Facebook, plus
 * sound, sharing and the way back. Entering the screen shows or hides each panel from the login
 * state held in core::GCore, and only then looks for the button to select, because a hidden panel
 * offers none. A login click locks the screen and hands the work to GCore; the answer, or a
 * timeout for the game service, unlocks it, rebuilds and realigns the panels and moves the
 * selection. Callbacks that need the screen hold it weakly, since it may be gone when they run.
 * Scene references may be empty, in which case the step that needs them is skipped.
 */
#include "ui/UISettingsScreen.h"

#include "core/GCore.h"
#include "core/ScreenUtils.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/CollectablesController.h"
#include "run/StringUtils.h"
#include "ui/SoundTweenButton.h"
#include "ui/ToastController.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIImageLoader.h"
#include "ui/UIScreenManager.h"

namespace game {

namespace {

void setActive(const engine::ObjectRef& ref, bool active) {
    if (engine::GameObject* object = ref.get()) {
        object->setActive(active);
    }
}

// An empty reference counts as inactive, so callers can test optional buttons without a null check
// of their own.
bool activeInHierarchy(const engine::ObjectRef& ref) {
    const engine::GameObject* object = ref.get();
    return object != nullptr && object->activeInHierarchy();
}

void setLocalPosition(const engine::ObjectRef& ref, glm::vec3 position) {
    if (engine::GameObject* object = ref.get()) {
        object->transform().setLocalPosition(position);
    }
}

// Takes a localization term, not finished text: whatever is passed goes through Localize first.
// Without a toast controller the message is dropped.
void showToast(const std::string& term) {
    if (ToastController* toasts = ToastController::Instance()) {
        toasts->OpenGenericToast(StringUtils::Localize(term));
    }
}

// Connects a button to a member function of the screen. The listener keeps a weak handle instead
// of the reference it was given, so a click that arrives after the screen is destroyed does
// nothing.
void bind(const engine::ComponentRef<TweenButton>& ref, UISettingsScreen& screen,
          void (UISettingsScreen::*handler)()) {
    if (TweenButton* button = ref.get()) {
        const engine::WeakComponent<UISettingsScreen> self(&screen);
        button->addListener([self, handler] {
            if (UISettingsScreen* s = self.get()) {
                (s->*handler)();
            }
        });
    }
}

}  // namespace

/* PANELS */

engine::GameObject* SettingsPanelBase::GetDefaultSelection() const {
    // Yields a button only while the panel is active in the hierarchy. The screen relies on this
    // null to pass over the hidden panel of a login/user pair when it searches for a selection.
    TweenButton* button = defaultSelection.get();
    return button != nullptr && gameObject().activeInHierarchy() ? &button->gameObject() : nullptr;
}

// Places the content either at the origin or at an offset that centres it, for when the other
// service's panels are absent. Landscape shifts along x and portrait along y: with
// landscapeOffsetToCentre at 200 the wrapper goes to (200, 0, 0). Hidden panels are left as they
// are, so a panel that has just been shown needs a new call; the login handlers make it through
// TryToRealignPanels.
void SettingsPanelBase::OnUpdateOrientation(core::ScreenOrientation orientation, bool repositionInCentre) {
    if (!gameObject().activeInHierarchy()) {
        return;
    }
    glm::vec3 position(0.0f);
    if (repositionInCentre) {
        position = orientation == core::ScreenOrientation::Landscape
                       ? glm::vec3(landscapeOffsetToCentre, 0, 0)
                       : glm::vec3(0, portraitOffsetToCentre, 0);
    }
    setLocalPosition(contentWrapper, position);
}

void SettingsGCLoginPanel::Initialize(bool isPanelActive) {
    engine::CanvasImage* image = icon.get();
    if (!isPanelActive || image == nullptr) {
        return;
    }
    const core::GCore::GameService service = core::GCore::get().getGamesServiceType();
    // Any service other than Play or Facebook falls through to the Game Center icon.
    const std::string& path = service == core::GCore::GameService::Play       ? playIcon
                              : service == core::GCore::GameService::Facebook ? facebookIcon
                                                                              : gameCenterIcon;
    // With an empty path the image keeps its present sprite and size.
    if (!path.empty()) {
        image->setSpritePath(path);
        image->setNativeSize();
    }
}

void SettingsGCUserPanel::Initialize(bool isPanelActive) {
    if (!isPanelActive) {
        return;
    }
    core::GCore& gcore = core::GCore::get();
    // The single button and the pair of separate buttons exclude each other: one flag shows the
    // first and hides the other two, or the reverse.
    const bool single = gcore.gamesServicesSingleLeaderboardsAndAchievementsButton();
    setActive(singleLAButton, single);
    setActive(achievementsButton, !single);
    setActive(leaderboardButton, !single);
    const std::optional<services::UserInfo> player = gcore.getGameServicesUserProfile();
    // The name is shown for the English locale only; elsewhere the label is hidden. A missing
    // profile or name gives an empty text, which also clears the name of an earlier player.
    if (engine::Label* tag = gamerTag.get()) {
        const bool english = StringUtils::IsLocaleEnglish();
        tag->gameObject().setActive(english);
        if (english) {
            tag->setRichText(false);  // a name from outside is never markup
            tag->setText(player && player->name ? *player->name : std::string());
        }
    }
    // The photo is decoded in a routine and arrives later, so the callback holds the icon weakly
    // and checks it again. If decoding yields no sprite, the icon keeps the picture it has.
    if (player && player->photo && gamerIcon.get() != nullptr) {
        const engine::WeakComponent<engine::CanvasImage> target(gamerIcon.get());
        startRoutine(UIImageLoader::Decode(*player->photo, [target](std::optional<engine::Sprite> sprite) {
            if (engine::CanvasImage* image = target.get(); image != nullptr && sprite) {
                image->setSprite(std::move(*sprite));
            }
        }));
    }
    setActive(logoutButton, gcore.mustShowGamesServicesLoginLogoutButtons());
}

// Offers the first visible button in the order single, leaderboard, achievements, so the choice
// follows what Initialize has shown. With none of them visible it falls back to the panel's
// configured button, which is again null for a hidden panel.
engine::GameObject* SettingsGCUserPanel::GetDefaultSelection() const {
    if (gameObject().activeInHierarchy()) {
        for (const engine::ObjectRef* ref : {&singleLAButton, &leaderboardButton, &achievementsButton}) {
            if (activeInHierarchy(*ref)) {
                return ref->get();
            }
        }
    }
    return SettingsPanelBase::GetDefaultSelection();
}

void SettingsFBLoginPanel::Initialize(bool isPanelActive) {
    engine::Label* label = loginDescription.get();
    if (!isPanelActive || label == nullptr) {
        return;
    }
    // Without helperTexts a default-built PopupTexts supplies the terms, so the code below needs
    // no second case.
    const PopupTexts texts = helperTexts ? *helperTexts : PopupTexts{};
    core::GCore& gcore = core::GCore::get();
    std::string text = StringUtils::Localize(texts.facebookConnectDescriptionText);
    // Until the login reward has been given, a bonus line goes in front of the description. The
    // term is localized before it is formatted, because the placeholder is in the translated text:
    // "+{0:N0}" with a reward of 1500 becomes "+1,500", then a line break, then the description.
    if (!gcore.fbLoginOrbsGiven()) {
        text = UIScreenManager::NUMBER_FORMAT_INFO.format(
                   StringUtils::Localize(texts.facebookConnectDescriptionBonus) + "\n",
                   {static_cast<std::int64_t>(gcore.getFBRewardOrbs())}) +
               text;
    }
    label->setText(text);
}

void SettingsFBLoginPanel::OnUpdateOrientation(core::ScreenOrientation orientation, bool repositionInCentre) {
    SettingsPanelBase::OnUpdateOrientation(orientation, repositionInCentre);
    // The separator divides this panel from the game service's panels, so it goes away when the
    // panel stands alone in the centre.
    setActive(lowerSeparator, !repositionInCentre);
}

// Ignores the flag it is given, so the layout is set even while the panel is hidden. Without
// friend requests the invite button disappears, and the icon and share button move to fixed
// places, x -300 and x 150, for a row of two.
void SettingsFBUserPanel::Initialize(bool) {
    if (core::GCore::get().isFBRequestsAvailable()) {
        setActive(btnInvite, true);
        return;
    }
    setActive(btnInvite, false);
    setLocalPosition(icon, {-300.0f, 0.0f, 0.0f});
    setLocalPosition(btnShare, {150.0f, 0.0f, 0.0f});
}

void SettingsFBUserPanel::OnUpdateOrientation(core::ScreenOrientation orientation, bool repositionInCentre) {
    SettingsPanelBase::OnUpdateOrientation(orientation, repositionInCentre);
    core::GCore& gcore = core::GCore::get();
    // Must come after the base call, which has just set the wrapper's position. In landscape, when
    // the player is logged in to a game service that shows no login or logout buttons, the content
    // is raised to y 100 instead. TryToRealignPanels passes repositionInCentre as false whenever
    // there is a game service, so this replaces the origin and not a centred position.
    if (orientation == core::ScreenOrientation::Landscape && gcore.hasGameServices() &&
        gcore.isLoggedInGameServices() && !gcore.mustShowGamesServicesLoginLogoutButtons()) {
        setLocalPosition(contentWrapper, {0.0f, 100.0f, 0.0f});
    }
    setActive(lowerSeparator, !repositionInCentre);
}

/* THE SCREEN */

void UISettingsScreen::awake() {
    UIScreenTweened::awake();
    bind(backButton, *this, &UISettingsScreen::OnBackButtonPressed);
    // bind takes a ComponentRef<TweenButton>, so the sound button gets the same kind of weak
    // listener written out by hand.
    if (SoundTweenButton* sound = soundButton.get()) {
        const engine::WeakComponent<UISettingsScreen> self(this);
        sound->addListener([self] {
            if (UISettingsScreen* s = self.get()) {
                s->OnClickToggleSound();
            }
        });
    }
    bind(facebookLoginButton, *this, &UISettingsScreen::OnClickLoginToFacebook);
    bind(facebookInviteButton, *this, &UISettingsScreen::OnClickFacebookInvite);
    bind(facebookShareButton, *this, &UISettingsScreen::OnClickFacebookShare);
    bind(gameCenterLoginButton, *this, &UISettingsScreen::OnClickLoginToGameCenter);
    bind(gameCenterLogoutButton, *this, &UISettingsScreen::OnClickLogoutFromGameCenter);
    bind(gameCenterLeaderboardButton, *this, &UISettingsScreen::OnClickGameCenterLeaderboard);
    bind(gameCenterAchievementsButton, *this, &UISettingsScreen::OnClickGameCenterAchievements);
    // The single button of a service that shows both in one view opens its leaderboards.
    bind(gameCenterSingleButton, *this, &UISettingsScreen::OnClickGameCenterLeaderboard);
    bind(tellAFriendButton, *this, &UISettingsScreen::OnClickTellAFriend);
}

void UISettingsScreen::OnEnter(const std::any& data) {
    UIScreenTweened::OnEnter(data);
    // The panels come first: SetDefaultSelectableButton asks them for a button, and they answer
    // according to which of them are active by then.
    InitializePanels();
    SetDefaultSelectableButton();
    setActive(tellAFriend, core::GCore::get().platformHasShareCapability());
    OnSoundToggled();
}

void UISettingsScreen::OnExit() {
    UIScreenTweened::OnExit();
    // Leaving the screen ends the wait for a login status, so the timeout cannot later rebuild the
    // panels and move the selection for a screen that is closed.
    if (waitingForLoginStatus_) {
        stopRoutine(loginTimeout_);
        waitingForLoginStatus_ = false;
    }
}

void UISettingsScreen::InitializePanels() {
    InitializeGCLoginPanel();
    InitializeGCUserPanel();
    InitializeFBLoginPanel();
    InitializeFBUserPanel();
}

void UISettingsScreen::InitializeGCLoginPanel() {
    core::GCore& gcore = core::GCore::get();
    // The login panel and the user panel use opposite login tests on the same service, so at most
    // one of the two is shown, and neither without a game service.
    const bool shown = gcore.hasGameServices() && !gcore.isLoggedInGameServices();
    if (SettingsGCLoginPanel* panel = gameCenterLogin.get()) {
        // The object is switched before Initialize, which gets the same flag and does nothing for
        // a hidden panel.
        panel->gameObject().setActive(shown);
        panel->Initialize(shown);
    }
}

void UISettingsScreen::InitializeGCUserPanel() {
    core::GCore& gcore = core::GCore::get();
    const bool shown = gcore.hasGameServices() && gcore.isLoggedInGameServices();
    if (SettingsGCUserPanel* panel = gameCenterUser.get()) {
        panel->gameObject().setActive(shown);
        panel->Initialize(shown);
    }
}

void UISettingsScreen::InitializeFBLoginPanel() {
    core::GCore& gcore = core::GCore::get();
    // Works as the game service pair does, but from the settings' own Facebook queries: without a
    // Facebook login in the settings both Facebook panels are hidden.
    const bool shown = gcore.settingsHasFBLogin() && !gcore.settingsIsFBLoggedIn();
    if (SettingsFBLoginPanel* panel = gameFacebookLogin.get()) {
        panel->gameObject().setActive(shown);
        panel->Initialize(shown);
    }
}

void UISettingsScreen::InitializeFBUserPanel() {
    core::GCore& gcore = core::GCore::get();
    const bool shown = gcore.settingsHasFBLogin() && gcore.settingsIsFBLoggedIn();
    if (SettingsFBUserPanel* panel = gameFacebookUser.get()) {
        panel->gameObject().setActive(shown);
        panel->Initialize(shown);
    }
}

// Runs for landscape only; in portrait the pair keeps what it had. The button found is written to
// both halves, so a later turn to portrait keeps the same default. If no panel offers a button,
// the pair is left unchanged.
void UISettingsScreen::SetDefaultSelectableButton() {
    if (core::ScreenUtils::ScreenOrientation() != core::ScreenOrientation::Landscape) {
        return;
    }
    if (engine::GameObject* found = FindDefaultSelectableButton()) {
        defaultSelectablePair.SetPortraitObject(found);
        defaultSelectablePair.SetLandscapeObject(found);
    }
}

engine::GameObject* UISettingsScreen::FindDefaultSelectableButton() const {
    // The order sets the priority: game service before Facebook. A player logged in to the game
    // service but not to Facebook gets a button of the game service's user panel, if it offers
    // one. The casts give the list a single element type, which the loop needs, and an empty
    // reference stays null and is skipped.
    for (const SettingsPanelBase* panel : {static_cast<const SettingsPanelBase*>(gameCenterUser.get()),
                                           static_cast<const SettingsPanelBase*>(gameCenterLogin.get()),
                                           static_cast<const SettingsPanelBase*>(gameFacebookLogin.get()),
                                           static_cast<const SettingsPanelBase*>(gameFacebookUser.get())}) {
        if (panel != nullptr) {
            if (engine::GameObject* found = panel->GetDefaultSelection()) {
                return found;
            }
        }
    }
    return nullptr;
}

void UISettingsScreen::UpdateOrientation(core::ScreenOrientation orientation) {
    UIScreenTweened::UpdateOrientation(orientation);
    TryToRealignPanels(orientation);
}

// Each group is centred when the other service does not exist. With a game service and no Facebook
// login, the game service panels get repositionInCentre true; with both, each group gets false and
// its content returns to the origin, apart from the raised Facebook user panel. What counts is
// whether a service exists, not whether the player is logged in.
void UISettingsScreen::TryToRealignPanels(core::ScreenOrientation orientation) {
    core::GCore& gcore = core::GCore::get();
    const bool facebook = gcore.settingsHasFBLogin();
    const bool services = gcore.hasGameServices();
    setActive(landscapeBottomSeparator, facebook || services);
    for (SettingsPanelBase* panel : {static_cast<SettingsPanelBase*>(gameCenterLogin.get()),
                                     static_cast<SettingsPanelBase*>(gameCenterUser.get())}) {
        if (panel != nullptr) {
            panel->OnUpdateOrientation(orientation, !facebook);
        }
    }
    for (SettingsPanelBase* panel : {static_cast<SettingsPanelBase*>(gameFacebookLogin.get()),
                                     static_cast<SettingsPanelBase*>(gameFacebookUser.get())}) {
        if (panel != nullptr) {
            panel->OnUpdateOrientation(orientation, !services);
        }
    }
}

// Copies the core's sound state to the button. It reads the state afresh instead of flipping the
// button, so the two agree however the state was changed.
void UISettingsScreen::OnSoundToggled() {
    if (SoundTweenButton* sound = soundButton.get()) {
        sound->SetSoundEnabled(core::GCore::get().getSoundState());
    }
}

void UISettingsScreen::OnClickToggleSound() {
    // Changes the core's state only; the button's look is set in OnSoundToggled.
    core::GCore::get().toggleSound();
}

void UISettingsScreen::OnClickLoginToFacebook() {
    // Keeps further clicks out while the login runs. The callback undoes this on success and on
    // failure alike.
    UpdateInteractableState(false, false);
    const engine::WeakComponent<UISettingsScreen> self(this);
    core::GCore::get().settingsFBLogin([self](bool ok, const services::BaseCore::Text& error) {
        UISettingsScreen* screen = self.get();
        if (screen == nullptr) {
            return;
        }
        // Interactivity has to return before SetSelectedButtonFacebook below, because the manager
        // selects an object only on an interactable top screen.
        screen->UpdateInteractableState(true, false);
        if (ok) {
            // A successful login swaps the login panel for the user panel. Realigning follows the
            // swap because OnUpdateOrientation in the base skips panels that are still hidden.
            screen->InitializeFBLoginPanel();
            screen->InitializeFBUserPanel();
            screen->TryToRealignPanels(core::ScreenUtils::ScreenOrientation());
            if (CollectablesController* collectables = CollectablesController::Instance()) {
                collectables->RewardOrbs(core::GCore::get().getOrbs());
            }
        } else if (error && !error->empty()) {
            showToast(*error);
        }
        screen->SetSelectedButtonFacebook();
    });
}

void UISettingsScreen::OnClickFacebookInvite() {
    core::GCore::get().fbInvite(StringUtils::Localize(fbInviteTitle), StringUtils::Localize(fbInviteMsg),
                                [](bool, const services::BaseCore::Text& error) {
                                    if (error && !error->empty()) {
                                        showToast(*error);
                                    }
                                });
}

void UISettingsScreen::OnClickFacebookShare() {
    core::GCore::get().fbShare();
}

// Serves login and logout alike, as the core call toggles between them. A wait already running is
// stopped first, so that one timeout at most is pending. The flag and the timeout are set before
// the core is called, so a status reported during that call already finds the wait to end. The
// callback given is empty: OnGameServicesLoggedEvent gives the screen back, on a status or from
// the timeout.
void UISettingsScreen::ToggleGameServicesLogin() {
    UpdateInteractableState(false, false);
    if (waitingForLoginStatus_) {
        stopRoutine(loginTimeout_);
    }
    waitingForLoginStatus_ = true;
    loginTimeout_ = startRoutine(LoginStatusTimeout());
    core::GCore::get().gamesServicesToggleLogin([] {});
}

engine::Routine UISettingsScreen::LoginStatusTimeout() {
    co_await engine::WaitRealSeconds{LOGIN_STATUS_TIMEOUT};
    // A status that came in time, or leaving the screen, has cleared the flag, and then there is
    // nothing to do.
    if (waitingForLoginStatus_) {
        // No status came (a dialog closed without one): give the screen back as it is.
        OnGameServicesLoggedEvent(core::GCore::get().isLoggedInGameServices());
    }
}

void UISettingsScreen::OnClickLoginToGameCenter() {
    ToggleGameServicesLogin();
}

void UISettingsScreen::OnClickLogoutFromGameCenter() {
    ToggleGameServicesLogin();
}

// The reported value is ignored: the panels read the login state from the core again. It also
// works when no wait is running, and then only the timeout part is skipped.
void UISettingsScreen::OnGameServicesLoggedEvent(bool) {
    if (waitingForLoginStatus_) {
        waitingForLoginStatus_ = false;
        stopRoutine(loginTimeout_);
    }
    // The order matters: unlock, show the right panels, place them, then select. Selecting earlier
    // could meet a locked screen or a panel about to be hidden.
    UpdateInteractableState(true, false);
    InitializePanels();
    TryToRealignPanels(core::ScreenUtils::ScreenOrientation());
    SetSelectedButtonGameCenter();
}

void UISettingsScreen::OnClickGameCenterLeaderboard() {
    core::GCore::get().showMainLeaderboard();
}

void UISettingsScreen::OnClickGameCenterAchievements() {
    core::GCore::get().showAchievements([](bool) {});
}

void UISettingsScreen::OnClickTellAFriend() {
    core::GCore::get().share();
}

// The login panel is asked first and answers null once it is hidden, so after a successful login
// the choice falls to the user panel, and after a failure it stays on the login panel. When
// neither offers a button, the current selection is left alone.
void UISettingsScreen::SetSelectedButtonFacebook() {
    engine::GameObject* found =
        gameFacebookLogin.get() ? gameFacebookLogin.get()->GetDefaultSelection() : nullptr;
    if (found == nullptr && gameFacebookUser.get() != nullptr) {
        found = gameFacebookUser.get()->GetDefaultSelection();
    }
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
        manager != nullptr && found != nullptr) {
        manager->SetSelectedObject(found);
    }
}

// The same search over the game service's two panels; after a logout it lands on the login panel,
// which is the visible one again.
void UISettingsScreen::SetSelectedButtonGameCenter() {
    engine::GameObject* found =
        gameCenterLogin.get() ? gameCenterLogin.get()->GetDefaultSelection() : nullptr;
    if (found == nullptr && gameCenterUser.get() != nullptr) {
        found = gameCenterUser.get()->GetDefaultSelection();
    }
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
        manager != nullptr && found != nullptr) {
        manager->SetSelectedObject(found);
    }
}

void UISettingsScreen::OnGainedFocus() {
    UIScreenTweened::OnGainedFocus();
    // Set on gaining focus and not on entering, so the page is also reported again when a popup
    // above this screen closes.
    core::GCore::get().setPage(core::GCore::Pages::Settings);
}

// Sends the back action through the back button when there is one, so that it takes the button's
// own submit path. Without a button the handler is called directly, and the screen can still be
// left.
void UISettingsScreen::PerformBack() {
    if (TweenButton* back = backButton.get()) {
        back->onSubmit();
    } else {
        OnBackButtonPressed();
    }
}

void UISettingsScreen::OnBackButtonPressed() {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        // Settings always hands over to the game over screen, with no data. As a toggle, the
        // request for that screen waits until this one's exit animation has ended.
        manager->ToggleScreen(this, manager->Screens.GameOverScreen, {}, true);
    }
}

namespace {

// Adds the fields shared by the panels and returns the builder, so each panel's own fields can be
// chained on. The members belong to SettingsPanelBase while the builder is for a derived panel, so
// the field types are spelled out instead of deduced. The template keyword is required because the
// builder's type is itself a template parameter.
template <class Builder>
Builder& addPanelFields(Builder& builder) {
    return builder
        .template field<engine::ComponentRef<TweenButton>>("defaultSelection",
                                                           &SettingsPanelBase::defaultSelection)
        .template field<engine::ObjectRef>("contentWrapper", &SettingsPanelBase::contentWrapper)
        .template field<float>("portraitOffsetToCentre", &SettingsPanelBase::portraitOffsetToCentre)
        .template field<float>("landscapeOffsetToCentre", &SettingsPanelBase::landscapeOffsetToCentre);
}

}  // namespace

// Registers the four panel types along with the screen, so one call covers everything defined
// here. The strings are separate from the member names: renaming a member does not change the name
// it is registered under, and a new scene field needs its own entry.
void UISettingsScreen::registerType(engine::TypeRegistry& types) {
    auto gcloginpanel = types.component<SettingsGCLoginPanel>("SettingsGCLoginPanel");
    addPanelFields(gcloginpanel)
        .field("gameCenterIcon", &SettingsGCLoginPanel::gameCenterIcon)
        .field("playIcon", &SettingsGCLoginPanel::playIcon)
        .field("facebookIcon", &SettingsGCLoginPanel::facebookIcon)
        .field("icon", &SettingsGCLoginPanel::icon);
    auto gcuserpanel = types.component<SettingsGCUserPanel>("SettingsGCUserPanel");
    addPanelFields(gcuserpanel)
        .field("gamerIcon", &SettingsGCUserPanel::gamerIcon)
        .field("gamerTag", &SettingsGCUserPanel::gamerTag)
        .field("achievementsButton", &SettingsGCUserPanel::achievementsButton)
        .field("leaderboardButton", &SettingsGCUserPanel::leaderboardButton)
        .field("singleLAButton", &SettingsGCUserPanel::singleLAButton)
        .field("logoutButton", &SettingsGCUserPanel::logoutButton);
    auto fbloginpanel = types.component<SettingsFBLoginPanel>("SettingsFBLoginPanel");
    addPanelFields(fbloginpanel)
        .field("helperTexts", &SettingsFBLoginPanel::helperTexts)
        .field("loginDescription", &SettingsFBLoginPanel::loginDescription)
        .field("lowerSeparator", &SettingsFBLoginPanel::lowerSeparator);
    auto fbuserpanel = types.component<SettingsFBUserPanel>("SettingsFBUserPanel");
    addPanelFields(fbuserpanel)
        .field("lowerSeparator", &SettingsFBUserPanel::lowerSeparator)
        .field("icon", &SettingsFBUserPanel::icon)
        .field("btnInvite", &SettingsFBUserPanel::btnInvite)
        .field("btnShare", &SettingsFBUserPanel::btnShare);
    auto builder = types.component<UISettingsScreen>("UISettingsScreen");
    // The fields common to tweened screens are added first, by the shared helper, and the screen's
    // own follow on the same builder.
    addTweenedScreenFields(builder)
        .field("backButton", &UISettingsScreen::backButton)
        .field("soundButton", &UISettingsScreen::soundButton)
        .field("landscapeBottomSeparator", &UISettingsScreen::landscapeBottomSeparator)
        .field("gameCenterLogin", &UISettingsScreen::gameCenterLogin)
        .field("gameCenterUser", &UISettingsScreen::gameCenterUser)
        .field("gameFacebookLogin", &UISettingsScreen::gameFacebookLogin)
        .field("gameFacebookUser", &UISettingsScreen::gameFacebookUser)
        .field("tellAFriend", &UISettingsScreen::tellAFriend)
        .field("fbInviteTitle", &UISettingsScreen::fbInviteTitle)
        .field("fbInviteMsg", &UISettingsScreen::fbInviteMsg)
        .field("facebookLoginButton", &UISettingsScreen::facebookLoginButton)
        .field("facebookInviteButton", &UISettingsScreen::facebookInviteButton)
        .field("facebookShareButton", &UISettingsScreen::facebookShareButton)
        .field("gameCenterLoginButton", &UISettingsScreen::gameCenterLoginButton)
        .field("gameCenterLogoutButton", &UISettingsScreen::gameCenterLogoutButton)
        .field("gameCenterLeaderboardButton", &UISettingsScreen::gameCenterLeaderboardButton)
        .field("gameCenterAchievementsButton", &UISettingsScreen::gameCenterAchievementsButton)
        .field("gameCenterSingleButton", &UISettingsScreen::gameCenterSingleButton)
        .field("tellAFriendButton", &UISettingsScreen::tellAFriendButton);
}

}  // namespace game
