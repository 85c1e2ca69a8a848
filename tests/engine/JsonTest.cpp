/*
 * Checks JSON text against engine values in both directions: which kind a literal becomes, what
 * text a value gives, and which faults end in a JsonError. Cases settled by one literal or one
 * value sit in tables that run as a test per row, while key order, nesting, round trips and the
 * wording of messages have tests of their own. For strings the nlohmann library is the yardstick:
 * the same text goes through both writers and the results must agree. The tests share no state and
 * can run in any order.
 */
#include "engine/Json.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using engine::JsonError;
using engine::List;
using engine::Map;
using engine::Value;
namespace json = engine::json;

namespace {

struct ParseCase {
    const char* text;
    Value expected;
};

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.text;
}

class JsonParse : public testing::TestWithParam<ParseCase> {};

TEST_P(JsonParse, GivesTheValueOfTheKindTheLiteralHas) {
    const ParseCase& c = GetParam();
    const Value parsed = json::parse(c.text);
    // The kind is checked apart from the value so that a mismatch is reported by name, for
    // instance when 1.0 is read as an integer.
    EXPECT_EQ(parsed.kind(), c.expected.kind()) << c.text << " read as a " << parsed.kindName();
    EXPECT_EQ(parsed, c.expected) << c.text;
}

// A literal without point or exponent becomes a 64-bit integer, so -0 is plain 0 while 1e2 is a
// double. 2147483648 is one more than 32 bits can hold, and the two longest literals are the ends
// of the 64-bit range. The surrogate pair must join into one four-byte character, and a leading
// byte order mark is skipped.
INSTANTIATE_TEST_SUITE_P(
    Literals, JsonParse,
    testing::Values(
        ParseCase{"42", Value(std::int64_t{42})}, ParseCase{"-7", Value(std::int64_t{-7})},
        ParseCase{"-0", Value(std::int64_t{0})}, ParseCase{"1.0", Value(1.0)}, ParseCase{"1e2", Value(100.0)},
        ParseCase{"1E-2", Value(0.01)}, ParseCase{"-2.5", Value(-2.5)},
        ParseCase{"9223372036854775807", Value(std::numeric_limits<std::int64_t>::max())},
        ParseCase{"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
        ParseCase{"2147483648", Value(std::int64_t{2147483648})}, ParseCase{"true", Value(true)},
        ParseCase{"false", Value(false)}, ParseCase{"null", Value()},
        ParseCase{R"("a\u00e9\n\"")", Value("a\xc3\xa9\n\"")},
        ParseCase{R"("\ud83d\ude00")", Value("\xf0\x9f\x98\x80")}, ParseCase{"\xef\xbb\xbf{}", Value(Map())},
        ParseCase{R"([1, 1.0, "1", [], {}])",
                  Value(List{Value(std::int64_t{1}), Value(1.0), Value("1"), Value(List()), Value(Map())})}));

struct ErrorCase {
    // Also serves as the test's name in the suite, so it must be unique there and hold nothing but
    // letters and digits.
    const char* name;
    std::string text;
    const char* mentions;  // a part of the message that names the fault
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonParseError : public testing::TestWithParam<ErrorCase> {};

TEST_P(JsonParseError, ThrowsJsonErrorNamingTheFault) {
    const ErrorCase& c = GetParam();
    try {
        (void)json::parse(c.text);
        FAIL() << c.name << ": no error";
    } catch (const JsonError& error) {
        EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos)
            << c.name << ": " << error.what();
        // The library's own exception prefix must not show through, so callers see one style of
        // message.
        EXPECT_EQ(std::string(error.what()).find("[json.exception"), std::string::npos) << error.what();
    }
}

// The unclosed object has 6 characters, so its fault is at column 7. AboveInt64 would still fit an
// unsigned 64-bit integer, and AboveUint64 fits neither, yet both must give the same message.
// TooDeep has one bracket too many and no closing ones, so the depth must be refused before the
// missing end is noticed.
INSTANTIATE_TEST_SUITE_P(
    Faults, JsonParseError,
    testing::Values(
        ErrorCase{"Empty", "", "unexpected end of input"},
        ErrorCase{"Unclosed", R"({"a":1)", "line 1, column 7"},
        ErrorCase{"TrailingComma", "[1,]", "syntax error"}, ErrorCase{"TrailingText", "1 2", "end of input"},
        ErrorCase{"SingleQuotes", "{'a':1}", "syntax error"}, ErrorCase{"NotANumber", "NaN", "syntax error"},
        ErrorCase{"InvalidUtf8", "\"a\xff\"", "UTF-8"}, ErrorCase{"OverlongUtf8", "\"\xc0\xaf\"", "UTF-8"},
        ErrorCase{"LoneSurrogate", R"("\ud800")", "surrogate"},
        ErrorCase{"AboveInt64", "9223372036854775808", "outside the signed 64-bit range"},
        ErrorCase{"BelowInt64", "-9223372036854775809", "outside the signed 64-bit range"},
        ErrorCase{"AboveUint64", "[184467440737095516160]", "outside the signed 64-bit range"},
        ErrorCase{"HugeDouble", "1e400", "overflow"},
        ErrorCase{"TooDeep", std::string(json::kMaxDepth + 1, '['), "nesting deeper"}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return param.param.name; });

// The text may be a secret (a decrypted save, a reply carrying an access token): an error says where the
// fault is and how long the text is, and quotes none of it.
TEST(Json, ParseErrorsGivePositionAndLengthButNoInput) {
    struct Case {
        const char* name;
        std::string text;
        std::string secret;  // input bytes that must not appear in the message
    };
    const std::string token = "EAAGm0PX4ZCpsBAKZCsecret";
    // Where the fault lies inside the token, the row looks for its first six characters, as a
    // message might quote no more than the part read so far. In the control character row the
    // thing to hide is the character's code, which would also reveal input.
    const Case cases[] = {
        {"CutInsideAString", R"({"token":")" + token, token},
        {"CutAfterAString", R"({"token":")" + token + R"(")", token},
        {"BadLiteral", R"({"a":)" + token + "}", "EAAGm0"},
        {"UnquotedKey", "{" + token + ":1}", "EAAGm0"},
        {"BadEscape", R"({"a":")" + token + R"(\q"})", token},
        {"InvalidUtf8", R"({"a":")" + token + "\xff\"}", token},
        {"ControlCharacter", R"({"a":")" + token + "\x01\"}", "U+0001"},
        {"HugeDouble", R"({"a":)" + std::string("31415926535e999999") + "}", "31415926535"},
        {"HugeInteger", R"({"a":)" + std::string("271828182845904523536") + "}", "271828182845904523536"},
        {"HugeUnsigned", R"([18446744073709551615])", "18446744073709551615"},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message, since the checks below print the message but
        // not the row.
        SCOPED_TRACE(c.name);
        try {
            (void)json::parse(c.text);
            ADD_FAILURE() << "no error";
        } catch (const JsonError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.find(c.secret), std::string::npos) << message;
            // The library introduces the input it quotes with these words, so their absence shows
            // that the quoting part was removed whole.
            EXPECT_EQ(message.find("last read"), std::string::npos) << message;
            // The length is that of the whole text. The last row has a bracket, 20 digits and a
            // bracket, so its message must contain " of 22)".
            EXPECT_NE(message.find(fmt::format(" of {})", c.text.size())), std::string::npos) << message;
        }
    }
}

TEST(Json, AFaultTheReaderFindsSaysWhereItIs) {
    // Seven bytes come before the long literal and it has 20 digits, which gives byte 27; the four
    // bytes after it make 31.
    try {
        (void)json::parse(R"([1, 2, 99999999999999999999, 3])");
        FAIL() << "no error";
    } catch (const JsonError& error) {
        // Past the literal, where the library has read to.
        EXPECT_NE(std::string(error.what()).find("(at byte 27 of 31)"), std::string::npos) << error.what();
    }
}

TEST(Json, NestingUpToTheLimitIsAccepted) {
    // kMaxDepth - 1 lists around one object make exactly kMaxDepth levels, the deepest text that
    // is still accepted.
    const std::string text =
        std::string(json::kMaxDepth - 1, '[') + "{\"a\":1}" + std::string(json::kMaxDepth - 1, ']');
    Value parsed = json::parse(text);
    for (int level = 0; level < json::kMaxDepth - 1; ++level) {
        ASSERT_EQ(parsed.asList().size(), 1u);
        // The child is moved out into its own variable first. Assigning it straight to its parent
        // would replace the list that still owns it.
        Value inner = std::move(parsed.asList()[0]);
        parsed = std::move(inner);
    }
    EXPECT_EQ(parsed.asMap().at("a"), Value(std::int64_t{1}));
}

// Returns the keys in the order the map iterates, which lets the tests tell insertion order from
// sorted order.
std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    return keys;
}

TEST(Json, KeyOrderAndNestingSurviveParseAndWrite) {
    const std::string text =
        R"({"z":1,"a":{"y":[1,2.5,"x",null,true,{"q":[]}],"b":{}},"m":[],"e":-3.0e-5,"s":"\u0001\"\\/"})";
    const Value parsed = json::parse(text);
    // Sorted keys would begin with "a", so this order shows that the map keeps the order of the
    // text.
    EXPECT_EQ(keysOf(parsed.asMap()), (std::vector<std::string>{"z", "a", "m", "e", "s"}));
    EXPECT_EQ(keysOf(parsed.asMap().at("a").asMap()), (std::vector<std::string>{"y", "b"}));
    const List& list = parsed.asMap().at("a").asMap().at("y").asList();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_TRUE(list[0].isInt64());
    EXPECT_TRUE(list[1].isDouble());
    EXPECT_TRUE(list[5].asMap().at("q").isList());

    const std::string written = json::write(parsed);
    // The text differs from the input in one place: -3.0e-5 comes back as -3e-05, the same double
    // in the writer's own form. The slash stays unescaped.
    EXPECT_EQ(
        written,
        R"({"z":1,"a":{"y":[1,2.5,"x",null,true,{"q":[]}],"b":{}},"m":[],"e":-3e-05,"s":"\u0001\"\\/"})");
    EXPECT_EQ(json::parse(written), parsed);
}

TEST(Json, RepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
    // The second "a" overwrites the value in place and does not move the key behind "b".
    const Value parsed = json::parse(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(keysOf(parsed.asMap()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(parsed.asMap().at("a"), Value(std::int64_t{3}));
}

struct WriteCase {
    Value value;
    const char* expected;
};

class JsonWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(JsonWrite, GivesCompactText) {
    EXPECT_EQ(json::write(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonWrite,
    testing::Values(WriteCase{Value(std::int32_t{-5}), "-5"},
                    WriteCase{Value(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
                    WriteCase{Value(std::int64_t{1} << 40), "1099511627776"},
                    WriteCase{Value(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
                    WriteCase{Value(1.0), "1.0"}, WriteCase{Value(0.1), "0.1"},
                    WriteCase{Value(-0.0), "-0.0"}, WriteCase{Value(1e300), "1e+300"},
                    WriteCase{Value(), "null"}, WriteCase{Value(false), "false"},
                    WriteCase{Value("tab\there \"q\" \x01"), R"("tab\there \"q\" \u0001")"},
                    WriteCase{Value("\xc3\xa9"), "\"\xc3\xa9\""}, WriteCase{Value(List()), "[]"},
                    WriteCase{Value(Map()), "{}"},
                    WriteCase{
                        Value(Map{{"b", Value(std::int32_t{1})}, {"a", Value(List{Value(2.5), Value()})}}),
                        R"({"b":1,"a":[2.5,null]})"}));

// The stored documents were written by the JSON library itself; every string must still come out byte for
// byte as it wrote it (and be refused with its message), or unchanged documents would be written again.
TEST(Json, StringsAreWrittenExactlyAsTheLibraryWritesThem) {
    // The last text grows from 1500 characters to 2002: each of the 500 newlines takes two, and
    // the quotes add two more.
    std::vector<std::string> texts = {
        "",
        "plain",
        "/slash/",
        "\x7f del",
        "\"quoted\" \\ back",
        "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",  // 2, 3 and 4 bytes; the last code point
        "\xc0\xaf",                                                 // overlong
        "\xe0\x80\xaf",                                             // overlong
        "\xed\xa0\x80",                                             // a surrogate
        "\xf4\x90\x80\x80",                                         // past U+10FFFF
        "ends in \xe2\x82",                                         // cut short
        "\x80 lone continuation",
        "\xff",
        std::string(1000, 'a') + std::string(500, '\n'),  // escapes far beyond the room made for the text
    };
    // Covers the whole range of control characters that JSON requires to be escaped, zero
    // included. Appending a char keeps the zero, which a C string would end at. The brackets show
    // that the text on both sides survives.
    for (int c = 0; c < 0x20; ++c) {
        texts.push_back(std::string("<") + static_cast<char>(c) + ">");
    }
    for (const std::string& text : texts) {
        std::string expected;
        try {
            // The arguments ask for compact output, no escaping of characters beyond ASCII, and an
            // exception on invalid UTF-8, so that a bad string is refused and not patched.
            expected = nlohmann::ordered_json(text).dump(-1, ' ', false,
                                                         nlohmann::ordered_json::error_handler_t::strict);
        } catch (const nlohmann::json::exception& e) {
            expected = std::string("error: ") + e.what();
        }
        // Both writers' outcomes become one string, with a refusal marked by "error: ". None of
        // the texts begins with that mark, so a result cannot be taken for a refusal.
        std::string written;
        try {
            written = json::write(Value(text));
        } catch (const JsonError& e) {
            written = std::string("error: ") + e.what();
        }
        if (expected.starts_with("error: ")) {
            // The library's message without its "[json.exception...] " prefix.
            ASSERT_TRUE(written.starts_with("error: ")) << text;
            // substr(7) drops the 7 characters of "error: ". What is left must be the tail of the
            // library's message, whose front still carries the prefix.
            EXPECT_TRUE(expected.ends_with(written.substr(7))) << expected << " / " << written;
        } else {
            EXPECT_EQ(written, expected) << text;
            // The same text is also tried as a key, because keys must be escaped just as values
            // are.
            EXPECT_EQ(json::write(Value(Map{{text, Value(1)}})), "{" + expected + ":1}");
        }
    }
}

TEST(Json, IntegerWidthsAndDoublesReadBackAsWritten) {
    // Both integer widths read back as 64-bit integers; doubles keep every bit, integral ones included.
    const std::vector<double> doubles = {0.1,  1.0 / 3.0,     5e-324, std::numeric_limits<double>::max(),
                                         -2.5, 123456789.125, 1e21,   3.0};
    for (double d : doubles) {
        const Value back = json::parse(json::write(Value(d)));
        // A whole number such as 3.0 fails here if it is written without its point. The assertion
        // also guards asDouble() below.
        ASSERT_TRUE(back.isDouble()) << json::write(Value(d));
        const double read = back.asDouble();
        // Compares the bits, because == would let a change such as a lost sign on zero go unseen.
        EXPECT_EQ(std::memcmp(&read, &d, sizeof d), 0) << json::write(Value(d));
    }
    // The text "7" carries no width, so a 32-bit integer comes back as a 64-bit one.
    EXPECT_EQ(json::parse(json::write(Value(std::int32_t{7}))), Value(std::int64_t{7}));
    EXPECT_EQ(json::parse(json::write(Value(std::numeric_limits<std::int64_t>::max()))),
              Value(std::numeric_limits<std::int64_t>::max()));
}

TEST(Json, WriteRejectsWhatJsonCannotHold) {
    // JSON has no literal for NaN or infinity, and its strings must be valid UTF-8. The last two
    // values hide the fault in a key and in a list entry, so the check has to reach inside
    // containers and not just the outermost value.
    const std::vector<Value> unwritable = {
        Value(std::nan("")),
        Value(std::numeric_limits<double>::infinity()),
        Value("bad \xff byte"),
        Value(Map{{"bad \xc3 key", Value(1)}}),
        Value(List{Value(1), Value(-std::numeric_limits<double>::infinity())}),
    };
    for (const Value& value : unwritable) {
        EXPECT_THROW((void)json::write(value), JsonError);
    }
}

}  // namespace
