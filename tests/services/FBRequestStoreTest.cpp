/*
 * Checks a store that maps a request type to the senders waiting under it, by filling it, removing
 * from it or merging into it, then comparing its JSON text. As that text keeps insertion order,
 * the comparisons cover the order of types and senders as well as their presence. Each test builds
 * its own store, either empty or from a JSON literal.
 */
#include "services/FBRequestStore.h"

#include "engine/Json.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using engine::json::parse;
using engine::json::write;
using services::FBRequestStore;

namespace {

FBRequestStore storeOf(std::string_view json) {
    return FBRequestStore(parse(json));
}

std::string jsonOf(const FBRequestStore& store) {
    return write(engine::Value(store.data()));
}

}  // namespace

TEST(FBRequestStoreTest, KeepsEachSenderOnceInArrivalOrderPerType) {
    FBRequestStore store;
    EXPECT_TRUE(store.saveReqData("fb_3_500", "f1"));
    EXPECT_TRUE(store.saveReqData("fb_6_100", "f2"));
    EXPECT_TRUE(store.saveReqData("fb_3_500", "f3"));
    EXPECT_FALSE(store.saveReqData("fb_3_500", "f1"));
    EXPECT_EQ(jsonOf(store), R"({"fb_3_500":["f1","f3"],"fb_6_100":["f2"]})");
    EXPECT_EQ(store.types(), (std::vector<std::string>{"fb_3_500", "fb_6_100"}));
    EXPECT_EQ(store.getReqUserIds("fb_3_500"), (std::vector<std::string>{"f1", "f3"}));
    // Reading an unknown type adds it to the store, so this call comes after the checks on the two
    // saved types.
    EXPECT_TRUE(store.getReqUserIds("other").empty());
    EXPECT_EQ(jsonOf(store), R"({"fb_3_500":["f1","f3"],"fb_6_100":["f2"],"other":[]})")
        << "an absent type gets an empty list";
}

TEST(FBRequestStoreTest, RemovingCompletedSendersKeepsOnesThatArrivedLater) {
    FBRequestStore store = storeOf(R"({"a":["f1","f2","f3"],"b":["f4"]})");
    EXPECT_TRUE(store.removeUsers("a", {"f1", "f3"}));
    EXPECT_EQ(jsonOf(store), R"({"a":["f2"],"b":["f4"]})");
    EXPECT_TRUE(store.removeUsers("b", {"f4"}));
    EXPECT_EQ(jsonOf(store), R"({"a":["f2"]})") << "an emptied type goes";
    // The type went with its last sender, so a second removal changes nothing and returns false.
    EXPECT_FALSE(store.removeUsers("b", {"f4"}));
}

TEST(FBRequestStoreTest, MergeUnitesListsSkipsReachedTypesAndMalformedParts) {
    testing_support::LogCapture log;
    FBRequestStore store = storeOf(R"({"a":["f1","f2"],"local":["f9"]})");
    // Here f3 joins the end of "a", f1 is already there, and "reached" is dropped by the
    // predicate. The two warnings come from the number 7 and from "b", which holds a text instead
    // of a list.
    store.merge(parse(R"({"a":["f3","f1",7],"reached":["f5"],"b":"f6","c":["f7"]})").asMap(),
                [](const std::string& type) { return type == "reached"; });
    EXPECT_EQ(jsonOf(store), R"({"a":["f1","f2","f3"],"local":["f9"],"c":["f7"]})");
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "merge skips"), 2);
}

TEST(FBRequestStoreTest, ThisDevicesStoreOfTheWrongKindIsATypeError) {
    EXPECT_THROW(storeOf(R"(["a"])"), engine::TypeError);
    // The constructor accepts a wrong kind inside the map; the error comes when that type is used.
    FBRequestStore listNotAList = storeOf(R"({"a":"f1"})");
    EXPECT_THROW(listNotAList.saveReqData("a", "f2"), engine::TypeError);
    FBRequestStore idNotAText = storeOf(R"({"a":[1]})");
    EXPECT_THROW(idNotAText.getReqUserIds("a"), engine::TypeError);
}
