#pragma once
// GameLogo: the animated game logo the scene transitioner shows on the way into the game. It lives under
// the transitioner's object, so it stays valid after "Gameplay" replaced "InitialScene". Its animator's
// object plays the show animation from its start when activated; the trigger "Hide Logo" plays the hide.

#include "engine/Component.h"
#include "engine/ObjectRef.h"

namespace engine {
class TypeRegistry;
}

namespace core {

class GameLogo : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);
    static GameLogo* Instance() { return instance; }

    float logoAnimationDuration = 2.5f;
    float logoHideAnimationDuration = 0.25f;
    // The object of the logo's animator (its show animation plays when it is activated).
    engine::ObjectRef logoAnimator;

    // 0 when this object is inactive in the hierarchy; else activates the animator's object and answers
    // the show animation's length.
    float Show();
    // Fires "Hide Logo" and answers the hide animation's length.
    float Hide();
    void SetLogoObjectActive(bool active);
    [[nodiscard]] bool isShown() const;

    void awake() override;
    void onDestroy() override;

private:
    static inline GameLogo* instance = nullptr;
};

// Preloader: a small spinner, one clockwise turn per second.
class Preloader : public engine::Component {
public:
    static constexpr float ROTATION_SPEED = -360.0f;
    static void registerType(engine::TypeRegistry& types);
    void update() override;
};

}  // namespace core
