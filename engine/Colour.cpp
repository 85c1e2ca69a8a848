/*
 * Turns hex colour text into float components and blends two colours. Text other than '#' with six
 * or eight hex digits gives nullopt, never a partly read colour.
 */
#include "engine/Colour.h"

namespace engine {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
}  // namespace

std::optional<Colour> Colour::fromHex(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return std::nullopt;
    }
    // Alpha starts at 1, so the six-digit form is opaque. "#FF8000" reads the pairs 255, 128 and
    // 0, giving r 1, g about 0.502 and b 0.
    float parts[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 1, part = 0; i < text.size(); i += 2, ++part) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        parts[part] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Colour{parts[0], parts[1], parts[2], parts[3]};
}

Colour Colour::lerp(const Colour& from, const Colour& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

}  // namespace engine
