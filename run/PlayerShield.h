#pragma once
// PlayerShield: the bubble a shield pick-up puts around the ship. It grows in with a bounce and its two
// sprites keep cross-fading; it takes the next obstacle hit, shivers for INVULNERABILITY_DURATION (still
// up, so every further hit meanwhile is ignored and the ship is safe) and then shrinks away. A shield
// picked up meanwhile stands up again. Sits on an object of its own under the ship (it scales it).

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class PlayerShield : public engine::Component {
public:
    static constexpr float SCALE_DURATION_UP = 1.0f;
    static constexpr float SCALE_DURATION_DOWN = 0.2f;
    static constexpr float INVULNERABILITY_DURATION = 1.0f;
    static constexpr float CHANGE_SPRITE_DURATION = 0.5f;

    engine::ComponentRef<engine::SpriteRenderer> shieldGfxRenderer;
    engine::ComponentRef<engine::SpriteRenderer> shiledGfxRendererAlt;

    void ActivateShield();
    // A hit: the first starts the collapse; hits during it are ignored.
    void DamageShield();
    // Off at once, without the collapse (a run that is set up again).
    void Collapse();
    [[nodiscard]] bool IsActive() const { return active_; }
    void setIsActive(bool active) { active_ = active; }
    [[nodiscard]] bool isCollapsing() const { return collapsing_; }

    void awake() override;
    void onDestroy() override;
    static void registerType(engine::TypeRegistry& types);

private:
    void showSprites(bool shown);
    void stopCrossFade();

    bool active_ = false;
    bool collapsing_ = false;
    std::shared_ptr<engine::Sequence> changeSpriteSequence_;
};

}  // namespace game
