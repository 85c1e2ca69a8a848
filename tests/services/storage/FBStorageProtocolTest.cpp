// The web storage protocol at its edges: the form bodies a provider posts and the decoding of the replies
// it gets, which are outside input.
#include "services/storage/FBStorageReply.h"
#include "services/storage/FBStorageRequest.h"
#include "services/storage/RequestRetry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using services::FBStorageReply;
using services::FBStorageRequest;
using services::RequestRetry;
using Fault = FBStorageReply::Fault;

// The table pins the escaping byte by byte. Letters, digits and "-._~" pass through, the other
// bytes shown become %XX with upper-case hex digits. A space is %20 and not "+", and "é" gives two
// triplets because it is two bytes, C3 A9, in UTF-8.
TEST(FBStorageRequestTest, EscapesTextAsUriDataAndLeavesTheVersionDecimal) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    const std::vector<Case> cases{
        {"AZaz09-._~", "AZaz09-._~"},
        {"a+b/c=", "a%2Bb%2Fc%3D"},
        {"x y&z", "x%20y%26z"},
        {"100%", "100%25"},
        {"é", "%C3%A9"},
        {"\n\t", "%0A%09"},
        {"*'()!", "%2A%27%28%29%21"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FBStorageRequest::escape(c.text), c.escaped) << c.text;
    }

    // The ids hold a space and a plus on purpose: a form decoder reads a bare "+" as a space, so
    // "u+2" has to travel as "u%2B2" to name the same user on the other side.
    const FBStorageRequest form{"app 1", "u+2", "qo"};
    EXPECT_EQ(form.loadBody(), "a=app%201&u=u%2B2&n=qo");
    EXPECT_EQ(form.saveBody("QUJD+/9=", 17), "a=app%201&u=u%2B2&n=qo&d=QUJD%2B%2F9%3D&v=17");
    // Empty data still sends the field as "d=", and a negative version keeps its sign unescaped.
    EXPECT_EQ(form.saveBody("", -3), "a=app%201&u=u%2B2&n=qo&d=&v=-3");
    EXPECT_EQ(FBStorageRequest::url("host.test:8443", FBStorageRequest::PATH),
              "https://host.test:8443/fb_services/fb_storage.php");
    EXPECT_EQ(FBStorageRequest::headers(),
              (engine::HttpHeaders{{"Content-type", "application/x-www-form-urlencoded"}}));
}

TEST(FBStorageReplyTest, DecodesUsableRepliesIntoTheirFields) {
    struct Case {
        std::string bytes;
        std::int32_t version;
        std::optional<std::string> data;
        std::optional<std::string> completed;
        bool accepted;
        bool conflict;
    };
    // The version may be an integer or a decimal text with an optional sign, up to both ends of 32
    // bits. "o" counts by its presence, so null and 0 also mean accepted. "d" and "r" are taken as
    // texts; a number or an array there leaves the field empty without spoiling the reply.
    const std::vector<Case> cases{
        {R"({"v":3,"d":"QUJD"})", 3, "QUJD", std::nullopt, false, false},
        {R"({"v":"42"})", 42, std::nullopt, std::nullopt, false, false},
        {R"({"v":"-7","o":1})", -7, std::nullopt, std::nullopt, true, false},
        {R"({"v":"+8","o":null})", 8, std::nullopt, std::nullopt, true, false},
        {R"({"v":2147483647,"c":true,"d":"x"})", 2147483647, "x", std::nullopt, false, true},
        {R"({"v":-2147483648})", -2147483648, std::nullopt, std::nullopt, false, false},
        {R"({"v":5,"r":"fb_3_500,fb_6_100","o":0})", 5, std::nullopt, "fb_3_500,fb_6_100", true, false},
        {R"({"v":1,"d":12,"r":["fb_3_500"]})", 1, std::nullopt, std::nullopt, false, false},
        {R"({"v":1,"o":1,"c":1})", 1, std::nullopt, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        const FBStorageReply::Decoded decoded = FBStorageReply::decode(c.bytes);
        // These two are assertions because the lines below dereference the optional reply, which
        // is undefined when it is empty.
        ASSERT_EQ(decoded.fault, Fault::None) << c.bytes;
        ASSERT_TRUE(decoded.reply) << c.bytes;
        EXPECT_EQ(decoded.reply->version, c.version) << c.bytes;
        EXPECT_EQ(decoded.reply->data, c.data) << c.bytes;
        EXPECT_EQ(decoded.reply->requestsCompleted, c.completed) << c.bytes;
        EXPECT_EQ(decoded.reply->accepted, c.accepted) << c.bytes;
        EXPECT_EQ(decoded.reply->conflict, c.conflict) << c.bytes;
    }
}

TEST(FBStorageReplyTest, RefusesBytesThatAreNoUsableReply) {
    struct Case {
        std::string bytes;
        Fault fault;
    };
    // The rows run from bytes that don't parse, through an object without fields, to a version
    // that is absent or unusable. A null version is present, hence BadVersion and not NoVersion.
    // 2.0 is refused although its value is whole, and 2147483648 is one above the 32-bit maximum,
    // so a plain narrowing would turn it into -2147483648. Invalid UTF-8 in "d" spoils the whole
    // text, even beside a good version.
    const std::vector<Case> cases{
        {"", Fault::NotAnObject},
        {"<html>Internal error</html>", Fault::NotAnObject},
        {R"({"v":1)", Fault::NotAnObject},
        {"[1,2]", Fault::NotAnObject},
        {"\"v\"", Fault::NotAnObject},
        {"7", Fault::NotAnObject},
        {"{\"v\":1,\"d\":\"\xff\xfe\"}", Fault::NotAnObject},
        {"{}", Fault::EmptyObject},
        {R"({"d":"QUJD","o":1})", Fault::NoVersion},
        {R"({"v":null})", Fault::BadVersion},
        {R"({"v":true})", Fault::BadVersion},
        {R"({"v":1.5})", Fault::BadVersion},
        {R"({"v":2.0})", Fault::BadVersion},
        {R"({"v":[1]})", Fault::BadVersion},
        {R"({"v":{"n":1}})", Fault::BadVersion},
        {R"({"v":2147483648})", Fault::BadVersion},
        {R"({"v":-2147483649})", Fault::BadVersion},
        {R"({"v":9223372036854775807})", Fault::BadVersion},
        {R"({"v":""})", Fault::BadVersion},
        {R"({"v":" 1"})", Fault::BadVersion},
        {R"({"v":"1 "})", Fault::BadVersion},
        {R"({"v":"0x10"})", Fault::BadVersion},
        {R"({"v":"1e3"})", Fault::BadVersion},
        {R"({"v":"-"})", Fault::BadVersion},
        {R"({"v":"+-1"})", Fault::BadVersion},
        {R"({"v":"2147483648"})", Fault::BadVersion},
    };
    for (const Case& c : cases) {
        const FBStorageReply::Decoded decoded = FBStorageReply::decode(c.bytes);
        EXPECT_EQ(decoded.fault, c.fault) << c.bytes;
        // A refused reply carries no partial fields, so a caller can't pick up data or a version
        // from it by mistake.
        EXPECT_FALSE(decoded.reply) << c.bytes;
    }
}

TEST(RequestRetryTest, TransportFailuresAlwaysRetryCountedOnesUpToTheLimit) {
    // The arguments are the delay in seconds and the number of counted retries allowed.
    RequestRetry retry(60, 5);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(retry.onFailure(RequestRetry::Failure::Transport));
    }
    EXPECT_EQ(retry.counted(), 0) << "transport failures are not counted";
    std::vector<bool> answers;
    for (int i = 0; i < 8; ++i) {
        answers.push_back(retry.onFailure(RequestRetry::Failure::Counted));
        // A transport failure is mixed in after each counted one, to show that it neither uses up
        // the limit nor clears the count. Its own answer is checked separately.
        retry.onFailure(RequestRetry::Failure::Transport);
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, true, false, false, false}))
        << "six counted failures mean five retries";
    // With the counted limit spent, a transport failure is still retried: the limit applies to
    // counted failures alone.
    EXPECT_TRUE(retry.onFailure(RequestRetry::Failure::Transport));
    retry.reset();
    EXPECT_EQ(retry.counted(), 0);
    EXPECT_TRUE(retry.onFailure(RequestRetry::Failure::Counted));
    EXPECT_EQ(retry.delaySeconds(), 60);
}
