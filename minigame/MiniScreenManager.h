#pragma once
// MiniScreenManager: the screen manager of the mini-game's scene, on the shared screen framework, with
// the scene's two screens. Its default screen (the menu screen unless the content names another) opens one
// frame after start-up.

#include "engine/ObjectRef.h"
#include "minigame/MiniGameplayScreen.h"
#include "minigame/MiniMenuScreen.h"
#include "ui/UIScreenManager.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// The scene's screens, as the content names them (paths under the scene's root).
struct MiniScreens {
    engine::ComponentRef<MiniMenuScreen> menuScreen;
    engine::ComponentRef<MiniGameplayScreen> gamePlayScreen;

    [[nodiscard]] MiniMenuScreen* MenuScreen() const { return menuScreen.get(); }
    [[nodiscard]] MiniGameplayScreen* GamePlayScreen() const { return gamePlayScreen.get(); }
};

class MiniScreenManager : public UIScreenManagerBase {
public:
    static void registerType(engine::TypeRegistry& types);

    // The manager of the loaded mini-game scene, or nullptr.
    [[nodiscard]] static MiniScreenManager* Instance() { return miniInstance_; }

    // Content: the screens' objects.
    engine::ComponentRef<MiniMenuScreen> menuScreenRef;
    engine::ComponentRef<MiniGameplayScreen> gamePlayScreenRef;
    // Set from them at creation (tests set them directly).
    MiniScreens screens;
    [[nodiscard]] const MiniScreens& Screens() const { return screens; }
    [[nodiscard]] MiniScreens& Screens() { return screens; }

    void awake() override;
    void onDestroy() override;

private:
    static inline MiniScreenManager* miniInstance_ = nullptr;
};

}  // namespace game
