#include "engine/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Each sequence at every offset of an ASCII text, so that it falls at each place of the scan's eight-byte
// steps and at the very end: a well-formed one is passed over (and a fault after it still found), a faulty
// one is found where it starts.
TEST(Utf8, TheFirstFaultyByteIsFoundWhereverItLies) {
    struct Case {
        const char* name;
        std::string bytes;
        bool wellFormed;
    };
    const std::vector<Case> cases{
        {"two bytes", "\xC3\xA4", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x9A\x80", true},
        {"a byte no sequence starts with", "\xFF", false},
        {"a lone continuation byte", "\x80", false},
        {"an overlong form", "\xC0\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a sequence cut short", "\xE2\x82", false},
    };
    for (const Case& c : cases) {
        for (std::size_t at = 0; at <= 20; ++at) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << at);
            // Nothing follows the sequence at the last offset.
            const std::string text = std::string(at, 'a') + c.bytes + std::string(20 - at, 'z');
            if (c.wellFormed) {
                EXPECT_EQ(engine::utf8::firstInvalid(text), std::nullopt);
                EXPECT_EQ(engine::utf8::firstInvalid(text + "\xFF"), std::optional<std::size_t>(text.size()));
            } else {
                EXPECT_EQ(engine::utf8::firstInvalid(text), std::optional<std::size_t>(at));
            }
        }
    }
}
