/*
 * Runs three independent messages, each on its own canvas group: a tutorial text, a goal-progress
 * panel and a challenge result. A show call stops what is still animating that group, activates
 * it, fills it and fades it in from zero; the end of a fade-out deactivates it. The stored tween
 * or sequence handles double as state, since a non-null sequence means that its message is under
 * way. They are therefore cleared both on completion and on a kill. Showing one message leaves the
 * other two alone.
 */
#include "ui/UIMessageController.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/TypeRegistry.h"
#include "level/LevelTester.h"
#include "ui/UIGoalProgressPanel.h"

namespace game {

namespace {

// Clearing the caller's handle along with the tween matters, because the handles are tested for
// null to learn whether an animation is under way.
void kill(engine::TweenPtr& tween) {
    if (tween) {
        tween->kill();
        tween.reset();
    }
}

void kill(std::shared_ptr<engine::Sequence>& sequence) {
    if (sequence) {
        sequence->kill();
        sequence.reset();
    }
}

}  // namespace

void UIMessageController::awake() {
    instance_ = this;
}

void UIMessageController::onDestroy() {
    // The completion callbacks capture this controller, so its animations must not outlive it.
    kill(tutorialFadeTweener_);
    kill(showProgressSequence_);
    kill(hideProgressTweener_);
    kill(challengeFadeSequence_);
    // Another controller may have taken the place in its own awake; in that case its registration
    // is kept.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void UIMessageController::start() {
    startRoutine(startUp());
}

engine::Routine UIMessageController::startUp() {
    // One frame shown, so that the groups' contents run their creation steps before the first message.
    engine::CanvasGroup* groups[] = {tutorialMessageCanvasGroup.get(), goalProgressPanelCanvasGroup.get(),
                                     challengeMessageCanvasGroup.get()};
    bool wasActive[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        if (groups[i] != nullptr) {
            wasActive[i] = groups[i]->gameObject().activeSelf();
            // A group that was inactive is made transparent first, so that activating it for the
            // frame shows nothing. One that was already active keeps its alpha.
            groups[i]->setAlpha(wasActive[i] ? groups[i]->alpha() : 0.0f);
            setActive(groups[i], true);
        }
    }
    co_await engine::WaitFrame{};
    // A message asked for meanwhile keeps its group.
    const bool showing[3] = {isTutorialMessageShown_, showProgressSequence_ != nullptr,
                             challengeFadeSequence_ != nullptr};
    for (std::size_t i = 0; i < 3; ++i) {
        if (groups[i] != nullptr && !wasActive[i] && !showing[i]) {
            setActive(groups[i], false);
        }
    }
}

void UIMessageController::setActive(engine::CanvasGroup* group, bool active) {
    if (group != nullptr) {
        group->gameObject().setActive(active);
    }
}

engine::TweenPtr UIMessageController::fade(engine::CanvasGroup& group, float from, float to, float seconds,
                                           bool unscaled) {
    // The tween holds the group weakly, so a step that runs after the group is gone does nothing.
    engine::WeakComponent<engine::CanvasGroup> weak(group);
    engine::TweenPtr t = engine::tween::value(from, to, seconds, [weak](float a) {
        if (engine::CanvasGroup* g = weak.get()) {
            g->setAlpha(a);
        }
    });
    t->setUnscaled(unscaled).setTarget(group.gameObject());
    return t;
}

void UIMessageController::ShowTutorialMessage(const std::string& tutorialText) {
    if (LevelTester::Instance() != nullptr) {
        return;
    }
    // The flag is set before the group is looked up, so the message counts as shown even on a
    // scene without a tutorial group.
    isTutorialMessageShown_ = true;
    // A hide fade still running would otherwise end by deactivating the group under the new text.
    kill(tutorialFadeTweener_);
    engine::CanvasGroup* group = tutorialMessageCanvasGroup.get();
    if (group == nullptr) {
        return;
    }
    setActive(group, true);
    if (engine::Label* text = tutorialMessageText.get()) {
        text->setText(tutorialText);
    }
    group->setAlpha(0.0f);
    // Dividing the alpha distance by the speed gives the duration: 1 / 1 is one second. The fade
    // is not unscaled, so it follows game time.
    tutorialFadeTweener_ = fade(*group, 0.0f, 1.0f, 1.0f / TUTORIAL_MESSAGE_FADE_SPEED, false);
    tutorialFadeTweener_->onComplete([this] { tutorialFadeTweener_.reset(); });
}

void UIMessageController::HideTutorialMessage() {
    if (!isTutorialMessageShown_) {
        return;
    }
    isTutorialMessageShown_ = false;
    kill(tutorialFadeTweener_);
    engine::CanvasGroup* group = tutorialMessageCanvasGroup.get();
    if (group == nullptr) {
        return;
    }
    // The fade starts from the present alpha, so hiding during the fade-in causes no jump. Its
    // time shrinks to match: from 0.4 it takes 0.4 s, the same pace as a full fade.
    const float from = group->alpha();
    tutorialFadeTweener_ = fade(*group, from, 0.0f, from / TUTORIAL_MESSAGE_FADE_SPEED, false);
    tutorialFadeTweener_->onComplete([this, group] {
        tutorialFadeTweener_.reset();
        setActive(group, false);
    });
}

void UIMessageController::ShowGameplayProgressMessage(bool isAfterGate) {
    if (LevelTester::Instance() != nullptr) {
        return;
    }
    // An unfinished early hide would otherwise deactivate the panel while the new message is
    // showing.
    kill(hideProgressTweener_);
    // A message already showing gives way to the new one (its end would cut the new one short).
    kill(showProgressSequence_);
    engine::CanvasGroup* group = goalProgressPanelCanvasGroup.get();
    if (group == nullptr) {
        return;
    }
    setActive(group, true);
    if (UIGoalProgressPanel* panel = goalProgressPanel.get()) {
        panel->UpdateContent(isAfterGate, true);
    }
    group->setAlpha(0.0f);
    auto sequence = engine::tween::sequence();
    // Fade in, hold and fade out take 1 + 7 + 1 = 9 s, and the handle stays set for all of it, so
    // isProgressMessageShowing is true during the closing fade as well.
    sequence->append(fade(*group, 0.0f, 1.0f, GAMEPLAY_PROGRESS_MESSAGE_FADE_DURATION, true))
        .appendInterval(GAMEPLAY_PROGRESS_MESSAGE_DURATION)
        .append(fade(*group, 1.0f, 0.0f, GAMEPLAY_PROGRESS_MESSAGE_FADE_DURATION, true));
    sequence->setUnscaled().setTarget(group->gameObject());
    sequence->onComplete([this, group] {
        showProgressSequence_.reset();
        setActive(group, false);
    });
    showProgressSequence_ = sequence;
}

// Cuts the message short with a fade from its present alpha. Once the sequence handle is cleared,
// isProgressMessageShowing turns false although the panel is still fading, and a second call
// returns early and lets that fade finish.
void UIMessageController::HideGameplayProgressMessage() {
    if (!showProgressSequence_) {
        return;
    }
    kill(showProgressSequence_);
    kill(hideProgressTweener_);
    engine::CanvasGroup* group = goalProgressPanelCanvasGroup.get();
    if (group == nullptr) {
        return;
    }
    const float from = group->alpha();
    // The speed is the tutorial's constant, so changing it alters this fade too. From an alpha of
    // 0.25 the panel is gone in 0.25 s of real time.
    hideProgressTweener_ = fade(*group, from, 0.0f, from / TUTORIAL_MESSAGE_FADE_SPEED, true);
    hideProgressTweener_->onComplete([this, group] {
        hideProgressTweener_.reset();
        setActive(group, false);
    });
}

float UIMessageController::ShowChallengeGameplayMessage(const std::string& title,
                                                        const std::string& rewardDescription,
                                                        bool useFastAnimation) {
    // Fast is 1 × 2 + 1.5 = 3.5 s; normal is 1 + 1 × 2 + 2 = 5 s. The sum has to match the steps
    // appended to the sequence below, as it is what the caller is told.
    const float length = useFastAnimation
                             ? CHALLENGE_MESSAGE_FAST_FADE_DURATION * 2.0f + CHALLENGE_MESSAGE_FAST_DURATION
                             : CHALLENGE_MESSAGE_FADE_DELAY + CHALLENGE_MESSAGE_FADE_DURATION * 2.0f +
                                   CHALLENGE_MESSAGE_DURATION;
    kill(challengeFadeSequence_);
    engine::CanvasGroup* group = challengeMessageCanvasGroup.get();
    if (group == nullptr) {
        // The length is returned even when there is no group to show, so a caller that waits for
        // it keeps the same timing.
        return length;
    }
    setActive(group, true);
    if (engine::Label* text = challengeMessageTitleText.get()) {
        text->setText(title);
    }
    if (engine::Label* text = challengeMessageRewardDescriptionText.get()) {
        text->setText(rewardDescription);
    }
    group->setAlpha(0.0f);
    auto sequence = engine::tween::sequence();
    if (useFastAnimation) {
        sequence->append(fade(*group, 0.0f, 1.0f, CHALLENGE_MESSAGE_FAST_FADE_DURATION, true))
            .appendInterval(CHALLENGE_MESSAGE_FAST_DURATION)
            .append(fade(*group, 1.0f, 0.0f, CHALLENGE_MESSAGE_FAST_FADE_DURATION, true));
    } else {
        // Only the normal form starts with a pause; the group is already active then but stays
        // invisible at alpha zero.
        sequence->appendInterval(CHALLENGE_MESSAGE_FADE_DELAY)
            .append(fade(*group, 0.0f, 1.0f, CHALLENGE_MESSAGE_FADE_DURATION, true))
            .appendInterval(CHALLENGE_MESSAGE_DURATION)
            .append(fade(*group, 1.0f, 0.0f, CHALLENGE_MESSAGE_FADE_DURATION, true));
    }
    sequence->setUnscaled().setTarget(group->gameObject());
    sequence->onComplete([this, group] {
        challengeFadeSequence_.reset();
        setActive(group, false);
    });
    challengeFadeSequence_ = sequence;
    return length;
}

void UIMessageController::registerType(engine::TypeRegistry& types) {
    types.component<UIMessageController>("UIMessageController")
        .field("tutorialMessageCanvasGroup", &UIMessageController::tutorialMessageCanvasGroup)
        .field("tutorialMessageText", &UIMessageController::tutorialMessageText)
        .field("goalProgressPanelCanvasGroup", &UIMessageController::goalProgressPanelCanvasGroup)
        .field("goalProgressPanel", &UIMessageController::goalProgressPanel)
        .field("challengeMessageCanvasGroup", &UIMessageController::challengeMessageCanvasGroup)
        .field("challengeMessageTitleText", &UIMessageController::challengeMessageTitleText)
        .field("challengeMessageRewardDescriptionText",
               &UIMessageController::challengeMessageRewardDescriptionText);
}

}  // namespace game
