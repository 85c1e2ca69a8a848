/*
 * Follows content from JSON text to live objects: templates are loaded by name, instantiated, and
 * their components, references and nested templates inspected. The turret, spark and falcon files
 * written by the fixture are the common ground, and single tests add variants, broken files or
 * properties to them. Broken content is checked by its full error text, so the wording and the
 * path within the file are part of what is kept. The last groups cover execution order, weak
 * handles and background loading, where results depend on when the driver steps a frame.
 */
#include "engine/ContentLibrary.h"
#include "engine/ExecutionOrder.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/content/ContentTestTypes.h"
#include "support/StepUntil.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include <cmath>

namespace contenttest {
namespace {

using engine::ContentLibrary;
using engine::GameObject;
using engine::LoadError;

// Five objects in all: Turret, Barrel, Muzzle, Hidden and the nested Flash. target and tip name
// Barrel/Muzzle by a path relative to the root, although the text describes that object only
// further down. Many expectations below use these numbers, so a change here reaches several tests.
constexpr const char* kTurret = R"({
  "name": "Turret", "tag": "Obstacle", "layer": 3,
  "transform": {"position": [1, 2], "rotation": 90, "scale": 2},
  "components": [{
    "type": "Spinner", "speed": 45, "turns": 7, "clockwise": false, "label": "turret",
    "offset": [0.5, -0.5], "axis": [0, 1, 0], "tint": "#FF000080",
    "ramp": {"keys": [[0, 0], [1, 10, 10, 10]]},
    "glow": {"colours": [[0, "#000000"], [1, "#FFFFFF"]], "alphas": [[0, 1]]},
    "mode": "PingPong", "spark": "spark", "ship": "falcon",
    "target": "Barrel/Muzzle", "tip": "Barrel/Muzzle",
    "steps": [1, 2.5], "scores": {"a": 1, "b": 2}
  }],
  "children": [
    {"name": "Barrel", "children": [{"name": "Muzzle", "components": [{"type": "Tip", "length": 3}]}]},
    {"name": "Hidden", "active": false},
    {"template": "spark", "name": "Flash", "transform": {"position": [0, 4]}}
  ]
})";

// Its own length of 0.25 differs from both Tip's default of 1 and Muzzle's 3, so a test can tell
// where a value came from.
constexpr const char* kSpark = R"({"name": "Spark", "components": [{"type": "Tip", "length": 0.25}]})";
// The first zone leaves out speed on purpose, to show that a missing member of a structure keeps
// the default 1.
constexpr const char* kFalcon = R"({"record": "ShipRecord", "title": "Falcon", "speed": 6,
  "zones": [{"from": 0, "to": 5}, {"from": 5, "to": 9, "speed": 2}]})";

// Writes the files but loads nothing. The turret refers to spark and falcon by name, and all three
// files are there before a test body starts, so the order of writing does not matter.
class TemplateTest : public ::testing::Test, public ContentFixture {
protected:
    TemplateTest() {
        resource("turret", kTurret);
        resource("spark", kSpark);
        resource("falcon", kFalcon);
    }
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

TEST_F(TemplateTest, InstanceCarriesEveryFieldAndItsOwnObjectReferences) {
    const auto turret = library->loadTemplate("turret");
    EXPECT_EQ(turret->objectCount(), 5u);
    // The position and rotation passed in replace those of the template's root, so the file's [1,
    // 2] and 90 degrees do not show, while its scale of 2 stays. The quaternion takes w first, so
    // this one is the identity.
    GameObject& a = turret->instantiate(glm::vec3(10, 0, 0), glm::quat(1, 0, 0, 0));
    GameObject& b = engine::instantiate(*turret, glm::vec3(-10, 0, 0), glm::quat(1, 0, 0, 0));

    EXPECT_EQ(a.name(), "Turret");
    EXPECT_EQ(a.tag(), "Obstacle");
    EXPECT_EQ(a.layer(), 3);
    EXPECT_EQ(a.transform().position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(a.transform().localScale(), glm::vec3(2, 2, 2));
    EXPECT_FALSE(a.transform().find("Hidden")->gameObject().activeSelf());

    auto* spinner = a.getComponent<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->speed, 45.0f);
    EXPECT_EQ(spinner->speedAtAwake, 45.0f);  // awake ran after the fields were set
    EXPECT_EQ(spinner->turns, 7);
    EXPECT_FALSE(spinner->clockwise);
    EXPECT_EQ(spinner->label, "turret");
    EXPECT_EQ(spinner->offset, glm::vec2(0.5f, -0.5f));
    EXPECT_EQ(spinner->axis, glm::vec3(0, 1, 0));
    // The last two hex digits are the alpha: 80 is 128, giving 128/255, about 0.502.
    EXPECT_NEAR(spinner->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(spinner->ramp.evaluate(1.0f), 10.0f);
    // Halfway between black at 0 and white at 1, each channel is 0.5.
    EXPECT_FLOAT_EQ(spinner->glow.evaluate(0.5f).r, 0.5f);
    EXPECT_EQ(spinner->mode, SpinMode::PingPong);
    // Compares pointers: the field holds the very template the library hands out for that name.
    EXPECT_EQ(spinner->spark, library->loadTemplate("spark"));
    ASSERT_NE(spinner->ship, nullptr);
    EXPECT_EQ(spinner->ship->title, "Falcon");
    ASSERT_EQ(spinner->ship->zones.size(), 2u);
    EXPECT_EQ(spinner->ship->zones[1].speed, 2.0f);
    EXPECT_EQ(spinner->ship->zones[0].speed, 1.0f);  // a structure's default
    EXPECT_EQ(spinner->steps, (std::vector<float>{1.0f, 2.5f}));
    EXPECT_EQ(spinner->scores.at("b"), 2);

    GameObject& muzzle = a.transform().find("Barrel/Muzzle")->gameObject();
    EXPECT_EQ(spinner->target.get(), &muzzle);
    // References are resolved before awake as well, so a component may follow them there.
    EXPECT_EQ(spinner->targetAtAwake, &muzzle);
    EXPECT_EQ(spinner->tip.get(), muzzle.getComponent<Tip>());
    EXPECT_EQ(spinner->tip.get()->length, 3.0f);
    // The second copy points at its own muzzle.
    EXPECT_EQ(b.getComponent<Spinner>()->target.get(), &b.transform().find("Barrel/Muzzle")->gameObject());

    // The nested template instance takes its overrides and keeps its components.
    GameObject& flash = a.transform().find("Flash")->gameObject();
    EXPECT_EQ(flash.transform().localPosition(), glm::vec3(0, 4, 0));
    EXPECT_EQ(flash.getComponent<Tip>()->length, 0.25f);
}

// Two different templates name the same record and receive one object, whereas fields a file
// leaves out take the values of a newly made component.
TEST_F(TemplateTest, RecordsAreSharedAndFieldsDefaultToAFreshObject) {
    // This root has no name and sets nothing but ship, so speed, label and target show the
    // defaults.
    resource("other", R"({"components": [{"type": "Spinner", "ship": "falcon"}]})");
    const auto first = library->loadTemplate("turret")->instantiate().getComponent<Spinner>();
    const auto second = library->loadTemplate("other")->instantiate().getComponent<Spinner>();
    EXPECT_EQ(first->ship.get(), second->ship.get());
    EXPECT_EQ(library->loadRecord<ShipRecord>("falcon").get(), first->ship.get());
    EXPECT_EQ(second->speed, 90.0f);
    EXPECT_EQ(second->label, "spin");
    // An object reference that the file leaves out stays null and is no error.
    EXPECT_EQ(second->target.get(), nullptr);

    const engine::TypeInfo* spinner = types.find("Spinner");
    ASSERT_NE(spinner, nullptr);
    // The registry reports defaults as engine::Value: a float field appears as a number, and an
    // enumeration as the registered name instead of its number.
    EXPECT_EQ(spinner->field("speed")->defaultValue(), engine::Value(90.0));
    EXPECT_EQ(spinner->field("mode")->defaultValue(), engine::Value("Loop"));
    EXPECT_EQ(spinner->field("mode")->typeName, "SpinMode");
    EXPECT_EQ(spinner->field("tip")->typeName, "Tip");
    EXPECT_EQ(spinner->field("steps")->elementKind, engine::FieldKind::Float);
}

TEST_F(TemplateTest, InstantiatingUnderAParentKeepsTheWorldPlacement) {
    GameObject& holder = GameObject::create("Holder");
    holder.transform().setPosition({5, 5, 0});
    // The position and rotation are given in world space. With the holder at (5, 5, 0), neither
    // turned nor scaled, a copy placed at (6, 5, 0) must end up with the local position (1, 0, 0).
    GameObject& copy = library->loadTemplate("spark")->instantiate(
        {6, 5, 0}, engine::Transform::fromEulerDegrees({0, 0, 90}), &holder.transform());
    EXPECT_EQ(copy.transform().parent(), &holder.transform());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(copy.transform().localPosition(), glm::vec3(1, 0, 0), 1e-5f)));
    EXPECT_NEAR(copy.transform().eulerAngles().z, 90.0f, 1e-3f);
}

/* VARIANTS */

TEST_F(TemplateTest, VariantsOverrideFieldsByPathAndAddComponentsInnermostFirst) {
    // An override is addressed by object path, then component type, then field. The empty path
    // means the root. The Tip under "components" is a new component on the root, which the plain
    // turret does not have.
    resource("turret_fast", R"({"template": "turret", "name": "Fast",
      "components": [{"type": "Tip", "length": 9}],
      "overrides": {"": {"Spinner": {"speed": 90, "target": "Hidden"}},
                    "Barrel/Muzzle": {"Tip": {"length": 4}}, "Flash": {"Tip": {"length": 0.5}}}})");
    // Builds on the variant above and overrides two things on the root: speed goes 45, 90, 180
    // through the chain, and the Tip that turret_fast added goes from 9 to 10.
    resource("turret_faster", R"({"template": "turret_fast", "overrides": {"": {"Spinner": {"speed": 180},
      "Tip": {"length": 10}}}})");
    // Places the double variant and the plain turret side by side, so that an override leaking
    // into the shared turret would show up in B.
    resource("battery", R"({"children": [{"template": "turret_faster", "name": "A"},
      {"template": "turret", "name": "B"}]})");

    GameObject& fast = library->loadTemplate("turret_fast")->instantiate();
    EXPECT_EQ(fast.name(), "Fast");
    EXPECT_EQ(fast.tag(), "Obstacle");
    EXPECT_EQ(fast.transform().localScale(), glm::vec3(2, 2, 2));
    // The variant adds a component but no object, so the count stays that of the turret.
    EXPECT_EQ(library->loadTemplate("turret_fast")->objectCount(), 5u);
    const auto* spinner = fast.getComponent<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->speedAtAwake, 90.0f);  // overrides are set before awake
    EXPECT_EQ(spinner->turns, 7);             // what is not overridden stays the placed template's
    // The overriding path is looked up within the placed turret, so "Hidden" finds the turret's
    // own child.
    EXPECT_EQ(spinner->target.get(), &fast.transform().find("Hidden")->gameObject());
    // tip still leads to Muzzle, whose length the variant raised from 3 to 4.
    EXPECT_EQ(spinner->tip.get()->length, 4.0f);
    EXPECT_EQ(fast.transform().find("Flash")->gameObject().getComponent<Tip>()->length, 0.5f);
    EXPECT_EQ(fast.getComponent<Tip>()->length, 9.0f);

    // A variant of a variant, placed inside another template: the outer values win, the inner stay.
    GameObject& battery = library->loadTemplate("battery")->instantiate();
    GameObject& a = battery.transform().find("A")->gameObject();
    EXPECT_EQ(a.getComponent<Spinner>()->speed, 180.0f);
    // This target was set by the middle variant and survives the outer one. It leads to the Hidden
    // below A, not to an object of another copy.
    EXPECT_EQ(a.getComponent<Spinner>()->target.get(), &a.transform().find("Hidden")->gameObject());
    EXPECT_EQ(a.getComponent<Tip>()->length, 10.0f);
    EXPECT_EQ(a.transform().find("Barrel/Muzzle")->gameObject().getComponent<Tip>()->length, 4.0f);
    // The placed templates themselves are untouched.
    GameObject& b = battery.transform().find("B")->gameObject();
    EXPECT_EQ(b.getComponent<Spinner>()->speed, 45.0f);
    // The root Tip belongs to turret_fast alone, so the plain turret beside it has none.
    EXPECT_EQ(b.getComponent<Tip>(), nullptr);
    EXPECT_EQ(b.transform().find("Barrel/Muzzle")->gameObject().getComponent<Tip>()->length, 3.0f);

    // Two components of one type on an object cannot be told apart by an override.
    resource("two_tips", R"({"components": [{"type": "Tip"}, {"type": "Tip"}]})");
    // The template with two Tips is not the trouble by itself; the override is, because it names a
    // component only by its type. The error therefore points into this file.
    resource("two_tips_long", R"({"template": "two_tips", "overrides": {"": {"Tip": {"length": 2}}}})");
    try {
        library->loadTemplate("two_tips_long");
        // Reached only if no exception came, so a load that wrongly succeeds fails the test.
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_STREQ(
            e.what(),
            "two_tips_long.json: /overrides//Tip: the root of template two_tips has 2 Tip components, "
            "which an override cannot tell apart");
    }
}

// Both members point at string literals, which live for the whole run, so the cases can be copied
// freely.
struct BrokenCase {
    const char* file;
    const char* message;
};

// Deriving from TemplateTest gives each case the turret, spark and falcon files, which several of
// the broken texts refer to.
class BrokenContentTest : public TemplateTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenContentTest, NamesTheFileAndThePlace) {
    // Each case is written under the same name, since the messages contain it. The slash in the
    // name shows that the folder is kept in the message and in the template's own name.
    resource("segments/standard_a", GetParam().file);
    try {
        library->loadTemplate("segments/standard_a");
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        // Compares the entire message, so a change of wording in the loader means changing the
        // cases too.
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// The place in each message is a JSON pointer. A slash inside a key is written ~1, so
// "Barrel/Nozzle" appears as Barrel~1Nozzle, and the empty key for the root leaves two slashes in
// a row, as in /overrides//Spinner. When a reference leads to a file of the wrong kind, the
// message names that file: ship set to "spark" reports spark.json. In the last case the stray
// brace is the fourteenth character, which is column 14 counted from 1 and byte 13 counted from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContentTest,
    ::testing::Values(
        BrokenCase{
            R"({"children": [{}, {}, {"components": [{"type": "Spinner", "speed": "fast"}]}]})",
            "segments/standard_a.json: /children/2/components/0/speed: expected a number, found a text"},
        BrokenCase{R"({"components": [{"type": "Sprocket"}]})",
                   "segments/standard_a.json: /components/0/type: unknown component type 'Sprocket'"},
        BrokenCase{R"({"components": [{"type": "Spinner", "sped": 1}]})",
                   "segments/standard_a.json: /components/0/sped: unknown field 'sped' of Spinner"},
        BrokenCase{R"({"components": [{"type": "Spinner", "turns": 1.5}]})",
                   "segments/standard_a.json: /components/0/turns: expected an integer, found a number"},
        BrokenCase{
            R"({"components": [{"type": "Spinner", "mode": "Spin"}]})",
            "segments/standard_a.json: /components/0/mode: unknown SpinMode 'Spin' (one of Loop, Once, "
            "PingPong)"},
        BrokenCase{R"({"components": [{"type": "Spinner", "spark": "sparks"}]})",
                   "segments/standard_a.json: /components/0/spark: no template named 'sparks'"},
        BrokenCase{R"({"components": [{"type": "Spinner", "ship": "eagle"}]})",
                   "segments/standard_a.json: /components/0/ship: no ShipRecord record named 'eagle'"},
        BrokenCase{R"({"components": [{"type": "Spinner", "target": "Barrel"}]})",
                   "segments/standard_a.json: /components/0/target: no object 'Barrel' in template "
                   "segments/standard_a"},
        BrokenCase{
            R"({"children": [{"name": "Barrel"}], "components": [{"type": "Spinner", "tip": "Barrel"}]})",
            "segments/standard_a.json: /components/0/tip: object 'Barrel' of template segments/standard_a "
            "has no Tip"},
        BrokenCase{R"({"components": [{"type": "Spinner", "steps": [1, "x"]}]})",
                   "segments/standard_a.json: /components/0/steps/1: expected a number, found a text"},
        BrokenCase{R"({"components": [{"type": "Spinner", "ship": "spark"}]})",
                   "spark.json: /record: a record file names its type in \"record\""},
        BrokenCase{R"({"children": [{"template": "segments/standard_a"}]})",
                   "segments/standard_a.json: /children/0/template: template 'segments/standard_a' contains "
                   "itself"},
        BrokenCase{
            R"({"transform": {"position": [1]}})",
            "segments/standard_a.json: /transform/position: expected a list of 2 or 3 numbers, found a "
            "list"},
        BrokenCase{
            R"({"colour": 1})",
            "segments/standard_a.json: /colour: unknown member 'colour' of an object (name, tag, layer, "
            "active, transform, components, children, template)"},
        BrokenCase{
            R"({"children": [{"template": "turret", "overrides": {"Barrel/Nozzle": {"Tip": {}}}}]})",
            "segments/standard_a.json: /children/0/overrides/Barrel~1Nozzle: no object 'Barrel/Nozzle' in "
            "template turret"},
        BrokenCase{R"({"template": "turret", "overrides": {"": {"Spinner": {"sped": 1}}}})",
                   "segments/standard_a.json: /overrides//Spinner/sped: unknown field 'sped' of Spinner"},
        BrokenCase{
            R"({"template": "turret", "overrides": {"Barrel/Muzzle": {"Tip": {"length": "long"}}}})",
            "segments/standard_a.json: /overrides/Barrel~1Muzzle/Tip/length: expected a number, found a "
            "text"},
        BrokenCase{
            R"({"template": "turret", "overrides": {"Hidden": {"Tip": {}}}})",
            "segments/standard_a.json: /overrides/Hidden/Tip: object 'Hidden' of template turret has no "
            "Tip"},
        BrokenCase{
            R"({"template": "turret", "overrides": {"": {"Spinner": {"target": "Nowhere"}}}})",
            "segments/standard_a.json: /overrides//Spinner/target: no object 'Nowhere' in template turret"},
        BrokenCase{
            R"({"template": "turret", "components": [{"type": "Spinner", "tip": "Hidden"}]})",
            "segments/standard_a.json: /components/0/tip: object 'Hidden' of template turret has no Tip"},
        BrokenCase{R"({"overrides": {}})",
                   "segments/standard_a.json: /overrides: only a placement of a template takes overrides"},
        BrokenCase{
            R"({"template": "turret", "tag": "Wall"})",
            "segments/standard_a.json: /tag: an instance of a template takes only a name, an active flag, "
            "a transform, added components and overrides"},
        BrokenCase{R"({"name": "x",})",
                   "segments/standard_a.json: parse error at line 1, column 14: syntax error while parsing "
                   "object key - unexpected '}'; expected string literal (at byte 13 of 14)"}));

TEST_F(TemplateTest, AMissingFileAndAFailedReadLeaveNothingBehind) {
    EXPECT_THROW(library->loadTemplate("nowhere"), LoadError);
    // A name that climbs out with ".." ends in the same kind of error as a missing one.
    EXPECT_THROW(library->loadTemplate("../turret"), LoadError);
    resource("bad", R"({"components": [{"type": "Spinner", "speed": "x"}]})");
    EXPECT_THROW(library->loadTemplate("bad"), LoadError);
    // Rewrites the file under the same name. The load below succeeds only if the failed attempt
    // was not remembered.
    resource("bad", R"({"components": [{"type": "Spinner", "speed": 1}]})");
    EXPECT_EQ(library->loadTemplate("bad")->instantiate().getComponent<Spinner>()->speed, 1.0f);
}

/* EXECUTION ORDER AND HANDLES */

std::vector<std::string>* gSteps = nullptr;

// Each Order makes a separate type, which is needed because execution order is set per type. The
// number has no effect by itself: ExecutionOrder::set must be called with it, and Step<0> goes
// without.
template <int Order>
class Step final : public engine::Component {
public:
    std::string label;
    // Appends to the vector behind gSteps, so a test must point gSteps at one before it steps the
    // driver.
    void update() override { gSteps->push_back("u" + label); }
    void lateUpdate() override { gSteps->push_back("l" + label); }
};

TEST_F(TemplateTest, ExecutionOrderRunsTheDeclaredSequence) {
    std::vector<std::string> steps;
    gSteps = &steps;
    engine::ExecutionOrder::set<Step<40>>(40);
    engine::ExecutionOrder::set<Step<10>>(10);
    engine::ExecutionOrder::set<Step<-5>>(-5);
    // The objects are created in the order camera, plain, ship, input, which differs from the
    // expected order, so creation order alone cannot produce the result.
    GameObject::create("camera").addComponent<Step<40>>().label = "camera";
    GameObject::create("plain").addComponent<Step<0>>().label = "plain";
    GameObject::create("ship").addComponent<Step<10>>().label = "ship";
    GameObject::create("input").addComponent<Step<-5>>().label = "input";
    driver.step();
    // Lower numbers run first: -5, the unset 0, 10, 40. Every update runs before the first
    // lateUpdate, which then follows the same order.
    EXPECT_EQ(steps, (std::vector<std::string>{"uinput", "uplain", "uship", "ucamera", "linput", "lplain",
                                               "lship", "lcamera"}));
    // The order is set through static calls on the type, not on this test's engine, so it is put
    // back to 0 to keep it from reaching later tests.
    engine::ExecutionOrder::set<Step<40>>(0);
    engine::ExecutionOrder::set<Step<10>>(0);
    engine::ExecutionOrder::set<Step<-5>>(0);
    // The vector is local to this test. Its components still exist here, so no frame may be
    // stepped after this line.
    gSteps = nullptr;
}

TEST_F(TemplateTest, WeakHandlesReportGoneOnceDestroyed) {
    GameObject& copy = library->loadTemplate("turret")->instantiate();
    engine::WeakObject object(copy);
    engine::WeakComponent<Spinner> spinner(copy.getComponent<Spinner>());
    EXPECT_EQ(object.get(), &copy);
    EXPECT_EQ(spinner.get(), copy.getComponent<Spinner>());
    // Copies the reference while the component is alive. It leads to Muzzle, a child of the copy,
    // and so shows later that destroying the root takes the children with it.
    const auto target = spinner->target;
    GameObject::destroy(copy);
    EXPECT_TRUE(object.gone());  // marked: gone at once, although freed only at the end of the frame
    EXPECT_TRUE(spinner.gone());
    driver.step();
    EXPECT_TRUE(object.gone());
    EXPECT_TRUE(target.object.gone());
    GameObject& next = GameObject::create("next");  // may take the freed slot
    // The handle must not come to mean a different object that happens to be made afterwards.
    EXPECT_NE(object.get(), &next);
}

}  // namespace
}  // namespace contenttest

namespace contenttest {
namespace {

// Contrasts a value the setter accepts with one it refuses; the refused one must not leave a
// half-built object tree in the engine.
TEST_F(TemplateTest, PropertiesGoThroughTheirSetterAndARefusedValueLeavesNothing) {
    resource("gauge", R"({"components": [{"type": "Gauge", "level": 0.75, "caption": "shield"}]})");
    // The refused value sits on a child, so the failure concerns more than a lone root object.
    resource("broken_gauge",
             R"({"children": [{"name": "Dial", "components": [{"type": "Gauge", "level": -1}]}]})");
    const Gauge* gauge = library->loadTemplate("gauge")->instantiate().getComponent<Gauge>();
    EXPECT_EQ(gauge->level(), 0.75f);
    EXPECT_EQ(gauge->caption(), "shield");
    // Defaults of properties are known to the registry too, although the members behind them are
    // private.
    EXPECT_EQ(types.find("Gauge")->field("caption")->defaultValue(), engine::Value("fuel"));
    EXPECT_EQ(types.find("Gauge")->field("level")->defaultValue(), engine::Value(0.5));
    // Taken after the first gauge was created, so that object is part of the number on both sides.
    const std::size_t before = engine.objectCount();
    // A level of -1 makes setLevel throw, and its std::invalid_argument comes out unchanged
    // instead of being wrapped in a LoadError.
    EXPECT_THROW(library->loadTemplate("broken_gauge")->instantiate(), std::invalid_argument);
    // Destroyed objects are freed at the end of a frame, so one has to pass before the count is
    // compared.
    driver.step();
    EXPECT_EQ(engine.objectCount(), before);
}

TEST_F(TemplateTest, ResourcesLoadInTheBackgroundByName) {
    const auto turret = library->loadTemplateAsync("turret");
    const auto falcon = library->loadRecordAsync<ShipRecord>("falcon");
    const auto missing = library->loadTemplateAsync("nowhere");
    // Polls all three requests on each round and joins the results afterwards. Writing the calls
    // directly into the && would stop at the first unfinished one and leave the others unpolled.
    ASSERT_TRUE(testing_support::stepUntil(driver, [&] {
        const bool a = turret->isDone();
        const bool b = falcon->isDone();
        const bool c = missing->isDone();
        return a && b && c;
    }));
    // Checked before the template is used below; on failure the request's own error text is
    // printed.
    ASSERT_NE(turret->asTemplate(), nullptr) << turret->error();
    EXPECT_EQ(turret->asTemplate(), library->loadTemplate("turret"));  // one shared object
    // asRecord does not carry the record's type, so the cast depends on the request having been
    // made for ShipRecord, as it was above. The pointers match because the turret's ship and the
    // background load share one record.
    EXPECT_EQ(turret->asTemplate()->instantiate().getComponent<Spinner>()->ship.get(),
              static_cast<const ShipRecord*>(falcon->asRecord().get()));
    EXPECT_EQ(missing->asTemplate(), nullptr);
    // A missing file ends the request as done with no template and a message, without an
    // exception.
    EXPECT_EQ(missing->error(), "nowhere.json: no such content file");

    // A second request for something loaded is done at its first poll, without reading the file.
    std::filesystem::remove_all(folder);
    const auto again = library->loadTemplateAsync("turret");
    // No frame is stepped between the request and this check. With the folder gone, the result can
    // only come from what the library already holds.
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(again->asTemplate(), turret->asTemplate());
}

}  // namespace
}  // namespace contenttest
