// Multi-platform rows: each layout's parts, the bounds from the platform's width, the hole shared by the
// row and its edge platforms, where each platform is when the ship arrives (the free stretches, balanced
// sides, pushed apart, evenly spaced when scrolling), wrapping, and the two lifetimes.

#include "ObstacleFixture.h"

#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "run/GameTestTypes.h"
#include "run/Player.h"
#include "world/CollectableMultiPlatformObstacleGFX.h"
#include "world/MultiPlatformObstacle.h"
#include "world/RotatingMultiPlatformObstacle.h"
#include "world/ScrollingMultiPlatformObstacle.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>

namespace worldtest {
namespace {

using game::MultiPlatformObstacle;
using game::MultiPlatformObstacleGFX;
using game::MultiPlatformObstacleGfxProperties;
using game::MultiPlatformObstacleProperties;

// Opens the sibling shift for a direct look.
class ShiftProbe : public MultiPlatformObstacle {
public:
    using MultiPlatformObstacle::ShiftTargetPositionAwayFromSiblings;
};

class MultiPlatformObstacleTest : public ObstacleFixture {
protected:
    MultiPlatformObstacleTest() : gfxRecord(segment) {
        gfxRecord.HoleWidth = 1.5f;
        record.NormalizedHoleTargetPositionX = 0.0f;
    }

    // A one-bar platform of the given width, from a template of the test's own.
    template <class Kind = MultiPlatformObstacle>
    Kind& platform(float width, float y = 0.0f) {
        const std::string name = fmt::format("bar_{}", std::lround(width * 100.0f));
        return segment->buildWith<Kind, MultiPlatformObstacleGFX>(record, gfxRecord, name,
                                                                  barVisual(name, width), y);
    }
    // A platform of one of the game's visuals, pooled by its name.
    template <class Kind = MultiPlatformObstacle>
    Kind& gamePlatform(const std::string& visual) {
        return segment->buildWith<Kind, MultiPlatformObstacleGFX>(record, gfxRecord, visual,
                                                                  gameVisual(visual));
    }
    // A bar's template: its part, the part's sub-visual and the span, each as wide as the bar.
    std::function<engine::GameObject&()> barVisual(const std::string& name, float width,
                                                   const std::string& type = "MultiPlatformObstacleGFX") {
        const auto made = bars_.find(name);
        if (made != bars_.end()) {
            return made->second;
        }
        const std::string box = fmt::format(R"("shape": {{"kind": "Box", "size": [{}, 0.34]}})", width);
        const std::string text = fmt::format(
            R"({{"name": "{0}",
  "components": [{{"type": "{1}", "parts": ["Part"], "subGfxs": ["Gfx"], "movement": "Movement"}}],
  "children": [
    {{"name": "Part", "components": [{{"type": "Collider", "isTrigger": true, {2}}}]}},
    {{"name": "Gfx", "children": [{{"name": "Body", "components": [
      {{"type": "SpriteRenderer", "sprite": "art/obstacles/platform_body.svg", "drawMode": "Sliced",
        "size": [{3}, 0.34]}},
      {{"type": "ObstacleMainColorSetterSprite"}}]}}]}},
    {{"name": "Movement", "components": [{{"type": "Collider", "isTrigger": true, {2}}}]}}]}})",
            name, type, box, width);
        return bars_.emplace(name, fixtureVisual(name, text)).first->second;
    }
    // A row as its segment builds it: each platform joins the lists before the next is set up.
    template <class Kind = MultiPlatformObstacle>
    std::vector<MultiPlatformObstacle*> row(int count, float width, float y = 0.0f) {
        record.MultiPlatformAllSiblings = std::make_shared<game::MultiPlatformSiblings>();
        record.MultiPlatformOlderSiblings = std::make_shared<game::MultiPlatformSiblings>();
        record.PlatformsCount = count;
        std::vector<MultiPlatformObstacle*> platforms;
        for (int i = 0; i < count; ++i) {
            MultiPlatformObstacle& p = platform<Kind>(width, y);
            record.MultiPlatformAllSiblings->push_back(&p);
            record.MultiPlatformOlderSiblings->push_back(&p);
            platforms.push_back(&p);
        }
        return platforms;
    }
    static float targetX(const MultiPlatformObstacle& p) { return p.MoveTargetPosition().x; }

    // A scrolling platform 0.48 wide (limits 3) moving right at 6 a second, sparks on its visual.
    std::pair<game::ScrollingMultiPlatformObstacle*, engine::ParticleSystem*> scrollingWithSparks() {
        testing_support::useGameTypes();  // the delayed call finds its method by name
        record.MovementSpeed = 6.0f;
        record.MovementDirection = 1.0f;
        auto& p = platform<game::ScrollingMultiPlatformObstacle>(0.48f);
        engine::GameObject& sparks = engine::GameObject::create("Sparks");
        sparks.transform().setParent(&p.Gfx().transform(), false);
        return {&p, &sparks.addComponent<engine::ParticleSystem>()};
    }

    MultiPlatformObstacleProperties record;
    MultiPlatformObstacleGfxProperties gfxRecord;
    std::map<std::string, std::function<engine::GameObject&()>> bars_;

    // A static edge platform and a moving platform linked to it, after a first frame of motion.
    std::pair<MultiPlatformObstacle*, MultiPlatformObstacle*> linkedRow() {
        record.IsStaticSibling = true;
        record.NormalizedMoveTargetPositionX = -1.0f;
        MultiPlatformObstacle& edge = platform(1.0f);
        record.IsStaticSibling = false;
        record.LeftStaticSibling = &edge;
        record.AreStaticSiblingsLinkedWithGfxCurve = true;
        record.MovementSpeed = 1.0f;
        record.MovementDirection = -1.0f;
        MultiPlatformObstacle& moving = platform(1.0f);
        moving.OnActiveUpdate(0.1f);
        return {&edge, &moving};
    }
};

TEST_F(MultiPlatformObstacleTest, EachLayoutHasItsPartsAndOneSubVisualEach) {
    struct Case {
        const char* visual;
        std::size_t parts;
        float halfWidth;
    };
    const Case cases[] = {
        {"obstacles/platform_bar_gfx", 1, 0.8f},
        {"obstacles/platform_twin_gfx", 2, 0.6f},
        {"obstacles/platform_blades_gfx", 3, 0.9f},
        {"obstacles/platform_narrow_blades_gfx", 3, 0.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visual);
        MultiPlatformObstacle& p = gamePlatform(c.visual);
        const MultiPlatformObstacleGFX& gfx = p.GfxMP();
        const auto& colliders = gfx.CollidersFromLeftToRight();
        ASSERT_EQ(colliders.size(), c.parts);
        ASSERT_EQ(gfx.SubGfxs().size(), colliders.size());
        EXPECT_EQ(gfx.AmbientSound(), "ObstaclePlatformHum");
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            // Each sub-visual draws its own part, and is no part itself.
            EXPECT_NEAR(gfx.SubGfxs()[i]->position().x, colliders[i]->transform().position().x, 1e-5f);
            EXPECT_EQ(gfx.SubGfxs()[i]->gameObject().getComponent<engine::Collider>(), nullptr);
            EXPECT_EQ(colliders[i]->gameObject().tag(), "Obstacle");
            EXPECT_EQ(colliders[i]->gameObject().layer(), game::Player::OBSTACLES_LAYER);
            EXPECT_TRUE(colliders[i]->enabled());
            if (i > 0) {
                EXPECT_LT(colliders[i - 1]->bounds().max.x, colliders[i]->bounds().min.x) << "left to right";
            }
        }
        // The movement collider gives the platform's width and touches nothing.
        ASSERT_NE(gfx.MovementCollider(), nullptr);
        EXPECT_FALSE(gfx.MovementCollider()->enabled());
        EXPECT_NEAR(p.halfObstacleWidth(), c.halfWidth, 1e-4f);
        EXPECT_NEAR(p.LeftMovementDistanceLimit(), 3.24f - c.halfWidth, 1e-4f);
        segment->removeObstacles();
        driver.step();
    }
}

TEST_F(MultiPlatformObstacleTest, ALonePlatformWaitsInAFreeStretchAndMeetsIt) {
    // Half width 0.8, hole 1.5: limits 2.44, free stretches [-2.44, -1.55] and [1.55, 2.44].
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::game().setSeed(seed);
        record.MovementSpeed = 2.0f;
        record.MovementDirection = 1.0f;
        MultiPlatformObstacle& p = platform(1.6f);
        EXPECT_NEAR(p.HoleTargetPosition().x, 0.0f, 1e-5f);
        const float x = std::abs(targetX(p));
        EXPECT_GE(x, 1.55f - 1e-4f);
        EXPECT_LE(x, 2.44f + 1e-4f);
        p.PrepareForActivation(2.3f);
        p.OnActiveUpdate(2.3f);
        EXPECT_NEAR(p.transform().localPosition().x, targetX(p), 2.0f * kStartTimeSlack + 1e-3f);
        segment->removeObstacles();
        driver.step();
    }
}

TEST_F(MultiPlatformObstacleTest, AHoleTargetBeyondTheLimitWidensIt) {
    record.NormalizedHoleTargetPositionX = 1.5f;
    MultiPlatformObstacle& p = platform(1.6f);
    EXPECT_NEAR(p.RightMovementDistanceLimit(), 1.5f * 2.44f, 1e-4f);
    EXPECT_NEAR(p.HoleTargetPosition().x, 3.66f, 1e-4f);
    EXPECT_EQ(p.Props().NormalizedHoleTargetPositionX, 1.0f);
}

TEST_F(MultiPlatformObstacleTest, ARowBalancesItsSidesAndKeepsItsPlatformsApart) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::game().setSeed(seed);
        gfxRecord.HoleWidth = 1.2f;
        // Half width 0.4: each stretch is 3.24 - 0.4 - (0.6 + 0.4) = 1.84 long, room for two apart.
        const auto platforms = row(4, 0.8f);
        int left = 0;
        for (const MultiPlatformObstacle* p : platforms) {
            left += targetX(*p) < 0.0f ? 1 : 0;
            // The whole row shares the first platform's hole and bounds.
            EXPECT_EQ(p->HoleTargetPosition(), platforms[0]->HoleTargetPosition());
            EXPECT_EQ(p->LeftMovementDistanceLimit(), platforms[0]->LeftMovementDistanceLimit());
        }
        EXPECT_EQ(left, 2);
        for (std::size_t i = 0; i < platforms.size(); ++i) {
            const float x = std::abs(targetX(*platforms[i]));
            EXPECT_GE(x, 1.0f - 1e-4f) << "platform " << i << " in the hole";
            for (std::size_t j = 0; j < i; ++j) {
                // Pushed apart by 2.5 half widths, then by 1 / 2.1 of it again where it had to give way.
                EXPECT_GE(std::abs(targetX(*platforms[i]) - targetX(*platforms[j])), 1.0f / 2.1f - 1e-4f);
            }
        }
        segment->removeObstacles();
        driver.step();
    }
}

TEST_F(MultiPlatformObstacleTest, TwoOlderPlatformsOnTheLeftSendTheThirdRight) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        engine::Random::game().setSeed(seed);
        auto platforms = row(2, 1.6f);
        platforms[0]->setMoveTargetPosition({-2.2f, 0.0f, 0.0f});
        platforms[1]->setMoveTargetPosition({-1.7f, 0.0f, 0.0f});
        MultiPlatformObstacle& third = platform(1.6f);
        EXPECT_GE(targetX(third), 1.55f - 1e-4f);
        segment->removeObstacles();
        driver.step();
    }
}

TEST_F(MultiPlatformObstacleTest, ATooCloseTargetIsPushedTowardsTheFartherLimitOfItsSide) {
    // Half width 0.5, hole 0.5: on the left, screen limit -2.74 and hole limit -0.75.
    gfxRecord.HoleWidth = 0.5f;
    record.MultiPlatformOlderSiblings = std::make_shared<game::MultiPlatformSiblings>();
    MultiPlatformObstacle& older = platform(1.0f);
    record.MultiPlatformOlderSiblings->push_back(&older);
    ShiftProbe& younger = platform<ShiftProbe>(1.0f);
    older.setMoveTargetPosition({-1.2f, 0.0f, 0.0f});
    younger.setMoveTargetPosition({-1.1f, 0.0f, 0.0f});
    younger.ShiftTargetPositionAwayFromSiblings(1.25f);
    EXPECT_NEAR(targetX(younger), -1.2f - 1.25f, 1e-4f);
    EXPECT_NEAR(younger.MoveTargetLocalPosition().x, -2.45f, 1e-4f);
    // Where the limit is nearer than the distance, it stops on the limit.
    older.setMoveTargetPosition({-1.6f, 0.0f, 0.0f});
    younger.setMoveTargetPosition({-1.5f, 0.0f, 0.0f});
    younger.ShiftTargetPositionAwayFromSiblings(1.25f);
    EXPECT_NEAR(targetX(younger), -2.74f, 1e-4f);
}

TEST_F(MultiPlatformObstacleTest, NoFreeStretchPutsThePlatformAtAScreenEdge) {
    // A hole as wide as the shaft leaves no stretch: no older platforms, equal counts: the right edge.
    gfxRecord.HoleWidth = 6.0f;
    auto first = row(1, 1.0f);
    EXPECT_NEAR(targetX(*first[0]), first[0]->screenRightLimit().x, 1e-5f);
    first[0]->setMoveTargetPosition({2.0f, 0.0f, 0.0f});
    MultiPlatformObstacle& second = platform(1.0f);  // one older on the right: the left edge
    EXPECT_NEAR(targetX(second), second.screenLeftLimit().x, 1e-5f);
}

TEST_F(MultiPlatformObstacleTest, EdgePlatformsTakeTheirPlaceBoundsAndHoleFromTheMovingOne) {
    record.IsStaticSibling = true;
    record.NormalizedMoveTargetPositionX = -1.0f;
    record.LeftMovementLimitOffset = 0.3f;
    MultiPlatformObstacle& leftEdge = platform(1.0f);
    record.NormalizedMoveTargetPositionX = 1.0f;
    record.LeftMovementLimitOffset = 0.0f;
    record.RightMovementLimitOffset = 0.2f;
    MultiPlatformObstacle& rightEdge = platform(1.0f);
    record.IsStaticSibling = false;
    record.RightMovementLimitOffset = 0.0f;
    record.LeftStaticSibling = &leftEdge;
    record.RightStaticSibling = &rightEdge;
    record.NormalizedHoleTargetPositionX = 0.5f;
    record.MultiPlatformAllSiblings = std::make_shared<game::MultiPlatformSiblings>();
    record.MultiPlatformOlderSiblings = std::make_shared<game::MultiPlatformSiblings>();
    MultiPlatformObstacle& moving = platform(1.0f);
    // Half width 0.5; each side loses another half width to its edge platform.
    EXPECT_NEAR(moving.LeftMovementDistanceLimit(), 3.24f - 1.0f, 1e-4f);
    EXPECT_NEAR(moving.RightMovementDistanceLimit(), 3.24f - 1.0f, 1e-4f);
    // The hole: n times the right limit less the edge platform's half width.
    EXPECT_NEAR(moving.HoleTargetPosition().x, 0.5f * (2.24f - 0.5f), 1e-4f);
    for (MultiPlatformObstacle* edge : {&leftEdge, &rightEdge}) {
        EXPECT_EQ(edge->HoleTargetPosition(), moving.HoleTargetPosition());
        EXPECT_EQ(edge->LeftMovementDistanceLimit(), moving.LeftMovementDistanceLimit());
        EXPECT_EQ(edge->halfObstacleWidth(), moving.halfObstacleWidth());
    }
    // At the edges, moved out by their own offsets.
    EXPECT_NEAR(targetX(leftEdge), -3.24f - 0.3f, 1e-4f);
    EXPECT_NEAR(targetX(rightEdge), 3.24f + 0.2f, 1e-4f);
    leftEdge.PrepareForActivation(1.0f);
    EXPECT_NEAR(leftEdge.transform().localPosition().x, -3.54f, 1e-4f);
}

TEST_F(MultiPlatformObstacleTest, AScrollingRowIsSpacedEvenlyAlongTheShaft) {
    // Half width 0.07, hole 0.2: both stretches 3 long; four platforms, spacing 2.
    gfxRecord.HoleWidth = 0.2f;
    const auto platforms = row<game::ScrollingMultiPlatformObstacle>(4, 0.14f);
    const float holeRight = 0.1f + 0.07f;
    const float screenLeft = -(3.24f - 0.07f);
    const float expected[] = {holeRight, holeRight + 2.0f, screenLeft + 1.0f, screenLeft + 3.0f};
    for (std::size_t i = 0; i < platforms.size(); ++i) {
        EXPECT_NEAR(targetX(*platforms[i]), expected[i], 1e-4f) << "platform " << i;
    }
}

TEST_F(MultiPlatformObstacleTest, AScrollingPlatformWrapsRoundWithoutTurning) {
    auto [scrolling, sparks] = scrollingWithSparks();
    auto& p = *scrolling;
    auto& particles = *sparks;
    ASSERT_NEAR(p.RightMovementDistanceLimit(), 3.0f, 1e-4f);
    p.transform().setLocalPosition({2.9f, 0.0f, 0.0f});
    p.OnActiveUpdate(0.1f);  // 3.5 from the start on the right
    EXPECT_NEAR(p.transform().localPosition().x, -2.5f, 1e-4f);
    EXPECT_EQ(p.Props().MovementDirection, 1.0f);
    EXPECT_EQ(audio->changeDirection, 0);
    EXPECT_EQ(p.movementLimitesReachedCount(), 1);
    EXPECT_FALSE(particles.emissionEnabled);
    driver.step(2);
    EXPECT_TRUE(particles.emissionEnabled);

    // The start-position simulation wraps too: from its target it runs back past the left edge.
    p.PrepareForActivation(1.2f);
    const float start = p.transform().localPosition().x;
    p.OnActiveUpdate(1.2f);
    EXPECT_NEAR(p.transform().localPosition().x, targetX(p), 0.04f) << "start " << start;
}

TEST_F(MultiPlatformObstacleTest, AScrollingPlatformLeavingRightAfterAWrapHandsBackItsVisualEmitting) {
    auto [scrolling, sparks] = scrollingWithSparks();
    auto& p = *scrolling;
    auto& particles = *sparks;
    p.transform().setLocalPosition({2.9f, 0.0f, 0.0f});
    p.OnActiveUpdate(0.1f);
    ASSERT_FALSE(particles.emissionEnabled) << "the wrap pauses them";
    segment->removeObstacles();
    driver.step(2);
    // The next platform of the pool gets the same visual, its particles on.
    auto& next = platform<game::ScrollingMultiPlatformObstacle>(0.48f);
    EXPECT_EQ(particles.transform().parent(), &next.Gfx().transform());
    EXPECT_TRUE(particles.emissionEnabled);
}

TEST_F(MultiPlatformObstacleTest, AMovementLifetimeHidesThePlatformAfterItsBounce) {
    record.MovementSpeed = 5.0f;
    record.MovementDirection = 1.0f;
    record.MovementBasedLifetime = 1;
    MultiPlatformObstacle& p = platform(1.6f);
    p.PrepareForActivation(0.0f);
    p.Activate();
    p.transform().setLocalPosition({2.34f, 0.0f, 0.0f});
    p.OnActiveUpdate(0.1f);  // 0.4 past the limit 2.44 from 2.34 + 0.5
    EXPECT_NEAR(p.transform().localPosition().x, 2.44f - 0.4f, 1e-4f);
    EXPECT_EQ(p.Props().MovementDirection, -1.0f);
    EXPECT_FALSE(p.isActive());
    EXPECT_FALSE(p.Gfx().gameObject().activeSelf());
}

TEST_F(MultiPlatformObstacleTest, ALifetimeShrinksThePlatformAwayAndItsVisualComesBackWhole) {
    record.Lifetime = 1.5f;  // below the 2 s of the shrink: it starts at once
    MultiPlatformObstacle& p = platform(1.6f);
    p.PrepareForActivation(0.0f);
    p.Activate();
    driver.step(60);
    const float scale = p.Gfx().transform().localScale().x;
    EXPECT_LT(scale, 0.9f);
    EXPECT_GT(scale, 0.1f);
    EXPECT_TRUE(p.isActive());
    driver.step(62);
    EXPECT_FALSE(p.isActive());
    EXPECT_FALSE(p.Gfx().gameObject().activeSelf());
    // The pooled visual is measured whole by the next platform.
    segment->removeObstacles();
    driver.step();
    record.Lifetime = 0.0f;
    MultiPlatformObstacle& next = platform(1.6f);
    EXPECT_NEAR(next.halfObstacleWidth(), 0.8f, 1e-4f);
    EXPECT_EQ(next.Gfx().transform().localScale(), glm::vec3(1.0f));
}

TEST_F(MultiPlatformObstacleTest, OnePlatformStartsItsWholeRow) {
    record.MovementSpeed = 1.0f;
    record.MovementDirection = 1.0f;
    const auto platforms = row(3, 0.8f);
    for (MultiPlatformObstacle* p : platforms) {
        p->PrepareForActivation(1.0f);
    }
    platforms[1]->Activate();
    for (const MultiPlatformObstacle* p : platforms) {
        EXPECT_TRUE(p->isActive());
    }
}

TEST_F(MultiPlatformObstacleTest, ARotatingPlatformsHoleIsItsStart) {
    record.NormalizedHoleTargetPositionX = 0.7f;
    record.MoveObstaclesToHoleTargetPosition = true;
    segment->transform().setPosition({0.5f, 0.0f, 0.0f});
    auto& p = platform<game::RotatingMultiPlatformObstacle>(1.0f);
    EXPECT_EQ(p.HoleTargetPosition(), p.InitialPosition());
    EXPECT_EQ(p.MoveTargetPosition(), p.InitialPosition());
}

TEST_F(MultiPlatformObstacleTest, SubVisualsSpinWithTheirPartsAndFollowThemShaking) {
    gfxRecord.SubGfxRotationSpeed = 90.0f;
    gfxRecord.IsRotationDirectionBoundToMovementDirection = true;
    gfxRecord.GfxPartsRotations.resize(3);
    for (auto& part : gfxRecord.GfxPartsRotations) {
        part.RotationDirection = 1.0f;
    }
    record.MovementDirection = -1.0f;
    record.IsShaking = true;
    record.ShakeAmplitude = 0.1f;
    record.ShakeCycleTime = 0.4f;
    record.ShakeStartDirection = 1.0f;
    record.ShakeDirection = game::ShakeDirection::Vertical;
    MultiPlatformObstacle& p = gamePlatform("obstacles/platform_blades_gfx");
    p.OnActiveUpdate(0.25f);
    const auto& subs = p.GfxMP().SubGfxs();
    const auto& colliders = p.Gfx().CollidersFromLeftToRight();
    ASSERT_EQ(subs.size(), 3u);
    for (std::size_t i = 0; i < subs.size(); ++i) {
        // -(90 x 1) degrees a second, turned over by the leftward movement: +22.5 in a quarter second.
        EXPECT_NEAR(subs[i]->localEulerAngles().z, 22.5f, 1e-2f);
        const glm::vec3 at = colliders[i]->transform().position();
        EXPECT_NEAR(subs[i]->position().x, at.x, 1e-5f);
        EXPECT_NEAR(subs[i]->position().y, at.y, 1e-5f);
        EXPECT_GT(std::abs(at.y), 0.01f) << "shaking";
    }
    // Back in the pool the sub-visuals return to their places.
    segment->removeObstacles();
    for (const engine::Transform* sub : subs) {
        EXPECT_NEAR(sub->localPosition().y, 0.0f, 1e-6f);
        EXPECT_NEAR(sub->localEulerAngles().z, 0.0f, 1e-3f);
    }
}

TEST_F(MultiPlatformObstacleTest, LinkedEdgePlatformsTurnWithTheMovingOne) {
    const auto [edgePtr, movingPtr] = linkedRow();
    MultiPlatformObstacle& edge = *edgePtr;
    MultiPlatformObstacle& moving = *movingPtr;
    EXPECT_EQ(edge.Props().MovementDirection, moving.Props().MovementDirection);
    EXPECT_EQ(edge.gfxRotationCurveY(), moving.gfxRotationCurveY());
}

TEST_F(MultiPlatformObstacleTest, ALinkedRowKeepsGoingWhileItsPiecesLeaveInEitherOrder) {
    // A tilted row's ends leave sight before its middle: its pieces are destroyed one by one.
    for (const bool edgeFirst : {true, false}) {
        SCOPED_TRACE(edgeFirst ? "edge platform first" : "moving platform first");
        record = {};
        record.NormalizedHoleTargetPositionX = 0.0f;
        const auto [edgePtr, movingPtr] = linkedRow();
        MultiPlatformObstacle& edge = *edgePtr;
        MultiPlatformObstacle& moving = *movingPtr;
        segment->Obstacles.clear();
        MultiPlatformObstacle& first = edgeFirst ? edge : moving;
        MultiPlatformObstacle& last = edgeFirst ? moving : edge;
        first.DestroySelf();
        driver.step();
        last.OnActiveUpdate(0.1f);
        EXPECT_EQ(last.PropsMP().LeftStaticSibling, nullptr);
        last.DestroySelf();
        driver.step();
    }
}

// Stands for the pick-up a platform carries: counts how often it is made ready again.
class CountingPickUp : public engine::Component, public game::Spawnable {
public:
    void OnSpawn() override { ++spawns; }
    int spawns = 0;
};

TEST_F(MultiPlatformObstacleTest, APlatformsPickUpIsReadyAgainEachTimeThePoolSpawnsIt) {
    using game::CollectableMultiPlatformObstacleGFX;
    const auto bar = barVisual("collectable_bar", 1.6f, "CollectableMultiPlatformObstacleGFX");
    const auto make = [&bar]() -> engine::GameObject& {
        engine::GameObject& root = bar();
        engine::GameObject& pickUp = engine::GameObject::create("PickUp");
        pickUp.transform().setParent(&root.transform(), false);
        pickUp.addComponent<CountingPickUp>();
        return root;
    };
    const std::string pool = "collectable_bar";
    auto& first = segment->buildWith<MultiPlatformObstacle, CollectableMultiPlatformObstacleGFX>(
        record, gfxRecord, pool, make);
    engine::GameObject* visual = &first.Gfx().gameObject();
    auto* pickUp = visual->transform().find("PickUp")->gameObject().getComponent<CountingPickUp>();
    EXPECT_EQ(pickUp->spawns, 1);
    segment->removeObstacles();
    driver.step();
    auto& second = segment->buildWith<MultiPlatformObstacle, CollectableMultiPlatformObstacleGFX>(
        record, gfxRecord, pool, make);
    ASSERT_EQ(&second.Gfx().gameObject(), visual) << "the pooled visual again";
    EXPECT_EQ(pickUp->spawns, 2);
}

TEST_F(MultiPlatformObstacleTest, AVisualWhosePartsAndSubVisualsDoNotPairUpTakesNoneOfThem) {
    // Each path names an object, so only the visual itself can tell that a part has no sub-visual; it
    // refuses the lot (its waking fails, which the engine logs) rather than drive a half-paired platform.
    const auto unpaired = fixtureVisual("unpaired", R"({"name": "Unpaired",
  "components": [{"type": "MultiPlatformObstacleGFX", "parts": ["Left", "Right"], "subGfxs": ["Gfx"],
                  "movement": "Movement"}],
  "children": [
    {"name": "Left", "components": [{"type": "Collider", "isTrigger": true, "shape": {"kind": "Box", "size": [0.5, 0.34]}}]},
    {"name": "Right", "components": [{"type": "Collider", "isTrigger": true, "shape": {"kind": "Box", "size": [0.5, 0.34]}}]},
    {"name": "Gfx"},
    {"name": "Movement", "components": [{"type": "Collider", "isTrigger": true, "shape": {"kind": "Box", "size": [1.2, 0.34]}}]}]})");
    const auto& gfx = *unpaired().getComponent<MultiPlatformObstacleGFX>();
    EXPECT_TRUE(gfx.CollidersFromLeftToRight().empty());
    EXPECT_TRUE(gfx.SubGfxs().empty());
    EXPECT_EQ(gfx.MovementCollider(), nullptr);
}

TEST_F(MultiPlatformObstacleTest, RecordsAndVisualsOfAnotherKindAreRefused) {
    const auto bar = barVisual("bar", 1.6f);
    game::ObstacleBaseProperties plain;
    EXPECT_THROW((segment->buildWith<MultiPlatformObstacle, MultiPlatformObstacleGFX>(plain, gfxRecord,
                                                                                      "Refused", bar)),
                 std::bad_cast);
    game::ObstacleGfxBaseProperties plainVisual(segment);
    EXPECT_THROW((segment->buildWith<MultiPlatformObstacle, MultiPlatformObstacleGFX>(record, plainVisual,
                                                                                      "Refused", bar)),
                 std::bad_cast);
}

}  // namespace
}  // namespace worldtest
