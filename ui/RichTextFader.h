#pragma once
// RichTextFader: a text in the shaft (a label in world space) that fades out over two seconds of game time
// when the run ends, and shows again when the next run's play begins.
#include "engine/Component.h"
#include "engine/Tween.h"
#include "run/GameState.h"

namespace engine {
class Label;
class TypeRegistry;
}  // namespace engine

namespace game {

class RichTextFader : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float FADE_OUT_DURATION = 2.0f;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void OnGameStateUpdated(GameState previous, GameState next);
    void fadeTo(float alpha, float seconds);

    engine::Label* text_ = nullptr;
    engine::TweenPtr fade_;
};

}  // namespace game
