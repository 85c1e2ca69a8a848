#pragma once
// The standard easing functions (the Penner set): progress t in [0, 1] to eased progress, 0 at 0 and 1
// at 1; the back and elastic kinds overshoot in between. Written out here: they are a few formulas each,
// and the Debian easing library offers no more than these.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

[[nodiscard]] float ease(Ease kind, float t);
// "OutQuad" and so on; nullopt for an unknown name.
[[nodiscard]] std::optional<Ease> easeNamed(std::string_view name);
// Every kind with its name, in declaration order.
[[nodiscard]] std::vector<std::pair<std::string, Ease>> easeNames();

}  // namespace engine
