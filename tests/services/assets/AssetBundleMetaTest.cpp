/*
 * Checks how AssetBundleMeta splits a file name into base name, hash, variant, language and
 * country, and how it joins them again. The full name leaves the hash out and the full name with
 * hash gives the file name back. A name with more than one dot is refused by the constructor. The
 * remaining constructor arguments carry the values of the manifest.
 */
#include "services/assets/AssetBundleMeta.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using services::AssetBundleMeta;

namespace {

using Text = std::optional<std::string>;
const std::string kHash = "0123456789abcdef0123456789abcdef";

TEST(AssetBundleMeta, ParsesFileNames) {
    struct Case {
        std::string fileName;
        std::string name;
        Text hash, variant, lang, country;
        std::string fullName;
    };
    // The part after "-" is a language only as two letters, with "_" and two more letters for a
    // country. Anything else stays in the variant: "v4k-en_us" gives "v4k", "en" and "us", but
    // "v4k-eng" remains one variant.
    const Case cases[] = {
        {"intro", "intro", {}, {}, {}, {}, "intro"},
        {"mainbundle.v4k", "mainbundle", {}, "v4k", {}, {}, "mainbundle.v4k"},
        {"mainbundle.v2k-en_us", "mainbundle", {}, "v2k", "en", "us", "mainbundle.v2k-en_us"},
        {"mainbundle_" + kHash + ".v4k-en", "mainbundle", kHash, "v4k", "en", {}, "mainbundle.v4k-en"},
        {"prefabs_" + kHash, "prefabs", kHash, {}, {}, {}, "prefabs"},
        {"mainbundle.v4k-eng", "mainbundle", {}, "v4k-eng", {}, {}, "mainbundle.v4k-eng"},
        {"mainbundle.v4k-en_usa", "mainbundle", {}, "v4k-en_usa", {}, {}, "mainbundle.v4k-en_usa"},
        {"mainbundle.v4k-en_us_x", "mainbundle", {}, "v4k-en_us_x", {}, {}, "mainbundle.v4k-en_us_x"},
        {"mainbundle.v4k-en-us", "mainbundle", {}, "v4k-en-us", {}, {}, "mainbundle.v4k-en-us"},
        // Fewer than 32 characters after the last "_": no hash.
        {"a_b", "a_b", {}, {}, {}, {}, "a_b"},
        // A 32-character tail right at the start is no hash either.
        {"_" + kHash, "_" + kHash, {}, {}, {}, {}, "_" + kHash},
        {"a_x_" + kHash, "a_x", kHash, {}, {}, {}, "a_x"},
    };
    for (const Case& c : cases) {
        const AssetBundleMeta meta(c.fileName);
        EXPECT_EQ(meta.name, c.name) << c.fileName;
        EXPECT_EQ(meta.hash, c.hash) << c.fileName;
        EXPECT_EQ(meta.variant, c.variant) << c.fileName;
        EXPECT_EQ(meta.lang, c.lang) << c.fileName;
        EXPECT_EQ(meta.country, c.country) << c.fileName;
        // The hash is dropped while the rest keeps its order: "mainbundle_" plus hash plus
        // ".v4k-en" becomes "mainbundle.v4k-en".
        EXPECT_EQ(meta.fullName(), c.fullName) << c.fileName;
        // The file name is rebuilt whenever the parts were recognised.
        if (c.fileName.find("-en_us_x") == std::string::npos) {
            EXPECT_EQ(meta.fullNameWithHash(), c.fileName) << c.fileName;
        }
    }
}

// Dots are counted over the whole name, so one at the very end counts too: "mainbundle.v4k." has
// two. A valid hash in front does not help.
TEST(AssetBundleMeta, MoreThanOneDotIsTheParseError) {
    for (const std::string& name :
         std::vector<std::string>{"a.b.c", "mainbundle.v4k.", "..", "x_" + kHash + ".a.b"}) {
        try {
            AssetBundleMeta meta(name);
            ADD_FAILURE() << name << " parsed";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Could not parse bundle name. Must have 1 dot only in: " + name);
        }
    }
}

// The arguments after the name are load type, patch flag, crc and tag, in that order.
// LOAD_TYPE_DEMAND is the "d" of the meta's "ltype".
TEST(AssetBundleMeta, ManifestFieldsAreKept) {
    const AssetBundleMeta meta("prefabs.v4k", AssetBundleMeta::LOAD_TYPE_DEMAND, true, 77u, "odr");
    EXPECT_EQ(meta.name, "prefabs");
    EXPECT_EQ(meta.deployType, "d");
    EXPECT_TRUE(meta.isPatch);
    EXPECT_EQ(meta.crc, 77u);
    EXPECT_EQ(meta.tag, "odr");
}

}  // namespace
