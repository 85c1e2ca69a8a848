/*
 * Checks which build of an archive is chosen when several differ in variant, language and country.
 * No files are read: the manifest meta is filled by hand from a list of names and resolveBundle is
 * called directly. The choice goes by variant first, then by language and country, and the winner
 * is registered under its base name. Later calls for that base name get the registered entry.
 */
#include "services/assets/AssetBundleLoader.h"

#include "services/assets/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using services::AssetBundleLoader;
using services::AssetBundleManifestInfo;
using services::AssetBundleMeta;
using testing_support::TestCore;

namespace {

using Text = std::optional<std::string>;

struct Case {
    const char* what;
    // The order counts: where several builds fit equally well, the first one is taken.
    std::vector<std::string> builds;  // file names in manifest order
    Text variant, lang, country;
    Text chosen;  // full name, none for no build
};

// Runs one case on a loader of its own, so an entry registered by an earlier case cannot answer
// this one.
void resolve(const Case& c) {
    TestCore core(services::NComm::Platform::OSX);
    AssetBundleLoader loader(core);
    loader.manifestInfo = std::make_shared<AssetBundleManifestInfo>(loader);
    // Makes the meta present but empty, as if it had been read. The list must exist before builds
    // can be added to it.
    loader.manifestInfo->manifestMeta.emplace();
    for (const std::string& file : c.builds) {
        const AssetBundleMeta meta(file, "i", false, 0, std::nullopt);
        // Keyed by the full name, as the parser does it. The names here carry no hash, so full
        // name and file name are equal.
        loader.manifestInfo->manifestMeta->emplace_back(meta.fullName(), meta);
    }
    auto info = loader.resolveBundle("main", c.variant, c.lang, c.country);
    // Without a fitting build the answer is null and no entry may stay behind under the base name.
    if (!c.chosen) {
        EXPECT_EQ(info, nullptr) << c.what;
        EXPECT_TRUE(loader.bundleInfo.empty()) << c.what;
        return;
    }
    // Leaves this function before info is used. The loop of the caller still goes on with the next
    // case.
    ASSERT_NE(info, nullptr) << c.what;
    EXPECT_EQ(info->meta->fullName(), *c.chosen) << c.what;
    EXPECT_EQ(loader.bundleInfo.at("main"), info) << c.what << ": registered under the base name";
}

TEST(BuildResolution, ChoosesOneBuildByVariantLanguageAndCountry) {
    // Take "lowest variant, then languages": "v4k" is missing, so "v2k" is first by variant order,
    // and of its two builds the asked "de" gives "main.v2k-de". A candidate left alone is taken
    // without a look at its language. With no language asked, plain "en" is the default, but
    // "en_us" and "en_gb" do not count as that and the answer is none.
    const Case cases[] = {
        {"asked variant", {"main.v2k", "main.v4k"}, "v4k", {}, {}, "main.v4k"},
        {"missing variant: first by variant order", {"main.v4k", "main.v2k"}, "v8k", {}, {}, "main.v2k"},
        {"no variant asked", {"main.v4k", "main.v2k"}, {}, {}, {}, "main.v2k"},
        {"exact match at once", {"main.v4k-en", "main.v4k-de", "main.v4k"}, "v4k", {}, {}, "main.v4k"},
        {"no language asked: English", {"main.v4k-de", "main.v4k-en"}, "v4k", {}, {}, "main.v4k-en"},
        {"language and country", {"main.v4k-de", "main.v4k-de_at"}, "v4k", "de", "at", "main.v4k-de_at"},
        {"language without country", {"main.v4k-de", "main.v4k-fr"}, "v4k", "de", "at", "main.v4k-de"},
        {"neither language nor country", {"main.v4k-fr", "main.v4k"}, "v4k", "de", "at", "main.v4k"},
        {"a build without variant wins when reached",
         {"main.v4k-fr", "main", "main.v4k-de"},
         "v4k",
         "it",
         {},
         "main"},
        {"only other names", {"other.v4k", "mainx.v4k"}, "v4k", {}, {}, {}},
        {"single candidate as it is", {"main.v2k-fr"}, "v4k", "de", {}, "main.v2k-fr"},
        {"single variant candidate as it is", {"main.v4k-fr"}, "v4k", "de", {}, "main.v4k-fr"},
        {"no language match", {"main.v4k-fr", "main.v4k-it"}, "v4k", "de", {}, {}},
        {"English with a country is not taken", {"main.v4k-en_us", "main.v4k-en_gb"}, "v4k", {}, {}, {}},
        {"asked variant keeps only its builds",
         {"main.v2k", "main.v4k-fr", "main.v2k-de", "main.v4k-de"},
         "v4k",
         "de",
         {},
         "main.v4k-de"},
        {"lowest variant, then languages",
         {"main.v8k-de", "main.v2k-fr", "main.v2k-de"},
         "v4k",
         "de",
         {},
         "main.v2k-de"},
        {"country asked, language only", {"main.v4k-de_ch", "main.v4k-de"}, "v4k", "de", "at", "main.v4k-de"},
        {"no country asked: first of the language",
         {"main.v4k-fr", "main.v4k-de_ch", "main.v4k-de_at"},
         "v4k",
         "de",
         {},
         "main.v4k-de_ch"},
        {"exact language match at once",
         {"main.v4k-fr", "main.v4k-de_ch", "main.v4k-de"},
         "v4k",
         "de",
         {},
         "main.v4k-de"},
    };
    for (const Case& c : cases) {
        resolve(c);
    }
}

// Once "main" is resolved, the registered entry comes before the choice: asking for "v2k"
// afterwards still gives the "v4k" build.
TEST(BuildResolution, AResolvedNameAnswersItsEntryWhicheverBuildItIs) {
    TestCore core(services::NComm::Platform::OSX);
    AssetBundleLoader loader(core);
    loader.manifestInfo = std::make_shared<AssetBundleManifestInfo>(loader);
    loader.manifestInfo->manifestMeta.emplace();
    for (const std::string file : {"main.v2k", "main.v4k"}) {
        const AssetBundleMeta meta(file, "i", false, 0, std::nullopt);
        loader.manifestInfo->manifestMeta->emplace_back(meta.fullName(), meta);
    }
    auto first = loader.resolveBundle("main", "v4k", {}, {});
    EXPECT_EQ(loader.resolveBundle("main", "v2k", {}, {}), first);
    EXPECT_EQ(first->meta->fullName(), "main.v4k");
}

}  // namespace
