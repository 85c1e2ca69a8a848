#pragma once
// UIScreenManagerBase and UIScreenManager: the scene's stack of screens. The last screen opened is on
// top; the one below loses focus and interactivity while another is above it and gets them back when
// that one's close animation ends. Open requests that cannot be served at once wait in a queue: while a
// popup is on top, and a toggled-to screen until the previous screen's exit animation has ended; one
// request is served at each end of an enter or exit animation. The device's back action goes to the
// interactable top screen, and the keyboard and controller selection stays on the top screen (touch and
// mouse users never see one). UIScreenManager is the game's manager, with the registry of its screens.
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/NumberFormat.h"
#include "engine/ObjectRef.h"
#include "engine/WeakHandle.h"
#include "run/Event.h"

#include <any>
#include <deque>
#include <unordered_set>
#include <vector>

namespace engine {
class GameObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class UIScreenBase;
class UIGameplayScreen;
class UIGameOverScreen;
class UISettingsScreen;

struct UIScreens {
    UIScreenBase* LandingScreen = nullptr;
    UIGameplayScreen* GameplayScreen = nullptr;
    UIScreenBase* PauseScreen = nullptr;
    UIGameOverScreen* GameOverScreen = nullptr;
    UIScreenBase* HangarScreen = nullptr;
    UISettingsScreen* SettingsScreen = nullptr;
    UIScreenBase* LeaderboardScreen = nullptr;
    UIScreenBase* GenericPopup = nullptr;
    UIScreenBase* FacebookGenericPopup = nullptr;
    UIScreenBase* AchievementsScreen = nullptr;
    UIScreenBase* ArtifactScreen = nullptr;
    UIScreenBase* PowerUpsPopup = nullptr;

    [[nodiscard]] std::vector<UIScreenBase*> all() const;
};

class UIScreenManagerBase : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    // The manager of the loaded scene.
    [[nodiscard]] static UIScreenManagerBase* Instance() { return instance_; }

    static inline Event<UIScreenBase*> OnOpenScreenAnimationStarted;
    static inline Event<UIScreenBase*> OnOpenScreenAnimationEnded;
    static inline Event<UIScreenBase*> OnCloseScreenAnimationStarted;
    static inline Event<UIScreenBase*> OnCloseScreenAnimationEnded;
    // The input type changed (previous, new): the manager watches the engine's input each frame.
    static inline Event<engine::InputType, engine::InputType> OnInputTypeChangedEvent;

    // Opened by the manager itself one frame after its start-up; may be none.
    engine::ComponentRef<UIScreenBase> defaultScreen;

    virtual void OpenScreen(UIScreenBase* screen, const std::any& data, bool isAnimated);
    virtual void CloseScreen(UIScreenBase* screen, bool isAnimated);
    virtual void ToggleScreen(UIScreenBase* previousScreen, UIScreenBase* newScreen, const std::any& data,
                              bool isAnimated);
    virtual void TriggerOnOpenScreenAnimationStarted(UIScreenBase* screen);
    virtual void TriggerOnOpenScreenAnimationEnded(UIScreenBase* screen);
    virtual void TriggerOnCloseScreenAnimationStarted(UIScreenBase* screen);
    virtual void TriggerOnCloseScreenAnimationEnded(UIScreenBase* screen);
    [[nodiscard]] bool IsScreenOpen(const UIScreenBase* screen) const;
    [[nodiscard]] UIScreenBase* GetScreenOnTop() const { return stack_.empty() ? nullptr : stack_.back(); }
    [[nodiscard]] bool IsScreenOnTop(const UIScreenBase* screen) const;
    // Serves the first waiting request; false when none waits.
    virtual bool TryOpenScreenFromQueue();
    virtual void CheckForBackInput();
    [[nodiscard]] std::size_t queuedCount() const { return queue_.size(); }
    [[nodiscard]] const std::vector<UIScreenBase*>& openScreens() const { return stack_; }

    // The UI event system's selection; setting it selects only for keyboard and controller users on an
    // interactable top screen, and otherwise lets the top screen remember it.
    [[nodiscard]] engine::GameObject* SelectedObject() const;
    void SetSelectedObject(engine::GameObject* value);
    [[nodiscard]] engine::GameObject* HoveredObject() const { return hovered_.get(); }
    void SetHoveredObject(engine::GameObject* object) { hovered_ = engine::WeakObject(object); }

    virtual void OnInputTypeChanged(engine::InputType previousInputType, engine::InputType newInputType);
    virtual void OnSelectedObjectChanged(engine::GameObject* previousSelectedObject,
                                         engine::GameObject* newSelectedObject);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void onDestroy() override;

protected:
    // Whether the game lets the back action through (the game core's switch).
    [[nodiscard]] virtual bool backActionEnabled() const;
    // Waits one frame, then opens the default screen.
    engine::Routine baseStartUp();
    [[nodiscard]] bool isLive() const { return instance_ == this; }

private:
    struct Request {
        UIScreenBase* screen;
        std::any data;
        bool isAnimated;
    };
    std::vector<UIScreenBase*> stack_;
    std::unordered_set<const UIScreenBase*> open_;
    std::deque<Request> queue_;
    engine::WeakObject hovered_;
    engine::InputType inputType_ = engine::InputType::Keyboard;
    bool watchingInput_ = false;
    static inline UIScreenManagerBase* instance_ = nullptr;
};

class UIScreenManager : public UIScreenManagerBase {
public:
    static void registerType(engine::TypeRegistry& types);

    [[nodiscard]] static UIScreenManager* Instance() { return gameInstance_; }
    UIScreens Screens;

    // The one number format of every number text of the screens: "." before decimals, "," between
    // groups of three, "-" for negatives ("{0}" plain, "{0:N0}" grouped).
    static inline const engine::NumberFormat NUMBER_FORMAT_INFO{};

    // The screens' objects as a scene names them (paths under the manager's object); awake enters the
    // screens on the ones set into Screens.
    engine::ObjectRef landingScreen;
    engine::ObjectRef gameplayScreen;
    engine::ObjectRef pauseScreen;
    engine::ObjectRef gameOverScreen;
    engine::ObjectRef genericPopup;
    engine::ObjectRef hangarScreen;
    engine::ObjectRef artifactScreen;
    engine::ObjectRef settingsScreen;
    engine::ObjectRef leaderboardScreen;
    engine::ObjectRef achievementsScreen;
    engine::ObjectRef facebookGenericPopup;
    engine::ObjectRef powerUpsPopup;

    void awake() override;
    // Activates every screen once, deactivates them, then tells the run the screens are ready.
    void start() override;
    void onDestroy() override;

private:
    engine::Routine startUp();
    static inline UIScreenManager* gameInstance_ = nullptr;
};

}  // namespace game
