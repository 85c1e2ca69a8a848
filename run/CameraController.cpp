#include "run/CameraController.h"

#include <stdexcept>
#include <string>

namespace game {

void CameraController::ChangeCameraFollowType(CameraFollowType type, bool,
                                              float cameraFollowOffsetToPlayerY) {
    switch (type) {
        case CameraFollowType::Gameplay:
        case CameraFollowType::GameOver:
        case CameraFollowType::AutoScrolling:
            followType_ = type;
            offset_ = cameraFollowOffsetToPlayerY;
            return;
    }
    throw std::invalid_argument("Unknown camera follow type: " + std::to_string(static_cast<int>(type)));
}

}  // namespace game
