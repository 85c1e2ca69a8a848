/*
 * Checks how the message envelope exchanged with the platform is read and written. Parsing turns
 * JSON text into five integers and an optional data map, and a table of bad envelopes checks that
 * each refusal names the key or form at fault. Further tests build the message from a ready-made
 * map and turn a data map back into text. The cases share no state and can run in any order.
 */
#include "services/bridge/NativeMessage.h"

#include "engine/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

using engine::Map;
using engine::Value;
using services::NativeMessage;

namespace {

// The two arguments sit on the outermost 32-bit values, -2147483648 and 2147483647, so an
// off-by-one in the range check shows here as a rejection.
TEST(NativeMessageParse, ReadsTheFiveIntegersAndTheDataMap) {
    const NativeMessage message = NativeMessage::parse(
        R"({"co":4,"c":11,"r":7,"a1":-2147483648,"a2":2147483647,"d":{"w":1920,"m":"Acme","l":[1,2.5]}})");

    EXPECT_EQ(message.component, 4);
    EXPECT_EQ(message.command, 11);
    EXPECT_EQ(message.reqId, 7);
    EXPECT_EQ(message.arg1, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(message.arg2, std::numeric_limits<std::int32_t>::max());
    ASSERT_TRUE(message.data.has_value());
    // Integers inside the data stay 64-bit and fractions stay doubles, as the JSON reader gives them.
    EXPECT_EQ(message.data->at("w"), Value(std::int64_t{1920}));
    EXPECT_EQ(message.data->at("m"), Value("Acme"));
    EXPECT_EQ(message.data->at("l"), Value(engine::List{Value(std::int64_t{1}), Value(2.5)}));
}

TEST(NativeMessageParse, NullDataAndKeysInAnyOrder) {
    const NativeMessage message = NativeMessage::parse(R"({"d":null,"a2":0,"a1":1,"r":0,"c":3,"co":1})");
    // The expected fields stand in the order component, command, reqId, arg1, arg2, data, so
    // "co":1 and "c":3 become 1, 3 although the text lists them last.
    EXPECT_EQ(message, (NativeMessage{1, 3, 0, 1, 0, std::nullopt}));
}

struct Rejection {
    const char* name;
    const char* text;
    const char* fault;  // a part of the error text that names what was wrong
};

// GoogleTest finds this overload by argument lookup and prints the JSON text for a failing case;
// without it the parameter would appear as raw bytes.
void PrintTo(const Rejection& rejection, std::ostream* out) {
    *out << rejection.text;
}

class NativeMessageRejection : public testing::TestWithParam<Rejection> {};

TEST_P(NativeMessageRejection, ThrowsNamingTheFault) {
    try {
        NativeMessage::parse(GetParam().text);
        // FAIL only records the failure and returns, so accepted input cannot end up in the catch
        // below and pass.
        FAIL() << "accepted " << GetParam().text;
    } catch (const std::exception& error) {
        // The quotes belong to the searched text: "c" with its closing quote does not match inside
        // "co", so an error about the wrong key is noticed.
        EXPECT_NE(std::string(error.what()).find(GetParam().fault), std::string::npos) << error.what();
    }
}

// The lambda makes each row's name the test suffix, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, NativeMessageRejection,
    testing::Values(
        Rejection{"DataMissing", R"({"co":4,"c":1,"r":1,"a1":1,"a2":0})", "\"d\""},
        Rejection{"ComponentMissing", R"({"c":1,"r":1,"a1":1,"a2":0,"d":null})", "\"co\""},
        Rejection{"FractionalArgument", R"({"co":4,"c":1,"r":1,"a1":1.0,"a2":0,"d":null})", "\"a1\""},
        Rejection{"ExponentArgument", R"({"co":4,"c":1,"r":1,"a1":1,"a2":1e0,"d":null})", "\"a2\""},
        Rejection{"TextArgument", R"({"co":4,"c":"1","r":1,"a1":1,"a2":0,"d":null})", "\"c\""},
        Rejection{"RequestIdAbove32Bits", R"({"co":4,"c":1,"r":2147483648,"a1":1,"a2":0,"d":null})", "\"r\""},
        Rejection{"ArgumentBelow32Bits", R"({"co":4,"c":1,"r":1,"a1":-2147483649,"a2":0,"d":null})",
                  "\"a1\""},
        Rejection{"NotJson", R"({"co":4,"c":1,)", "not valid JSON"},
        Rejection{"NotAnObject", R"([4,1,1,1,0,null])", "not a JSON object"},
        Rejection{"DataIsAList", R"({"co":4,"c":1,"r":1,"a1":1,"a2":0,"d":[1,2]})", "\"d\""},
        Rejection{"DataIsText", R"({"co":4,"c":1,"r":1,"a1":1,"a2":0,"d":"x"})", "\"d\""}),
    [](const testing::TestParamInfo<Rejection>& param) { return param.param.name; });

TEST(NativeMessageFromMap, AcceptsBothIntegerWidths) {
    // The macOS listener hands over maps that never were JSON text, with 32-bit or 64-bit integers.
    const Map envelope{{"co", Value(std::int32_t{7})},    {"c", Value(std::int64_t{4})},
                       {"r", Value(std::int32_t{0})},     {"a1", Value(std::int64_t{-1})},
                       {"a2", Value(std::int32_t{1337})}, {"d", Value(Map{{"n", Value("svc")}})}};
    // The expected message is the same whichever width each integer came in; -1 given as 64 bits
    // fits 32 and is accepted.
    EXPECT_EQ(NativeMessage::fromMap(envelope), (NativeMessage{7, 4, 0, -1, 1337, Map{{"n", Value("svc")}}}));
}

TEST(NativeMessageDataText, IsOneJsonObjectOrNoneWithoutAMap) {
    // No map and an empty map stay distinct: a null pointer gives no text, an empty map gives
    // "{}".
    EXPECT_EQ(NativeMessage::dataText(nullptr), std::nullopt);
    const Map empty;
    EXPECT_EQ(NativeMessage::dataText(&empty), std::optional<std::string>("{}"));
    const Map data{{"t", Value("Title")}, {"p", Value(std::int32_t{3})}};
    const std::optional<std::string> text = NativeMessage::dataText(&data);
    ASSERT_TRUE(text.has_value());
    // The text is compared after parsing, so key order and spacing are left open. The 3 goes in as
    // 32 bits and is expected back as 64, the width the JSON reader gives.
    EXPECT_EQ(engine::json::parse(*text), Value(Map{{"t", Value("Title")}, {"p", Value(std::int64_t{3})}}));
}

}  // namespace
