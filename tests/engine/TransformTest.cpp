/*
 * Checks how a transform turns local position, rotation and scale into world values and back, and
 * how reparenting, path lookup and activity follow the hierarchy. The scene tests build a small
 * chain of objects on EngineFixture, change a link and read the result further down. The second
 * argument of setParent decides what survives a move: false keeps the local values, leaving it out
 * keeps the world values. The Euler tests need no scene, since the conversions are static
 * functions.
 */
#include "Probe.h"

#include <glm/gtc/quaternion.hpp>

#include <stdexcept>

namespace {

using engine::GameObject;
using engine::Transform;
using enginetest::EngineFixture;

void expectNear(glm::vec3 actual, glm::vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class TransformTest : public EngineFixture {
public:
    // These initialisers run after the EngineFixture base is constructed. The object names matter
    // to the test that looks children up by path.
    Transform& parent = GameObject::create("parent").transform();
    Transform& child = GameObject::create("child").transform();
};

struct WorldCase {
    const char* name;
    glm::vec3 parentPosition;
    glm::vec3 parentEuler;
    glm::vec3 parentScale;
    glm::vec3 childLocal;
    glm::vec3 childWorld;
};

// childWorld is childLocal scaled, then rotated, then translated. In the last row (1, 0, 0)
// becomes (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
const WorldCase kWorldCases[] = {
    {"TranslatedParent", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 2, 3}},
    {"ScaledParentScalesTheOffset", {0, 0, 0}, {0, 0, 0}, {2, 3, 1}, {1, 1, 0}, {2, 3, 0}},
    {"QuarterTurnAboutZ", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
    {"HalfTurnAboutUpMirrorsLeftAndRight", {0, 0, 0}, {0, 180, 0}, {1, 1, 1}, {1, 2, 0}, {-1, 2, 0}},
    {"ScaleThenRotateThenTranslate", {10, 0, 0}, {0, 0, 90}, {2, 2, 2}, {1, 0, 0}, {10, 2, 0}},
};

class TransformWorld : public testing::TestWithParam<WorldCase> {};

// The parameterised tests have TransformWorld as their fixture, so they build this scene as a
// local object. TestBody is pure virtual in testing::Test and needs a body before the type can be
// instantiated. gtest does not drive such an object: its constructors and destructors run, but not
// SetUp or TearDown.
struct TransformScene : TransformTest {
    void TestBody() override {}
};

TEST_P(TransformWorld, ChildWorldPositionComesFromTheParentsTrs) {
    const WorldCase& c = GetParam();
    TransformScene t;
    t.parent.setPosition(c.parentPosition);
    t.parent.setLocalEulerAngles(c.parentEuler);
    t.parent.setLocalScale(c.parentScale);
    t.child.setParent(&t.parent, false);
    t.child.setLocalPosition(c.childLocal);
    expectNear(t.child.position(), c.childWorld, "world from local");
    // Moved by one along z so that the setter has to work out a new local position; writing the
    // same point back could pass without any work.
    t.child.setPosition(c.childWorld + glm::vec3(0, 0, 1));
    expectNear(t.child.position(), c.childWorld + glm::vec3(0, 0, 1), "local from world");
    expectNear(t.parent.inverseTransformPoint(t.parent.transformPoint(c.childLocal)), c.childLocal,
               "round trip");
}

INSTANTIATE_TEST_SUITE_P(Transform, TransformWorld, testing::ValuesIn(kWorldCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TransformTest, HalfTurnAboutUpFlipsRightButNotUp) {
    child.setLocalRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    expectNear(child.right(), {-1, 0, 0}, "right");
    expectNear(child.up(), {0, 1, 0}, "up");
    expectNear(child.forward(), {0, 0, -1}, "forward");
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalValuesAsAsked) {
    parent.setPosition({5, 0, 0});
    parent.setLocalEulerAngles({0, 0, 90});
    parent.setLocalScale({2, 2, 2});
    child.setPosition({5, 4, 0});
    // The world offset from the parent is (0, 4, 0). Turned back by 90 degrees it is (4, 0, 0),
    // and divided by the scale of 2 it gives the local (2, 0, 0).
    child.setParent(&parent);
    expectNear(child.position(), {5, 4, 0}, "world position kept");
    expectNear(child.localPosition(), {2, 0, 0}, "local recomputed");
    expectNear(child.lossyScale(), {1, 1, 1}, "world scale kept");
    expectNear(child.eulerAngles(), {0, 0, 0}, "world rotation kept");
    child.setParent(nullptr, false);
    expectNear(child.position(), {2, 0, 0}, "local kept");
    EXPECT_EQ(parent.childCount(), 0u);
}

// World values are kept between reads; every kind of change above an object, read or not in between, must
// reach it.
TEST_F(TransformTest, AKeptWorldPositionFollowsEveryChangeAboveIt) {
    Transform& grandchild = GameObject::create("grandchild").transform();
    child.setParent(&parent, false);
    grandchild.setParent(&child, false);
    grandchild.setLocalPosition({1, 0, 0});
    expectNear(grandchild.position(), {1, 0, 0}, "at first");
    parent.setLocalPosition({0, 5, 0});
    expectNear(grandchild.position(), {1, 5, 0}, "grandparent moved");
    child.setLocalEulerAngles({0, 0, 90});
    expectNear(grandchild.position(), {0, 6, 0}, "parent turned");
    // Two changes with no read between: the second finds the matrices already out of date.
    parent.setLocalScale({2, 2, 2});
    parent.setLocalPosition({0, 0, 0});
    // The turned child puts (1, 0, 0) at (0, 1, 0), and the parent's scale doubles that to (0, 2,
    // 0).
    expectNear(grandchild.position(), {0, 2, 0}, "scaled and moved back");
    parent.setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    expectNear(grandchild.position(), {-2, 0, 0}, "grandparent turned");
    Transform& other = GameObject::create("other").transform();
    other.setPosition({10, 0, 0});
    // Read before the move, so that other's own world values are up to date and only the change of
    // parent can make the grandchild's kept position stale.
    expectNear(other.position(), {10, 0, 0}, "other read");
    child.setParent(&other, false);
    expectNear(grandchild.position(), {10, 1, 0}, "moved under another parent");
    child.setParent(nullptr, false);
    expectNear(grandchild.position(), {0, 1, 0}, "made a root");
}

TEST_F(TransformTest, CyclesAreRefused) {
    child.setParent(&parent);
    Transform& grandchild = GameObject::create("grandchild").transform();
    grandchild.setParent(&child);
    // The chain is parent, child, grandchild, so hanging the top under the bottom would close a
    // loop. A refused call leaves the old links in place, as the checks below show.
    EXPECT_THROW(parent.setParent(&grandchild), std::invalid_argument);
    EXPECT_THROW(parent.setParent(&parent), std::invalid_argument);
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_TRUE(grandchild.isChildOf(parent));
    EXPECT_FALSE(parent.isChildOf(grandchild));
    EXPECT_EQ(&grandchild.root(), &parent);
}

TEST_F(TransformTest, FindFollowsAPathOfChildNames) {
    child.setParent(&parent);
    Transform& button = GameObject::create("Button").transform();
    button.setParent(&child);
    EXPECT_EQ(parent.find("child/Button"), &button);
    EXPECT_EQ(parent.find("child"), &child);
    // Each part of the path matches direct children only, so a grandchild is not found by its name
    // alone.
    EXPECT_EQ(parent.find("Button"), nullptr);
    EXPECT_EQ(parent.find("child/Missing"), nullptr);
    EXPECT_EQ(parent.find(""), nullptr);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivatesTheChild) {
    enginetest::Probe& p = probe(child.gameObject(), "c");
    (void)p;
    parent.gameObject().setActive(false);
    // Empties the journal, so that only the calls caused by reparenting are compared below.
    journal.take();
    child.setParent(&parent);
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    // The child's own flag stays set, which is why leaving the inactive parent enables it again.
    EXPECT_TRUE(child.gameObject().activeSelf());
    child.setParent(nullptr);
    EXPECT_TRUE(child.gameObject().activeInHierarchy());
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"c.onDisable", "c.onEnable"}));
}

struct EulerCase {
    const char* name;
    glm::vec3 degrees;
};

class TransformEuler : public testing::TestWithParam<EulerCase> {};

TEST_P(TransformEuler, DegreesRoundTripThroughTheQuaternion) {
    const glm::vec3 degrees = GetParam().degrees;
    const glm::quat q = Transform::fromEulerDegrees(degrees);
    const glm::quat back = Transform::fromEulerDegrees(Transform::toEulerDegrees(q));
    // q and -q are the same rotation, so a dot product of 1 or -1 is a match. The angles
    // themselves are not compared, because different ones can describe one rotation, as -90 and
    // 270 do.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << "same rotation";
}

INSTANTIATE_TEST_SUITE_P(Transform, TransformEuler,
                         testing::Values(EulerCase{"Identity", {0, 0, 0}}, EulerCase{"AboutZ", {0, 0, 45}},
                                         EulerCase{"AllThree", {30, 60, 90}},
                                         EulerCase{"Negative", {-20, 200, 10}},
                                         EulerCase{"StraightDown", {90, 30, 0}},
                                         EulerCase{"StraightUp", {-90, 0, 40}},
                                         EulerCase{"HalfTurnAboutUp", {0, 180, 0}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(TransformEulerValues, ReadBackInZeroTo360) {
    const glm::vec3 read = Transform::toEulerDegrees(Transform::fromEulerDegrees({0, -90, 30}));
    // x has to come out next to 0; a value just under 360 would be nearly the same angle but fails
    // here.
    EXPECT_NEAR(read.x, 0, 1e-3f);
    EXPECT_NEAR(read.y, 270, 1e-3f);
    EXPECT_NEAR(read.z, 30, 1e-3f);
}

}  // namespace
