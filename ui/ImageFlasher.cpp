/*
 * Derives the image's alpha from the total unscaled time since enabling, so uneven frames cannot
 * make the wave drift. Enabling restarts the wave and also drops a pending hide request, so that
 * request has to be made after the object is enabled.
 */
#include "ui/ImageFlasher.h"

#include "engine/CanvasImage.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace game {

void ImageFlasher::awake() {
    image_ = gameObject().getComponent<engine::CanvasImage>();
}

void ImageFlasher::setAlpha(float alpha) {
    if (image_ != nullptr) {
        engine::Colour c = image_->colour();
        c.a = alpha;
        image_->setColour(c);
    }
}

void ImageFlasher::onEnable() {
    disableWhenInvisible_ = false;
    elapsed_ = 0.0;
    leg_ = 0;
    setAlpha(0.0f);
}

void ImageFlasher::update() {
    // The minimum of a millisecond keeps a zero or negative duration from breaking the divisions
    // below.
    const double leg = std::max(static_cast<double>(flashDuration), 1e-3);
    elapsed_ += engine::Time::unscaledDeltaTime();
    const auto ended = static_cast<long long>(std::floor(elapsed_ / leg));
    const double within = elapsed_ - static_cast<double>(ended) * leg;
    // With legs of 0.5 s and 0.7 s elapsed, ended is 1, rising is 0.4 and the alpha shown is 0.6.
    const float rising = static_cast<float>(within / leg);
    setAlpha(ended % 2 == 0 ? rising : 1.0f - rising);
    if (ended == leg_) {
        return;
    }
    // A leg ended since the last frame: the last of them ended at alpha 1 (an even leg) or 0 (odd).
    leg_ = ended;
    const bool endedTransparent = (ended - 1) % 2 == 1;
    if (disableWhenInvisible_ && endedTransparent) {
        setAlpha(0.0f);
        gameObject().setActive(false);
    }
}

void ImageFlasher::registerType(engine::TypeRegistry& types) {
    types.component<ImageFlasher>("ImageFlasher").field("flashDuration", &ImageFlasher::flashDuration);
}

}  // namespace game
