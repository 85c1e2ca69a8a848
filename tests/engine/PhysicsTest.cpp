#include "Probe.h"

#include "engine/AudioSource.h"
#include "engine/ContentLibrary.h"
#include "engine/Template.h"
#include "engine/content/ContentTestTypes.h"

#include "engine/Body.h"
#include "engine/Collider.h"
#include "engine/ColliderGeometry.h"
#include "engine/Contact.h"
#include "engine/PhysicsWorld.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Body;
using engine::BodyType;
using engine::Collider;
using engine::ColliderShape;
using engine::Contact;
using engine::GameObject;
using engine::LayerMask;
using engine::RaycastHit;
using Lines = std::vector<std::string>;

// Writes every contact it hears as "frame:label.callback(other)".
class ContactLog : public engine::Component {
public:
    ContactLog(std::vector<std::string>& lines, std::string label)
        : lines_(lines), label_(std::move(label)) {}

    std::function<void(const Contact&)> onEnter;

    void onTriggerEnter(const Contact& c) override {
        note("enter", c);
        if (onEnter) {
            onEnter(c);
        }
    }
    void onTriggerStay(const Contact& c) override { note("stay", c); }
    void onTriggerExit(const Contact& c) override { note("exit", c); }
    void onCollisionEnter(const Contact& c) override { note("hit", c); }
    void onCollisionStay(const Contact& c) override { note("press", c); }
    void onCollisionExit(const Contact& c) override { note("part", c); }

private:
    void note(const char* what, const Contact& c) {
        const std::string other = c.other != nullptr ? c.otherObject().name() : "gone";
        lines_.push_back(std::to_string(engine::Time::frameCount()) + ":" + label_ + "." + what + "(" +
                         other + ")");
    }
    std::vector<std::string>& lines_;
    std::string label_;
};

class PhysicsTest : public enginetest::EngineFixture {
public:
    Lines contacts;

    GameObject& ship(glm::vec2 at = {0, 0}) {
        GameObject& o = GameObject::create("ship");
        o.transform().setPosition({at, 0});
        o.addComponent<Body>(BodyType::Kinematic);
        o.addComponent<Collider>(ColliderShape::circle(0.5f), true);
        o.addComponent<ContactLog>(contacts, "ship");
        return o;
    }
    GameObject& wall(const std::string& name, glm::vec2 at, glm::vec2 size = {1, 1}, bool trigger = false) {
        GameObject& o = GameObject::create(name);
        o.transform().setPosition({at, 0});
        o.addComponent<Collider>(ColliderShape::box(size), trigger);
        return o;
    }
};

TEST_F(PhysicsTest, TriggerContactsBeginStayAndEndInOrderAcrossFrames) {
    ship();
    GameObject& w = wall("wall", {3, 0});
    w.addComponent<ContactLog>(contacts, "wall");
    // The wall slides through the ship one unit a frame, as an obstacle moved by the game.
    for (int frame = 0; frame < 7; ++frame) {
        driver.step();
        w.transform().setPosition(w.transform().position() - glm::vec3(1, 0, 0));
    }
    EXPECT_EQ(contacts,
              (Lines{"3:ship.enter(wall)", "3:wall.enter(ship)", "4:ship.stay(wall)", "4:wall.stay(ship)",
                     "5:ship.stay(wall)", "5:wall.stay(ship)", "6:ship.exit(wall)", "6:wall.exit(ship)"}));
}

// Pairs that ended leave their records for the next ones: a later pair begins afresh all the same.
TEST_F(PhysicsTest, APairAfterAnEndedOneBeginsStaysAndEndsAsTheFirst) {
    ship();
    GameObject& first = wall("first", {3, 0});
    GameObject& second = wall("second", {9, 0});
    for (int frame = 0; frame < 13; ++frame) {
        driver.step();
        for (GameObject* w : {&first, &second}) {
            w->transform().setPosition(w->transform().position() - glm::vec3(1, 0, 0));
        }
    }
    EXPECT_EQ(contacts, (Lines{"3:ship.enter(first)", "4:ship.stay(first)", "5:ship.stay(first)",
                               "6:ship.exit(first)", "9:ship.enter(second)", "10:ship.stay(second)",
                               "11:ship.stay(second)", "12:ship.exit(second)"}));
}

TEST_F(PhysicsTest, SolidContactsNeedADynamicBodyAndTriggersABody) {
    // A falling ball lands on a static floor: hit once, then pressed while it rests.
    GameObject& ball = GameObject::create("ball");
    ball.transform().setPosition({0, 1.0f, 0});
    ball.addComponent<Body>(BodyType::Dynamic);
    ball.addComponent<Collider>(ColliderShape::circle(0.25f));
    ball.addComponent<ContactLog>(contacts, "ball");
    wall("floor", {0, 0}, {10, 0.5f});
    // Neither a kinematic wall against a static one, nor a trigger without a body on either side, touch.
    GameObject& pusher = wall("pusher", {4, 0}, {1, 1});
    pusher.addComponent<Body>(BodyType::Kinematic);
    pusher.addComponent<ContactLog>(contacts, "pusher");
    wall("bare trigger", {-4, 0}, {1, 1}, true).addComponent<ContactLog>(contacts, "bare");
    wall("bare wall", {-4, 0.2f}, {1, 1});
    driver.runFor(1.0);
    ASSERT_FALSE(contacts.empty());
    EXPECT_NE(contacts.front().find("ball.hit(floor)"), std::string::npos);
    for (std::size_t i = 1; i < contacts.size(); ++i) {
        EXPECT_NE(contacts[i].find("ball.press(floor)"), std::string::npos) << contacts[i];
    }
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, CollidersOfOneBodyNeverTouchEachOther) {
    GameObject& s = ship();
    GameObject& ring = GameObject::create("ring");
    ring.transform().setParent(&s.transform(), false);
    ring.addComponent<Collider>(ColliderShape::circle(1.0f), true);
    wall("orb", {0.8f, 0}, {0.2f, 0.2f}, true);
    driver.step();
    // The ring reports to the ship, the body's object, too; the ship's own two colliders stay apart.
    EXPECT_EQ(contacts, (Lines{"1:ship.enter(orb)"}));
    EXPECT_TRUE(
        ring.getComponent<Collider>()->isTouching(*GameObject::find("orb")->getComponent<Collider>()));
    EXPECT_FALSE(s.getComponent<Collider>()->isTouching(*ring.getComponent<Collider>()));
}

TEST_F(PhysicsTest, LineCastFillsAFixedBufferWithTheNearestHitsInOrder) {
    // Six walls across the line, made far to near so that creation order is not distance order.
    for (int i = 6; i >= 1; --i) {
        wall("w" + std::to_string(i), {0, static_cast<float>(i) * 2.0f}, {2, 0.5f});
    }
    std::array<RaycastHit, 4> hits{};
    const int n = engine.physics().linecast({0, 0}, {0, 20}, LayerMask::all(), hits);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hits[static_cast<std::size_t>(i)].collider->gameObject().name(),
                  "w" + std::to_string(i + 1));
        EXPECT_NEAR(hits[static_cast<std::size_t>(i)].point.y, static_cast<float>(i + 1) * 2.0f - 0.25f,
                    1e-3f);
        EXPECT_NEAR(hits[static_cast<std::size_t>(i)].normal.y, -1.0f, 1e-4f);
    }
    EXPECT_LT(hits[0].distance, hits[1].distance);
    // A cast that starts inside a wall hits it at distance 0; one that ends short misses the rest.
    std::array<RaycastHit, 4> inside{};
    ASSERT_EQ(engine.physics().linecast({0, 2}, {0, 3}, LayerMask::all(), inside), 1);
    EXPECT_EQ(inside[0].collider->gameObject().name(), "w1");
    EXPECT_EQ(inside[0].distance, 0.0f);
}

TEST_F(PhysicsTest, LayerMasksFilterCastsAndTheMatrixFiltersContacts) {
    engine::PhysicsWorld& physics = engine.physics();
    physics.setLayerName(8, "Obstacles");
    physics.setLayerName(9, "Collectables");
    wall("near pick-up", {0, 1}, {1, 0.5f}, true).setLayer(9);
    wall("far wall", {0, 3}, {1, 0.5f}).setLayer(8);
    wall("scenery", {0, 2}, {1, 0.5f}).setLayer(0);
    std::array<RaycastHit, 4> hits{};
    ASSERT_EQ(physics.linecast({0, 0}, {0, 5}, physics.maskOf({"Obstacles"}), hits), 1);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "far wall");
    EXPECT_EQ(physics.linecast({0, 0}, {0, 5}, physics.maskOf({"Obstacles", "Collectables"}), hits), 2);
    EXPECT_EQ(physics.raycast({0, 0}, {0, 1}, 5, physics.maskOf({"Collectables"}), hits, false), 0);

    // Layer 9 stops colliding with the ship's layer: the pick-up inside it is no longer heard.
    GameObject& s = ship({0, 1});
    s.setLayer(10);
    driver.step();
    EXPECT_EQ(contacts, (Lines{"1:ship.enter(near pick-up)"}));
    physics.setLayerCollision(9, 10, false);
    driver.step();
    EXPECT_EQ(contacts.back(), "2:ship.exit(near pick-up)");
    driver.step();
    EXPECT_EQ(contacts.size(), 2u);
}

TEST_F(PhysicsTest, DestroyingDuringAContactCallbackIsSafe) {
    GameObject& s = ship();
    GameObject& a = wall("a", {0.2f, 0}, {0.5f, 0.5f}, true);
    wall("b", {-0.2f, 0}, {0.5f, 0.5f}, true);
    a.addComponent<ContactLog>(contacts, "a");
    // The ship destroys whatever it touches, then itself deactivates a collider it is told about next.
    s.getComponent<ContactLog>()->onEnter = [](const Contact& c) { GameObject::destroy(c.otherObject()); };
    driver.step();
    // a hears nothing once destroyed; b is destroyed too; both go at the end of the frame.
    std::sort(contacts.begin(), contacts.end());
    EXPECT_EQ(contacts, (Lines{"1:ship.enter(a)", "1:ship.enter(b)"}));
    EXPECT_EQ(GameObject::find("a"), nullptr);
    contacts.clear();
    driver.step();
    // The ship hears both exits at the next step; the other colliders no longer exist.
    EXPECT_EQ(contacts, (Lines{"2:ship.exit(gone)", "2:ship.exit(gone)"}));
    EXPECT_EQ(engine.physics().contactCount(), 0u);

    // Destroying the ship itself mid-contact: nothing more is delivered to it; c, which stays, still hears
    // the contact that happened and, next step, its end.
    GameObject& c = wall("c", {0, 0}, {0.5f, 0.5f}, true);
    c.addComponent<ContactLog>(contacts, "c");
    s.getComponent<ContactLog>()->onEnter = [&s](const Contact&) { GameObject::destroy(s); };
    contacts.clear();
    driver.step(2);
    EXPECT_EQ(contacts, (Lines{"3:ship.enter(c)", "3:c.enter(ship)", "4:c.exit(gone)"}));
}

TEST_F(PhysicsTest, DisablingAColliderEndsItsContacts) {
    ship();
    GameObject& w = wall("wall", {0, 0});
    driver.step(2);
    w.getComponent<Collider>()->setEnabled(false);
    driver.step();
    w.getComponent<Collider>()->setEnabled(true);
    driver.step();
    EXPECT_EQ(contacts,
              (Lines{"1:ship.enter(wall)", "2:ship.stay(wall)", "3:ship.exit(wall)", "4:ship.enter(wall)"}));
}

TEST_F(PhysicsTest, CollidersFollowPositionRotationScaleAndMirroring) {
    GameObject& parent = GameObject::create("parent");
    parent.transform().setPosition({10, 0, 0});
    GameObject& part = GameObject::create("part");
    part.transform().setParent(&parent.transform(), false);
    part.transform().setLocalPosition({2, 0, 0});
    Collider& box = part.addComponent<Collider>(ColliderShape::box({2, 1}, {0.5f, 0}));
    EXPECT_NEAR(box.bounds().center().x, 12.5f, 1e-5f);
    EXPECT_NEAR(box.bounds().extents().x, 1.0f, 1e-5f);
    // A half turn about the up axis mirrors: the part and its offset lie left of the parent.
    parent.transform().setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    EXPECT_NEAR(box.bounds().center().x, 7.5f, 1e-4f);
    // A quarter turn about z stands the box up; a scale of 2 doubles it.
    parent.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    parent.transform().setLocalScale({2, 2, 2});
    EXPECT_NEAR(box.bounds().extents().x, 1.0f, 1e-4f);
    EXPECT_NEAR(box.bounds().extents().y, 2.0f, 1e-4f);
    EXPECT_NEAR(box.bounds().closestPoint({0, 0}).y, 3.0f, 1e-4f);
    // The world sees the same: a cast along x at the box's height finds it where the bounds say.
    std::array<RaycastHit, 4> hits{};
    ASSERT_EQ(engine.physics().linecast({0, 5}, {20, 5}, LayerMask::all(), hits), 1);
    EXPECT_NEAR(hits[0].point.x, 9.0f, 1e-3f);
    EXPECT_TRUE(box.overlapPoint({10.5f, 5.0f}));
    // Scaled to nothing it takes part in nothing, and comes back when it grows.
    parent.transform().setLocalScale({0, 0, 0});
    EXPECT_EQ(engine.physics().linecast({0, 0}, {20, 0}, LayerMask::all(), hits), 0);
    parent.transform().setLocalScale({1, 1, 1});
    EXPECT_EQ(engine.physics().linecast({0, 0}, {20, 0}, LayerMask::all(), hits), 0);
    EXPECT_EQ(engine.physics().linecast({0, 2}, {20, 2}, LayerMask::all(), hits), 1);
}

TEST_F(PhysicsTest, DegenerateShapesAreRefusedWithTheReason) {
    struct Case {
        ColliderShape shape;
        const char* reason;
    };
    const std::vector<Case> cases{
        {ColliderShape::box({0, 1}), "box size must be above 0"},
        {ColliderShape::circle(-1), "circle radius must be above 0"},
        {ColliderShape::capsule({1, 0}), "capsule size must be above 0"},
        {ColliderShape::polygon({{0, 0}, {1, 0}}), "polygon has 2 points; at least 3"},
        {ColliderShape::polygon({{0, 0}, {1, 0}, {2, 0}}), "polygon is not convex"},
        {ColliderShape::polygon({{0, 0}, {2, 0}, {1, 0.2f}, {2, 2}}), "polygon is not convex"},
        {ColliderShape::polygon(std::vector<glm::vec2>(9, glm::vec2(0)), {}),
         "polygon has 9 points; at most 8"},
        {ColliderShape::edge({{0, 0}}), "edge has 1 points; at least 2"},
        {ColliderShape::edge({{0, 0}, {0, 0.001f}}), "edge points 0 and 1 are too close"},
    };
    for (const Case& c : cases) {
        const auto fault = c.shape.fault();
        ASSERT_TRUE(fault.has_value()) << c.reason;
        EXPECT_NE(fault->find(c.reason), std::string::npos) << *fault;
        GameObject& o = GameObject::create("o");
        EXPECT_THROW(o.addComponent<Collider>(c.shape), std::invalid_argument) << c.reason;
    }
    EXPECT_FALSE(ColliderShape::polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}).fault()) << "clockwise is fine";
    EXPECT_FALSE(ColliderShape::edge({{0, 0}, {1, 0}, {1, 1}}).fault());
}

TEST_F(PhysicsTest, FixedStepsFollowScaledTimeAndRepeatExactly) {
    engine::PhysicsWorld& physics = engine.physics();
    EXPECT_EQ(physics.advance(1.0f / 60.0f), 1);
    EXPECT_EQ(physics.advance(2.0f / 60.0f), 2);
    EXPECT_EQ(physics.advance(0.0f), 0);
    EXPECT_EQ(physics.advance(1.0f / 120.0f), 0);
    EXPECT_EQ(physics.advance(1.0f / 120.0f), 1);
    EXPECT_EQ(physics.advance(10.0f), physics.maxStepsPerFrame);
    engine::Time::setTimeScale(0.0f);
    ship();
    wall("wall", {0, 0});
    driver.step(3);
    EXPECT_TRUE(contacts.empty()) << "no steps while the game stands still";
    engine::Time::setTimeScale(1.0f);
}

// The same scene run twice gives the same contacts and the same poses.
TEST(PhysicsDeterminism, SameInputsGiveTheSameContactsAndPoses) {
    const auto run = [] {
        Lines lines;
        engine::Engine e;
        engine::HeadlessDriver d(e);
        std::vector<GameObject*> balls;
        for (int i = 0; i < 12; ++i) {
            GameObject& b = GameObject::create("ball" + std::to_string(i));
            b.transform().setPosition(
                {static_cast<float>(i % 4) * 0.3f, 1.0f + static_cast<float>(i) * 0.6f, 0});
            b.addComponent<Body>(BodyType::Dynamic);
            b.addComponent<Collider>(ColliderShape::circle(0.25f));
            b.addComponent<ContactLog>(lines, b.name());
            balls.push_back(&b);
        }
        GameObject& floor = GameObject::create("floor");
        floor.addComponent<Collider>(ColliderShape::edge({{-3, 0}, {3, 0}}));
        d.runFor(2.0);
        for (GameObject* b : balls) {
            const glm::vec3 p = b->transform().position();
            lines.push_back(fmt::format("{}:{:.6f},{:.6f}", b->name(), p.x, p.y));
        }
        return lines;
    };
    const Lines first = run();
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(first, run());
}

}  // namespace

namespace contentphysics {

using engine::Body;
using engine::BodyType;
using engine::Collider;
using engine::ColliderShape;

class PhysicsContentTest : public ::testing::Test, public contenttest::ContentFixture {
protected:
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

TEST_F(PhysicsContentTest, CollidersAndBodiesComeFromTemplates) {
    resource("spear", R"({"name": "Spear", "tag": "Obstacle", "components": [
        {"type": "Body", "bodyType": "Dynamic", "gravityScale": 0},
        {"type": "Collider", "isTrigger": true,
         "shape": {"kind": "Polygon", "points": [[0, 0], [2, 0.25], [0, 0.5]], "offset": [-1, 0]}}]})");
    engine::GameObject& spear =
        library->loadTemplate("spear")->instantiate(glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(spear.getComponent<Body>(), nullptr);
    EXPECT_EQ(spear.getComponent<Body>()->type(), BodyType::Dynamic);
    EXPECT_NEAR(spear.getComponent<Collider>()->bounds().min.x, 4.0f, 1e-5f);
    EXPECT_TRUE(spear.getComponent<Collider>()->isTrigger());
    resource("wall", R"({"name": "Wall", "components": [
        {"type": "Collider", "shape": {"kind": "Box", "size": [3, 0.5]}, "friction": 0.1},
        {"type": "AudioSource", "clip": "laser_active", "bus": "ambient", "loop": true, "volume": 0.5}]})");
    engine::GameObject& wall =
        library->loadTemplate("wall")->instantiate(glm::vec3(0, 2, 0), glm::quat(1, 0, 0, 0));
    Collider* box = wall.getComponent<Collider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->shape().kind, ColliderShape::Kind::Box);
    EXPECT_NEAR(box->bounds().extents().x, 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(box->friction, 0.1f);
    auto* source = wall.getComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
}

TEST_F(PhysicsContentTest, ADegenerateShapeIsALoadErrorNamingTheTemplate) {
    resource("broken_wall", R"({"name": "Wall", "components": [
        {"type": "Collider", "shape": {"kind": "Box", "size": [0, 1]}}]})");
    resource("broken_spike", R"({"name": "Spike", "children": [{"name": "Tip", "components": [
        {"type": "Collider", "shape": {"kind": "Polygon",
         "points": [[0,0],[1,0],[2,1],[2,2],[1,3],[0,3],[-1,2],[-1,1],[-0.5,0.2]]}}]}]})");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"broken_wall", "broken_wall.json: /components/0/shape: box size must be above 0"},
        {"broken_spike",
         "broken_spike.json: /children/0/components/0/shape: polygon has 9 points; at most 8"},
    };
    for (const auto& [name, message] : cases) {
        try {
            (void)library->loadTemplate(name);
            ADD_FAILURE() << name << " loaded";
        } catch (const engine::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace contentphysics

namespace {

class PhysicsReshapeTest : public PhysicsTest {};

TEST_F(PhysicsReshapeTest, ANewShapeKeepsItsContactOrEndsItAtTheNextStep) {
    ship();
    GameObject& beam = wall("beam", {0.6f, 0}, {1, 0.2f});
    driver.step();
    // The beam grows and shrinks as its hole does: still touching, the contact just stays.
    beam.getComponent<Collider>()->setSize({2, 0.2f});
    driver.step();
    beam.transform().setLocalScale({1.2f, 1, 1});
    driver.step();
    // Shrunk away from the ship, it ends once.
    beam.getComponent<Collider>()->setSize({0.1f, 0.2f});
    driver.step(2);
    EXPECT_EQ(contacts,
              (Lines{"1:ship.enter(beam)", "2:ship.stay(beam)", "3:ship.stay(beam)", "4:ship.exit(beam)"}));
}

// The parts are written into the caller's list and its storage reused: whatever the list held before (more
// parts, other kinds, a shape that collapsed) must not show through.
TEST(ShapeParts, AReusedListGivesWhatAFreshListGives) {
    const engine::Affine2 turned{0.0f, 2.0f, -2.0f, 0.0f, 3.0f, -1.0f};
    const engine::Affine2 squashed{0.0f, 0.0f, 0.0f, 0.0f, 3.0f, -1.0f};
    const std::vector<std::pair<ColliderShape, engine::Affine2>> shapes = {
        {ColliderShape::capsule({1.0f, 4.0f}, {0.5f, 0.0f}), turned},
        {ColliderShape::box({2.0f, 1.0f}, {1.0f, 1.0f}), turned},
        {ColliderShape::edge({{0, 0}, {1, 0}, {1, 1}, {1, 1}}), turned},
        {ColliderShape::circle(0.5f), turned},
        {ColliderShape::box({2.0f, 1.0f}), squashed},
        {ColliderShape::polygon({{0, 0}, {2, 0}, {1, 2}}, {-1.0f, 0.0f}), turned},
        {ColliderShape::capsule({3.0f, 1.0f}), engine::Affine2{}},
    };
    std::vector<engine::ShapePart> reused;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<engine::ShapePart> fresh;
        const bool freshMade = engine::shapeParts(shapes[i].first, shapes[i].second, fresh);
        EXPECT_EQ(engine::shapeParts(shapes[i].first, shapes[i].second, reused), freshMade);
        ASSERT_EQ(reused.size(), fresh.size());
        for (std::size_t p = 0; p < fresh.size(); ++p) {
            EXPECT_EQ(reused[p].kind, fresh[p].kind);
            EXPECT_EQ(reused[p].points, fresh[p].points);
            EXPECT_EQ(reused[p].center, fresh[p].center);
            EXPECT_EQ(reused[p].radius, fresh[p].radius);
        }
    }
    // The same shape again keeps the parts' storage, also after it collapsed in between (a platform shrunk
    // to nothing and grown back): no allocation once the list has seen it.
    const ColliderShape box = ColliderShape::box({2.0f, 1.0f});
    engine::shapeParts(box, turned, reused);
    const engine::ShapePart* storage = reused.data();
    EXPECT_FALSE(engine::shapeParts(box, squashed, reused));
    EXPECT_TRUE(reused.empty());
    engine::shapeParts(box, turned, reused);
    EXPECT_EQ(reused.data(), storage);
    EXPECT_EQ(reused.at(0).points.size(), 4u);
}

}  // namespace
