#pragma once
// QualityData: the device's target frame rate and anti-aliasing level, from the quality tag of the archive
// manifest ("<fps>_<samples>", for example "30_2").

#include <cstdint>
#include <optional>
#include <string>

namespace core {

struct QualityData {
    static constexpr std::int32_t DEFAULT_FPS = 60;

    std::int32_t FPS = DEFAULT_FPS;
    std::int32_t antiAliasing = 0;

    QualityData() = default;
    // A tag of exactly two parts joined by "_" gives both numbers; anything else (no tag, one part, three)
    // gives 60 and 0. Two parts that are not whole numbers throw std::invalid_argument.
    explicit QualityData(const std::optional<std::string>& data);
};

}  // namespace core
