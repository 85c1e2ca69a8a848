#pragma once
// CameraController: the gameplay camera. Completed by the camera issue (follow routines, smoothing, zoom,
// shake, bounds, the position and orientation events). What stands: the follow type and offset the run
// controller selects.

#include "engine/Component.h"

#include <cstdint>

namespace game {

enum class CameraFollowType : std::int32_t { Gameplay = 0, GameOver = 1, AutoScrolling = 2 };

class CameraController : public engine::Component {
public:
    static CameraController* Instance() { return instance_; }

    // Another value is an std::invalid_argument "Unknown camera follow type: <value>".
    void ChangeCameraFollowType(CameraFollowType type, bool delayed, float cameraFollowOffsetToPlayerY);
    [[nodiscard]] CameraFollowType followType() const { return followType_; }
    [[nodiscard]] float followOffset() const { return offset_; }

    void awake() override { instance_ = this; }
    void onDestroy() override {
        if (instance_ == this) {
            instance_ = nullptr;
        }
    }

private:
    static inline CameraController* instance_ = nullptr;
    CameraFollowType followType_ = CameraFollowType::Gameplay;
    float offset_ = 0.0f;
};

}  // namespace game
