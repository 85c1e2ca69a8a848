/*
 * Passes one type registry to the registerType of the component classes named below, in a fixed
 * order, so that content can create them by name. Registration is split in two: the class
 * describes its own fields, and this function decides that the class takes part. A component that
 * content should be able to name needs both.
 */
#include "minigame/MiniGameTypes.h"

#include "engine/TypeRegistry.h"
#include "minigame/BloodController.h"
#include "minigame/Bullet.h"
#include "minigame/EnemyController.h"
#include "minigame/GameController.h"
#include "minigame/LifeBar.h"
#include "minigame/MiniAudioManager.h"
#include "minigame/MiniScreenManager.h"
#include "minigame/PlayerController.h"
#include "minigame/PlayerNav.h"
#include "minigame/Weapon.h"

namespace skarnet {

void registerMiniGameTypes(engine::TypeRegistry& types) {
    LifeBar::registerType(types);
    MiniAudioManager::registerType(types);
    Bullet::registerType(types);
    Weapon::registerType(types);
    PlayerController::registerType(types);
    PlayerNav::registerType(types);
    EnemyController::registerType(types);
    BloodController::registerType(types);
    GameController::registerType(types);
    game::MiniMenuScreen::registerType(types);
    game::MiniGameplayScreen::registerType(types);
    game::MiniScreenManager::registerType(types);
}

}  // namespace skarnet
