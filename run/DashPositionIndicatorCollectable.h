#pragma once
// DashPositionIndicatorCollectable: the small marker the spawner draws at every queued dash position, so
// the player sees where the ship will come to rest. Pooled: each spawn shows it at half alpha and adds it
// to the ship's set of shown markers (the dash probe keeps them on the ship's line); it fades out when its
// position becomes the ship's target and at the ship's death, and leaves the set when the pool takes it
// back.

#include "engine/ObjectRef.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "run/CollectableBase.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class DashPositionIndicatorCollectable : public CollectableBase {
public:
    static constexpr float VISIBLE_GFX_ALPHA = 0.5f;
    static constexpr float INVISIBLE_GFX_ALPHA = 0.0f;
    static constexpr float FADE_DURATION = 1.0f;

    engine::ComponentRef<engine::SpriteRenderer> gfxSpriteRenderer;

    void OnSpawn() override;
    void OnDespawn() override;
    // The sprite's alpha to 0 over the given seconds.
    void FadeGfx(float fadeDuration);
    [[nodiscard]] float alpha() const;

    void onDestroy() override;
    static void registerType(engine::TypeRegistry& types);

private:
    void setAlpha(float alpha);
    void stopFade();

    engine::TweenPtr fade_;
};

}  // namespace game
