#pragma once
// MiniMenuScreen: the mini-game's screen. It stays open for the whole visit: the rules show and hide its
// menu panel between matches, and the device's back action on it returns to the main game (without
// fading the mini-game's sound first, unlike the on-screen back button).

#include "engine/ObjectRef.h"
#include "ui/TweenButton.h"
#include "ui/UIScreenBase.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class MiniMenuScreen : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float LEAVE_FADE_SECONDS = 0.5f;

    engine::ComponentRef<TweenButton> resumeButton;
    engine::ComponentRef<TweenButton> playButton;
    engine::ComponentRef<TweenButton> leaderboardButton;

    void OnEnter(const std::any& data) override { UIScreenTweened::OnEnter(data); }
    void OnExit() override { UIScreenTweened::OnExit(); }
    // The leaderboard button shows only with game services.
    void OnGainedFocus() override;
    void PerformBack() override;
    void OnExitAnimationCompleted() override { UIScreenTweened::OnExitAnimationCompleted(); }
    virtual void OnResumeButtonPressed() {}
};

}  // namespace game
