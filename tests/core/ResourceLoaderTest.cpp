// The resource loader over the archive "prefabs" the build made: names in any case, a present, a missing
// and a slow template, records, every name read once, kinds kept apart; and the quality data.

#include "core/GCore.h"
#include "core/QualityData.h"
#include "core/ResourceLoader.h"
#include "engine/AppFolders.h"
#include "engine/ContentAssets.h"
#include "engine/Template.h"
#include "engine/Value.h"
#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

using core::GCore;
using core::QualityData;
using core::ResourceLoader;
using testing_support::CoreFixture;

namespace {

// Points the engine at the built archives for the length of a test. The project data folder is
// static state, so the constructor sets it before the test body can start a core, and a test that
// wants another folder overrides it in its body.
class ResourceLoaderTest : public CoreFixture {
protected:
    ResourceLoaderTest() {
        engine::AppFolders::setProjectData(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Data");
    }
    // The static setting would otherwise outlive the test and reach whichever one runs next in the
    // process.
    ~ResourceLoaderTest() override { engine::AppFolders::setProjectData({}); }

    // The loader of a started core, its archive loaded.
    ResourceLoader& readyLoader() {
        GCore& game = startCore();
        game.setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
        ResourceLoader& loader = game.getResourceLoader();
        // EXPECT is used because the fatal ASSERT macros need a function returning void; after a
        // failure here the test body still runs on with an unready loader.
        EXPECT_TRUE(settle([&] { return loader.isReady(); })) << "the archive did not load";
        return loader;
    }
};

}  // namespace

TEST_F(ResourceLoaderTest, NamesAskForTheLowerCasePathUnderTheResourceFolder) {
    // The kind word leaves no trace in the result: "PREFAB" and "asset" both give a ".json" path
    // under the same folder, so a template and a record of one name share one path.
    EXPECT_EQ(ResourceLoader::getName("Segments/Standard_A", "PREFAB"),
              "assets/prefabs/forceinclude/segments/standard_a.json");
    EXPECT_EQ(ResourceLoader::getName("palettes/neon", "asset"),
              "assets/prefabs/forceinclude/palettes/neon.json");
}

TEST_F(ResourceLoaderTest, APresentTemplateIsReadOnceAndAMissingOneStaysNone) {
    ResourceLoader& loader = readyLoader();
    const auto segment = loader.Load<engine::Template>("Segments/Standard_A", "PREFAB");
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(loader.getReads(), 1);
    EXPECT_EQ(loader.Load<engine::Template>("Segments/Standard_A", "prefab"), segment) << "from the cache";
    EXPECT_EQ(loader.getReads(), 1);

    EXPECT_EQ(loader.Load<engine::Template>("segments/none_such", "prefab"), nullptr);
    EXPECT_EQ(loader.Load<engine::Template>("segments/none_such", "prefab"), nullptr);
    const auto later = loader.LoadAsync<engine::Template>("segments/none_such", "prefab");
    EXPECT_FALSE(later->keepWaiting()) << "cached as none: complete at once";
    EXPECT_EQ(later->asset(), nullptr);
    EXPECT_EQ(loader.getReads(), 1) << "nothing to read for a missing name";

    const auto palette = loader.Load<engine::Palette>("Palettes/Neon", "ASSET");
    ASSERT_NE(palette, nullptr);
    EXPECT_FALSE(palette->colours.empty());
    // Both kind words lead to the same path, so this name finds the cached template; the type
    // check then throws instead of handing back a wrongly typed pointer.
    EXPECT_THROW(loader.Load<engine::Palette>("Segments/Standard_A", "asset"), engine::TypeError)
        << "a name cached as a template is no record";
}

TEST_F(ResourceLoaderTest, ASlowTemplateKeepsItsWaiterWaitingUntilItIsIn) {
    ResourceLoader& loader = readyLoader();
    const auto slow = loader.LoadAsync<engine::Template>("segments/tutorial", "prefab");
    // The file is read on a worker and built when polled (a waiting worker thread may have it read before
    // the first poll, so that poll is not asked to wait).
    EXPECT_EQ(slow->asset(), nullptr);
    ASSERT_TRUE(settle([&] { return !slow->keepWaiting(); }));
    ASSERT_NE(slow->asset(), nullptr);
    const int reads = loader.getReads();

    const auto again = loader.LoadAsync<engine::Template>("segments/tutorial", "prefab");
    EXPECT_FALSE(again->keepWaiting()) << "a second load completes at once";
    EXPECT_EQ(again->asset(), slow->asset());
    EXPECT_EQ(loader.Load<engine::Template>("segments/tutorial", "prefab"), slow->asset());
    EXPECT_EQ(loader.getReads(), reads) << "never read again";

    // A synchronous load while a background one of the same name runs: both end with the one object. (The
    // background one is not asked first: a waiting worker thread can have it in before the next line.)
    const auto racing = loader.LoadAsync<engine::Template>("segments/standard_b", "prefab");
    // If the two loads each kept an object of their own, the pointers compared below would differ
    // and users of one name would not share it.
    const auto atOnce = loader.Load<engine::Template>("segments/standard_b", "prefab");
    ASSERT_TRUE(settle([&] { return !racing->keepWaiting(); }));
    EXPECT_EQ(racing->asset(), atOnce);
}

TEST_F(ResourceLoaderTest, ABackgroundRecordLoadIsCachedToo) {
    ResourceLoader& loader = readyLoader();
    const auto curve = loader.LoadAsync<engine::CurveAsset>("curves/dash", "asset");
    ASSERT_TRUE(settle([&] { return !curve->keepWaiting(); }));
    ASSERT_NE(curve->asset(), nullptr);
    EXPECT_EQ(loader.Load<engine::CurveAsset>("curves/dash", "asset"), curve->asset());
}

TEST_F(ResourceLoaderTest, LoadsWaitForTheArchive) {
    GCore& game = startCore();
    game.setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
    ResourceLoader& loader = game.getResourceLoader();
    EXPECT_EQ(&game.getResourceLoader(), &loader) << "one loader";
    // The archive load may be over before this line, and then there is no waiting state left to
    // observe.
    if (loader.isReady()) {
        GTEST_SKIP() << "the archive loaded at once";
    }
    // A synchronous load cannot wait, so it throws until the archive is in, while the background
    // load below is accepted and completes later.
    EXPECT_THROW(loader.Load<engine::Template>("segments/standard_a", "prefab"), std::logic_error);
    const auto early = loader.LoadAsync<engine::Template>("segments/standard_a", "prefab");
    EXPECT_TRUE(early->keepWaiting());
    ASSERT_TRUE(settle([&] { return !early->keepWaiting(); }));
    EXPECT_NE(early->asset(), nullptr);
}

TEST_F(ResourceLoaderTest, AFailedArchiveLoadFailsEveryLoad) {
    engine::AppFolders::setProjectData(folder / "no-archives");
    GCore& game = startCore();
    game.setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
    ResourceLoader& loader = game.getResourceLoader();
    // Waits on the error rather than on isReady(), which stays false after a failure.
    ASSERT_TRUE(settle([&] { return loader.getLoadError().has_value(); }));
    EXPECT_FALSE(loader.isReady());
    EXPECT_THROW(loader.Load<engine::Template>("segments/standard_a", "prefab"), std::logic_error);
    // The two ways of loading report the failure differently: the synchronous one throws, the
    // background one is complete at once with no asset, so its caller has to check for null.
    const auto op = loader.LoadAsync<engine::Template>("segments/standard_a", "prefab");
    EXPECT_FALSE(op->keepWaiting());
    EXPECT_EQ(op->asset(), nullptr);
}

TEST(QualityData, TheTagGivesFrameRateAndSamplesOrTheDefaults) {
    struct Case {
        std::optional<std::string> tag;
        std::int32_t fps;
        std::int32_t antiAliasing;
    };
    // A tag counts with exactly two parts: "30_2" gives 30 and 2, while "30" and "30_2_1" fall
    // back to 60 and 0 as a whole, keeping nothing of the 30.
    const Case cases[] = {
        {"30_2", 30, 2},   {"60_4", 60, 4},       {"30", 60, 0},
        {"30_2_1", 60, 0}, {std::nullopt, 60, 0}, {"", 60, 0},
    };
    for (const Case& c : cases) {
        const QualityData q(c.tag);
        EXPECT_EQ(q.FPS, c.fps) << c.tag.value_or("(none)");
        EXPECT_EQ(q.antiAliasing, c.antiAliasing) << c.tag.value_or("(none)");
    }
    // With two parts present, a part that is no number is an error and not a default; in "30_" the
    // second part is empty.
    EXPECT_THROW(QualityData(std::string("fast_2")), std::invalid_argument);
    EXPECT_THROW(QualityData(std::string("30_")), std::invalid_argument);
}
