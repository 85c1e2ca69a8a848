/*
 * Turns game events into palette changes and places the background under the camera. Palette
 * requests for either list end in UpdateColorSet, which announces a palette only when it differs
 * from the active one. Entering gameplay outside the campaign starts a routine that steps through
 * the arcade list until game over clears its flag. Orientation and camera listeners last from
 * awake to destruction, those for mode and state only while the object is enabled. The active
 * palette is a pointer into vectors filled in awake, so these must not be resized later.
 */
#include "world/Background.h"

#include "engine/ContentAssets.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "run/CameraController.h"
#include "run/EventsController.h"
#include "run/GameController.h"

#include <fmt/format.h>

#include <stdexcept>

namespace game {

void BackgroundRotator::awake() {
    // A pointer to a virtual member calls the most derived override, so a Background registered
    // through this line gets its own version of the method.
    EventsController::OnScreenOrientationChanged.add(this, &BackgroundRotator::UpdateCameraOrientation);
}

void BackgroundRotator::onDestroy() {
    EventsController::OnScreenOrientationChanged.remove(this, &BackgroundRotator::UpdateCameraOrientation);
}

void BackgroundRotator::UpdateCameraOrientation(bool isLandscape) {
    transform().setLocalPosition(isLandscape ? landscapeLocalPosition : portraitLocalPosition);
    transform().setLocalEulerAngles(isLandscape ? landscapeLocalRotation : portraitLocalRotation);
}

namespace {
// A null palette becomes a default ColorSet instead of being skipped, so indices still match the
// content lists. The result has at least one entry, which front() and index 0 rely on.
std::vector<ColorSet> colorSetsOf(const std::vector<std::shared_ptr<const engine::Palette>>& palettes) {
    std::vector<ColorSet> sets;
    for (const auto& palette : palettes) {
        sets.push_back(palette ? ColorSet(*palette) : ColorSet());
    }
    if (sets.empty()) {
        sets.emplace_back();
    }
    return sets;
}
}  // namespace

void Background::awake() {
    instance_ = this;
    BackgroundRotator::awake();
    campaign_ = colorSetsOf(campaignColorSets);
    arcade_ = colorSetsOf(arcadeColorSets);
    EventsController::OnCameraPositionUpdated.add(this, &Background::ApplyCameraShake);
    // Taken only after both lists are complete, as a growing vector would move its elements and
    // leave these pointers dangling. They are set before the event goes out, so a listener can
    // already call ColorSet().
    colorSet_ = campaignColorSet_ = &campaign_.front();
    EventsController::TriggerOnColorSetInitialized(colorSet_);
}

void Background::start() {
    // Rides on the camera from now on.
    if (const CameraController* camera = CameraController::Instance()) {
        transform().setParent(&camera->transform(), true);
    }
    // Read after the change of parent: before it, the local position would be relative to the old
    // parent and wrong as a base for the shake.
    localPositionWithoutShake_ = transform().localPosition();
    hasLocalPositionWithoutShake_ = true;
}

void Background::UpdateCameraOrientation(bool isLandscape) {
    if (hasLocalPositionWithoutShake_) {
        BackgroundRotator::UpdateCameraOrientation(isLandscape);
        return;
    }
    transform().setLocalEulerAngles(isLandscape ? landscapeLocalRotation : portraitLocalRotation);
}

void Background::ApplyCameraShake(bool /*hasCameraPositionChanged*/) {
    const CameraController* camera = CameraController::Instance();
    // Before its first frame its place under the camera is not known yet: a shake then would move it off.
    if (camera == nullptr || !hasLocalPositionWithoutShake_) {
        return;
    }
    const glm::vec2 shake = camera->CameraShakeOffset();
    // Starts from the stored resting place, not from the current one, so shakes do not add up. A
    // camera shake of 0.2 carries this child along by 0.2, and the 0.1 taken off here leaves a net
    // move of 0.1. Depth stays as it was.
    transform().setLocalPosition(localPositionWithoutShake_ - glm::vec3(shake.x, shake.y, 0.0f) / 2.0f);
}

void Background::onEnable() {
    EventsController::OnGameStateUpdated.add(this, &Background::OnGameStateUpdated);
    EventsController::OnGameModeChanged.add(this, &Background::OnGameModeChanged);
}

void Background::onDisable() {
    EventsController::OnGameStateUpdated.remove(this, &Background::OnGameStateUpdated);
    EventsController::OnGameModeChanged.remove(this, &Background::OnGameModeChanged);
}

void Background::onDestroy() {
    BackgroundRotator::onDestroy();
    EventsController::OnCameraPositionUpdated.remove(this, &Background::ApplyCameraShake);
    // Scenes are loaded again after the mini-game: a stale instance must not outlive its scene.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void Background::UpdateCampaignColorSet(int index) {
    currentCampaignColorSetIndex_ = index;
    const int count = static_cast<int>(campaign_.size());
    if (index < 0 || index >= count) {
        // The drawn index replaces the requested one, so UpdateToNextCampaignColorSet goes on from
        // the palette in use. With three palettes, index 3 draws one of 0 to 2; if that is the
        // active one, no change is announced.
        index = engine::Random::game().range(0, count);
        currentCampaignColorSetIndex_ = index;
    }
    campaignColorSet_ = &campaign_[static_cast<std::size_t>(index)];
    UpdateColorSet(*campaignColorSet_);
}

void Background::UpdateArcadeColorSet(int index) {
    currentArcadeColorSetIndex_ = index;
    // This fallback is also what makes the arcade cycle wrap: with three palettes, the step from 2
    // asks for 3 and gets 0.
    if (index < 0 || index >= static_cast<int>(arcade_.size())) {
        index = 0;
        currentArcadeColorSetIndex_ = 0;
    }
    UpdateColorSet(arcade_[static_cast<std::size_t>(index)]);
}

// Compares addresses, not colours, so two equal palettes in different slots still count as a
// change. The address is kept, so callers must pass an element of campaign_ or arcade_, not a
// temporary.
void Background::UpdateColorSet(const game::ColorSet& colorSet) {
    if (&colorSet == colorSet_) {
        return;
    }
    colorSet_ = &colorSet;
    EventsController::TriggerOnColorSetChanged(colorSet_);
}

void Background::OnGameModeChanged(GameMode mode) {
    // Remembered for OnGameStateUpdated, which falls back on it when there is no GameController.
    gameMode_ = mode;
    switch (mode) {
        case GameMode::Arcade:
        case GameMode::Challenge:
            UpdateArcadeColorSet(0);
            return;
        case GameMode::Campaign: {
            const LevelController* level = LevelController::Instance();
            UpdateCampaignColorSet(level != nullptr ? level->CurrentDifficultyIndex() : 0);
            return;
        }
    }
    throw std::invalid_argument(fmt::format("Unknown {0}: {1}", "GameMode", static_cast<int>(mode)));
}

void Background::OnGameStateUpdated(GameState /*previous*/, GameState next) {
    if (next == GameState::GameOver) {
        // Only clears the flag; the routine sees it when it next resumes, puts the first palette
        // back and ends.
        hasUpdateArcadeColorSetRoutineRunning_ = false;
        return;
    }
    // The run controller's mode; without one (a scene of scenery alone), the mode last announced.
    const GameController* game = GameController::Instance();
    const GameMode mode = game != nullptr ? game->gameMode() : gameMode_;
    if (next == GameState::Gameplay && mode != GameMode::Campaign) {
        startArcadeCycle();
    }
}

void Background::startArcadeCycle() {
    // One cycle at a time: entering gameplay again restarts its clock.
    stopRoutine(arcadeCycle_);
    // The object is passed as a parameter because a coroutine copies its parameters into its
    // frame. A captured pointer would live in the temporary lambda, which is gone once this
    // statement ends, while the routine runs on.
    arcadeCycle_ = startRoutine([](Background* self) -> engine::Routine {
        self->hasUpdateArcadeColorSetRoutineRunning_ = true;
        double next = engine::Time::time() + TIME_BETWEEN_ARCADE_COLOR_SET_CHANGE;
        while (true) {
            // Tested before the clock, so a game over on the frame a change falls due leads back
            // to the first palette, not on to the next.
            if (!self->hasUpdateArcadeColorSetRoutineRunning_) {
                self->UpdateArcadeColorSet(0);
                co_return;
            }
            if (engine::Time::time() >= next) {
                // Counted from now and not from the missed deadline: a change made at 10.4 s puts
                // the next at 20.4 s, and a long stall brings one change, not a burst.
                next = engine::Time::time() + TIME_BETWEEN_ARCADE_COLOR_SET_CHANGE;
                self->UpdateArcadeColorSet(self->currentArcadeColorSetIndex_ + 1);
            }
            co_await engine::WaitFrame{};
        }
    }(this));
}

void Background::registerType(engine::TypeRegistry& types) {
    // The pose fields belong to BackgroundRotator, so their member pointers have the base's type;
    // the casts turn them into members of Background.
    types.component<Background>("Background")
        .field("portraitLocalPosition",
               static_cast<glm::vec3 Background::*>(&Background::portraitLocalPosition))
        .field("landscapeLocalPosition",
               static_cast<glm::vec3 Background::*>(&Background::landscapeLocalPosition))
        .field("portraitLocalRotation",
               static_cast<glm::vec3 Background::*>(&Background::portraitLocalRotation))
        .field("landscapeLocalRotation",
               static_cast<glm::vec3 Background::*>(&Background::landscapeLocalRotation))
        .field("campaignColorSets", &Background::campaignColorSets)
        .field("arcadeColorSets", &Background::arcadeColorSets)
        .field("gravityParticleSystemTemplate", &Background::gravityParticleSystemTemplate);
}

}  // namespace game
