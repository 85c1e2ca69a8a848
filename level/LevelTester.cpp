/*
 * Feeds a fixed list of segments to a run in a repeating cycle and takes the game through its
 * scenes: start loads InitialScene, and OpenGameplayScene later loads Gameplay and opens its
 * screen.
 */
#include "level/LevelTester.h"

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"

#include <any>
#include <stdexcept>

namespace game {

void LevelTester::awake() {
    instance_ = this;
    // The segment list and the place in it have to outlive the scene loads requested below.
    engine::GameObject::dontDestroyOnLoad(gameObject());
}

void LevelTester::start() {
    if (segments.empty()) {
        throw std::invalid_argument("Link a segment to proceed");
    }
    if (engine::SceneManager* scenes = engine::SceneManager::current()) {
        scenes->loadScene("InitialScene");
    }
}

void LevelTester::onDestroy() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

SegmentPick LevelTester::GetNextSegment() {
    if (segments.empty()) {
        return {};
    }
    // Steps before reading, so with three segments an index of 2 becomes 3 and wraps to 0.
    if (++nextSegmentIndex >= static_cast<int>(segments.size())) {
        nextSegmentIndex = 0;
    }
    group_.SetSegmentGroupType(SegmentGroupType::GoalMessage);
    return {segments[static_cast<std::size_t>(nextSegmentIndex)], &group_};
}

void LevelTester::OpenGameplayScene() {
    startRoutine(OpenGameplaySceneRoutine());
}

engine::Routine LevelTester::OpenGameplaySceneRoutine() {
    if (engine::SceneManager* scenes = engine::SceneManager::current()) {
        scenes->loadScene("Gameplay");
    }
    // The screen manager is looked up after this wait, a frame after the load was requested.
    co_await engine::WaitFrame{};
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        manager->OpenScreen(manager->Screens.GameplayScreen, std::any(true), true);
    }
}

void LevelTester::registerType(engine::TypeRegistry& types) {
    types.component<LevelTester>("LevelTester").field("segments", &LevelTester::segments);
}

}  // namespace game
