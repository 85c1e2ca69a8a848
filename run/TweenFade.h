#pragma once
// Fades of the renderers that spell their colour color()/setColor (sprites, labels) through the tween
// library's colour holder.

#include "engine/GameObject.h"
#include "engine/Tween.h"

#include <memory>

namespace game {

template <class Renderer>
engine::TweenPtr fadeTo(Renderer& renderer, float alpha, float seconds) {
    return engine::tween::colourOf(
        engine::WeakObject(renderer.gameObject()), [&renderer] { return renderer.color(); },
        [&renderer](engine::Colour c) { renderer.setColor(c); }, engine::Colour{0, 0, 0, alpha}, true,
        seconds);
}

template <class Renderer>
void setAlpha(Renderer& renderer, float alpha) {
    renderer.setColor(renderer.color().withAlpha(alpha));
}

// The endless back-and-forth cross-fade of two renderers (the first fades out as the second fades in,
// over halfCycle seconds each way), tied to the first's object. None when either is missing.
template <class Renderer>
std::shared_ptr<engine::Sequence> crossFade(Renderer* main, Renderer* alt, float halfCycle) {
    if (main == nullptr || alt == nullptr) {
        return nullptr;
    }
    setAlpha(*main, 1.0f);
    setAlpha(*alt, 0.0f);
    auto sequence = engine::tween::sequence();
    sequence->insert(0.0f, fadeTo(*main, 0.0f, halfCycle)->setEase(engine::Ease::Linear).shared_from_this());
    sequence->insert(0.0f, fadeTo(*alt, 1.0f, halfCycle)->setEase(engine::Ease::Linear).shared_from_this());
    sequence->setLoops(-1, engine::LoopType::Yoyo)
        .setEase(engine::Ease::Linear)
        .setTarget(main->gameObject());
    return sequence;
}

}  // namespace game
