#include "services/assets/AssetBundleLoader.h"

#include "engine/ArchiveRequest.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/HeadlessDriver.h"
#include "services/assets/AssetBundleManager.h"
#include "services/assets/AssetTestSupport.h"
#include "services/bridge/Misc.h"
#include "services/bridge/TestBridge.h"
#include "services/bridge/ThreadBehaviour.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using services::AssetBundleInfo;
using services::AssetBundleLoader;
using services::NComm;
using testing_support::ArchiveSet;
using testing_support::BuildRecipe;
using testing_support::Outcome;
using testing_support::pumpUntil;
using testing_support::TestCore;

namespace {

using Keys = std::set<std::string>;

// A loader on a packaged platform (archives opened from the app package with their CRC checked).
class Loader : public testing::Test {
protected:
    // Must run before a load, since it creates the archives and sets the default variant. With
    // "v4k" as the default, a request for "main" resolves to the build "main.v4k". A second call
    // replaces the earlier set.
    void use(const std::vector<BuildRecipe>& builds, const std::string& baseUrl = "") {
        archives.emplace(builds, baseUrl);
        loader.setDefaults("v4k", std::nullopt, std::nullopt);
    }

    // Pumps until the finish callback has run, so the returned Outcome is complete, and requires
    // exactly one finish call, because a failing dependency could otherwise report more than once.
    // Errors do not fail the helper; the caller inspects them.
    Outcome load(const std::string& name, const std::vector<std::string>& ignore = {}) {
        Outcome outcome;
        loader.load(name, ignore, outcome.progressCB(), outcome.finishedCB());
        EXPECT_TRUE(pumpUntil(loader, [&] { return outcome.finished; })) << name;
        EXPECT_EQ(outcome.calls, 1) << name;
        return outcome;
    }

    // Looks up with find, so asking for a name never creates an entry. Null means the loader has
    // no entry at all, which differs from an entry whose getAssetBundle is null after a failed or
    // skipped open. Entries are keyed without the variant: "main", not "main.v4k".
    std::shared_ptr<AssetBundleInfo> entry(const std::string& name) {
        const auto found = loader.bundleInfo.find(name);
        return found != loader.bundleInfo.end() ? found->second : nullptr;
    }

    // Declared before loader, which is constructed from it and is therefore destroyed first.
    TestCore core{NComm::Platform::OSX};
    AssetBundleLoader loader{core};
    std::optional<ArchiveSet> archives;
};

TEST_F(Loader, DependenciesLoadFirstAndAreHeldByTheirDependent) {
    // The two main builds differ only in what scene.json says, so reading "v4k" back proves which
    // variant was chosen.
    use({{"main.v4k", {"prefabs", "intro"}, "i", {{"scene.json", "v4k"}}},
         {"main.v2k", {"prefabs", "intro"}, "i", {{"scene.json", "v2k"}}},
         {"prefabs"},
         {"intro"}});
    const Outcome main = load("main");
    ASSERT_EQ(main.error, std::nullopt);
    ASSERT_NE(main.archive, nullptr);
    EXPECT_EQ(main.archive->read("scene.json"), "v4k");
    EXPECT_TRUE(main.progress.empty()) << "file opens report no progress";
    for (const std::string name : {"prefabs", "intro"}) {
        ASSERT_NE(entry(name), nullptr) << name;
        EXPECT_NE(entry(name)->getAssetBundle(), nullptr) << name;
        EXPECT_EQ(entry(name)->parentDependencies, Keys{"main"}) << name;
    }
    // Nobody depends on main, so its one key is "..", the mark of a direct load.
    EXPECT_EQ(entry("main")->parentDependencies, Keys{".."});
    EXPECT_EQ(loader.loadRegister, nullptr) << "the poll list is dropped once empty";

    // A loaded archive answers inside the call, with the same archive and no progress.
    Outcome again;
    // There is no pump here: the expectations that follow hold only if the callback ran before
    // load returned.
    loader.load("main", {}, again.progressCB(), again.finishedCB());
    EXPECT_TRUE(again.finished);
    EXPECT_EQ(again.archive, main.archive);
    EXPECT_TRUE(again.progress.empty());
    EXPECT_EQ(loader.loadRegister, nullptr);
}

TEST_F(Loader, TheFirstDependencyErrorWins) {
    use({{"main.v4k", {"late", "fine", "unknown_0123456789abcdef0123456789abcdef"}}, {"late"}, {"fine"}});
    // The manifest still lists late, so its name resolves and the failure comes only when the
    // archive is opened.
    std::filesystem::remove(archives->packaged() / archives->fileNames.at("late"));
    // "unknown" is not in the manifest meta: it fails inside the call, before the two opens finish.
    const Outcome main = load("main");
    // This is the error of the unresolved name, although late fails too; a later failure must not
    // overwrite the first one or call back again.
    EXPECT_EQ(main.error, "Could not resolve asset bundle");
    EXPECT_EQ(main.archive, nullptr);
    // main has already reported its failure while the opens of late and fine may still be running,
    // so the state of those two can be checked only after the poll list is gone.
    pumpUntil(loader, [&] { return loader.loadRegister == nullptr; });
    EXPECT_NE(entry("fine")->getAssetBundle(), nullptr) << "a dependency that loaded stays loaded";
    EXPECT_EQ(entry("fine")->parentDependencies, Keys{"main"});
    // A failed open leaves an entry without an archive, so the entry's presence alone does not
    // mean the bundle is loaded.
    EXPECT_EQ(entry("late")->getAssetBundle(), nullptr);
    EXPECT_FALSE(entry("main")->inLoading);
    EXPECT_EQ(entry("main")->getAssetBundle(), nullptr);
}

TEST_F(Loader, AFailedDependencyFailsItsDependentWithItsError) {
    use({{"main.v4k", {"fine", "broken"}}, {"fine"}, {"broken"}});
    // The file exists under the expected name but cannot be opened, unlike the missing file in the
    // test above.
    ArchiveSet::write(archives->packaged() / archives->fileNames.at("broken"), "not an archive");
    const Outcome main = load("main");
    EXPECT_EQ(main.error, "Could not load internal AssetBundle 'broken'");

    // Mended, the next request loads it again.
    ArchiveSet::write(archives->packaged() / archives->fileNames.at("broken"), archives->bytes.at("broken"));
    // A failure is not remembered: the same loader has to open broken again, or this load would
    // return the old error.
    const Outcome retry = load("main");
    EXPECT_EQ(retry.error, std::nullopt);
    EXPECT_NE(retry.archive, nullptr);
}

TEST_F(Loader, DamagedArchivesAreLoadErrorsNeverCrashes) {
    use({{"a"}});
    const std::string good = archives->bytes.at("a");
    const std::filesystem::path file = archives->packaged() / archives->fileNames.at("a");
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // none: missing
    };
    // Flipping one bit in the middle keeps the length unchanged, so a size check could not tell
    // this archive from the good one.
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x20);
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"truncated", good.substr(0, good.size() - 7)},
        {"wrong CRC", flipped},
        {"garbage", std::string(300, 'x')},
    };
    // The same loader takes the cases in turn, so this also checks that a failed load leaves "a"
    // in a state from which it can be tried again.
    for (const Case& c : cases) {
        // Removing the file first gives the missing case no file, and keeps a case from seeing
        // bytes left by the one before.
        std::filesystem::remove(file);
        if (c.bytes) {
            ArchiveSet::write(file, *c.bytes);
        }
        const Outcome outcome = load("a");
        EXPECT_EQ(outcome.error, "Could not load internal AssetBundle 'a'") << c.what;
        EXPECT_EQ(outcome.archive, nullptr) << c.what;
    }
}

TEST_F(Loader, ANameThatMatchesNoBuildCannotResolve) {
    use({{"main.v4k"}});
    EXPECT_EQ(load("absent").error, "Could not resolve asset bundle");
    // A name that does not resolve leaves no entry behind, so there is nothing to unload.
    EXPECT_EQ(entry("absent"), nullptr);
}

TEST_F(Loader, ADependencyNameWithTwoDotsFailsTheLoad) {
    // One dot separates name and variant, as in "main.v4k"; the second dot in "x.y.z" makes the
    // split ambiguous, and the error quotes the dependency rather than main.
    use({{"main.v4k", {"x.y.z"}}});
    EXPECT_EQ(load("main").error, "Could not parse bundle name. Must have 1 dot only in: x.y.z");
}

TEST_F(Loader, AFailedLoadWithABadDependencyNameCanBeUnloaded) {
    // "prefabs" is held only by its own direct load: main's load failed before it reached it.
    use({{"main.v4k", {"prefabs", "x.y.z"}}, {"prefabs"}});
    const Outcome prefabs = load("prefabs");
    ASSERT_NE(load("main").error, std::nullopt);
    // The dependency name that cannot be parsed must not make the unload throw, or a failed load
    // could never be cleaned up.
    loader.unload("main", nullptr, false);
    EXPECT_EQ(entry("main"), nullptr);
    ASSERT_NE(entry("prefabs"), nullptr);
    // Had the unload released more than main's own key, the direct load's ".." would be gone and
    // the archive closed under its user.
    EXPECT_EQ(entry("prefabs")->parentDependencies, Keys{".."});
    EXPECT_TRUE(prefabs.archive->isLoaded());
}

TEST_F(Loader, ACyclicDependencyFailsTheLoadInsteadOfWaitingForEver) {
    struct Case {
        std::vector<BuildRecipe> builds;
        std::string name;
        std::string error;
    };
    // The error names the bundle that closes the ring, then the one it points back to. For a, b,
    // c: loading a asks for b, b asks for c, and c asks for a, which is already under way, so the
    // message says 'c' and 'a'.
    const std::vector<Case> cases = {
        {{{"self", {"self"}}}, "self", "Cyclic dependency between asset bundles 'self' and 'self'"},
        {{{"a", {"b"}}, {"b", {"a"}}}, "a", "Cyclic dependency between asset bundles 'b' and 'a'"},
        {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}},
         "a",
         "Cyclic dependency between asset bundles 'c' and 'a'"},
    };
    for (const Case& c : cases) {
        // A new loader for each ring keeps entries of one case out of the bundleInfo check of the
        // next. The bundle names carry no variant, so no defaults are set.
        AssetBundleLoader fresh{core};
        archives.emplace(c.builds);
        Outcome outcome;
        fresh.load(c.name, {}, {}, outcome.finishedCB());
        EXPECT_TRUE(pumpUntil(fresh, [&] { return outcome.finished; })) << c.name;
        EXPECT_EQ(outcome.error, c.error) << c.builds.size();
        EXPECT_EQ(fresh.loadRegister, nullptr) << "nothing left waiting";
        // Unloading the bundle that was asked for has to release the whole ring and come to an end
        // although its members refer to each other; an entry left for b or c would show in
        // bundleInfo.
        EXPECT_NO_THROW(fresh.unload(c.name, nullptr, false));
        EXPECT_TRUE(fresh.bundleInfo.empty()) << c.builds.size();
    }
}

TEST_F(Loader, DeployTypeNoneCountsAsLoadedWithoutAnArchive) {
    use({{"main.v4k", {"none"}}, {"none", {}, "n"}});
    const Outcome none = load("none");
    EXPECT_EQ(none.error, std::nullopt);
    // Null archive with no error is a success here, so callers must test the error, not the
    // archive, to detect failure.
    EXPECT_EQ(none.archive, nullptr);
    EXPECT_TRUE(entry("none")->isNoneLoaded);
    EXPECT_NE(load("main").archive, nullptr);
}

TEST_F(Loader, IgnoredDependenciesCountAsLoadedUntilUnloaded) {
    use({{"main.v4k", {"intro"}}, {"intro"}});
    // The archive of intro exists and could be opened; being on the ignore list is what keeps it
    // closed.
    const Outcome main = load("main", {"intro"});
    ASSERT_NE(main.archive, nullptr);
    EXPECT_TRUE(entry("intro")->isNoneLoaded);
    EXPECT_EQ(entry("intro")->getAssetBundle(), nullptr);

    Outcome later;
    // The entry already counts as loaded, so a direct request does not open the archive after all:
    // it succeeds with null.
    loader.load("intro", {}, {}, later.finishedCB());
    EXPECT_TRUE(later.finished) << "answers at once";
    EXPECT_EQ(later.archive, nullptr);

    // The forced unload removes the entry while main, which depends on intro, is still loaded.
    // Only without that entry does the next load open the archive.
    loader.unload("intro", nullptr, true);
    EXPECT_EQ(entry("intro"), nullptr);
    const Outcome read = load("intro");
    EXPECT_NE(read.archive, nullptr) << "read for real once unloaded";
}

TEST_F(Loader, UnloadingByHolderKey) {
    use({{"main.v4k", {"prefabs"}}, {"other", {"prefabs"}}, {"prefabs"}});
    const Outcome main = load("main");
    const Outcome other = load("other");
    // Kept to query the archive after its entry is gone. Holding the pointer does not keep the
    // archive loaded, as the last check of this test shows.
    const std::shared_ptr<engine::Archive> prefabs = entry("prefabs")->getAssetBundle();
    ASSERT_NE(prefabs, nullptr);
    EXPECT_EQ(entry("prefabs")->parentDependencies, (Keys{"main", "other"}));

    loader.unload("main", nullptr, false);
    EXPECT_EQ(entry("main"), nullptr);
    EXPECT_FALSE(main.archive->isLoaded());
    EXPECT_TRUE(prefabs->isLoaded()) << "still held by other";
    EXPECT_EQ(entry("prefabs")->parentDependencies, Keys{"other"});

    // The keys of prefabs went from main and other to other alone, and now to none. Losing the
    // last key unloads it, although nobody named it in an unload.
    loader.unload("other", nullptr, false);
    EXPECT_EQ(entry("prefabs"), nullptr);
    EXPECT_FALSE(prefabs->isLoaded());
}

TEST_F(Loader, TwoDirectLoadsAreOneHolder) {
    use({{"a"}});
    const Outcome first = load("a");
    const Outcome second = load("a");
    // The keys form a set, so both loads share the single ".." key and this one unload ends both.
    // Direct loads are not counted: a caller that unloads also takes the archive from others who
    // loaded it directly.
    loader.unload("a", nullptr, false);
    EXPECT_EQ(entry("a"), nullptr);
    EXPECT_FALSE(first.archive->isLoaded());
}

TEST_F(Loader, UnloadingAHolderThatNeverLoadedThrowsAndChangesNothing) {
    use({{"main.v4k", {"prefabs"}}, {"prefabs"}});
    load("main");
    try {
        // A null second argument releases the direct-load key "..", but prefabs was loaded only
        // for main and holds just the key "main". The check has to come before any change, as the
        // expectations after the catch require.
        loader.unload("prefabs", nullptr, false);
        ADD_FAILURE() << "no throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "'prefabs' has not been loaded via dep path: ..");
    }
    ASSERT_NE(entry("prefabs"), nullptr);
    EXPECT_EQ(entry("prefabs")->parentDependencies, Keys{"main"});
    EXPECT_NE(entry("prefabs")->getAssetBundle(), nullptr);
    loader.unload("never-loaded", nullptr, false);  // an unknown name is no error
}

TEST_F(Loader, AForcedUnloadReleasesWhoeverHoldsIt) {
    use({{"main.v4k", {"prefabs"}}, {"other", {"prefabs"}}, {"prefabs"}});
    load("main");
    const Outcome other = load("other");
    // "other" still holds "prefabs", but the force goes through; "main"'s key on "prefabs" goes with it.
    loader.unload("main", nullptr, true);
    EXPECT_EQ(entry("main"), nullptr);
    EXPECT_EQ(entry("prefabs")->parentDependencies, Keys{"other"});
    // No direct load holds prefabs, so without force this would throw as in the test above.
    loader.unload("prefabs", nullptr, true);
    EXPECT_EQ(entry("prefabs"), nullptr);
    // The force does not reach upwards: the dependent's archive stays open although its dependency
    // is gone.
    EXPECT_TRUE(other.archive->isLoaded());
}

// Exact halves go to the even neighbour: 0.125 gives 12.5 and so 12, while 0.375 gives 37.5 and so
// 38. The float 0.015f lies slightly below 0.015; its product with 100 becomes 1.5, and so 2, only
// when rounded to float, whereas in double it stays below 1.5 and would give 1.
TEST(DownloadProgress, IsRoundedHalfToEven) {
    struct Case {
        float progress;
        int percent;
    };
    for (const Case& c : {Case{0.125f, 12}, Case{0.375f, 38}, Case{0.0f, 0}, Case{1.0f, 100},
                          Case{0.994f, 99}, Case{0.005f, 0}, Case{0.015f, 2}}) {
        EXPECT_EQ(AssetBundleInfo::downloadPercent(c.progress), c.percent) << c.progress;
    }
}

// Deploy type "w": downloaded from the web base address through the archive cache.
class WebLoader : public Loader {
protected:
    void SetUp() override {
        // The folder carries the test's name, so a download cached by one test cannot answer a
        // load in another.
        engine::ArchiveRequest::setCacheFolder(engine::files::dataFolder() / "web-cache" /
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        // The handler runs on a thread of the server, so tests fill served_ before starting a load
        // and change it only after that load has finished.
        server.server.Get(R"(/ab/(.*))",
                          [this](const httplib::Request& request, httplib::Response& response) {
                              // Counts each request, including those answered with 404.
                              ++served;
                              const auto found = served_.find(request.matches[1]);
                              if (found == served_.end()) {
                                  response.status = 404;
                                  return;
                              }
                              response.set_content(found->second, "application/octet-stream");
                          });
        server.start();
        // Only web is downloaded; main stays a packaged archive, so loading main mixes both ways
        // of delivery.
        use({{"main.v4k", {"web"}}, {"web", {}, "w", {{"w.json", "web"}}}}, server.url("/ab"));
    }
    // The cache folder is a process-wide setting and would otherwise stay in force for the tests
    // that follow.
    void TearDown() override { engine::ArchiveRequest::setCacheFolder({}); }

    testing_support::LoopbackHttpServer server;
    // Response bodies by archive file name, the part of the path after /ab/. A name that is absent
    // is answered with 404.
    std::map<std::string, std::string> served_;
    int served = 0;
};

TEST_F(WebLoader, DownloadsCheckedAgainstTheContentHash) {
    const std::string file = archives->fileNames.at("web");
    served_[file] = archives->bytes.at("web");
    const Outcome main = load("main");
    ASSERT_EQ(main.error, std::nullopt);
    EXPECT_EQ(entry("web")->getAssetBundle()->read("w.json"), "web");
    EXPECT_EQ(served, 1);

    // Once cached by its content hash it loads without the server.
    loader.unload("main", nullptr, false);
    // Only main held web, so unloading main removed it too, and the next load cannot be answered
    // from memory.
    EXPECT_EQ(entry("web"), nullptr);
    // With the server stopped, the cache is the only source left for the load below.
    server.stop();
    EXPECT_EQ(load("web").error, std::nullopt);
}

TEST_F(WebLoader, AMismatchedDownloadIsTheLoadError) {
    const std::string file = archives->fileNames.at("web");
    // This is a well-formed archive with other content, so the zip reader would accept it and only
    // the hash comparison can reject it.
    served_[file] = testing_support::makeZip({{"w.json", "tampered"}});
    const Outcome web = load("web");
    ASSERT_TRUE(web.error);
    // Finding the text at position 0 makes this a prefix test; whatever the message adds after it
    // is left open.
    EXPECT_EQ(web.error->rfind("Could not load AssetBundle 'web'. Error: content hash mismatch", 0), 0u)
        << *web.error;

    // The second load meets a 404, which shows that the rejected download was not kept in the
    // cache and that a failed load asks the server again.
    served_.clear();
    const Outcome missing = load("web");
    EXPECT_EQ(missing.error, "Could not load AssetBundle 'web'. Error: HTTP 404");
}

// Deploy type "d": fetched by the platform, then opened from the path it gives.
class OnDemandLoader : public Loader {
protected:
    void SetUp() override {
        auto owned = std::make_unique<testing_support::TestBridge>();
        // The raw pointer is taken before ownership moves to NComm, and is valid until TearDown
        // destroys the instance.
        bridge = owned.get();
        NComm::setInstance(std::move(owned));
        use({{"odr", {}, "d", {{"o.json", "odr"}}, "t1"}});
    }
    void TearDown() override { NComm::destroyInstance(); }

    testing_support::TestBridge* bridge = nullptr;
};

TEST_F(OnDemandLoader, FetchesOpensAndReleasesThroughMisc) {
    Outcome outcome;
    loader.load("odr", {}, outcome.progressCB(), outcome.finishedCB());
    ASSERT_TRUE(pumpUntil(loader, [&] { return !bridge->sent.empty(); })) << "the manifest comes first";
    const services::NativeMessage request = bridge->last();
    EXPECT_EQ(request.command, services::Misc::MISC_LOAD_ON_DEMAND_ASSET);
    // The tag sent to the platform joins the bundle name and the last recipe field: "odr" and "t1"
    // give "odr_t1".
    EXPECT_EQ(request.data->at("t").asString(), "odr_t1");
    // The first value after the request id is the state: 1 reports progress, here 40 percent, and
    // 2 ends the fetch with a map holding either the path "p" or the error "e". The request id
    // ties the reply to this load.
    bridge->reply(NComm::COMP_MISC, services::Misc::R_MISC_LOAD_ON_DEMAND_ASSET, request.reqId, 1, 40);
    EXPECT_EQ(outcome.progress, std::vector<int>{40});
    const std::string path = (archives->packaged() / archives->fileNames.at("odr")).string();
    bridge->reply(NComm::COMP_MISC, services::Misc::R_MISC_LOAD_ON_DEMAND_ASSET, request.reqId, 2, 0,
                  engine::Map{{"p", path}});
    // The fetch being over does not finish the load: the archive at the given path still has to be
    // opened, which takes further polls.
    ASSERT_TRUE(pumpUntil(loader, [&] { return outcome.finished; }));
    ASSERT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(outcome.archive->read("o.json"), "odr");
    // This entry has a resource to give back to the platform, and the unload below sends that
    // release with the same tag.
    EXPECT_TRUE(entry("odr")->mustUnloadOnDemandResource);

    loader.unload("odr", nullptr, false);
    EXPECT_EQ(bridge->last().command, services::Misc::MISC_UNLOAD_ON_DEMAND_ASSET);
    EXPECT_EQ(bridge->last().data->at("t").asString(), "odr_t1");
}

TEST_F(OnDemandLoader, AFailedFetchIsTheLoadError) {
    Outcome outcome;
    loader.load("odr", {}, {}, outcome.finishedCB());
    ASSERT_TRUE(pumpUntil(loader, [&] { return !bridge->sent.empty(); }));
    bridge->reply(NComm::COMP_MISC, services::Misc::R_MISC_LOAD_ON_DEMAND_ASSET, bridge->last().reqId, 2, 0,
                  engine::Map{{"e", "no space"}});
    // No pump is needed: with nothing to open, the error ends the load inside the reply.
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.error, "Could not load resource. no space");
}

// Platform Other reads the development layout the build made from content/ and has no manifest meta.
TEST(DesktopArchives, LoadTheBuiltArchivesThroughTheLoader) {
    engine::AppFolders::setProjectData(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Data");
    TestCore core(NComm::Platform::Other);
    // The development layout is found through the target; without one even the manifest fails to
    // load, as a later test shows.
    core.setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
    services::AssetBundleManager manager(core);
    manager.setDefaults("v4k", std::nullopt, std::nullopt);
    Outcome main;
    manager.load("mainbundle", {"intro"}, main.progressCB(), main.finishedCB());
    ASSERT_TRUE(pumpUntil(manager.loader, [&] { return main.finished; }));
    ASSERT_EQ(main.error, std::nullopt);
    const std::optional<std::string> scenes = main.archive->read("scenes.json");
    ASSERT_TRUE(scenes);
    // The texture scale identifies the variant: 4 in the v4k build, 2 in the v2k build.
    EXPECT_NE(scenes->find("\"textureScale\": 4"), std::string::npos) << *scenes;
    EXPECT_TRUE(manager.loader.bundleInfo.at("intro")->isNoneLoaded);
    EXPECT_EQ(manager.getQualityTag(), std::nullopt) << "no manifest meta on Other";

    Outcome prefabs;
    manager.load("prefabs", {}, {}, prefabs.finishedCB());
    // Checked without pumping: prefabs answers inside the call because the load of mainbundle has
    // already brought it in.
    ASSERT_TRUE(prefabs.finished);
    EXPECT_TRUE(prefabs.archive->contains("assets/prefabs/forceinclude/ship.json"));

    // What the loader loads, the engine's content library reads by name (the scenes hold the game's own
    // components, which the game library's tests read).
    engine::ContentLibrary& content = engine::ContentLibrary::global();
    EXPECT_TRUE(content.hasScene("Gameplay"));
    EXPECT_TRUE(content.hasResource("segments/standard_a"));
    EXPECT_EQ(content.loadTemplate("segments/standard_a")->root().children.size(), 3u);
    manager.unload("mainbundle", true);
    EXPECT_FALSE(content.hasScene("Gameplay"));
}

// Every launch (a test's, a benchmark's repetition) makes a new core: the archives of the one before must
// leave the content library with it, or each launch adds copies that every later read searches.
TEST(DesktopArchives, AnEndedCoreLeavesNoArchiveMounted) {
    engine::AppFolders::setProjectData(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Data");
    engine::ContentLibrary& content = engine::ContentLibrary::global();
    // A baseline rather than zero, since the library is global and may already hold sources when
    // this test starts.
    const std::size_t before = content.sourceCount();
    std::optional<std::size_t> whileLoaded;
    for (int launch = 0; launch < 3; ++launch) {
        {
            // The inner scope ends the manager and then the core before the counts below are
            // compared with the baseline.
            TestCore core(NComm::Platform::Other);
            core.setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
            services::AssetBundleManager manager(core);
            manager.setDefaults("v4k", std::nullopt, std::nullopt);
            Outcome main;
            manager.load("mainbundle", {"intro"}, {}, main.finishedCB());
            ASSERT_TRUE(pumpUntil(manager.loader, [&] { return main.finished; }));
            ASSERT_EQ(main.error, std::nullopt);
            ASSERT_TRUE(content.hasScene("Gameplay"));
            EXPECT_GT(content.sourceCount(), before);
            // In the first round whileLoaded is empty and the count is compared with itself; the
            // second and third rounds must match the first, so copies piling up from launch to
            // launch would fail here.
            EXPECT_EQ(content.sourceCount(), whileLoaded.value_or(content.sourceCount())) << launch;
            whileLoaded = content.sourceCount();
        }
        EXPECT_EQ(content.sourceCount(), before) << launch;
        EXPECT_FALSE(content.hasScene("Gameplay")) << launch;
    }
}

// In the running program the main-thread object polls the loader once per frame.
TEST(DesktopArchives, TheMainThreadObjectPollsTheLoadsEveryFrame) {
    engine::AppFolders::setProjectData(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Data");
    TestCore core(NComm::Platform::Other);
    core.setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
    services::AssetBundleManager manager(core);
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    services::ThreadBehaviour::init(&core);
    // Registers the manager for polling. The test itself never pumps the loader, so the load can
    // finish only through the frames stepped below.
    services::ThreadBehaviour::setAssetBundleLoader(&manager);
    manager.setDefaults("v2k", std::nullopt, std::nullopt);
    Outcome main;
    manager.load("mainbundle", {}, {}, main.finishedCB());
    // The frame limit turns a load that is never polled into a failed assertion instead of an
    // endless loop.
    for (int frame = 0; frame < 2000 && !main.finished; ++frame) {
        // Letting background work finish before each step keeps the frame limit from being used up
        // on waiting for the disk.
        engine::workers::waitIdle();
        driver.step();
    }
    ASSERT_TRUE(main.finished);
    ASSERT_EQ(main.error, std::nullopt);
    EXPECT_NE(main.archive->read("scenes.json")->find("\"textureScale\": 2"), std::string::npos);
    // The manager is a local, so it is deregistered before it goes out of scope; a later frame
    // would otherwise poll a destroyed object.
    services::ThreadBehaviour::setAssetBundleLoader(nullptr);
}

TEST(DesktopArchives, WithoutABuildTargetTheManifestIsNotFound) {
    engine::AppFolders::setProjectData(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Data");
    TestCore core(NComm::Platform::Other);
    // The core has no target platform here, the one setting that the other desktop tests make
    // before they load.
    AssetBundleLoader loader(core);
    Outcome outcome;
    loader.load("mainbundle", {}, {}, outcome.finishedCB());
    ASSERT_TRUE(pumpUntil(loader, [&] { return outcome.finished; }));
    EXPECT_EQ(outcome.error, "Error loading manifest bundle");
}

TEST(DesktopArchives, TheOverrideFileReplacesWhatALoadAsks) {
    ArchiveSet archives({{"main.v4k", {}, "i", {{"v", "4"}}}, {"main.v2k-de", {}, "i", {{"v", "2de"}}}});
    struct Case {
        std::string settings;
        std::string read;
    };
    // A value of 1, as text or number, switches the override on: v2k and de then select
    // "main.v2k-de", which reads "2de". With "0", with keys for another name, or with a file that
    // is empty or not JSON, the default v4k build is loaded and reads "4".
    const Case cases[] = {
        {R"({"over_Test":"1","ov_Test":"v2k","ol_Test":"de"})", "2de"},
        {R"({"over_Test":1,"ov_Test":"v2k","ol_Test":"de"})", "2de"},
        {R"({"over_Test":"0","ov_Test":"v2k","ol_Test":"de"})", "4"},
        {R"({"over_Other":"1","ov_Other":"v2k"})", "4"},
        {"not json", "4"},
        {"", "4"},
    };
    for (const Case& c : cases) {
        // The file is written before the core and loader of the case exist, so settings read by an
        // earlier case cannot carry over.
        ArchiveSet::write(archives.root / "Data" / "asset_bundle_settings.json", c.settings);
        TestCore core(NComm::Platform::Other);
        core.setEditorTargetPlatform(std::string(ArchiveSet::kTarget));
        AssetBundleLoader loader(core);
        loader.setDefaults("v4k", std::nullopt, std::nullopt);
        Outcome outcome;
        loader.load("main", {}, {}, outcome.finishedCB());
        ASSERT_TRUE(pumpUntil(loader, [&] { return outcome.finished; }));
        ASSERT_EQ(outcome.error, std::nullopt) << c.settings;
        EXPECT_EQ(outcome.archive->read("v"), c.read) << c.settings;
    }
}

}  // namespace
