/*
 * Checks how the meta of the asset archives is read, first by handing parsed JSON straight to
 * parseManifestMeta and then through whole loads of an AssetBundleLoader. In the whole loads, a
 * set of archives on disk supplies the meta and the manifest, single files are replaced by faulty
 * ones, and an Outcome records what the load reports. A load reads the meta, then the manifest
 * bytes, opens them as an archive and takes the manifest object out of it, so a fault ends the
 * chain with the error of its own step. Nothing finishes until pumpUntil runs frames. The iOS case
 * answers the meta request by hand through a TestBridge.
 */
#include "services/assets/AssetBundleManifestInfo.h"

#include "engine/Json.h"
#include "services/assets/AssetTestSupport.h"
#include "services/bridge/Misc.h"
#include "services/bridge/TestBridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using services::AssetBundleLoader;
using services::AssetBundleManifestInfo;
using services::NComm;
using testing_support::ArchiveSet;
using testing_support::Outcome;
using testing_support::pumpUntil;
using testing_support::TestCore;

namespace {

// Its length of 32 characters is what matters: a tail that long after the last "_" is split off as
// the hash.
const std::string kHash = "0123456789abcdef0123456789abcdef";

TEST(ManifestMeta, ParsesBuildsAddressAndQualityTag) {
    TestCore core(NComm::Platform::OSX);
    AssetBundleLoader loader(core);
    AssetBundleManifestInfo info(loader);
    // Five keys become two builds. The two keys starting with ".." are settings, and "prefabs_"
    // plus hash and plain "prefabs" share the full name "prefabs".
    const engine::Value document = engine::json::parse(
        R"({"..URL":"https://cdn.test/a","prefabs_)" + kHash +
        R"(":{"ltype":"w","crc":4294967295,"tag":"t1"},)"
        R"("mainbundle.v4k":{"ltype":"d","patch":0,"crc":-0},"..QT":"30_2","prefabs":{"ltype":"i"}})");
    info.parseManifestMeta(document.asMap());
    ASSERT_TRUE(info.getManifestMeta());
    const auto& metas = *info.getManifestMeta();
    ASSERT_EQ(metas.size(), 2u);
    // A later key with the same full name replaces the earlier in its place.
    EXPECT_EQ(metas[0].first, "prefabs");
    EXPECT_EQ(metas[0].second.deployType, "i");
    // The later "prefabs" key has neither hash nor crc, so none of the earlier values may shine
    // through: the entry is replaced as a whole, not merged. A missing crc reads as 0.
    EXPECT_EQ(metas[0].second.hash, std::nullopt);
    EXPECT_EQ(metas[0].second.crc, 0u);
    EXPECT_EQ(metas[1].first, "mainbundle.v4k");
    EXPECT_EQ(metas[1].second.deployType, "d");
    // The document says "patch":0 and the flag is still true, so it does not follow the number.
    EXPECT_TRUE(metas[1].second.isPatch);
    EXPECT_EQ(info.getBundlesBaseUrl(), "https://cdn.test/a");
    EXPECT_EQ(info.getQualityTag(), "30_2");

    // Without the second "prefabs" key the hashed build survives, and its values can be checked.
    // The crc 4294967295 is the highest 32-bit value and must come through unsigned and unclipped.
    info.parseManifestMeta(
        engine::json::parse(R"({"prefabs_)" + kHash + R"(":{"ltype":"w","crc":4294967295}})").asMap());
    EXPECT_EQ(info.getManifestMeta()->at(0).second.crc, 4294967295u);
    EXPECT_EQ(info.getManifestMeta()->at(0).second.hash, kHash);
}

// Each document holds one build with one fault. The exception text is compared in full because it
// has to name the build, and for a crc out of range also the number.
TEST(ManifestMeta, OneBadBuildFailsTheWholeMeta) {
    struct Case {
        std::string json;
        std::string error;
    };
    // The two range cases sit right outside the limits: 4294967296 is one above the highest 32-bit
    // value and -1 is one below zero. A fraction gets a message of its own.
    const Case cases[] = {
        {R"({"a":{"crc":1}})", "Missing \"ltype\" in a"},
        {R"({"a.b.c":{"ltype":"i"}})", "Could not parse bundle name. Must have 1 dot only in: a.b.c"},
        {R"({"a":{"ltype":"i","crc":4294967296}})", "\"crc\" of a is out of range: 4294967296"},
        {R"({"a":{"ltype":"i","crc":-1}})", "\"crc\" of a is out of range: -1"},
        {R"({"a":{"ltype":"i","crc":1.5}})", "\"crc\" of a is not an integer"},
        {R"({"a":"i"})", "Manifest meta data of a is not an object"},
        {R"({"a":{"ltype":1}})", "\"ltype\" of a is not text"},
    };
    for (const Case& c : cases) {
        TestCore core(NComm::Platform::OSX);
        AssetBundleLoader loader(core);
        AssetBundleManifestInfo info(loader);
        try {
            info.parseManifestMeta(engine::json::parse(c.json).asMap());
            // Reached only when nothing was thrown. It marks the test as failed but lets the
            // remaining cases run.
            ADD_FAILURE() << c.json << " parsed";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.json;
        }
    }
}

// The manifest pipeline from the built-in resources, as on the packaged desktop platforms.
class ManifestPipeline : public testing::Test {
protected:
    // One build named "prefabs" with the default recipe. Building the set also points the engine's
    // folders at it, so it has to exist before a load starts.
    ArchiveSet archives{{{"prefabs"}}};
    TestCore core{NComm::Platform::OSX};

    // Runs one load to its end and gives back its error, or none on success. The loader is new on
    // each call, so no manifest state carries over from one case to the next. The call count
    // catches a callback that fires twice.
    std::optional<std::string> loadError() {
        AssetBundleLoader loader(core);
        Outcome outcome;
        loader.load("prefabs", {}, {}, outcome.finishedCB());
        EXPECT_TRUE(pumpUntil(loader, [&] { return outcome.finished; }));
        EXPECT_EQ(outcome.calls, 1);
        return outcome.error;
    }
};

TEST_F(ManifestPipeline, EveryFaultEndsInItsError) {
    // Both good files are kept in memory first, because the loop below deletes them from disk
    // before each case.
    const std::string goodMeta = *engine::files::readWhole(archives.resource("ab_manifest_meta"));
    const std::string goodManifest = *engine::files::readWhole(archives.resource("ab_manifest"));
    struct Case {
        const char* what;
        std::optional<std::string> meta;      // none: no resource
        std::optional<std::string> manifest;  // none: no resource
        std::string error;
    };
    // The cases follow the order of the steps. For a fault in the manifest the meta stays good,
    // otherwise the load would stop before reaching it. A zip has its directory at the end, so
    // cutting the last 5 bytes is enough to make it unreadable. An empty expected error means the
    // text comes from the JSON reader.
    const Case cases[] = {
        {"no meta", std::nullopt, goodManifest, "Error loading manifest meta data"},
        {"empty meta", std::string(), goodManifest, "Error loading manifest meta data"},
        {"meta not JSON", std::string("{not json"), goodManifest, ""},
        {"meta not an object", std::string("[1]"), goodManifest, "Manifest meta data is not a JSON object"},
        {"meta without ltype", std::string(R"({"prefabs":{}})"), goodManifest,
         "Missing \"ltype\" in prefabs"},
        {"no manifest", goodMeta, std::nullopt, "Error loading manifest bytes"},
        {"empty manifest", goodMeta, std::string(), "Error loading manifest bytes"},
        {"manifest not an archive", goodMeta, std::string("garbage bytes"), "Error loading manifest bundle"},
        {"truncated manifest", goodMeta, goodManifest.substr(0, goodManifest.size() - 5),
         "Error loading manifest bundle"},
        {"archive without manifest object", goodMeta, testing_support::makeZip({{"x", "y"}}),
         "Error loading manifest bundle asset"},
        {"manifest object not JSON", goodMeta,
         testing_support::makeZip({{std::string(engine::Archive::MANIFEST_ENTRY), "nope"}}),
         "Error loading manifest bundle asset"},
    };
    for (const Case& c : cases) {
        // Both files go first, so that a case without a value really finds no file instead of the
        // one written by the case before. Removing a file that is already gone is no error here.
        std::filesystem::remove(archives.resource("ab_manifest_meta"));
        std::filesystem::remove(archives.resource("ab_manifest"));
        if (c.meta) {
            ArchiveSet::write(archives.resource("ab_manifest_meta"), *c.meta);
        }
        if (c.manifest) {
            ArchiveSet::write(archives.resource("ab_manifest"), *c.manifest);
        }
        const std::optional<std::string> error = loadError();
        // Has to stop the test, since the error is dereferenced below.
        ASSERT_TRUE(error) << c.what;
        if (c.error.empty()) {
            // The reader's own text for the fault.
            try {
                // Parses the same text again and compares with whatever the reader throws, which
                // keeps its exact wording out of this test.
                static_cast<void>(engine::json::parse(*c.meta));
                ADD_FAILURE() << c.what;
            } catch (const engine::JsonError& e) {
                EXPECT_EQ(*error, e.what()) << c.what;
            }
        } else {
            EXPECT_EQ(*error, c.error) << c.what;
        }
    }
}

// A failed read must not stick to the loader: the same loader is used before and after the meta is
// put right.
TEST_F(ManifestPipeline, AFailedManifestIsReadAgainByTheNextLoad) {
    const std::string goodMeta = *engine::files::readWhole(archives.resource("ab_manifest_meta"));
    ArchiveSet::write(archives.resource("ab_manifest_meta"), "");
    AssetBundleLoader loader(core);
    Outcome first;
    Outcome second;
    // Both loads are started before the first frame, so they wait for the same manifest.
    loader.load("prefabs", {}, {}, first.finishedCB());
    loader.load("prefabs", {}, {}, second.finishedCB());
    ASSERT_TRUE(pumpUntil(loader, [&] { return first.finished && second.finished; }));
    EXPECT_EQ(first.error, "Error loading manifest meta data");
    EXPECT_EQ(second.error, "Error loading manifest meta data") << "every waiting load hears the error";
    // After the failure there is still no meta to ask, so this throws, as it does while the meta
    // is on its way.
    EXPECT_THROW(static_cast<void>(loader.getQualityTag()), std::logic_error);

    ArchiveSet::write(archives.resource("ab_manifest_meta"), goodMeta);
    Outcome retry;
    loader.load("prefabs", {}, {}, retry.finishedCB());
    ASSERT_TRUE(pumpUntil(loader, [&] { return retry.finished; }));
    EXPECT_EQ(retry.error, std::nullopt);
    EXPECT_NE(retry.archive, nullptr);
    // The default quality tag that ArchiveSet writes into the meta.
    EXPECT_EQ(loader.getQualityTag(), "30_2");
}

// The tag has three states: none before the first load, an exception while the manifest is known
// but its meta is not read, and the value afterwards.
TEST_F(ManifestPipeline, QualityTagNeedsTheManifestEntryAndItsMeta) {
    AssetBundleLoader loader(core);
    EXPECT_EQ(loader.getQualityTag(), std::nullopt) << "no manifest entry yet";
    Outcome outcome;
    // Starting the load is enough to create the manifest entry. No frame has run yet, so the meta
    // is still unread when the tag is asked for next.
    loader.load("prefabs", {}, {}, outcome.finishedCB());
    try {
        static_cast<void>(loader.getQualityTag());
        ADD_FAILURE() << "no throw before the meta is read";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ManifestMeta has not been loaded yet.");
    }
    ASSERT_TRUE(pumpUntil(loader, [&] { return outcome.finished; }));
    EXPECT_EQ(loader.getQualityTag(), "30_2");
}

// iOS reads the meta through Misc.loadAssetData.
TEST(ManifestFromMisc, MetaTextComesFromThePlatform) {
    ArchiveSet archives({{"prefabs"}});
    // The text the bridge hands over in the good case is the one the archive set wrote, so it fits
    // the archives.
    const std::string goodMeta = *engine::files::readWhole(archives.resource("ab_manifest_meta"));
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        // The manifest loads; the archive itself is then looked for in the app package, which a test has not.
        {goodMeta, "Could not load internal AssetBundle 'prefabs'"},
        {std::nullopt, "Error loading manifest meta data via Misc.loadAssetData"},
        {std::string(), "Error loading manifest meta data via Misc.loadAssetData"},
        {std::string(R"({"prefabs":{"crc":1}})"), "Missing \"ltype\" in prefabs"},
    };
    for (const Case& c : cases) {
        auto owned = std::make_unique<testing_support::TestBridge>();
        // Taken before the pointer is moved into NComm, which owns the bridge from then on. It is
        // valid until destroyInstance at the end of the pass.
        testing_support::TestBridge& bridge = *owned;
        NComm::setInstance(std::move(owned));
        TestCore core(NComm::Platform::iOS);
        AssetBundleLoader loader(core);
        Outcome outcome;
        loader.load("prefabs", {}, {}, outcome.finishedCB());
        // The request goes out during load itself, before any frame, and last() below needs one to
        // be there.
        ASSERT_FALSE(bridge.sent.empty());
        const services::NativeMessage request = bridge.last();
        EXPECT_EQ(request.command, services::Misc::MISC_LOAD_ASSET_DATA);
        EXPECT_EQ(request.arg1, 1) << "as text";
        EXPECT_EQ(request.data->at("n").asString(), "ab_manifest_meta");
        // Without a text the reply has no data at all, while the empty text is sent as an empty
        // "d". Both must end in the same error.
        std::optional<engine::Map> data;
        if (c.text) {
            data = engine::Map{{"d", *c.text}};
        }
        // The request's own id is sent back, so the reply finds the load that is waiting for it.
        bridge.reply(NComm::COMP_MISC, services::Misc::R_MISC_LOAD_ASSET_DATA, request.reqId, 1, 0, data);
        ASSERT_TRUE(pumpUntil(loader, [&] { return outcome.finished; }));
        EXPECT_EQ(outcome.error, c.error);
        // The next pass installs a bridge of its own, so this one is taken down first.
        NComm::destroyInstance();
    }
}

}  // namespace
