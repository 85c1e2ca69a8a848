#pragma once
// AchievementsRowHelper: one achievement of the achievements list: title, description and trophy. A
// secret achievement not yet earned shows only that it is secret and keeps its trophy empty. An earned
// trophy is drawn in full colour, one still to earn in the muted locked colour.
#include "engine/CanvasImage.h"
#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/Sprite.h"
#include "services/bridge/GameLibTypes.h"

#include <optional>
#include <string>

namespace engine {
class TypeRegistry;
}

namespace game {

class AchievementsRowHelper : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::ComponentRef<engine::Label> titleLabel;
    engine::ComponentRef<engine::Label> bodyLabel;
    engine::ComponentRef<engine::CanvasImage> trophyImage;
    engine::ComponentRef<engine::CanvasImage> selectorImage;
    // The trophy's look earned (full colour) and still to earn (muted).
    engine::Colour maskColor = engine::Colour::white();
    engine::Colour monochromeColor = engine::Colour::fromRgb(0x8890A8, 0.55f);
    std::string secretTitleTerm = "achievement_secret_title";
    std::string secretBodyTerm = "achievement_secret_description";

    [[nodiscard]] const std::optional<services::Achievement>& achievement() const { return achievement_; }
    [[nodiscard]] bool Unlocked() const { return unlocked_; }
    // Whether the row keeps its content to itself (a secret not yet earned).
    [[nodiscard]] bool Hidden() const;

    void awake() override;
    void UpdateRowWithAchievement(const services::Achievement* achievement);
    void UpdateUnlockedState(bool unlocked);
    void UpdateAchievementImage(std::optional<engine::Sprite> trophySprite);

private:
    std::optional<services::Achievement> achievement_;
    bool unlocked_ = false;
    // The trophy the template shows until (or unless) the achievement's own picture arrives.
    engine::Sprite placeholder_;
};

}  // namespace game
