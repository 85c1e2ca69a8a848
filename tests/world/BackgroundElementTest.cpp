// Background elements on the run's camera: each graphic's motion against the camera's climb by its
// factor and along its own direction, the template placement restored on reuse with a fresh random turn,
// the draw rules of the collections, and the spawner filling the view, keeping it stocked as the camera
// climbs (or stands still while something sinks) and putting away what leaves it.

#include "SceneryFixture.h"

#include "engine/Template.h"
#include "world/BackgroundElement.h"
#include "world/BackgroundElementSpawner.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace {

using game::BackgroundScrollingElementsCollection;
using game::BackgroundScrollingStandaloneElement;
using game::BackgroundScrollingTileElement;
using game::ScrollSpace;

class BackgroundElementTest : public testing_support::SceneryFixture {
protected:
    // An element of kind T on the rig, its graphic a child, set up before it wakes.
    template <class T>
    T& element(const std::function<void(T&)>& setup, glm::vec3 gfxAt = glm::vec3(0.0f)) {
        engine::GameObject& root = engine::GameObject::create("Element");
        root.setActive(false);
        root.transform().setParent(&rig->transform(), false);
        engine::GameObject& gfx = engine::GameObject::create("Gfx");
        gfx.transform().setParent(&root.transform(), false);
        gfx.transform().setLocalPosition(gfxAt);
        T& e = root.addComponent<T>();
        setup(e);
        root.setActive(true);
        return e;
    }
    [[nodiscard]] static float worldY(const game::BackgroundElement& e) { return e.gfx().position().y; }
};

TEST_F(BackgroundElementTest, AGraphicMovesAgainstTheCameraByItsFactorAndAlongItsOwnDirection) {
    struct Case {
        float factor;
        float selfSpeed;
        ScrollSpace space;
        float turn;           // the graphic's turn about z, degrees
        glm::vec3 worldMove;  // over a climb of 10 in 1 s
    };
    const Case cases[] = {
        {1.0f, 0.0f, ScrollSpace::Self, 0.0f, {0.0f, 0.0f, 0.0f}},     // still in the world
        {0.0f, 0.0f, ScrollSpace::Self, 0.0f, {0.0f, 10.0f, 0.0f}},    // still on the screen
        {0.5f, 0.0f, ScrollSpace::Self, 0.0f, {0.0f, 5.0f, 0.0f}},     // half way: depth
        {0.5f, -1.5f, ScrollSpace::World, 90.0f, {0.0f, 3.5f, 0.0f}},  // and sinking 1.5 a second
        {1.0f, 2.0f, ScrollSpace::Self, 90.0f, {-2.0f, 0.0f, 0.0f}},   // up in its own axes, turned left
    };
    std::vector<BackgroundScrollingTileElement*> elements;
    std::vector<glm::vec3> before;
    for (const Case& c : cases) {
        auto& e = element<BackgroundScrollingTileElement>([&c](BackgroundScrollingTileElement& t) {
            t.scrollFactor = c.factor;
            t.selfScrollSpeed = c.selfSpeed;
            t.scrollSpace = c.space;
        });
        e.gfx().setLocalEulerAngles({0.0f, 0.0f, c.turn});
        elements.push_back(&e);
        before.push_back(e.gfx().position());
    }
    const float startY = cameraY();
    climb(10.0f / 60.0f, 60);
    ASSERT_NEAR(cameraY() - startY, 10.0f, 1e-3f);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 moved = elements[i]->gfx().position() - before[i];
        EXPECT_NEAR(moved.x, cases[i].worldMove.x, 0.05f);
        EXPECT_NEAR(moved.y, cases[i].worldMove.y, 0.05f);
    }

    // The camera standing still: the camera's part stops, the own motion goes on.
    const float sinkingBefore = worldY(*elements[3]);
    const float stillBefore = worldY(*elements[2]);
    driver.step(30);
    EXPECT_NEAR(worldY(*elements[3]) - sinkingBefore, -0.75f, 0.03f);
    EXPECT_FLOAT_EQ(worldY(*elements[2]), stillBefore);
}

TEST_F(BackgroundElementTest, AnElementTakenAgainStartsFromItsTemplatePlacementWithAFreshRandomTurn) {
    auto& e = element<BackgroundScrollingStandaloneElement>(
        [](BackgroundScrollingStandaloneElement& s) {
            s.halfHeight = 100.0f;  // never below the view here
            s.scrollFactor = 0.5f;
            s.minRotation = 10.0f;
            s.maxRotation = 30.0f;
            s.randomFlipOnX = true;
        },
        {1.0f, 2.0f, 0.0f});
    int mirrored = 0;
    for (int use = 0; use < 40; ++use) {
        // Where it starts: the template's place, turned 10 to 30 degrees, mirrored left to right or not.
        EXPECT_EQ(e.gfx().localPosition(), glm::vec3(1.0f, 2.0f, 0.0f));
        EXPECT_EQ(e.transform().localPosition(), glm::vec3(0.0f));
        const glm::vec3 right = e.gfx().right();
        const bool flipped = e.gfx().forward().z < 0.0f;
        mirrored += flipped ? 1 : 0;
        const float turn = glm::degrees(std::atan2(right.y, flipped ? -right.x : right.x));
        EXPECT_GE(std::abs(turn), 10.0f - 1e-3f);
        EXPECT_LE(std::abs(turn), 30.0f + 1e-3f);
        EXPECT_NEAR(e.gfx().up().y, std::cos(glm::radians(turn)), 1e-4f);  // never upside down

        // Scrolled, shifted and put away, as the pool does; then taken again.
        climb(0.1f, 3);
        e.SetGfxInitialLocalPositionX(-2.0f);
        e.transform().setLocalPosition({0.0f, 4.0f, 0.0f});
        e.gameObject().setActive(false);
        e.gameObject().setActive(true);
    }
    EXPECT_GT(mirrored, 8);
    EXPECT_LT(mirrored, 32);
}

TEST_F(BackgroundElementTest, ACollectionHoldsBackItsLastDrawsAndOneCollectionRepeatsAtMostItsLimit) {
    for (const char* name : {"A", "B", "C"}) {
        writeTemplate(std::string("t/") + name, R"({"name": "T"})");
    }
    const std::vector<std::shared_ptr<const engine::Template>> three = {load("t/A"), load("t/B"),
                                                                        load("t/C")};
    struct Case {
        int threshold;
        int clamped;
    };
    for (const Case c : {Case{5, 2}, Case{2, 2}, Case{1, 1}, Case{0, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.threshold);
        BackgroundScrollingElementsCollection collection;
        collection.elementTemplates = three;
        collection.elementRepeatThreshold = c.threshold;
        collection.RuntimeInit();
        EXPECT_EQ(collection.elementRepeatThreshold, c.clamped);
        std::vector<const engine::Template*> draws;
        for (int i = 0; i < 30; ++i) {
            draws.push_back(collection.GetRandomElement().get());
        }
        for (std::size_t i = 1; i < draws.size(); ++i) {
            // A template comes again only after `clamped` others.
            for (std::size_t back = 1; back <= static_cast<std::size_t>(c.clamped) && back <= i; ++back) {
                EXPECT_NE(draws[i], draws[i - back]) << "draw " << i;
            }
        }
        if (c.clamped == 2) {
            // The first three are the three in some order, and that order repeats.
            EXPECT_EQ(std::set<const engine::Template*>(draws.begin(), draws.begin() + 3).size(), 3u);
            for (std::size_t i = 3; i < draws.size(); ++i) {
                EXPECT_EQ(draws[i], draws[i - 3]);
            }
        }
    }

    auto& elements = rig->addComponent<game::BackgroundElementSpawner>();
    elements.collectionRepeatThreshold = 2.0f;
    elements.backgroundScrollingElementsCollections.resize(3);
    std::vector<const BackgroundScrollingElementsCollection*> picks;
    for (int i = 0; i < 300; ++i) {
        picks.push_back(&elements.GetRandomElementsCollection());
    }
    int doubles = 0;
    for (std::size_t i = 2; i < picks.size(); ++i) {
        EXPECT_FALSE(picks[i] == picks[i - 1] && picks[i] == picks[i - 2]) << "draw " << i;
        doubles += picks[i] == picks[i - 1] ? 1 : 0;
    }
    EXPECT_GT(doubles, 20);  // twice in a row is allowed
    // A single collection is drawn every time, limit or not.
    elements.backgroundScrollingElementsCollections.resize(1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(&elements.GetRandomElementsCollection(),
                  &elements.backgroundScrollingElementsCollections[0]);
    }
}

class ElementSpawnerTest : public BackgroundElementTest {
protected:
    static constexpr float MIN_GAP = 2.0f;
    static constexpr float MAX_GAP = 5.0f;

    // Rocks and rings in one collection, dust sinking at sinkSpeed in another; only the dust with onlyDust.
    game::BackgroundElementSpawner& makeSpawner(float sinkSpeed, bool onlyDust = false) {
        writeTemplate("e/rock",
                      R"({"name": "Rock", "components": [{"type": "BackgroundScrollingStandaloneElement",
            "halfHeight": 0.5, "scrollFactor": 0.5, "minOffsetPositionX": -3, "maxOffsetPositionX": 3}],
            "children": [{"name": "Gfx"}]})");
        writeTemplate("e/ring",
                      R"({"name": "Ring", "components": [{"type": "BackgroundScrollingStandaloneElement",
            "halfHeight": 1.5, "scrollFactor": 0.25}], "children": [{"name": "Gfx"}]})");
        writeTemplate("e/dust",
                      R"({"name": "Dust", "components": [{"type": "BackgroundScrollingStandaloneElement",
            "halfHeight": 0.3, "scrollFactor": 0.5, "scrollSpace": "World", "selfScrollSpeed": )" +
                          std::to_string(sinkSpeed) + R"(}], "children": [{"name": "Gfx"}]})");
        engine::GameObject& object = engine::GameObject::create("Elements");
        object.setActive(false);
        object.transform().setParent(&rig->transform(), false);
        auto& elements = object.addComponent<game::BackgroundElementSpawner>();
        elements.minDistanceBetweenElements = MIN_GAP;
        elements.maxDistanceBetweenElements = MAX_GAP;
        auto& collections = elements.backgroundScrollingElementsCollections;
        collections.resize(onlyDust ? 1 : 2);
        collections.back().elementTemplates = {load("e/dust")};
        if (!onlyDust) {
            collections.front().elementTemplates = {load("e/rock"), load("e/ring")};
        }
        object.setActive(true);
        return elements;
    }
    // The elements out now.
    [[nodiscard]] std::vector<BackgroundScrollingStandaloneElement*> live(
        const game::BackgroundElementSpawner& elements) const {
        std::vector<BackgroundScrollingStandaloneElement*> out;
        for (engine::Transform* child : elements.transform().children()) {
            auto* e = child->gameObject().getComponent<BackgroundScrollingStandaloneElement>();
            if (e != nullptr && child->gameObject().activeInHierarchy() &&
                !child->gameObject().destroyRequested()) {
                out.push_back(e);
            }
        }
        return out;
    }
};

TEST_F(ElementSpawnerTest, TheViewIsFilledAtTheStartKeptStockedAsTheCameraClimbsAndLeftBehindBelow) {
    auto& elements = makeSpawner(0.0f);
    EXPECT_FALSE(elements.tilesHaveSelfScrollSpeed());
    driver.step();
    // Filled from the bottom of the view to above its top.
    const auto first = live(elements);
    ASSERT_GE(first.size(), 2u);
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [this](const auto* e) {
        return e->ElementTop() > camera->CameraBottom() && e->ElementBottom() < camera->CameraTop();
    }));
    EXPECT_GE(elements.lastSpawnedElement()->ElementTop(), camera->CameraTop());

    int spawned = 0;
    const BackgroundScrollingStandaloneElement* last = elements.lastSpawnedElement();
    for (int frame = 0; frame < 1200; ++frame) {
        climb(0.25f, 1);
        const auto out = live(elements);
        for (const auto* e : out) {
            EXPECT_GE(e->ElementTop(), camera->CameraBottom())
                << "an element wholly below the view stays out";
        }
        EXPECT_LE(out.size(), 12u);
        if (elements.lastSpawnedElement() != last) {
            last = elements.lastSpawnedElement();
            ++spawned;
            // Placed a gap of MIN_GAP to MAX_GAP above the view (less this frame's scroll of it).
            const float gap = last->ElementBottom() - camera->CameraTop();
            EXPECT_GE(gap, MIN_GAP - 0.25f);
            EXPECT_LE(gap, MAX_GAP + 0.01f);
        }
        // Always something on the way: the last one's top has not come far into the view.
        EXPECT_GE(last->ElementTop(), camera->CameraTop() - 0.25f);
    }
    // 300 units of climb move these graphics 75 to 150 down the view; each takes a gap and its height.
    EXPECT_GT(spawned, 15);

    // Nothing sinks by itself here: the camera standing still spawns nothing.
    driver.step(120);
    EXPECT_EQ(elements.lastSpawnedElement(), last);
}

TEST_F(ElementSpawnerTest, AnElementThatSinksByItselfKeepsTheSpawnerGoingWhileTheCameraStandsStill) {
    EXPECT_TRUE(makeSpawner(-3.0f).tilesHaveSelfScrollSpeed());  // one sinking template is enough
    engine::GameObject::destroy(game::BackgroundElementSpawner::Instance()->gameObject());
    driver.step();
    EXPECT_EQ(game::BackgroundElementSpawner::Instance(), nullptr);

    auto& elements = makeSpawner(-3.0f, true);
    driver.step();
    int spawned = 0;
    const BackgroundScrollingStandaloneElement* last = elements.lastSpawnedElement();
    for (int frame = 0; frame < 1200; ++frame) {
        driver.step();
        if (elements.lastSpawnedElement() != last) {
            last = elements.lastSpawnedElement();
            ++spawned;
        }
        for (const auto* e : live(elements)) {
            EXPECT_GE(e->ElementTop(), camera->CameraBottom());
        }
    }
    // 20 s of dust sinking 3 a second through a still view: a new grain each time the last comes into it.
    EXPECT_GT(spawned, 10);
}

}  // namespace
