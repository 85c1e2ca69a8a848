/*
 * Splits an optional tag at its underscores and parses both parts when there are exactly two;
 * otherwise the defaults stay.
 */
#include "core/QualityData.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace core {

namespace {

// The whole text must be consumed and fit 32 bits: "30x", " 30" and "+30" throw, while "-1"
// passes.
std::int32_t wholeNumber(std::string_view text, const std::string& tag) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        throw std::invalid_argument("Quality tag is not two whole numbers: " + tag);
    }
    return value;
}

}  // namespace

QualityData::QualityData(const std::optional<std::string>& data) {
    if (!data) {
        return;
    }
    std::vector<std::string_view> parts;
    std::string_view rest(*data);
    // "30_2" yields 30 and 2; "30_" yields two parts, the second empty, and so throws later.
    for (std::size_t cut = rest.find('_'); cut != std::string_view::npos; cut = rest.find('_')) {
        parts.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    parts.push_back(rest);
    if (parts.size() != 2) {
        return;
    }
    FPS = wholeNumber(parts[0], *data);
    antiAliasing = wholeNumber(parts[1], *data);
}

}  // namespace core
