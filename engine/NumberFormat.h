#pragma once
// NumberFormat: how numbers are written in texts: the decimal separator, the separator between digit
// groups, the group size and the negative sign. format() fills a composite text in the common
// "{index[:format]}" form: "{0}" writes the value plainly, "{0:N0}" with digit groups and no decimals,
// "{1:N2}" grouped with two decimals, "{0:F1}" ungrouped with one decimal, "{0:D3}" an integer with at
// least three digits; "{{" and "}}" are literal braces. Texts fill "{0}" as they are. A malformed text
// (an unknown index, an unclosed brace, an unknown format letter) is returned as written rather than failing,
// since the formats often come from translations.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class NumberFormat {
public:
    using Argument = std::variant<std::int64_t, double, std::string_view>;

    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::string negativeSign = "-";
    int groupSize = 3;

    // "1234567" and "-5".
    [[nodiscard]] std::string integer(std::int64_t value) const;
    // "1,234,567".
    [[nodiscard]] std::string grouped(std::int64_t value) const;
    // value with a fixed number of decimals (0..15), grouped or not: -1234.5 -> "-1,234.50".
    [[nodiscard]] std::string fixed(double value, int decimals, bool group) const;
    // A double written plainly: the shortest text that reads back as the same value ("7.5", "0.1").
    [[nodiscard]] std::string plain(double value) const;

    [[nodiscard]] std::string format(std::string_view pattern, std::initializer_list<Argument> args) const;

private:
    [[nodiscard]] std::string withGroups(std::string digits) const;
    [[nodiscard]] bool formatOne(const Argument& arg, std::string_view specifier, std::string& out) const;
};

}  // namespace engine
