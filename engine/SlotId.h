#pragma once
// A generational id: an index into a table of slots plus the generation the slot had when the id was
// handed out. Each time a slot is freed its generation goes up, so an id kept past the life of what it
// named never matches the slot's next tenant: stale ids are caught by the counter, not by hope.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

template <class Tag>
struct SlotId {
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

    std::uint32_t index = kNoIndex;
    std::uint32_t generation = 0;

    // True when the id was ever handed out; whether its target still lives is the owner's question.
    [[nodiscard]] bool valid() const { return index != kNoIndex; }
    friend bool operator==(SlotId, SlotId) = default;
};

}  // namespace engine

template <class Tag>
struct std::hash<engine::SlotId<Tag>> {
    std::size_t operator()(engine::SlotId<Tag> id) const noexcept {
        return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(id.generation) << 32) | id.index);
    }
};
