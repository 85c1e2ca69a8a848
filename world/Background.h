#pragma once
// Background: the scene's background object and the owner of the active palette. It keeps the campaign
// zones' palettes (index = zone) and the palettes cycled in arcade and challenge runs (one every 10 s of
// play, back to the first at game over), and announces the first palette (OnColorSetInitialized, when it
// is created) and every change (OnColorSetChanged) on the bus; the colour setters follow. At its first
// frame it becomes a child of the camera, keeping its place in the world, so the background rides along;
// on every camera position update it shakes at half the camera's shake (the camera moves by all of it).
//
// BackgroundRotator, its base, gives a background object a portrait and a landscape pose.

#include "engine/Component.h"
#include "engine/RoutineHandle.h"
#include "run/GameState.h"
#include "world/ColorSet.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace engine {
class TypeRegistry;
class Template;
struct Palette;
}  // namespace engine

namespace game {

class BackgroundRotator : public engine::Component {
public:
    glm::vec3 portraitLocalPosition{0.0f};
    glm::vec3 landscapeLocalPosition{0.0f};
    glm::vec3 portraitLocalRotation{0.0f};
    glm::vec3 landscapeLocalRotation{0.0f};

    virtual void UpdateCameraOrientation(bool isLandscape);

    void awake() override;
    void onDestroy() override;
};

class Background : public BackgroundRotator {
public:
    static constexpr float TIME_BETWEEN_ARCADE_COLOR_SET_CHANGE = 10.0f;

    // Content: the palette records; at least one of each (an empty list gets one new palette).
    std::vector<std::shared_ptr<const engine::Palette>> campaignColorSets;
    std::vector<std::shared_ptr<const engine::Palette>> arcadeColorSets;
    std::shared_ptr<const engine::Template> gravityParticleSystemTemplate;

    // The scene's background; nullptr before it is created and after it is gone.
    static Background* Instance() { return instance_; }

    [[nodiscard]] const game::ColorSet& ColorSet() const { return *colorSet_; }
    [[nodiscard]] const game::ColorSet& CampaignColorSet() const { return *campaignColorSet_; }
    [[nodiscard]] const std::shared_ptr<const engine::Template>& GravityParticleSystemTemplate() const {
        return gravityParticleSystemTemplate;
    }
    [[nodiscard]] int CurrentCampaignColorSetIndex() const { return currentCampaignColorSetIndex_; }
    [[nodiscard]] int CurrentArcadeColorSetIndex() const { return currentArcadeColorSetIndex_; }
    [[nodiscard]] bool isArcadeCycleRunning() const { return hasUpdateArcadeColorSetRoutineRunning_; }

    // A zone beyond the list gets a random palette of it, drawn again at every call.
    void UpdateCampaignColorSet(int index);
    // An index beyond the list is the first palette.
    void UpdateArcadeColorSet(int index);
    void UpdateToNextCampaignColorSet() { UpdateCampaignColorSet(currentCampaignColorSetIndex_ + 1); }
    void UpdateToNextArcadeColorSet() { UpdateArcadeColorSet(currentArcadeColorSetIndex_ + 1); }
    // Before its first frame (when it starts riding on the camera) only the pose's rotation is taken: the
    // camera announces its orientation at its own first frame, which may come first, and the pose's
    // position is a place under the camera, not in the world.
    void UpdateCameraOrientation(bool isLandscape) override;
    // The camera position event's listener (the flag is not looked at).
    void ApplyCameraShake(bool hasCameraPositionChanged);
    // Its place under the camera without the shake, taken at its first frame.
    [[nodiscard]] glm::vec3 localPositionWithoutShake() const { return localPositionWithoutShake_; }

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

private:
    void UpdateColorSet(const game::ColorSet& colorSet);
    void OnGameStateUpdated(GameState previous, GameState next);
    void OnGameModeChanged(GameMode mode);
    void startArcadeCycle();

    static inline Background* instance_ = nullptr;
    std::vector<game::ColorSet> campaign_;
    std::vector<game::ColorSet> arcade_;
    const game::ColorSet* colorSet_ = nullptr;
    const game::ColorSet* campaignColorSet_ = nullptr;
    int currentCampaignColorSetIndex_ = 0;
    int currentArcadeColorSetIndex_ = 0;
    bool hasUpdateArcadeColorSetRoutineRunning_ = false;
    engine::RoutineHandle arcadeCycle_;
    GameMode gameMode_ = GameMode::Campaign;
    glm::vec3 localPositionWithoutShake_{0.0f};
    bool hasLocalPositionWithoutShake_ = false;
};

}  // namespace game
