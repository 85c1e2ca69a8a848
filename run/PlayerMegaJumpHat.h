#pragma once
// PlayerMegaJumpHat: the graphic the ship wears during a mega jump. Its two sprites cross-fade quickly
// while it is shown, and its size follows each dash's intensity (it swells with the dash and shrinks as
// the dash fades; between dashes it keeps its size). Sits on an object of its own under the ship.

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class PlayerMegaJumpHat : public engine::Component {
public:
    static constexpr float MOVE_TOWARDS_SPEED = 2.0f;
    static constexpr float SCALE_OFFSET = 0.1f;
    static constexpr float CHANGE_SPRITE_DURATION = 0.2f;

    engine::ComponentRef<engine::SpriteRenderer> gfxRenderer;
    engine::ComponentRef<engine::SpriteRenderer> gfxRendererAlt;

    void Activate();
    void Deactivate();
    // Every movement step of a dash, with the dash's effects amount (0..1); only while shown.
    void UpdateScale(float normalizedAmount);
    [[nodiscard]] bool IsActive() const { return active_; }

    void awake() override;
    void onDestroy() override;
    static void registerType(engine::TypeRegistry& types);

private:
    void showSprites(bool shown);
    void stopCrossFade();

    bool active_ = false;
    std::shared_ptr<engine::Sequence> changeSpriteSequence_;
};

}  // namespace game
