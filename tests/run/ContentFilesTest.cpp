// Every content file of the source tree, built through the game's registry (the engine's types, the
// game's and the mini-game's) the way the game builds it: templates instantiated, records and scenes
// loaded, term tables read, English complete.

#include "core/GCore.h"
#include "engine/Art.h"
#include "engine/ContentAssets.h"
#include "engine/ContentLibrary.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Json.h"
#include "engine/SceneManager.h"
#include "engine/Terms.h"
#include "engine/Workers.h"
#include "run/GameTestTypes.h"
#include "services/bridge/NComm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

const fs::path kContent = QUORVEL_CONTENT_DIR;

// The folders the archives are packed from (builds and the shared folders they include).
std::vector<fs::path> archiveFolders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(kContent / "archives")) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

TEST(ContentFiles, EveryFileBuildsThroughTheRegistry) {
    testing_support::useContentTypes();
    // Templates draw art from the content folder, as the game does.
    engine::Art::setContentFolder(kContent);
    struct ArtFolderBack {
        ~ArtFolderBack() { engine::Art::setContentFolder("."); }
    } artFolderBack;
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    // The scenes' components reach the game core, which makes itself (and the bridge) on first use and
    // binds its main-thread queue to an object of this engine: both end with this engine, or the next
    // test of the process would find a core whose replies go to a queue no frame runs.
    struct GameCoreEnd {
        ~GameCoreEnd() {
            core::GCore::destroyInstance();
            engine::workers::waitIdle();
            services::NComm::destroyInstance();
        }
    } gameCoreEnd;
    engine::ContentLibrary library(engine::TypeRegistry::global());
    for (const fs::path& folder : archiveFolders()) {
        library.mountFolder(folder);
    }
    int templates = 0;
    int records = 0;
    int scenes = 0;
    for (const fs::path& folder : archiveFolders()) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string path = fs::relative(entry.path(), folder).generic_string();
            if (!entry.is_regular_file() || !path.ends_with(".json")) {
                continue;
            }
            SCOPED_TRACE(folder.filename().string() + "/" + path);
            EXPECT_NO_THROW(library.check(path));
            const std::string stem = path.substr(0, path.size() - 5);
            if (path.starts_with(engine::ContentLibrary::kSceneFolder)) {
                ++scenes;
                engine::SceneManager manager(engine, library);
                manager.loadScene(stem.substr(engine::ContentLibrary::kSceneFolder.size()));
                EXPECT_GT(engine.objectCount(), 0u);
                driver.step();
            } else if (path.starts_with(engine::ContentLibrary::kResourceFolder)) {
                const std::string name = stem.substr(engine::ContentLibrary::kResourceFolder.size());
                const engine::Value parsed = engine::json::parse(*engine::files::readWhole(entry.path()));
                if (parsed.asMap().contains("record")) {
                    ++records;
                } else {
                    ++templates;
                    const auto made = library.loadTemplate(name);
                    engine::GameObject& copy = made->instantiate();
                    EXPECT_EQ(copy.name(), made->root().name);
                    engine::GameObject::destroy(copy);
                    driver.step();
                }
            }
        }
    }
    // The built-in entry scene, checked without starting it (its Init starts the game core; the entry
    // scene's own tests run it in a data folder of their own).
    library.mountFolder(kContent / "startup");
    EXPECT_NO_THROW(library.check("scenes/InitialScene.json"));
    EXPECT_GE(templates, 4);
    EXPECT_GE(records, 3);
    EXPECT_GE(scenes, 2);
    EXPECT_EQ(library.loadRecord<engine::Palette>("palettes/neon")->colour("ship"),
              *engine::Colour::fromHex("#5CF2FF"));
}

TEST(ContentFiles, TermTablesReadAndEnglishHasEveryKey) {
    engine::Terms terms;
    ASSERT_NO_THROW(terms.loadFolder(kContent / "text"));
    const std::vector<std::string> languages = terms.languages();
    ASSERT_NE(std::find(languages.begin(), languages.end(), "en"), languages.end());
    for (const std::string& language : languages) {
        EXPECT_TRUE(terms.keysMissingInEnglish(language).empty()) << language;
    }
    EXPECT_EQ(terms.get("menu.play"), "Play");
}

// Every translation has every English key (a German screen shows no English), and fills the same
// placeholders and icons as the English text it stands for.
TEST(ContentFiles, EveryTranslationIsCompleteWithTheEnglishPlaceholdersAndIcons) {
    const auto marks = [](const std::string& text) {
        std::multiset<std::string> found;
        for (std::size_t at = text.find_first_of("{<"); at != std::string::npos;
             at = text.find_first_of("{<", at + 1)) {
            const std::size_t end = text.find_first_of("}>", at);
            if (end != std::string::npos) {
                found.insert(text.substr(at, end + 1 - at));
            }
        }
        return found;
    };
    const auto table = [](const std::filesystem::path& file) -> engine::Map {
        return engine::json::parse(engine::files::readWhole(file).value_or("{}")).asMap();
    };
    const engine::Map english = table(kContent / "text" / "en.json");
    int translations = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kContent / "text")) {
        if (entry.path().filename() == "en.json") {
            continue;
        }
        ++translations;
        const engine::Map translated = table(entry.path());
        for (const auto& [key, text] : english) {
            const engine::Value* found = translated.find(key);
            if (found == nullptr) {
                ADD_FAILURE() << entry.path().filename() << " lacks " << key;
                continue;
            }
            EXPECT_EQ(marks(found->asString()), marks(text.asString()))
                << entry.path().filename() << ": " << key;
        }
    }
    EXPECT_GE(translations, 1);
}

}  // namespace
