// Obstacles as their segment builds, shows and removes them: the records each one copies, the pooled
// visual with colliders that lie under its art, activation and game over, and the closing wall's pattern.

#include "ObstacleFixture.h"

#include "engine/ContentAssets.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "run/EventsController.h"
#include "run/Player.h"
#include "support/LogCapture.h"
#include "world/Background.h"

#include <glm/geometric.hpp>

namespace worldtest {
namespace {

using game::ClosingStandardObstacle;
using game::StandardObstacle;
using game::StandardObstacleGFX;

class ObstacleLifeTest : public ObstacleFixture {
protected:
    // Walks the parts from left to right and lists each part's children in turn, so for the
    // standard wall entries 0 and 1 are the left part's body and edge, 2 and 3 the right part's.
    // Callers dereference the entries unchecked, so each child must carry a SpriteRenderer.
    static std::vector<engine::SpriteRenderer*> sprites(const game::ObstacleBase& obstacle) {
        std::vector<engine::SpriteRenderer*> found;
        for (const engine::Collider* part : obstacle.Gfx().CollidersFromLeftToRight()) {
            for (const engine::Transform* child : part->transform().children()) {
                found.push_back(child->gameObject().getComponent<engine::SpriteRenderer>());
            }
        }
        return found;
    }
    // Counts the renderers' own enabled flags; alpha plays no part, so a fully faded sprite still
    // counts.
    static int enabledCount(const std::vector<engine::SpriteRenderer*>& renderers) {
        return static_cast<int>(std::count_if(renderers.begin(), renderers.end(),
                                              [](const engine::SpriteRenderer* r) { return r->enabled(); }));
    }
};

TEST_F(ObstacleLifeTest, EachObstacleWorksOnItsOwnCopyOfTheSegmentsRecords) {
    segment->record.MovementSpeed = 2.0f;
    segment->record.MovementDirection = 1.0f;
    // Cleared so that Init has to work out a target; the fixture's preset 0 would hide whether the
    // result was written to the copy or to the shared record.
    segment->record.NormalizedHoleTargetPositionX.reset();
    // The rotations sit in a vector inside the record, so the checks below also cover its
    // elements, not just the plain fields.
    segment->gfxRecord.GfxPartsRotations.resize(2);
    segment->gfxRecord.GfxPartsRotations[0].RotationSpeed = 45.0f;
    segment->gfxRecord.GfxPartsRotations[1].RotationSpeed = -30.0f;
    StandardObstacle& first = segment->build();
    // Changed between the two builds: a wall that still referred to the segment's records would
    // now report speed 1 and rotation 5 instead of 2 and 45.
    segment->record.MovementSpeed = 1.0f;
    segment->gfxRecord.GfxPartsRotations[0].RotationSpeed = 5.0f;
    StandardObstacle& second = segment->build(3.0f);
    EXPECT_EQ(first.Props().MovementSpeed, 2.0f);
    EXPECT_EQ(second.Props().MovementSpeed, 1.0f);
    ASSERT_EQ(first.Gfx().Props()->GfxPartsRotations.size(), 2u);
    EXPECT_EQ(first.Gfx().Props()->GfxPartsRotations[0].RotationSpeed, 45.0f);
    // Both walls are alive, so the pool must have handed out two visuals.
    EXPECT_NE(&first.Gfx(), &second.Gfx());
    // No ship: the hole target is the centre line, filled in each copy, not in the segment's record.
    EXPECT_EQ(first.Props().NormalizedHoleTargetPositionX, 0.0f);
    EXPECT_FALSE(segment->record.NormalizedHoleTargetPositionX.has_value());
    // A bounce turns the obstacle's copy only.
    first.OnActiveUpdate(3.0f);
    // With speed 2 the wall covers 6 units from the centre: 2.49 to the right limit, then 3.51
    // back to -1.02. That is short of the left limit, so it turns exactly once and ends heading
    // left.
    EXPECT_EQ(first.Props().MovementDirection, -1.0f);
    EXPECT_EQ(second.Props().MovementDirection, 1.0f);
    EXPECT_EQ(segment->record.MovementDirection, 1.0f);
    // A spear's record copies as a spear's.
    game::SpearObstacleProperties spear;
    spear.ObstacleSide = game::ScreenSide::Right;
    // Cloned through a reference to the base, as code holding only the base type would do it; a
    // copy made as the base type would lose ObstacleSide and fail the cast below.
    const auto copy = static_cast<const game::ObstacleBaseProperties&>(spear).clone();
    ASSERT_NE(dynamic_cast<game::SpearObstacleProperties*>(copy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<game::SpearObstacleProperties&>(*copy).ObstacleSide, game::ScreenSide::Right);
}

TEST_F(ObstacleLifeTest, WithoutATargetTheHoleAimsAtTheShip) {
    engine::GameObject& ship = engine::GameObject::create("Ship");
    ship.transform().setPosition({1.245f, -3.0f, 0.0f});
    ship.addComponent<game::Player>();
    // The ship has to exist before the build, because an empty target is resolved while the wall
    // is initialised.
    segment->record.NormalizedHoleTargetPositionX.reset();
    StandardObstacle& straight = segment->build();
    // The target is stored as a fraction of the movement limit: 1.245 / 2.49 = 0.5.
    EXPECT_NEAR(*straight.Props().NormalizedHoleTargetPositionX, 0.5f, 1e-5f);
    EXPECT_NEAR(straight.HoleTargetLocalPosition().x, 1.245f, 1e-5f);
    // A mirrored segment aims at the mirrored ship.
    segment->record.IsReversed = true;
    StandardObstacle& mirrored = segment->build(2.0f);
    EXPECT_NEAR(*mirrored.Props().NormalizedHoleTargetPositionX, -0.5f, 1e-5f);
    // A ship beyond the limit widens it.
    segment->record.IsReversed = false;
    ship.transform().setPosition({-3.0f, -3.0f, 0.0f});
    StandardObstacle& wide = segment->build(4.0f);
    EXPECT_EQ(*wide.Props().NormalizedHoleTargetPositionX, -1.0f);
    // The ship at -3 lies outside the limit of 2.49, so the left limit grows to 3 and the fraction
    // becomes -1; multiplied together they give the ship's position again.
    EXPECT_NEAR(wide.LeftMovementDistanceLimit(), 3.0f, 1e-5f);
    EXPECT_NEAR(wide.HoleTargetLocalPosition().x, -3.0f, 1e-5f);
    EXPECT_FALSE(segment->record.NormalizedHoleTargetPositionX.has_value());
}

TEST_F(ObstacleLifeTest, TheHoleWidthPlacesEachPartsInnerEdgeOnTheHolesEdge) {
    segment->gfxRecord.HoleWidth = 2.0f;
    // A wall of two parts of 2 units.
    engine::GameObject& visual = fixtureVisual("short_wall", R"({
        "components": [{"type": "StandardObstacleGFX", "parts": ["Left", "Right"]}],
        "children": [
            {"name": "Left", "transform": {"position": [-1, 0]},
             "components": [{"type": "Collider", "isTrigger": true, "shape": {"kind": "Box", "size": [2, 0.5]}}]},
            {"name": "Right", "transform": {"position": [1, 0]},
             "components": [{"type": "Collider", "isTrigger": true, "shape": {"kind": "Box", "size": [2, 0.5]}}]}]})")();
    auto& gfx = *visual.getComponent<StandardObstacleGFX>();
    gfx.Init(segment->gfxRecord);
    const auto& parts = gfx.CollidersFromLeftToRight();
    // Half the hole is 1 and half a part is 1, so the left part's centre belongs at -(1 + 1) = -2,
    // and the right part mirrors it.
    EXPECT_NEAR(parts[0]->transform().localPosition().x, -2.0f, 1e-6f);
    EXPECT_NEAR(parts[1]->transform().localPosition().x, 2.0f, 1e-6f);
    // Narrower, wider, then shut: each width is set from whatever the previous one left, so the
    // placement must not add up over calls. At 0 both inner edges lie at x = 0.
    for (const float hole : {0.6f, 3.1f, 0.0f}) {
        gfx.setHoleWidth(hole);
        EXPECT_NEAR(parts[0]->bounds().max.x, -hole / 2, 1e-5f);
        EXPECT_NEAR(parts[1]->bounds().min.x, hole / 2, 1e-5f);
    }
    // A negative width is held at 0, otherwise the parts would overlap.
    gfx.setHoleWidth(-1.0f);
    EXPECT_EQ(gfx.HoleWidth(), 0.0f);
    EXPECT_EQ(parts[0]->gameObject().tag(), "Obstacle");
}

TEST_F(ObstacleLifeTest, TheCollidersLieUnderTheArtWhereverTheWallMoves) {
    // Off the origin, so that mixing up world and segment coordinates shows up as a mismatch.
    segment->transform().setPosition({0.0f, 4.0f, 0.0f});
    segment->record.MovementSpeed = 2.2f;
    segment->record.MovementDirection = 1.0f;
    segment->record.NormalizedHoleTargetPositionX = 0.7f;
    segment->record.GfxRotation.RotationSpeed = 25.0f;
    segment->record.GfxRotation.RotationDirection = 1.0f;
    // The tilt is kept within 8 degrees either way while the wall travels, so the boxes are
    // compared both moved and turned.
    segment->record.GfxRotation.IsRotationLimited = true;
    segment->record.GfxRotation.MinRotationLimitAngle = -8.0f;
    segment->record.GfxRotation.MaxRotationLimitAngle = 8.0f;
    StandardObstacle& wall = segment->build();
    wall.PrepareForActivation(3.0f);
    wall.Activate();
    // Six samples, 30 frames apart, cover the 3 s until the ship's arrival.
    for (int frame = 0; frame < 180; frame += 30) {
        driver.step(30);
        for (engine::Collider* part : wall.Gfx().CollidersFromLeftToRight()) {
            const auto body =
                part->transform().find("Body")->gameObject().getComponent<engine::SpriteRenderer>();
            // Both boxes are axis-aligned in the world, so for a tilted part they agree only if
            // the shape and the art share size, position and angle.
            const engine::Bounds c = part->bounds();
            const auto drawn = body->worldBounds();
            ASSERT_TRUE(drawn.has_value());
            EXPECT_NEAR(drawn->minX, c.min.x, 1e-3f);
            EXPECT_NEAR(drawn->maxX, c.max.x, 1e-3f);
            EXPECT_NEAR(drawn->minY, c.min.y, 1e-3f);
            EXPECT_NEAR(drawn->maxY, c.max.y, 1e-3f);
        }
        // The hole between the parts stays as wide as the record says, centred on the wall.
        const auto& parts = wall.Gfx().CollidersFromLeftToRight();
        const glm::vec3 l = parts[0]->transform().position();
        const glm::vec3 r = parts[1]->transform().position();
        // Each part is 5 units wide, so the centres are the hole plus two halves apart: 1.5 + 2.5
        // + 2.5 = 6.5. A distance does not change with the tilt, unlike a difference in x.
        EXPECT_NEAR(glm::distance(l, r), 1.5f + 5.0f, 1e-3f);
        EXPECT_NEAR(((l + r) * 0.5f).x, wall.transform().position().x, 1e-4f);
    }
}

TEST_F(ObstacleLifeTest, TheSegmentShowsItsWallsAtActivationAndTheyGoBackToThePool) {
    segment->record.MovementSpeed = 1.5f;
    segment->record.MovementDirection = -1.0f;
    StandardObstacle& wall = segment->build();
    const auto drawn = sprites(wall);
    // Two parts with a body and an edge each; the counts of 0 and 4 below rest on this.
    ASSERT_EQ(drawn.size(), 4u);
    segment->prepare(2.0f);
    EXPECT_EQ(enabledCount(drawn), 0) << "hidden until the camera reaches it";
    // Capturing starts after the preparation, so the log holds just what the activations write.
    testing_support::LogCapture log;
    wall.Activate();
    EXPECT_TRUE(wall.isActive());
    EXPECT_EQ(enabledCount(drawn), 0) << "shown one frame after its catch-up step";
    driver.step();
    EXPECT_EQ(enabledCount(drawn), 4);
    wall.Activate();  // a second activation changes nothing
    EXPECT_FALSE(log.mentions("already active"));
    const float x = wall.transform().localPosition().x;
    driver.step(10);
    EXPECT_NE(wall.transform().localPosition().x, x);
    wall.Deactivate();
    driver.step();
    // The resting position is taken one frame after the deactivation and compared ten frames
    // later, when a moving wall would have travelled 0.25 units.
    const float stopped = wall.transform().localPosition().x;
    driver.step(10);
    EXPECT_EQ(wall.transform().localPosition().x, stopped);

    // The segment is done: the visual goes into its pool, cleaned, and the next wall gets it back with a
    // record of its own.
    game::ObstacleGFXBase* visual = &wall.Gfx();
    // Leaves the visual with a width no record asks for, so that the 2.0 found after reuse must
    // come from the next wall's record.
    visual->setHoleWidth(0.4f);
    // From here on wall must not be used; the visual pointer stays good because the visual is
    // pooled, not destroyed.
    segment->removeObstacles();
    driver.step();
    EXPECT_EQ(game::PoolManager::PooledCount(FixtureSegment::kWallVisual), 1u);
    EXPECT_EQ(visual->Props(), nullptr);
    EXPECT_FALSE(visual->gameObject().activeSelf());
    segment->gfxRecord.HoleWidth = 2.0f;
    StandardObstacle& next = segment->build();
    // The same object as before, which empties the pool again. Its limit follows the new hole:
    // 3.24 - 1 = 2.24.
    EXPECT_EQ(&next.Gfx(), visual);
    EXPECT_EQ(next.Gfx().HoleWidth(), 2.0f);
    EXPECT_NEAR(next.LeftMovementDistanceLimit(), 2.24f, 1e-5f);
    EXPECT_EQ(game::PoolManager::PooledCount(FixtureSegment::kWallVisual), 0u);
}

TEST_F(ObstacleLifeTest, AtGameOverTheWallsStopAndFadeEvenWhenStillHidden) {
    segment->record.MovementSpeed = 1.0f;
    segment->record.MovementDirection = 1.0f;
    StandardObstacle& shown = segment->build();
    StandardObstacle& waiting = segment->build(6.0f);
    // Both walls are prepared but just one is activated, so game over meets one wall in view and
    // one still hidden.
    segment->prepare(3.0f);
    shown.Activate();
    driver.step(5);
    game::EventsController::TriggerOnGameStateUpdated(game::GameState::Gameplay, game::GameState::GameOver);
    EXPECT_FALSE(shown.isActive());
    const float x = shown.transform().localPosition().x;
    // One second in, the fade must be under way but unfinished; by 2.1 s in total it must have
    // reached 0. The position is compared exactly, since a stopped wall takes no further step.
    driver.runFor(1.0);
    EXPECT_EQ(shown.transform().localPosition().x, x);
    for (engine::SpriteRenderer* r : sprites(shown)) {
        EXPECT_GT(r->color().a, 0.0f);
        EXPECT_LT(r->color().a, 1.0f);
    }
    driver.runFor(1.1);
    for (engine::SpriteRenderer* r : sprites(shown)) {
        EXPECT_EQ(r->color().a, 0.0f);
    }
    // The fade must not switch on the sprites of a wall that was not yet shown.
    EXPECT_EQ(enabledCount(sprites(waiting)), 0);
}

TEST_F(ObstacleLifeTest, AVisualBackInItsPoolDuringTheGameOverFadeIsDrawnWhenUsedAgain) {
    StandardObstacle& wall = segment->build();
    segment->prepare(1.0f);
    wall.Activate();
    driver.step(3);
    game::EventsController::TriggerOnGameStateUpdated(game::GameState::Gameplay, game::GameState::GameOver);
    driver.runFor(0.5);  // a quick restart, well before the fade's end
    game::ObstacleGFXBase* visual = &wall.Gfx();
    // The visual goes back to the pool with its fade half done, the state that could leak into the
    // next wall.
    segment->removeObstacles();
    driver.step();
    StandardObstacle& next = segment->build();
    // Asserted, because the colour checks prove nothing if the next wall got a different visual.
    ASSERT_EQ(&next.Gfx(), visual);
    segment->prepare(1.0f);
    next.Activate();
    // Longer than the whole fade, so a fade still running from the earlier use would have pulled
    // the alpha below 1 by now.
    driver.runFor(2.5);
    const auto drawn = sprites(next);
    EXPECT_EQ(enabledCount(drawn), 4);
    for (engine::SpriteRenderer* r : drawn) {
        EXPECT_EQ(r->color().a, 1.0f) << r->gameObject().name();
    }
}

TEST_F(ObstacleLifeTest, SpecialSegmentsDrawTheirWallsInTheSpecialColours) {
    const engine::Colour main{0.9f, 0.2f, 0.5f, 1.0f};
    const engine::Colour tint{1.0f, 0.6f, 0.8f, 1.0f};
    const engine::Colour specialMain{1.0f, 0.8f, 0.2f, 1.0f};
    const engine::Colour specialTint{1.0f, 0.95f, 0.6f, 1.0f};
    auto palette = std::make_shared<engine::Palette>();
    palette->colours = {{"obstaclesMainColor", main},
                        {"obstaclesTintColor", tint},
                        {"obstaclesSpecialMainColor", specialMain},
                        {"obstaclesSpecialTintColor", specialTint}};
    engine::GameObject& backgroundObject = engine::GameObject::create("Background");
    // The object is switched off while the component gets its palette, so the colours are in place
    // when the background becomes active.
    backgroundObject.setActive(false);
    backgroundObject.addComponent<game::Background>().campaignColorSets = {palette};
    backgroundObject.setActive(true);

    StandardObstacle& wall = segment->build();
    const auto drawn = sprites(wall);  // per part: body, edge
    EXPECT_EQ(drawn[0]->color(), main);
    EXPECT_EQ(drawn[1]->color(), tint);
    // The sprites already exist, so this must recolour them in place. The right part is checked
    // here and one sprite of each part after the change back, which covers both parts and both
    // colours.
    wall.Gfx().UpdateObstacleColorSetters(game::SegmentGroupType::Special);
    EXPECT_EQ(drawn[2]->color(), specialMain);
    EXPECT_EQ(drawn[3]->color(), specialTint);
    wall.Gfx().UpdateObstacleColorSetters(game::SegmentGroupType::Slow);
    EXPECT_EQ(drawn[0]->color(), main);
    EXPECT_EQ(drawn[3]->color(), tint);
}

// The ship should arrive 1 s into the 2 s opening. Counting back from arrival, the wall opens 1 s
// before it, closes 1 s before that, and repeats every 3 s. For an arrival in 2.5 s it opens at
// 1.5 and closes at 0.5, so it starts open and toggles after 0.5 s.
TEST_F(ObstacleLifeTest, ClosingWallsArePhasedSoTheShipArrivesMidwayThroughAnOpening) {
    struct Case {
        float arrival;
        bool open;
        float toggleAfter;
    };
    // Closed 1 s, open 2 s.
    const Case cases[] = {{0.5f, true, 1.5f}, {2.0f, false, 1.0f}, {2.5f, true, 0.5f},
                          {3.5f, true, 1.5f}, {1.0f, true, 2.0f},  {6.0f, true, 1.0f}};
    // Two arrivals fall exactly on a switch, where the state that is just beginning counts: at 1.0
    // s the wall has just opened and stays so for 2 s, at 2.0 s it has just closed and stays so
    // for 1 s. An arrival in 6.0 s goes back more than one cycle.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "arrival in " << c.arrival << " s");
        auto& wall = segment->build<ClosingStandardObstacle>();
        // The build has already run Init with the segment's record; the second Init sets the
        // closed and open times, which the preparation needs to find the phase.
        wall.Init(1.0f, 2.0f);
        wall.PrepareForActivation(c.arrival);
        EXPECT_EQ(wall.targetHoleWidth(), c.open ? 1.5f : 0.0f);
        // The real width matches the target at once: preparation sets the phase without playing
        // the opening or closing movement.
        EXPECT_EQ(wall.Gfx().HoleWidth(), c.open ? 1.5f : 0.0f);
        EXPECT_NEAR(wall.toggleOpenClosedAfterTime(), c.toggleAfter, 1e-5f);
        segment->removeObstacles();
    }
}

TEST_F(ObstacleLifeTest, AClosingWallMeetsInTheMiddleAndOpensForTheShip) {
    auto& wall = segment->build<ClosingStandardObstacle>();
    wall.Init(1.0f, 2.0f);
    wall.PrepareForActivation(2.0f);  // closed now, opens after 1 s
    driver.step(18);                  // activated 0.3 s later: the routine waits the remaining 0.7 s
    wall.Activate();
    const auto& parts = wall.Gfx().CollidersFromLeftToRight();
    EXPECT_NEAR(parts[0]->bounds().max.x, parts[1]->bounds().min.x, 1e-5f) << "the parts meet";
    // 41 frames are 0.683 s, just short of the remaining 0.7 s; the single step further down is
    // the 42nd frame and brings the toggle.
    driver.step(41);
    EXPECT_EQ(wall.targetHoleWidth(), 0.0f);
    const int toggles = audio->changeDirection;
    driver.step(1);  // 0.7 s after activation
    EXPECT_EQ(wall.targetHoleWidth(), 1.5f);
    EXPECT_EQ(audio->changeDirection, toggles + 1);
    // The opening runs linearly over 0.25 s (15 frames), then stands.
    std::vector<float> widths;
    // Each frame adds 1.5 / 15 = 0.1 to the width. Two frames more than the movement needs show
    // that it stops at 1.5 without overshooting.
    for (int frame = 0; frame < 17; ++frame) {
        driver.step();
        widths.push_back(wall.Gfx().HoleWidth());
    }
    for (int frame = 0; frame < 15; ++frame) {
        EXPECT_NEAR(widths[frame], 1.5f * static_cast<float>(frame + 1) / 15.0f, 1e-4f) << frame;
    }
    EXPECT_EQ(widths[15], 1.5f);
    EXPECT_EQ(widths[16], 1.5f);
    // The ship arrives 1 s after the opening, midway through it; it closes 2 s after the opening.
    driver.runFor(1.7);
    // 17 frames and 1.7 s make about 1.98 s since the opening, still short of 2; the next 0.05 s
    // passes it and the target drops to 0.
    EXPECT_EQ(wall.targetHoleWidth(), 1.5f);
    driver.runFor(0.05);
    EXPECT_EQ(wall.targetHoleWidth(), 0.0f);
    // The target changes at once but the parts take time to follow, so the wall gets 0.3 s to shut
    // before the edges are compared.
    driver.runFor(0.3);
    EXPECT_NEAR(parts[0]->bounds().max.x, parts[1]->bounds().min.x, 1e-5f);
}

}  // namespace
}  // namespace worldtest
