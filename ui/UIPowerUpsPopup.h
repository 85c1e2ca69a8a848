#pragma once
// UIPowerUpsPopup: the running challenge rewards (up to three rows), each with its icon and the time it
// has left, or "unlocked" for a reward whose hour starts with the next campaign run. With more than three,
// each further one is written into the third row.

#include "core/ChallengeData.h"
#include "engine/CanvasImage.h"
#include "engine/ObjectRef.h"
#include "ui/UIScreenBase.h"

#include <string>

namespace core {
class ChallengeMeta;
}

namespace engine {
class TypeRegistry;
}

namespace game {

class TweenButton;
class UITimeCounterAnimator;

class UIPowerUpsPopup : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::ObjectRef powerup01;
    engine::ComponentRef<engine::CanvasImage> img01;
    engine::ComponentRef<UITimeCounterAnimator> counter01;
    engine::ObjectRef powerup02;
    engine::ComponentRef<engine::CanvasImage> img02;
    engine::ComponentRef<UITimeCounterAnimator> counter02;
    engine::ObjectRef powerup03;
    engine::ComponentRef<engine::CanvasImage> img03;
    engine::ComponentRef<UITimeCounterAnimator> counter03;
    // The icons' art.
    std::string x2;
    std::string shield;
    std::string jump;
    engine::ComponentRef<TweenButton> confirmButton;

    void awake() override;
    void OnEnter(const std::any& data) override;
    void PerformBack() override;
    void ClosePopup();

    // Fills the row (0, 1, anything else the third) for the reward; false for a challenge the level
    // does not know, which takes no row.
    bool PopulatePowerUp(const core::ChallengeMeta& meta, int row);
    [[nodiscard]] engine::GameObject* GetRowObj(int row) const;
    [[nodiscard]] engine::CanvasImage* GetImageObj(int row) const;
    [[nodiscard]] UITimeCounterAnimator* GetCounterObj(int row) const;
    // The icon's art path for a reward kind; "" for a kind without one.
    [[nodiscard]] std::string GetIcon(core::CollectableType type) const;
};

}  // namespace game
