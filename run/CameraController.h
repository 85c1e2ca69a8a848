#pragma once
// CameraController: the gameplay camera, an orthographic view up the shaft. After every frame's updates
// it runs the follow step the game state chose (gameplay, game over, auto-scroll), applies a random shake,
// eases its size so the dash positions the ship travels between fit the view, caches the view's top and
// bottom edges and fires OnCameraPositionUpdated, which drives the level. Sizes are stated for a 3:4
// portrait screen and scaled so the width across the shaft stays that of the 3:4 view.

#include "engine/Component.h"
#include "run/GameState.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

namespace game {

enum class CameraFollowType : std::int32_t { Gameplay = 0, GameOver = 1, AutoScrolling = 2 };

class CameraController : public engine::Component {
public:
    static constexpr float MIN_CAMERA_ORTHO_SIZE_THREE_BY_FOUR = 6.0f;
    static constexpr float MAX_CAMERA_ORTHO_SIZE_THREE_BY_FOUR = 7.19f;
    static constexpr float AVERAGE_CAMERA_ORTH_SIZE_THREE_BY_FOUR = 6.595f;
    static constexpr float CAMERA_ZOOM_PADDING_TOP = 0.35f;
    static constexpr float CAMERA_ZOOM_PADDING_BOTTOM = 0.65f;
    static constexpr float MAX_ZOOM_PERCENTAGE = 6.0f / 7.19f;
    static constexpr float SHAKE_TICK = 1.0f / 60.0f;

    static CameraController* Instance() { return instance_; }
    // The camera controller, or a still one while there is none, for the effects alone: its shakes and
    // smoothing change nothing on screen. What moves the view asks Instance.
    static CameraController& Get();
    static void registerType(engine::TypeRegistry& types);

    float playerDeathShakeIntensity = 0.22f;
    float playerHitShakeIntensity = 0.04f;
    float playerDashShakeIntensityModifier = 0.15f;
    float shakeDecay = 0.2f;
    glm::vec2 shakeDirection{1.0f, 1.0f};
    float cameraSmoothDampTime = 0.4f;
    float cameraAlternativeSmoothDampTime = 0.8f;
    float defaultAutoScrollingCameraFollowOffsetToPlayer = 2.0f;

    // Another value is an std::invalid_argument "Unknown camera follow type: <value>".
    void ChangeCameraFollowType(CameraFollowType type, bool delayed, float cameraFollowOffsetToPlayerY);
    [[nodiscard]] CameraFollowType followType() const { return followType_; }
    [[nodiscard]] bool hasFollowAction() const { return hasFollow_; }
    [[nodiscard]] float followOffset() const { return cameraFollowOffsetToPlayerY_; }
    void UpdateSmoothDampTime(bool isAlternative);
    void ShakeOnPlayerDeath() { cameraShakeIntensity_ = playerDeathShakeIntensity; }
    void ShakeOnPlayerHit() { cameraShakeIntensity_ = playerHitShakeIntensity; }
    void ShakeOnDash(float intensity) {
        cameraShakeIntensity_ = playerDashShakeIntensityModifier * intensity;
    }
    void MoveCameraInstant(float distanceY);

    [[nodiscard]] engine::Camera* MainCamera() const { return mainCamera_; }
    [[nodiscard]] bool IsLandscape() const { return isLandscape_; }
    [[nodiscard]] glm::vec2 CameraShakeOffset() const { return cameraShakeOffset_; }
    [[nodiscard]] glm::vec3 CameraVelocity() const { return cameraVelocity_; }
    [[nodiscard]] float CameraTop() const { return cameraTop_; }
    [[nodiscard]] float CameraBottom() const { return cameraBottom_; }
    [[nodiscard]] float CameraHeightThreeByFour() const { return cameraHeightThreeByFour_; }
    [[nodiscard]] float LastZoomPercentage() const { return lastZoomPercentage_; }
    [[nodiscard]] float shakeIntensity() const { return cameraShakeIntensity_; }
    [[nodiscard]] float smoothDampTime() const { return currentCameraSmoothDampTime_; }
    [[nodiscard]] glm::vec3 positionWithoutShake() const { return currentCameraPositionWithoutShake_; }
    [[nodiscard]] static float GetAspect();
    [[nodiscard]] static float GetAspectReversed();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    void OnGameStateUpdated(GameState previousGameState, GameState newGameState);
    engine::Routine delayedFollowChange(CameraFollowType type, float offset);
    void setFollow(CameraFollowType type, float offset);
    void checkOrientation(bool first);
    void applyOrientationChange();
    [[nodiscard]] float scaleFactor() const;
    [[nodiscard]] float GetTargetOrthoSize(float baseOrthoSize, float& minOrthoSize,
                                           float& maxOrthoSize) const;
    void UpdateCameraOrthoSize(float orthoSize, float currentMaxOrthoSize, float currentMinOrthoSize);
    void UpdateCameraOrthoSize();
    void CacheCameraBounds();
    void UpdateShake();
    void placeCamera(glm::vec3 unshaken);
    void GameplayFollow();
    void AutoScrollingFollow();
    void GameOverFollow();
    [[nodiscard]] float orthoSize() const;
    void setOrthoSize(float size);

    static inline CameraController* instance_ = nullptr;
    engine::Camera* mainCamera_ = nullptr;
    CameraFollowType followType_ = CameraFollowType::Gameplay;
    bool hasFollow_ = false;
    float currentCameraSmoothDampTime_ = 0.0f;
    float cameraFollowOffsetToPlayerY_ = 0.0f;
    float cameraShakeIntensity_ = 0.0f;
    glm::vec3 currentCameraPositionWithoutShake_{0.0f};
    double previousShakeTime_ = -1.0e9;
    glm::vec3 cameraVelocity_{0.0f};
    bool isLandscape_ = false;
    float previousAspectRatio_ = 0.0f;
    glm::vec2 cameraShakeOffset_{0.0f};
    float cameraTop_ = 0.0f;
    float cameraBottom_ = 0.0f;
    float cameraHeightThreeByFour_ = 0.0f;
    float lastZoomPercentage_ = 0.0f;
    float fallbackOrthoSize_ = AVERAGE_CAMERA_ORTH_SIZE_THREE_BY_FOUR;
    bool firstFrameDone_ = false;
};

}  // namespace game
