// Numbers in texts: plain and grouped integers, fixed decimals, and composite formats that fail soft.

#include "engine/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using engine::NumberFormat;

TEST(NumberFormatTest, WritesIntegersAndDecimalsWithItsSeparators) {
    const NumberFormat f;
    EXPECT_EQ(f.integer(1234567), "1234567");
    EXPECT_EQ(f.grouped(0), "0");
    EXPECT_EQ(f.grouped(999), "999");
    EXPECT_EQ(f.grouped(1000), "1,000");
    EXPECT_EQ(f.grouped(-1234567), "-1,234,567");
    EXPECT_EQ(f.grouped(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(f.fixed(-1234.5, 2, true), "-1,234.50");
    EXPECT_EQ(f.fixed(-0.001, 1, false), "0.0");  // rounds to zero: no sign
    EXPECT_EQ(f.plain(7.5), "7.5");
    EXPECT_EQ(f.plain(3.0), "3");
    NumberFormat other;
    other.decimalSeparator = ",";
    other.groupSeparator = ".";
    EXPECT_EQ(other.fixed(1234567.25, 2, true), "1.234.567,25");
}

TEST(NumberFormatTest, FillsCompositeFormatsAndReturnsMalformedOnesAsWritten) {
    const NumberFormat f;
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"{0}", "1234567"},
        {"{0:N0} orbs", "1,234,567 orbs"},
        {"{0:n2}", "1,234,567.00"},
        {"x{1}", "x7.5"},
        {"{1:F0}", "8"},
        {"{2}: {0:D9}", "Best: 001234567"},
        {"{{0}} {0}", "{0} 1234567"},
        {"{3}", "{3}"},          // no such argument
        {"{0", "{0"},            // unclosed
        {"a}b", "a}b"},          // lone closing brace
        {"{0:X}", "{0:X}"},      // unknown format letter
        {"{2:N0}", "{2:N0}"},    // a number format on a text
        {"{1:D2}", "{1:D2}"},    // digits of a fraction
        {"{0:N99}", "{0:N99}"},  // no such precision
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.format(c.pattern, {std::int64_t{1234567}, 7.5, std::string_view("Best")}), c.expected)
            << c.pattern;
    }
}

}  // namespace
