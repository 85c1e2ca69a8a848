#include "run/AudioManager.h"

namespace game {

float AudioManager::SetSoundState(bool isEnabled, bool) {
    soundEnabled_ = isEnabled;
    return 0.0f;
}

}  // namespace game
