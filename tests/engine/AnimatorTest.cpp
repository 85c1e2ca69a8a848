/*
 * Runs an Animator on a small ship and checks its parameters, transitions, clips and behaviour
 * callbacks. The fixture builds a Ship with a Hull child and a controller with an idle, a dash and
 * a spin state. Tests then set parameters or call play, step the headless driver, and look at the
 * current state, the hull and the recorded callbacks. One Recorder is shared by the states and the
 * machine, so its single list also shows the order between them. The last test builds a similar
 * ship from JSON records.
 */
#include "engine/content/ContentTestTypes.h"
#include "support/LogCapture.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/SpriteRenderer.h"
#include "engine/Template.h"
#include "engine/Transform.h"

#include <gtest/gtest.h>

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorStateInfo;
using engine::Curve;
using engine::GameObject;
using Mode = AnimatorController::Condition::Mode;

// Writes what it hears as "event:state".
class Recorder : public engine::StateMachineBehaviour {
public:
    std::vector<std::string> heard;
    void onStateEnter(Animator&, const AnimatorStateInfo& s) override { heard.push_back("enter:" + s.name); }
    void onStateExit(Animator&, const AnimatorStateInfo& s) override { heard.push_back("exit:" + s.name); }
    void onStateMachineEnter(Animator&, const std::string& m) override {
        heard.push_back("machine-enter:" + m);
    }
    void onStateMachineExit(Animator&, const std::string& m) override {
        heard.push_back("machine-exit:" + m);
    }
};

// Slows the animator down over its state, and picks one of two spins on entering the machine.
class SlowDown : public engine::StateMachineBehaviour {
public:
    // The parameter defaults to 0, so reading 1 afterwards proves that this callback ran.
    void onStateMachineEnter(Animator& animator, const std::string&) override {
        animator.setInteger("FullSpinAnimationIndex", 1);
    }
    void onStateUpdate(Animator& animator, const AnimatorStateInfo& s) override {
        // Speed falls in a straight line from 1 at the start of the state to 0.25 at its end: at
        // normalizedTime 0.5 it is 1 - 0.75 * 0.5 = 0.625. The clamp keeps it within those two
        // values if the time runs past 1.
        animator.setSpeed(1.0f + (0.25f - 1.0f) * std::clamp(s.normalizedTime, 0.0f, 1.0f));
    }
    // The speed belongs to the animator and not to the state, so without this reset the next state
    // would go on at the slowed speed.
    void onStateExit(Animator& animator, const AnimatorStateInfo&) override { animator.setSpeed(1.0f); }
};

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        ship_ = &GameObject::create("Ship");
        auto& hull = GameObject::create("Hull");
        // The clip tracks name their target by the path "Hull", so the hull has to be a child of
        // the object that carries the animator.
        hull.transform().setParent(&ship_->transform());
        hullRenderer_ = &hull.addComponent<engine::SpriteRenderer>();
        animator_ = &ship_->addComponent<Animator>();

        // Over half a second the hull's Y scale goes from 1 to 1.5 and its alpha from 1 to 0.5.
        // Both therefore change by 1 per second, which makes the expected values easy to work out.
        auto stretch = std::make_shared<AnimationClip>();
        stretch->name = "Stretch";
        stretch->length = 0.5f;
        stretch->tracks.push_back(
            {"Hull", AnimationClip::Property::ScaleY, Curve::linear(0.0f, 1.0f, 0.5f, 1.5f)});
        stretch->tracks.push_back(
            {"Hull", AnimationClip::Property::ColorA, Curve::linear(0.0f, 1.0f, 0.5f, 0.5f)});
        auto spin = std::make_shared<AnimationClip>();
        spin->name = "Spin";
        spin->length = 1.0f;
        spin->tracks.push_back(
            {"Hull", AnimationClip::Property::RotationY, Curve::linear(0.0f, 0.0f, 1.0f, 360.0f)});

        controller_ = std::make_shared<AnimatorController>();
        // The default is a number for each parameter type: 1.0f makes the Bool start as true.
        controller_->parameters = {{"NormDashingAmount", AnimatorController::ParameterType::Float, 0.0f},
                                   {"FullSpinAnimationIndex", AnimatorController::ParameterType::Int, 0.0f},
                                   {"IsPortrait", AnimatorController::ParameterType::Bool, 1.0f}};
        // Idle comes first and is the state the animator starts in. It has no clip. The second
        // field names the machine a state belongs to, so SpinLeft alone sits inside FullSpin.
        controller_->states = {{"Idle", "", nullptr, 1.0f, {recorder_}},
                               {"Dash", "", stretch, 1.0f, {recorder_}},
                               {"SpinLeft", "FullSpin", spin, 1.0f, {recorder_}}};
        // The recorder is also attached to SpinLeft itself, so entering that state is heard twice.
        controller_->machineBehaviours["FullSpin"] = {recorder_, slowDown_};
        // The last field is the exit time. With -1 the conditions alone decide, while SpinLeft has
        // no conditions and leaves once its clip has played through, at 1.
        controller_->transitions = {{"Idle", "Dash", {{"NormDashingAmount", Mode::Greater, 0.1f}}, -1.0f},
                                    {"Dash", "Idle", {{"NormDashingAmount", Mode::Less, 0.1f}}, -1.0f},
                                    {"SpinLeft", "Idle", {}, 1.0f}};
        // This comes last because setting the controller enters the default state at once, and
        // that already calls the recorder.
        animator_->setController(controller_);
    }

    // The engine is declared first, so it exists before the driver that refers to it and before
    // the constructor body creates objects, and it is destroyed after the other members.
    engine::Engine engine_;
    engine::HeadlessDriver driver_{engine_};
    GameObject* ship_ = nullptr;
    engine::SpriteRenderer* hullRenderer_ = nullptr;
    Animator* animator_ = nullptr;
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
    std::shared_ptr<SlowDown> slowDown_ = std::make_shared<SlowDown>();
    std::shared_ptr<AnimatorController> controller_;
};

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndAreReachedByNameOrId) {
    EXPECT_TRUE(animator_->isInitialized());
    EXPECT_TRUE(animator_->getBool("IsPortrait"));
    const int isPortrait = Animator::stringToHash("IsPortrait");
    animator_->setBool(isPortrait, false);
    EXPECT_FALSE(animator_->getBool("IsPortrait"));
    animator_->setInteger("FullSpinAnimationIndex", 1);
    EXPECT_EQ(animator_->getInteger(Animator::stringToHash("FullSpinAnimationIndex")), 1);
    testing_support::LogCapture log;
    // Setting an unknown parameter is no error: two calls leave one warning, and reading it back
    // gives 0 instead of the value set.
    animator_->setFloat("cRotation", 1.0f);
    animator_->setFloat("cRotation", -1.0f);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "no parameter cRotation"), 1) << "warned once";
    EXPECT_EQ(animator_->getFloat("cRotation"), 0.0f);
}

TEST_F(AnimatorTest, TransitionsFollowConditionsAndClipsMoveTheObjects) {
    EXPECT_EQ(recorder_->heard, std::vector<std::string>{"enter:Idle"}) << "the default state, at once";
    recorder_->heard.clear();
    driver_.step();
    EXPECT_TRUE(animator_->currentState().isName("Idle"));
    animator_->setFloat("NormDashingAmount", 0.8f);
    driver_.step(15);  // a quarter second into the half-second clip
    EXPECT_TRUE(animator_->currentState().isName("Dash"));
    auto& hull = hullRenderer_->transform();
    // Fifteen steps should give 1 + 0.25 = 1.25. One step changes the scale by about 0.017, so the
    // tolerance allows for a start that is one frame off.
    EXPECT_NEAR(hull.localScale().y, 1.25f, 0.03f);
    EXPECT_NEAR(hullRenderer_->color().a, 0.75f, 0.03f);
    // The total is now 45 steps, or 0.75 seconds, which is past the end of the half-second clip.
    driver_.step(30);
    EXPECT_NEAR(hull.localScale().y, 1.5f, 1e-4f) << "a clip that does not loop holds its end";
    animator_->setFloat("NormDashingAmount", 0.0f);
    driver_.step();
    EXPECT_TRUE(animator_->currentState().isName("Idle"));
    EXPECT_EQ(recorder_->heard,
              (std::vector<std::string>{"exit:Idle", "enter:Dash", "exit:Dash", "enter:Idle"}));
}

TEST_F(AnimatorTest, PlayByNameMachinesAndExitTime) {
    // Drops the "enter:Idle" that the fixture's setController already recorded.
    recorder_->heard.clear();
    // The switch happens inside the call, without a step. The old state is left first, then the
    // machine is entered, then the state.
    animator_->play("SpinLeft");
    EXPECT_EQ(recorder_->heard, (std::vector<std::string>{"exit:Idle", "machine-enter:FullSpin",
                                                          "enter:SpinLeft", "enter:SpinLeft"}))
        << "the state's own behaviour and the machine's both hear it";
    EXPECT_EQ(animator_->getInteger("FullSpinAnimationIndex"), 1);
    driver_.step(30);
    EXPECT_LT(animator_->speed(), 1.0f) << "slowing down through the spin";
    const float turned = hullRenderer_->transform().localEulerAngles().y;
    // In half a second, full speed would turn the hull 180 degrees and quarter speed 45. The
    // falling speed lands between the two.
    EXPECT_GT(turned, 90.0f);
    // Slowing from 1 to 0.25 stretches the one-second spin to about 1.85 seconds (ln 4 / 0.75), so
    // three seconds cover it and the change back to Idle.
    driver_.runFor(3.0);
    EXPECT_TRUE(animator_->currentState().isName("Idle")) << "left once the clip played through";
    EXPECT_EQ(animator_->speed(), 1.0f);
    EXPECT_EQ(recorder_->heard.back(), "enter:Idle");
    testing_support::LogCapture log;
    animator_->play("Nowhere");
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "no state \"Nowhere\""), 1);
    EXPECT_TRUE(animator_->currentState().isName("Idle"));
}

}  // namespace

namespace contenttest {
namespace {

// A ship template whose animator comes from content: controller and clip records by name.
TEST(AnimatorContent, ControllerAndClipLoadFromContent) {
    // The records refer to each other by resource name: the template names the controller, and the
    // controller names the clip.
    ContentFixture content;
    content.resource("anim/stretch", R"({"record": "AnimationClip", "length": 0.5,
      "tracks": [{"path": "Hull", "property": "ScaleY", "curve": [[0, 1, 1, 1], [0.5, 1.5, 1, 1]]}]})");
    content.resource("anim/ship", R"({"record": "AnimatorController",
      "parameters": [{"name": "NormDashingAmount", "type": "Float"}, {"name": "IsPortrait", "type": "Bool", "default": 1}],
      "states": [{"name": "Idle"}, {"name": "Dash", "clip": "anim/stretch"}],
      "transitions": [{"from": "Idle", "to": "Dash",
                       "conditions": [{"parameter": "NormDashingAmount", "mode": "Greater", "threshold": 0.1}]}]})");
    content.resource("ship",
                     R"({"name": "Ship", "components": [{"type": "Animator", "controller": "anim/ship"}],
      "children": [{"name": "Hull"}]})");
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    GameObject& ship =
        content.library->loadTemplate("ship")->instantiate(glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    auto* animator = ship.getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->getBool("IsPortrait"));
    animator->setFloat("NormDashingAmount", 1.0f);
    // Sixty steps make one second, well past the half-second clip, so the scale has settled at its
    // end value.
    driver.step(60);
    EXPECT_TRUE(animator->currentState().isName("Dash"));
    EXPECT_NEAR(ship.transform().find("Hull")->localScale().y, 1.5f, 1e-4f);

    content.resource(
        "anim/broken",
        R"({"record": "AnimatorController", "states": [{"name": "Idle", "clip": "anim/none"}]})");
    // A clip name that leads nowhere is reported when the controller is loaded, not later when the
    // state would play.
    EXPECT_THROW((void)content.library->loadRecord<AnimatorController>("anim/broken"), engine::LoadError);
}

}  // namespace
}  // namespace contenttest
