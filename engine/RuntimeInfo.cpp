/*
 * Chooses the platform at compile time from predefined macros; a target neither Apple nor Windows
 * reports LinuxPlayer.
 */
#include "engine/RuntimeInfo.h"

namespace engine {

RuntimeInfo RuntimeInfo::current() {
#if defined(__APPLE__)
    return RuntimeInfo{RuntimePlatform::MacPlayer, false};
#elif defined(_WIN32)
    return RuntimeInfo{RuntimePlatform::WindowsPlayer, false};
#else
    return RuntimeInfo{RuntimePlatform::LinuxPlayer, false};
#endif
}

}  // namespace engine
