#pragma once
// ScreenTweenAnimationInfo: the timing of a screen's fade-and-slide transition (a record in content),
// also read by panels and tiles that animate their own items with a screen's timing.
#include "engine/Curve.h"

namespace engine {
class TypeRegistry;
}

namespace game {

struct ScreenTweenAnimationInfo {
    static void registerType(engine::TypeRegistry& types);

    engine::Curve showCurve =
        engine::Curve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);  // the ease of an entering item's slide
    engine::Curve hideCurve =
        engine::Curve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);  // the ease of a leaving item's slide
    float movementDistance = 40.0f;  // canvas units above (entering) and below (leaving) its place
    float hiddenAlpha = 0.0f;
    float showDurationPerItem = 0.25f;
    float hideDurationPerItem = 0.2f;
    float showDelayBetweenItems = 0.05f;
    float hideDelayBetweenItems = 0.03f;
};

}  // namespace game
