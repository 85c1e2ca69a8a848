// The physics step next to Box2D stepped by hand: 300 kinematic trigger colliders that the game moves
// every frame (a shaft full of obstacles sliding sideways) in our PhysicsWorld, and the same Box2D world
// (the same bodies and fixtures our world makes: a trigger rides a dynamic body of its own) driven raw,
// with a listener that only counts. Then the cost of handing 200 staying contacts a step to components.
#include "engine/Body.h"
#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/Contact.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PhysicsWorld.h"
#include "engine/Transform.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kColliders = 300;

// Where obstacle i is at frame f: rows of ten whose neighbours slide to and fro against each other, so
// that contacts begin, stay and end all the time.
b2Vec2 placeOf(int i, int frame) {
    const float row = static_cast<float>(i / 10);
    const float column = static_cast<float>(i % 10);
    const float way = i % 2 == 0 ? 1.0f : -1.0f;
    const float slide = 0.3f * way * std::sin(0.05f * static_cast<float>(frame) + row);
    return b2Vec2(column * 0.7f - 3.2f + slide, row * 1.5f);
}

struct Counter : engine::Component {
    int contacts = 0;
    void onTriggerEnter(const engine::Contact&) override { ++contacts; }
    void onTriggerStay(const engine::Contact&) override { ++contacts; }
    void onTriggerExit(const engine::Contact&) override { ++contacts; }
};

double heard(const std::vector<engine::Transform*>& objects) {
    double n = 0;
    for (engine::Transform* t : objects) {
        n += t->gameObject().getComponent<Counter>()->contacts;
    }
    return n;
}

void ourStep(benchmark::State& state) {
    engine::Engine engine;
    engine::PhysicsWorld& physics = engine.physics();
    std::vector<engine::Transform*> moved;
    for (int i = 0; i < kColliders; ++i) {
        engine::GameObject& o = engine::GameObject::create("obstacle");
        const b2Vec2 at = placeOf(i, 0);
        o.transform().setPosition({at.x, at.y, 0});
        o.addComponent<engine::Body>(engine::BodyType::Kinematic);
        o.addComponent<engine::Collider>(engine::ColliderShape::box({0.6f, 0.4f}), true);
        o.addComponent<Counter>();
        moved.push_back(&o.transform());
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kColliders; ++i) {
            const b2Vec2 at = placeOf(i, frame);
            moved[static_cast<std::size_t>(i)]->setPosition({at.x, at.y, 0});
        }
        physics.step();
    }
    state.counters["touching"] = static_cast<double>(physics.contactCount());
    state.counters["heard"] = static_cast<double>(heard(moved)) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kColliders);
}
BENCHMARK(ourStep);

struct CountingListener final : b2ContactListener {
    int events = 0;
    void BeginContact(b2Contact*) override { ++events; }
    void EndContact(b2Contact*) override { ++events; }
};

// Box2D pairs only sensors on dynamic bodies with other kinematic ones, as our world does.
struct KinematicFilter final : b2ContactFilter {};

void rawBox2DStep(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, -9.81f));
    CountingListener listener;
    KinematicFilter filter;
    world.SetContactListener(&listener);
    world.SetContactFilter(&filter);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < kColliders; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0.0f;
        def.fixedRotation = true;
        def.allowSleep = false;
        def.position = placeOf(i, 0);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.3f, 0.2f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.isSensor = true;
        body->CreateFixture(&fixture);
        bodies.push_back(body);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kColliders; ++i) {
            bodies[static_cast<std::size_t>(i)]->SetTransform(placeOf(i, frame), 0.0f);
        }
        world.Step(1.0f / 60.0f, 8, 3);
    }
    int touching = 0;
    for (b2Contact* c = world.GetContactList(); c != nullptr; c = c->GetNext()) {
        touching += c->IsTouching() ? 1 : 0;
    }
    state.counters["touching"] = touching;
    state.counters["heard"] = static_cast<double>(listener.events) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kColliders);
}
BENCHMARK(rawBox2DStep);

// 200 ships each inside a wall of their own: 200 trigger contacts stay every step, each told to a
// component on both sides.
void dispatch200Contacts(benchmark::State& state) {
    engine::Engine engine;
    engine::PhysicsWorld& physics = engine.physics();
    Counter* counter = nullptr;
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(i % 20) * 3.0f;
        const float y = static_cast<float>(i / 20) * 3.0f;
        engine::GameObject& ship = engine::GameObject::create("ship");
        ship.transform().setPosition({x, y, 0});
        ship.addComponent<engine::Body>(engine::BodyType::Kinematic);
        ship.addComponent<engine::Collider>(engine::ColliderShape::circle(0.5f), true);
        counter = &ship.addComponent<Counter>();
        engine::GameObject& wall = engine::GameObject::create("wall");
        wall.transform().setPosition({x + 0.3f, y, 0});
        wall.addComponent<engine::Collider>(engine::ColliderShape::box({1, 1}));
        wall.addComponent<Counter>();
    }
    physics.step();
    const int before = counter->contacts;
    for (auto _ : state) {
        physics.step();
    }
    if (physics.contactCount() != 200 || counter->contacts - before != static_cast<int>(state.iterations())) {
        state.SkipWithError("the contacts did not stay");
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(dispatch200Contacts);

}  // namespace

namespace {

// The same 200 ship-and-wall pairs in Box2D alone: what the dispatch above adds is the difference.
void rawBox2D200Contacts(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, -9.81f));
    CountingListener listener;
    world.SetContactListener(&listener);
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(i % 20) * 3.0f;
        const float y = static_cast<float>(i / 20) * 3.0f;
        b2BodyDef shipDef;
        shipDef.type = b2_dynamicBody;
        shipDef.gravityScale = 0.0f;
        shipDef.fixedRotation = true;
        shipDef.allowSleep = false;
        shipDef.position.Set(x, y);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        b2FixtureDef sensor;
        sensor.shape = &circle;
        sensor.isSensor = true;
        world.CreateBody(&shipDef)->CreateFixture(&sensor);
        b2BodyDef wallDef;
        wallDef.position.Set(x + 0.3f, y);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        world.CreateBody(&wallDef)->CreateFixture(&box, 0.0f);
    }
    world.Step(1.0f / 60.0f, 8, 3);
    for (auto _ : state) {
        world.Step(1.0f / 60.0f, 8, 3);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(rawBox2D200Contacts);

}  // namespace
