#pragma once
// ImageFlasher: an image that flashes while enabled: its alpha goes from 0 to 1 and back over flashDuration
// each way, on unscaled time (it flashes on while the game is paused). With DisableWhenInvisible set, the
// flasher hides its object at the next moment the image is fully transparent.
#include "engine/Component.h"

namespace engine {
class CanvasImage;
class TypeRegistry;
}  // namespace engine

namespace game {

class ImageFlasher : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    float flashDuration = 0.5f;

    [[nodiscard]] bool DisableWhenInvisible() const { return disableWhenInvisible_; }
    void SetDisableWhenInvisible(bool disable) { disableWhenInvisible_ = disable; }

    void awake() override;
    void onEnable() override;
    void update() override;

private:
    void setAlpha(float alpha);

    engine::CanvasImage* image_ = nullptr;
    bool disableWhenInvisible_ = false;
    double elapsed_ = 0.0;
    long long leg_ = 0;  // the legs ended so far: even ones end opaque, odd ones transparent
};

}  // namespace game
