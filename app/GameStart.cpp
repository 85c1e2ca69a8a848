#include "app/GameStart.h"

#include "app/ArchiveFolders.h"
#include "core/GCore.h"
#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "level/LevelTester.h"
#include "level/SegmentBase.h"
#include "minigame/MiniGameTypes.h"
#include "run/GameTypes.h"
#include "services/bridge/NComm.h"

#include <filesystem>
#include <set>
#include <stdexcept>

namespace app {

namespace {

// Each folder is mounted once however often the program (or a test) opens a scene.
void mountOnce(const std::filesystem::path& folder) {
    static std::set<std::filesystem::path> mounted;
    if (mounted.insert(folder).second) {
        engine::ContentLibrary::global().mountFolder(folder);
    }
}

void mountLevelContent() {
    const std::filesystem::path archives = std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives";
    mountOnce(archives / "prefabs");
    mountOnce(archives / "mainbundle");
}

// A template the spawner can play: its root holds a segment. Checked on a copy under an inactive holder,
// so nothing of it wakes.
bool holdsSegment(const engine::Template& segment) {
    engine::GameObject& holder = engine::GameObject::create("LevelTesterCheck");
    holder.setActive(false);
    const bool found = segment.instantiate(&holder.transform()).getComponent<game::SegmentBase>() != nullptr;
    engine::GameObject::destroy(holder);
    return found;
}

}  // namespace

void registerContentTypes(engine::TypeRegistry& types) {
    game::registerGameTypes(types);
    skarnet::registerMiniGameTypes(types);
}

void prepareGameCore() {
    core::GCore& core = core::GCore::get();
    // The local backend has no receiver object of its own; the desktop program adds one so that HTTP
    // requests (web service, downloads) can run.
    services::NComm::getInstance()->initNativeCoreBehaviourListener();
    // Archives are read from the development layout the build writes for this target.
    core.setEditorTargetPlatform(ArchiveFolders::target());
}

void openEntryScene(engine::SceneManager& scenes) {
    mountOnce(std::filesystem::path(QUORVEL_STARTUP_CONTENT));
    scenes.loadScene("InitialScene");
}

std::vector<game::SegmentTemplate> levelTesterSegments(const std::vector<std::string>& names) {
    mountLevelContent();
    std::vector<game::SegmentTemplate> segments;
    for (const std::string& name : names) {
        segments.push_back(engine::ContentLibrary::global().loadTemplate(name));
        if (!holdsSegment(*segments.back())) {
            throw std::invalid_argument("\"" + name + "\" is no segment template");
        }
    }
    return segments;
}

void openLevelTesterScene(engine::SceneManager& scenes, std::vector<game::SegmentTemplate> segments) {
    mountLevelContent();
    mountOnce(std::filesystem::path(QUORVEL_STARTUP_CONTENT));
    scenes.loadScene("LevelTester");
    game::LevelTester* tester = game::LevelTester::Instance();
    if (tester == nullptr) {
        throw std::logic_error("the scene \"LevelTester\" holds no level tester");
    }
    // Before the tester's first frame, which boots the game on its list.
    if (!segments.empty()) {
        tester->segments = std::move(segments);
    }
}

void endGameCore() {
    core::GCore::destroyInstance();
}

}  // namespace app
