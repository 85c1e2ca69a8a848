#pragma once
// Generation: a counter that retires asynchronous work without cancelling it. Work remembers the value
// current when it started; raising the counter turns every result or timer of an older value into a no-op.

#include <cstdint>

namespace engine {

class Generation {
public:
    // Raises the counter and returns the new value.
    std::int32_t raise() {
        value_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value_) + 1u);
        return value_;
    }
    [[nodiscard]] std::int32_t current() const { return value_; }
    [[nodiscard]] bool isCurrent(std::int32_t started) const { return started == value_; }

private:
    std::int32_t value_ = 0;
};

}  // namespace engine
