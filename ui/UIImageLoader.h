#pragma once
// UIImageLoader: pictures from outside (player avatars, trophies) turned into sprites for the screens.
// Downloads go through the engine's HTTP client over https only, capped in size, and the bytes are decoded
// on a worker thread; the sprite is made and handed over on the main thread. Anything that is not a small,
// whole PNG or JPEG yields no sprite, so the caller keeps its placeholder.
#include "engine/Routine.h"
#include "engine/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class UIImageLoader {
public:
    using SpriteCB = std::function<void(std::optional<engine::Sprite> sprite)>;

    static constexpr double DOWNLOAD_TIMEOUT_SECONDS = 20.0;

    // An address that may be fetched: https with a host.
    [[nodiscard]] static bool IsAllowedUrl(std::string_view url);

    // Routines for the caller's component (stopped with it, so done is not called after it went):
    // decode bytes on a worker, or download an address and decode it; done(sprite or none) on the main
    // thread.
    static engine::Routine Decode(std::string bytes, SpriteCB done);
    static engine::Routine Download(std::string url, SpriteCB done);
};

}  // namespace game
