// The bonus stretches the mode rules place after a segment: each one the campaign and arcade rules name
// is a real segment of rows, each row carrying one pick-up and nothing that can hurt the ship; and on a
// campaign course the stretch is placed on the main segment's former top, the main segment's last dash
// carries the ship through it collecting its orbs, and the stretch is gone once the camera has left it.

#include "level/CourseFixture.h"
#include "run/ArcadeModeBehaviour.h"
#include "run/CampaignModeBehaviour.h"
#include "run/CollectableBase.h"
#include "run/CollectablesController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using leveltest::CourseFixture;

class CollectableSegmentTest : public CourseFixture, public ::testing::Test {
protected:
    CollectableSegmentTest() {
        engine::GameObject& object = engine::GameObject::create("Collectables");
        object.setActive(false);
        router = &object.addComponent<game::CollectablesController>();
        router->campaignModeBehaviour = library.loadRecord<game::CampaignModeBehaviour>("rules/campaign");
        router->arcadeModeBehaviour = library.loadRecord<game::ArcadeModeBehaviour>("rules/arcade");
        object.setActive(true);
    }

    // Every bonus stretch the two modes' rules may place.
    [[nodiscard]] std::vector<std::shared_ptr<const engine::Template>> ruleTemplates() const {
        const game::CampaignModeBehaviour& campaign = *router->campaignModeBehaviour;
        std::vector<std::shared_ptr<const engine::Template>> all(campaign.orbCollectableSegmentTemplates);
        for (const auto& one :
             {campaign.multiplierCollectableSegmentTemplate, campaign.megaJumpCollectableSegmentTemplate,
              campaign.shieldCollectableSegmentTemplate, campaign.miCollectableSegmentTemplate,
              campaign.artefactCollectableSegmentTemplate,
              router->arcadeModeBehaviour->arcadeScoreCollectableSegmentTemplate}) {
            all.push_back(one);
        }
        return all;
    }

    static float stretchOf(const game::SegmentBase& tuning) {
        return tuning.DistanceBeforeObstacles() +
               static_cast<float>(tuning.MaxObstaclesCount() - 1) *
                   (tuning.MaxDistanceBetweenObstacles() + 0.33f) +
               tuning.DistanceAfterObstacles();
    }

    // The pick-up a row carries (on its visual).
    static game::CollectableBase* pickUpOf(const game::ObstacleBase& row) {
        return row.Gfx().gameObject().getComponentInChildren<game::CollectableBase>();
    }

    game::CollectablesController* router = nullptr;
};

TEST_F(CollectableSegmentTest, EveryStretchTheRulesNameIsASegmentOfHarmlessRowsEachCarryingAPickUp) {
    const auto templates = ruleTemplates();
    ASSERT_EQ(templates.size(), 12u);
    float y = 10.0f;
    for (const auto& stretch : templates) {
        ASSERT_NE(stretch, nullptr);
        SCOPED_TRACE(stretch->name());
        const game::SegmentBase* tuning = game::SegmentCacheController::Instance().Prototype(*stretch);
        ASSERT_NE(tuning, nullptr) << "no segment to lay out";
        const float h = stretchOf(*tuning);
        EXPECT_GT(h, 0.0f);

        engine::GameObject& made =
            stretch->instantiate(glm::vec3(0.0f, y, 0.0f), glm::quat(1, 0, 0, 0), &spawner->transform());
        auto* segment = made.getComponent<game::SegmentBase>();
        ASSERT_NE(segment, nullptr);
        segment->Init(true, false, nullptr);
        EXPECT_TRUE(segment->PlayerDashPositions.empty()) << "a stretch has no dash positions of its own";
        EXPECT_FALSE(segment->Obstacles.empty());
        EXPECT_LE(segment->Height, h) << "its rows fit in the room made for them";
        EXPECT_FALSE(segment->PlayActionSounds()) << "a weaving orb would sound like a wall turning";
        std::set<core::CollectableType> kinds;
        for (const game::ObstacleBase* row : segment->Obstacles) {
            EXPECT_TRUE(row->Gfx().CollidersFromLeftToRight().empty()) << "a row that can hurt the ship";
            const game::CollectableBase* pickUp = pickUpOf(*row);
            ASSERT_NE(pickUp, nullptr) << "a row without a pick-up";
            EXPECT_FALSE(pickUp->isCollected());
            kinds.insert(pickUp->CollectableType());
            EXPECT_NEAR(pickUp->transform().position().x, 0.0f, 0.01f) << "off the ship's line";
        }
        EXPECT_EQ(kinds.size(), 1u) << "one kind of pick-up per stretch";
        segment->DestroySelf();
        driver.step();
        y += 20.0f;
    }
}

TEST_F(CollectableSegmentTest, OrbsCountGrowsWithTheZone) {
    const auto& orbs = router->campaignModeBehaviour->orbCollectableSegmentTemplates;
    ASSERT_EQ(orbs.size(), 6u);
    int previous = 0;
    for (const auto& zone : orbs) {
        const game::SegmentBase* tuning = game::SegmentCacheController::Instance().Prototype(*zone);
        ASSERT_NE(tuning, nullptr);
        EXPECT_GT(tuning->MaxObstaclesCount(), previous) << zone->name();
        previous = tuning->MaxObstaclesCount();
    }
}

// A zone's slow or fast segment and the orb stretch its rules place after it.
struct ZoneStretch {
    const char* segment;
    const char* segmentName;
    const char* stretchName;
    int zone;
    int orbs;
};

class ZoneStretchTest : public CollectableSegmentTest, public ::testing::WithParamInterface<ZoneStretch> {};

TEST_P(ZoneStretchTest, TheMainSegmentsLastDashCarriesTheShipThroughItsOrbStretch) {
    const ZoneStretch& zone = GetParam();
    use({"segments/shared/goal_message"});
    start();
    use({zone.segment});

    // The first main segment of the zone with its stretch.
    game::SegmentBase* main = nullptr;
    game::SegmentBase* stretch = nullptr;
    for (int frame = 0; frame < 60 * 30 && stretch == nullptr && !dead(); ++frame) {
        for (const auto& ref : spawner->Segments()) {
            game::SegmentBase* segment = ref.get();
            if (segment == nullptr || segment->gameObject().name() != zone.segmentName) {
                continue;
            }
            main = segment;
            for (const auto& kept : spawner->SegmentsForCleanUp()) {
                // Above the main segment's origin: not the opening stretch's own.
                if (kept.get() != nullptr && kept.get()->gameObject().name() == zone.stretchName &&
                    kept.get()->SegmentPosition.y > segment->SegmentPosition.y) {
                    stretch = kept.get();
                }
            }
            break;
        }
        if (stretch == nullptr) {
            pilotFrame();
            driver.step();
        }
    }
    ASSERT_NE(main, nullptr);
    ASSERT_NE(stretch, nullptr) << "no orb stretch after the slow segment";
    const float h = stretchOf(*game::SegmentCacheController::Instance().Prototype(
        *router->campaignModeBehaviour->orbCollectableSegmentTemplates.at(
            static_cast<std::size_t>(zone.zone))));
    const float top = main->SegmentPosition.y + main->Height;
    EXPECT_NEAR(stretch->SegmentPosition.y, top - h, 1e-4f) << "not on the main segment's former top";
    ASSERT_FALSE(main->PlayerDashPositions.empty());
    // Its last dash position lay half a unit above its top; it moved up with the top.
    EXPECT_NEAR(main->PlayerDashPositions.back()->Position.y, top + 0.5f, 1e-4f);
    const float lastInside = main->PlayerDashPositions.size() > 1
                                 ? main->PlayerDashPositions[main->PlayerDashPositions.size() - 2]->Position.y
                                 : main->SegmentPosition.y;
    // Each row with its height: the cache may hand a row's logic to a later stretch, higher up.
    std::vector<std::pair<engine::WeakComponent<game::ObstacleBase>, float>> rows;
    std::vector<engine::WeakComponent<game::CollectableBase>> orbs;
    for (game::ObstacleBase* row : stretch->Obstacles) {
        rows.emplace_back(row, row->transform().position().y);
        game::CollectableBase* orb = pickUpOf(*row);
        ASSERT_NE(orb, nullptr);
        EXPECT_EQ(orb->CollectableType(), core::CollectableType::Orb);
        orbs.emplace_back(orb);
        // Above the main segment's last dash start, below its end: crossed in that one dash.
        EXPECT_GT(row->transform().position().y, lastInside);
        EXPECT_LT(orb->transform().position().y, main->PlayerDashPositions.back()->Position.y);
    }
    EXPECT_EQ(static_cast<int>(rows.size()), zone.orbs);
    const engine::WeakComponent<game::SegmentBase> stretchRef(stretch);

    // Through the stretch: its orbs are collected on the way.
    const float beyond = main->PlayerDashPositions.back()->Position.y;
    // Orbs may sway about the ship's line (the stretch follows it), never beyond the reach of the ship (its
    // pick-up span is 1.4 wide).
    int collected = 0;
    float widest = 0.0f;
    float moved = 0.0f;
    std::vector<float> startX;
    for (const auto& orb : orbs) {
        startX.push_back(orb.get()->transform().position().x);
    }
    for (int frame = 0; frame < 60 * 60 && shipY() < beyond && !dead(); ++frame) {
        pilotFrame();
        driver.step();
        collected = 0;
        for (std::size_t i = 0; i < orbs.size(); ++i) {
            const game::CollectableBase* orb = orbs[i].get();
            ASSERT_NE(orb, nullptr);
            if (orb->isCollected()) {
                ++collected;
                continue;
            }
            const float x = orb->transform().position().x;
            widest = std::max(widest, std::abs(x - ship->transform().position().x));
            moved = std::max(moved, std::abs(x - startX[i]));
        }
    }
    ASSERT_FALSE(dead()) << "died at y " << shipY();
    ASSERT_GE(shipY(), beyond);
    EXPECT_EQ(collected, zone.orbs) << "orbs left behind";
    EXPECT_LE(widest, 0.9f) << "an orb out of the ship's reach";
    if (zone.zone > 0) {
        EXPECT_GT(moved, 0.2f) << "the zone's orbs stand still";
    } else {
        EXPECT_LT(moved, 0.01f) << "the first zone's column moves";
    }

    // On until the camera has left it well behind: the stretch and its rows are gone.
    fly(3, 60 * 60 * 3);
    ASSERT_FALSE(dead());
    EXPECT_EQ(stretchRef.get(), nullptr) << "the stretch outlived its rows";
    for (const auto& [row, rowY] : rows) {
        const game::ObstacleBase* now = row.get();
        EXPECT_TRUE(now == nullptr || !now->isActive() || now->transform().position().y > rowY + 1.0f)
            << "a row left on the course";
    }
    // The stretches ahead take their carriers from the pool (those of the orbs collected above among
    // them): every orb ahead is shown and ready to be collected again.
    int ahead = 0;
    for (const auto& kept : spawner->SegmentsForCleanUp()) {
        const game::SegmentBase* later = kept.get();
        if (later == nullptr || later->gameObject().name() != zone.stretchName ||
            later->SegmentPosition.y < shipY()) {
            continue;
        }
        for (const game::ObstacleBase* row : later->Obstacles) {
            const game::CollectableBase* orb = pickUpOf(*row);
            ASSERT_NE(orb, nullptr);
            EXPECT_FALSE(orb->isCollected());
            EXPECT_TRUE(orb->gameObject().activeInHierarchy());
            ++ahead;
        }
    }
    EXPECT_GT(ahead, 0) << "no stretch ahead";
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneStretchTest,
                         ::testing::Values(ZoneStretch{"segments/z1/slow_a", "SlowA", "OrbsZone1", 0, 5},
                                           ZoneStretch{"segments/z2/fast_a", "Z2FastA", "OrbsZone2", 1, 6},
                                           ZoneStretch{"segments/z3/slow_a", "Z3SlowA", "OrbsZone3", 2, 7},
                                           ZoneStretch{"segments/z4/fast_a", "Z4FastA", "OrbsZone4", 3, 8},
                                           ZoneStretch{"segments/z5/slow_a", "Z5SlowA", "OrbsZone5", 4, 9}),
                         [](const ::testing::TestParamInfo<ZoneStretch>& zone) {
                             return "Zone" + std::to_string(zone.param.zone + 1);
                         });

}  // namespace
