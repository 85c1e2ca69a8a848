#pragma once
// UIMessageController: the scene's three messages over the playfield. The tutorial text fades in and out
// at one alpha unit per second of game time (it stands still while the game is paused) and stays until it
// is hidden; the goal-progress panel (at a run's start and after a goal gate) fades in over 1 s, stays 7 s
// and fades out over 1 s of real time, and a new one replaces the one showing; the challenge result (title
// and reward) shows for 5 s of real time (3.5 s fast) before the game-over screen. While a level tester
// plays, only the challenge result shows.
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"

#include <memory>
#include <string>

namespace engine {
class CanvasGroup;
class Label;
class TypeRegistry;
}  // namespace engine

namespace game {

class UIGoalProgressPanel;

class UIMessageController : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float GAMEPLAY_PROGRESS_MESSAGE_FADE_DURATION = 1.0f;
    static constexpr float GAMEPLAY_PROGRESS_MESSAGE_DURATION = 7.0f;
    static constexpr float TUTORIAL_MESSAGE_FADE_SPEED = 1.0f;
    static constexpr float CHALLENGE_MESSAGE_FADE_DELAY = 1.0f;
    static constexpr float CHALLENGE_MESSAGE_FADE_DURATION = 1.0f;
    static constexpr float CHALLENGE_MESSAGE_DURATION = 2.0f;
    static constexpr float CHALLENGE_MESSAGE_FAST_FADE_DURATION = 1.0f;
    static constexpr float CHALLENGE_MESSAGE_FAST_DURATION = 1.5f;

    [[nodiscard]] static UIMessageController* Instance() { return instance_; }

    /* CONTENT */
    engine::ComponentRef<engine::CanvasGroup> tutorialMessageCanvasGroup;
    engine::ComponentRef<engine::Label> tutorialMessageText;
    engine::ComponentRef<engine::CanvasGroup> goalProgressPanelCanvasGroup;
    engine::ComponentRef<UIGoalProgressPanel> goalProgressPanel;
    engine::ComponentRef<engine::CanvasGroup> challengeMessageCanvasGroup;
    engine::ComponentRef<engine::Label> challengeMessageTitleText;
    engine::ComponentRef<engine::Label> challengeMessageRewardDescriptionText;

    void ShowTutorialMessage(const std::string& tutorialText);
    void HideTutorialMessage();
    void ShowGameplayProgressMessage(bool isAfterGate);
    void HideGameplayProgressMessage();
    // Returns the message's whole length in seconds of real time: 3.5 fast, 5 otherwise.
    float ShowChallengeGameplayMessage(const std::string& title, const std::string& rewardDescription,
                                       bool useFastAnimation);

    [[nodiscard]] bool isTutorialMessageShown() const { return isTutorialMessageShown_; }
    [[nodiscard]] bool isProgressMessageShowing() const { return showProgressSequence_ != nullptr; }

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    engine::Routine startUp();
    static void setActive(engine::CanvasGroup* group, bool active);
    // A fade of the group's alpha on real or game time; the start value is read when it begins.
    static engine::TweenPtr fade(engine::CanvasGroup& group, float from, float to, float seconds,
                                 bool unscaled);

    engine::TweenPtr tutorialFadeTweener_;
    std::shared_ptr<engine::Sequence> showProgressSequence_;
    engine::TweenPtr hideProgressTweener_;
    std::shared_ptr<engine::Sequence> challengeFadeSequence_;
    bool isTutorialMessageShown_ = false;
    static inline UIMessageController* instance_ = nullptr;
};

}  // namespace game
