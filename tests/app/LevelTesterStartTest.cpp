// The designers' start of the desktop program, headless: "--level-tester" with a list of templates opens
// the scene "LevelTester", which boots the game and goes straight into a run on that list, in order and
// over and over; a death restarts the run at once, from the list's first template.

#include "app/ArchiveFolders.h"
#include "app/GameStart.h"
#include "app/ProgramOptions.h"
#include "core/CoreFixture.h"
#include "engine/ActionMap.h"
#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/LoadError.h"
#include "engine/SceneManager.h"
#include "level/LevelTester.h"
#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/GameController.h"
#include "run/GameTestTypes.h"
#include "run/Player.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIScreenManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using game::GameState;

// Runs the level tester's start without a window: start() turns command-line arguments into
// options, then templates, then an open scene, and the tests drive frames with settle() until the
// run reaches the state they want. They judge the run by the names of its live segments, so the
// order in which templates are spawned is what gets checked. The constructor sets up types,
// content and input before any of this, and the destructor clears the objects the scene left
// behind.
class LevelTesterStartTest : public testing_support::CoreFixture {
protected:
    LevelTesterStartTest() {
        testing_support::useGameTypes();
        app::ArchiveFolders::use();
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        engine.input().setActionMap(
            engine::ActionMap::load(std::string(QUORVEL_CONTENT_DIR) + "/input/ActionMap.json"));
    }
    ~LevelTesterStartTest() override {
        // Walks a copy of the object list, so that destroying objects cannot disturb the loop. The
        // step that follows runs while the scene manager still exists, as members go only after
        // this body.
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
    }

    // The program's start with these arguments, as the desktop program makes it.
    void start(std::vector<const char*> args) {
        // The parser gets the list as a program receives it, with its name first:
        // {"--level-tester"} becomes {"quorvel", "--level-tester"}.
        args.insert(args.begin(), "quorvel");
        const app::ProgramOptions options = app::ProgramOptions::parse(args);
        // A failure here leaves only start(), not the test that called it, so the tests check the
        // tester's instance themselves.
        ASSERT_TRUE(options.levelTester);
        bridge = &useLocalBackend();
        // A bad name throws here, before the core is prepared or a scene opened.
        std::vector<game::SegmentTemplate> segments = app::levelTesterSegments(options.segments);
        app::prepareGameCore();
        app::openLevelTesterScene(scenes, std::move(segments));
    }

    // The names of the live segments, lowest first.
    static std::vector<std::string> liveSegments() {
        // Needs a live spawner, as the instance is not checked here; callers wait for it first.
        std::vector<std::string> names;
        for (const auto& segment : game::SegmentSpawner::Instance()->Segments()) {
            names.push_back(segment->gameObject().name());
        }
        return names;
    }

    engine::SceneManager scenes{engine, engine::ContentLibrary::global()};
};

TEST_F(LevelTesterStartTest, TheListPlaysInOrderOverAndOverAndADeathRestartsFromItsFirstTemplate) {
    start({"--level-tester", "segments/z4/fast_a,segments/z2/special_a"});
    game::LevelTester* tester = game::LevelTester::Instance();
    ASSERT_NE(tester, nullptr);
    ASSERT_EQ(tester->segments.size(), 2u);
    // Spawned segments carry the name of the template's root object, not its content path.
    const std::string first = tester->segments[0]->root().name;
    const std::string second = tester->segments[1]->root().name;
    // With equal names the order check below would prove nothing.
    ASSERT_NE(first, second);

    // Straight into a run: no landing screen, no tap.
    ASSERT_TRUE(settle(
        [] {
            const game::GameController* run = game::GameController::Instance();
            return run != nullptr && run->gameState() == GameState::Gameplay;
        },
        1200));
    game::SegmentSpawner* spawner = game::SegmentSpawner::Instance();
    ASSERT_NE(spawner, nullptr);
    // Five segments make two full rounds and the start of a third, so the list has to wrap twice.
    while (spawner->Segments().size() < 5) {
        spawner->SpawnSegment();
    }
    EXPECT_EQ(liveSegments(), (std::vector<std::string>{first, second, first, second, first}));

    // A death mid-list: no game-over screen, the run starts again and the list with it.
    game::UIScreenManager* screens = game::UIScreenManager::Instance();
    ASSERT_NE(screens, nullptr);
    // The fifth segment was the first template, so a list that merely carried on would give the
    // second one next.
    game::Player::Instance()->Die();
    const game::GameController* run = game::GameController::Instance();
    bool overScreen = false;
    auto reaches = [&](GameState state) {
        return settle(
            [&] {
                // Remembered across both waits, so a screen that opens briefly and closes again
                // still counts.
                overScreen = overScreen || screens->IsScreenOpen(screens->Screens.GameOverScreen);
                return run->gameState() == state;
            },
            600);
    };
    // Game over has to be seen first: the state may still be Gameplay just after the death, and
    // the next wait would then pass on the old run.
    ASSERT_TRUE(reaches(GameState::GameOver));
    ASSERT_TRUE(reaches(GameState::Gameplay));
    EXPECT_FALSE(overScreen);
    const std::vector<std::string> again = liveSegments();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), first);
}

TEST_F(LevelTesterStartTest, WithoutAListTheScenesOwnTemplatesPlay) {
    start({"--level-tester"});
    const game::LevelTester* tester = game::LevelTester::Instance();
    ASSERT_NE(tester, nullptr);
    ASSERT_FALSE(tester->segments.empty());
    EXPECT_EQ(tester->segments.front()->name(), "segments/z2/fast_a");
    ASSERT_TRUE(settle(
        [] {
            // The spawner may not exist in the first frames, hence the null check.
            return game::SegmentSpawner::Instance() != nullptr &&
                   !game::SegmentSpawner::Instance()->Segments().empty();
        },
        1200));
    EXPECT_EQ(liveSegments().front(), tester->segments.front()->root().name);
}

TEST_F(LevelTesterStartTest, ANameThatIsNoSegmentTemplateStopsTheStart) {
    EXPECT_THROW((void)app::levelTesterSegments({"segments/z4/no_such_segment"}), engine::LoadError);
    // One valid entry does not save the list: the second one is refused for its kind, with a
    // different exception from that for a missing name.
    EXPECT_THROW((void)app::levelTesterSegments({"segments/z4/fast_a", "obstacles/closing_wall"}),
                 std::invalid_argument);
}

}  // namespace
