#pragma once
// UIGameplayScreen: the heads-up display of a run: the labels it is told, kept for the screen to show, and
// the entry that starts a run.

#include "ui/UIScreenBase.h"

namespace game {

class UIGameplayScreen : public UIScreenBase {
public:
    // true starts a run.
    void OnEnter(const std::any& data) override;
    void setAllowTopRightText(bool allow) { allowTopRightText_ = allow; }
    [[nodiscard]] bool allowTopRightText() const { return allowTopRightText_; }
    void UpdateOrbsCountLabel(int orbsCount, bool isAnimated);
    void UpdateMultiplierLabel(int multiplier, bool isAnimated);
    void UpdateArcadeScoreLabel(int score, bool isAnimated);

    int orbsLabel = 0;
    int multiplierLabel = 1;
    int arcadeScoreLabel = 0;

private:
    bool allowTopRightText_ = true;
};

}  // namespace game
