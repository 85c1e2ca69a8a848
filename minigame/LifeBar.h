#pragma once
// LifeBar: the mini-game's lives as a bar, a filled image showing lives / maxLives. A lost life moves the
// fill over 0.3 s with a quadratic ease-out; a new match sets it at once. The bar moves itself each frame
// (no tween object per lost life, so a match allocates nothing for it).

#include "engine/CanvasImage.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"

namespace engine {
class TypeRegistry;
}

namespace skarnet {

class LifeBar : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float ANIMATION_SECONDS = 0.3f;

    engine::ComponentRef<engine::CanvasImage> progressImage;
    int maxLives = 5;
    int lives = 5;

    // Lives below 0 or above maxLives show as an empty or a full bar.
    void SetLives(int newLives, bool animated);
    // The fill the bar is moving to.
    [[nodiscard]] float targetFill() const;

    void update() override;

private:
    void setFill(float fill);
    float from_ = 1.0f;
    float to_ = 1.0f;
    float elapsed_ = ANIMATION_SECONDS;  // at rest
};

}  // namespace skarnet
