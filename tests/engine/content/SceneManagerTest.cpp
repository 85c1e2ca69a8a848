/*
 * Runs scene loading against real files in a fresh folder: single and additive loads, unloading,
 * and background loads that finish while the driver steps frames. Scenes come either from JSON
 * under scenes/ or from a function registered in code. The tests watch the outcome through object
 * lookups by name, so the names in the fixture's files must stay distinct where both scenes can be
 * loaded together. Background loads are driven by stepping until a condition holds, never by
 * waiting on a fixed frame.
 */
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/SceneManager.h"
#include "engine/content/ContentTestTypes.h"
#include "support/LogCapture.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>

namespace contenttest {
namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::SceneManager;

// The ContentFixture base is built before the members below, so the library exists when scenes
// takes a reference to it. Destruction runs the other way: scenes, driver and engine go before the
// library and its registry.
class SceneManagerTest : public ::testing::Test, public ContentFixture {
protected:
    SceneManagerTest() {
        resource("spark", R"({"name": "Spark", "components": [{"type": "Tip", "length": 2}]})");
        write("scenes/Gameplay.json", R"({
          "settings": {"background": "#101020", "gravity": [0, -4]},
          "objects": [
            {"name": "Shaft", "children": [{"name": "Wall"}]},
            {"template": "spark", "name": "Ship", "transform": {"position": [0, 3]}}
          ]})");
        write("scenes/Overlay.json", R"({"objects": [{"name": "Hud"}, {"name": "Pause"}]})");
        // Well-formed JSON with a wrong field type, so the failure comes from reading the
        // component and not from parsing.
        write("scenes/Broken.json",
              R"({"objects": [{"name": "Hud", "components": [{"type": "Tip", "length": true}]}]})");
        // This scene has no file; it exists only as a function that builds its objects.
        engine.registerScene("Menu", [] { GameObject::create("MenuRoot"); });
    }

    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    SceneManager scenes{engine, *library};
};

TEST_F(SceneManagerTest, SingleLoadReplacesWhatDoesNotSurviveAndKeepsCodeScenesWorking) {
    GameObject& keeper = GameObject::create("Keeper");
    GameObject::dontDestroyOnLoad(keeper);
    GameObject::create("Leftover");

    scenes.loadScene("Gameplay");
    // A direct single load has removed the old objects by the time it returns; no frame is stepped
    // here.
    EXPECT_EQ(GameObject::find("Leftover"), nullptr);
    EXPECT_NE(GameObject::find("Keeper"), nullptr);
    ASSERT_NE(GameObject::find("Ship"), nullptr);
    EXPECT_EQ(GameObject::find("Ship")->transform().position(), glm::vec3(0, 3, 0));
    EXPECT_EQ(GameObject::find("Ship")->getComponent<Tip>()->length, 2.0f);
    EXPECT_NE(GameObject::find("Wall"), nullptr);
    ASSERT_NE(scenes.settings("Gameplay"), nullptr);
    EXPECT_EQ(scenes.settings("Gameplay")->gravity, glm::vec2(0, -4));
    EXPECT_EQ(scenes.loadedScenes(), std::vector<std::string>{"Gameplay"});

    scenes.loadScene("Menu");  // built in code
    EXPECT_EQ(GameObject::find("Ship"), nullptr);
    EXPECT_NE(GameObject::find("MenuRoot"), nullptr);
    // Settings go with their scene: once Menu has replaced Gameplay, asking for them gives null.
    EXPECT_EQ(scenes.settings("Gameplay"), nullptr);
    EXPECT_THROW(scenes.loadScene("Nowhere"), std::invalid_argument);
    // A scene built in code is refused as an additive load, though the same name loads well on its
    // own.
    EXPECT_THROW(scenes.loadScene("Menu", LoadSceneMode::Additive), std::invalid_argument);

    // A content scene whose file went away (its archive unloaded) is not built again from memory.
    std::filesystem::remove(folder / "scenes/Gameplay.json");
    EXPECT_THROW(scenes.loadScene("Gameplay"), std::invalid_argument);
    // The failed load left the current scene standing.
    EXPECT_NE(GameObject::find("MenuRoot"), nullptr);
}

TEST_F(SceneManagerTest, AdditiveScenesLoadBesideAndUnloadAlone) {
    scenes.loadScene("Gameplay");
    scenes.loadScene("Overlay", LoadSceneMode::Additive);
    EXPECT_NE(GameObject::find("Ship"), nullptr);
    EXPECT_NE(GameObject::find("Hud"), nullptr);
    EXPECT_EQ(scenes.loadedScenes(), (std::vector<std::string>{"Gameplay", "Overlay"}));

    EXPECT_TRUE(scenes.unloadScene("Overlay"));
    // The scene counts as unloaded from the first call on, so a second call reports false even
    // before a frame has passed; the step below is what lets the objects disappear.
    EXPECT_FALSE(scenes.unloadScene("Overlay"));
    driver.step();
    EXPECT_EQ(GameObject::find("Hud"), nullptr);
    EXPECT_EQ(GameObject::find("Pause"), nullptr);
    EXPECT_NE(GameObject::find("Ship"), nullptr);

    // A single load takes the additive scenes' objects with it.
    scenes.loadScene("Overlay", LoadSceneMode::Additive);
    scenes.loadScene("Gameplay");
    EXPECT_EQ(GameObject::find("Hud"), nullptr);
    EXPECT_EQ(scenes.loadedScenes(), std::vector<std::string>{"Gameplay"});
}

TEST_F(SceneManagerTest, BackgroundLoadHoldsBelowActivationUntilAllowed) {
    GameObject::create("Leftover");
    const auto load = scenes.loadSceneAsync("Gameplay");
    // Must be set before the first step, or the scene could activate as soon as it has been read.
    load->allowSceneActivation = false;
    EXPECT_EQ(load->progress(), 0.0f);
    ASSERT_TRUE(testing_support::stepUntil(driver, [&] { return load->progress() >= 0.9f; }));
    // Further frames must change nothing: progress stays at exactly 0.9, the new objects are not
    // built and the old ones remain.
    driver.step(5);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(load->progress(), 0.9f);
    EXPECT_EQ(GameObject::find("Ship"), nullptr);
    EXPECT_NE(GameObject::find("Leftover"), nullptr);

    load->allowSceneActivation = true;
    driver.step();
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_TRUE(load->error().empty());
    EXPECT_NE(GameObject::find("Ship"), nullptr);
    EXPECT_EQ(GameObject::find("Leftover"), nullptr);  // destroyed at the end of the frame it was built in
}

TEST_F(SceneManagerTest, BackgroundLoadsActivateInTheOrderTheyWereAskedFor) {
    // The additive overlay is read first, but the single load asked before it must not wipe it out later.
    const auto gameplay = scenes.loadSceneAsync("Gameplay");
    gameplay->allowSceneActivation = false;
    const auto overlay = scenes.loadSceneAsync("Overlay", LoadSceneMode::Additive);
    ASSERT_TRUE(testing_support::stepUntil(
        driver, [&] { return gameplay->progress() >= 0.9f && overlay->progress() >= 0.9f; }));
    // The overlay has been read and may activate, yet it waits behind the held single load.
    driver.step(3);
    EXPECT_FALSE(overlay->isDone());
    EXPECT_EQ(GameObject::find("Hud"), nullptr);

    gameplay->allowSceneActivation = true;
    // Releasing the first load lets both through in turn. Gameplay clears the old scene and
    // Overlay is added after it, so Ship and Hud are both present.
    driver.step(2);
    EXPECT_TRUE(gameplay->isDone());
    EXPECT_TRUE(overlay->isDone());
    EXPECT_NE(GameObject::find("Ship"), nullptr);
    EXPECT_NE(GameObject::find("Hud"), nullptr);
}

TEST_F(SceneManagerTest, BackgroundLoadsOfCodeScenesAdditiveScenesAndBrokenFiles) {
    // The single load is asked for first, so the overlay requested next is added on top of it.
    const auto menu = scenes.loadSceneAsync("Menu");
    const auto overlay = scenes.loadSceneAsync("Overlay", LoadSceneMode::Additive);
    ASSERT_TRUE(testing_support::stepUntil(driver, [&] { return menu->isDone() && overlay->isDone(); }));
    driver.step();
    EXPECT_NE(GameObject::find("MenuRoot"), nullptr);
    EXPECT_NE(GameObject::find("Hud"), nullptr);

    // Starts capturing before the broken load is requested, so that its error message is counted.
    const testing_support::LogCapture log;
    const auto broken = scenes.loadSceneAsync("Broken");
    ASSERT_TRUE(testing_support::stepUntil(driver, [&] { return broken->isDone(); }));
    // A background load does not throw on a bad file: it becomes done and carries the message,
    // which names the file and the path of the value inside it.
    EXPECT_EQ(broken->error(),
              "Broken.json: /objects/0/components/0/length: expected a number, found a bool");
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Broken.json"), 1);
    EXPECT_NE(GameObject::find("MenuRoot"), nullptr);  // nothing was replaced

    const auto missing = scenes.loadSceneAsync("Nowhere");
    ASSERT_TRUE(testing_support::stepUntil(driver, [&] { return missing->isDone(); }));
    // The same unknown name throws from loadScene; here it is reported through error.
    EXPECT_EQ(missing->error(), "Unknown scene: Nowhere");
}

}  // namespace
}  // namespace contenttest
