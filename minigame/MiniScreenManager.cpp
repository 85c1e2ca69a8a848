/*
 * Fills the mini-game's screen table from the content's references at wake-up, picks the default
 * screen and publishes the manager through a static pointer. Other code reaches the screens
 * through that pointer, which is null before a live manager wakes and after it is destroyed.
 */
#include "minigame/MiniScreenManager.h"

#include "engine/TypeRegistry.h"

namespace game {

void MiniScreenManager::registerType(engine::TypeRegistry& types) {
    types.component<MiniScreenManager>("MiniScreenManager")
        .field<engine::ComponentRef<UIScreenBase>>("defaultScreen", &UIScreenManagerBase::defaultScreen)
        .field("menuScreen", &MiniScreenManager::menuScreenRef)
        .field("gamePlayScreen", &MiniScreenManager::gamePlayScreenRef);
}

void MiniScreenManager::awake() {
    UIScreenManagerBase::awake();
    // An empty reference leaves the table's entry alone, so a screen set there beforehand
    // survives.
    if (menuScreenRef.get() != nullptr) {
        screens.menuScreen = menuScreenRef;
    }
    if (gamePlayScreenRef.get() != nullptr) {
        screens.gamePlayScreen = gamePlayScreenRef;
    }
    // The menu opens first unless the content names another screen.
    if (defaultScreen.get() == nullptr && screens.MenuScreen() != nullptr) {
        defaultScreen.component = engine::WeakComponent<UIScreenBase>(screens.MenuScreen());
    }
    if (isLive()) {
        miniInstance_ = this;
    }
}

void MiniScreenManager::onDestroy() {
    // A manager that is not the published one must not clear the pointer of the one that is.
    if (miniInstance_ == this) {
        miniInstance_ = nullptr;
    }
    UIScreenManagerBase::onDestroy();
}

}  // namespace game
