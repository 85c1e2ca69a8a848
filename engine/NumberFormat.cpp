/*
 * Turns integers, doubles and texts into strings, using the separators, sign and group size held
 * in the object. format() walks the pattern once, copies literal characters and hands each braced
 * item to formatOne(), which picks the writer by the argument's type and the specifier letter. The
 * number writers work on the magnitude and put negativeSign in front last, so grouping and padding
 * never meet a sign. One bad item makes format() drop what it has built and return the pattern
 * itself.
 */
#include "engine/NumberFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

// Negates in unsigned arithmetic, where wrapping is defined: -5 inverts to 4, and adding 1 gives
// 5.
std::uint64_t magnitudeOf(std::int64_t value) {
    // As unsigned, so that the smallest 64-bit value has one too.
    return value < 0 ? ~static_cast<std::uint64_t>(value) + 1u : static_cast<std::uint64_t>(value);
}

// The count after a specifier letter ("N2" -> 2); none is the default, anything else not a specifier.
bool precisionOf(std::string_view digits, int fallback, int& out) {
    if (digits.empty()) {
        out = fallback;
        return true;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that does not belong to the number, so the end check
    // is what rejects "2x". It also accepts a minus sign, hence the lower bound.
    if (error != std::errc{} || end != digits.data() + digits.size() || value < 0 || value > 15) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

// Takes bare digits, without sign or decimal point. A separator goes in wherever the digits still
// to come fill whole groups: for "1234567" in threes that is before index 1 (six left) and index 4
// (three left).
std::string NumberFormat::withGroups(std::string digits) const {
    // Zero would divide by zero in the remainder below, and a negative size would turn into a huge
    // unsigned one.
    if (groupSize <= 0) {
        return digits;
    }
    std::string out;
    const std::size_t size = digits.size();
    const auto group = static_cast<std::size_t>(groupSize);
    for (std::size_t i = 0; i < size; ++i) {
        if (i > 0 && (size - i) % group == 0) {
            out += groupSeparator;
        }
        out += digits[i];
    }
    return out;
}

std::string NumberFormat::integer(std::int64_t value) const {
    return (value < 0 ? negativeSign : std::string()) + std::to_string(magnitudeOf(value));
}

std::string NumberFormat::grouped(std::int64_t value) const {
    return (value < 0 ? negativeSign : std::string()) + withGroups(std::to_string(magnitudeOf(value)));
}

// Rounds first and splits the text afterwards: 1234.5 with two decimals becomes "1234.50", "1234"
// is grouped, and "50" follows the object's own separator. Taking the sign from the rounded text
// makes -0.004 with two decimals "0.00".
std::string NumberFormat::fixed(double value, int decimals, bool group) const {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NaN" : (value < 0 ? negativeSign + "∞" : "∞");
    }
    decimals = std::clamp(decimals, 0, 15);
    const std::string text = fmt::format("{:.{}f}", std::fabs(value), decimals);
    // With no decimals there is no point; npos then makes substr() take the whole text.
    const std::size_t point = text.find('.');
    std::string out = group ? withGroups(text.substr(0, point)) : text.substr(0, point);
    if (point != std::string::npos) {
        out += decimalSeparator + text.substr(point + 1);
    }
    // A value that rounds to zero has no sign.
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    return (value < 0 && !zero ? negativeSign : std::string()) + out;
}

// The point is swapped after formatting, as fmt writes "." here. Negative zero gives "0", since it
// is not below zero.
std::string NumberFormat::plain(double value) const {
    if (!std::isfinite(value)) {
        return fixed(value, 0, false);
    }
    std::string text = fmt::format("{}", std::fabs(value));
    if (const std::size_t point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalSeparator);
    }
    return (value < 0 ? negativeSign : std::string()) + text;
}

// Appends to out only once the specifier is accepted, so a false result leaves out as it was.
bool NumberFormat::formatOne(const Argument& arg, std::string_view specifier, std::string& out) const {
    if (const auto* text = std::get_if<std::string_view>(&arg)) {
        if (!specifier.empty()) {
            return false;
        }
        out += *text;
        return true;
    }
    const bool isInteger = std::holds_alternative<std::int64_t>(arg);
    const double real = isInteger ? static_cast<double>(std::get<std::int64_t>(arg)) : std::get<double>(arg);
    if (specifier.empty()) {
        out += isInteger ? integer(std::get<std::int64_t>(arg)) : plain(real);
        return true;
    }
    // Clearing this bit maps 'n' to 'N', so both cases of a letter work.
    const char letter = static_cast<char>(specifier.front() & ~0x20);  // upper case
    int precision = 0;
    switch (letter) {
        case 'N':
            if (!precisionOf(specifier.substr(1), 2, precision)) {
                return false;
            }
            // A double holds 53 significant bits, so a large integer without decimals takes the
            // integer path to keep all its digits.
            out += isInteger && precision == 0 ? grouped(std::get<std::int64_t>(arg))
                                               : fixed(real, precision, true);
            return true;
        case 'F':
            if (!precisionOf(specifier.substr(1), 2, precision)) {
                return false;
            }
            out += fixed(real, precision, false);
            return true;
        case 'D': {
            if (!isInteger || !precisionOf(specifier.substr(1), 0, precision)) {
                return false;
            }
            const std::int64_t value = std::get<std::int64_t>(arg);
            std::string digits = std::to_string(magnitudeOf(value));
            // The precision counts digits, not the sign: -5 with "D3" gives "-005".
            if (digits.size() < static_cast<std::size_t>(precision)) {
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            }
            out += (value < 0 ? negativeSign : std::string()) + digits;
            return true;
        }
        default:
            return false;
    }
}

std::string NumberFormat::format(std::string_view pattern, std::initializer_list<Argument> args) const {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '}') {
            if (i + 1 >= pattern.size() || pattern[i + 1] != '}') {
                return std::string(pattern);  // a lone closing brace
            }
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // The first closing brace ends the item, so a specifier cannot contain one.
        const std::size_t close = pattern.find('}', i + 1);
        if (close == std::string_view::npos) {
            return std::string(pattern);
        }
        const std::string_view item = pattern.substr(i + 1, close - i - 1);
        // Without a colon this is npos, and the whole item is the index; "{0:}" has an empty
        // specifier and acts like "{0}".
        const std::size_t colon = item.find(':');
        const std::string_view indexText = item.substr(0, colon);
        const std::string_view specifier =
            colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
        std::size_t index = 0;
        const auto [end, error] =
            std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        // The order matters: the index is checked against args.size() before it is used to reach
        // an argument.
        if (indexText.empty() || error != std::errc{} || end != indexText.data() + indexText.size() ||
            index >= args.size() || !formatOne(*(args.begin() + index), specifier, out)) {
            return std::string(pattern);
        }
        i = close;
    }
    return out;
}

}  // namespace engine
