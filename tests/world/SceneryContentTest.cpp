// The scenery as the game's content builds it ("scenery/background"), on the run's camera climbing the
// shaft: the view filled with elements and both side columns from the first frames, the zone's light
// colour reaching the elements' glow through a palette change, and nothing logged amiss on the way.

#include "SceneryFixture.h"

#include "WorldFixture.h"
#include "engine/Art.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "support/LogCapture.h"
#include "world/Background.h"
#include "world/BackgroundElementSpawner.h"
#include "world/BackgroundTileScroller.h"
#include "world/ColorSet.h"
#include "world/EffectsController.h"

#include <glm/trigonometric.hpp>

#include <cmath>
#include <filesystem>

namespace {

class SceneryContentTest : public testing_support::SceneryFixture {
protected:
    SceneryContentTest() {
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        content.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
    }
    ~SceneryContentTest() override { engine::Art::setContentFolder("."); }

    engine::ContentLibrary content;
};

TEST_F(SceneryContentTest, TheShaftsBackgroundFillsTheViewAndFollowsTheZonesPalette) {
    testing_support::LogCapture log;
    const glm::vec3 at = camera->transform().position();
    engine::GameObject& root =
        content.loadTemplate("scenery/background")->instantiate({at.x, at.y, 0.0f}, glm::quat(1, 0, 0, 0));
    auto* background = root.getComponent<game::Background>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(game::Background::Instance(), background);
    ASSERT_NE(game::EffectsController::Instance(), nullptr);
    ASSERT_NE(game::BackgroundElementSpawner::Instance(), nullptr);
    driver.step(3);
    EXPECT_EQ(root.transform().parent(), &camera->transform());  // it rides on the camera

    std::vector<const game::BackgroundTileScroller*> columns;
    for (const char* name : {"LeftColumn", "RightColumn"}) {
        engine::Transform* column = root.transform().find(name);
        ASSERT_NE(column, nullptr) << name;
        columns.push_back(column->gameObject().getComponent<game::BackgroundTileScroller>());
        ASSERT_NE(columns.back(), nullptr) << name;
    }
    const auto covered = [this](const game::BackgroundTileScroller& column) {
        const auto tiles = column.tiles();
        return !tiles.empty() && tiles.front()->ElementBottom() <= camera->CameraBottom() &&
               tiles.back()->ElementTop() >= camera->CameraTop();
    };
    for (int frame = 0; frame < 600; ++frame) {
        climb(0.06f, 1);
        for (const auto* column : columns) {
            ASSERT_TRUE(covered(*column)) << "frame " << frame;
        }
    }

    // A zone change: half a second later the glow of what is out starts to fade to the new light colour,
    // and it holds it from 1.5 s on.
    auto* elements = game::BackgroundElementSpawner::Instance();
    ASSERT_NE(elements->lastSpawnedElement(), nullptr);
    const auto* glow =
        elements->lastSpawnedElement()->gfx().gameObject().getComponent<engine::MeshRenderer>();
    ASSERT_NE(glow, nullptr);
    background->UpdateCampaignColorSet(3);
    const engine::Colour light = background->ColorSet().BackgroundGradientLightColor();
    driver.step(100);
    testing_support::expectColour(glow->sharedMaterial()->getColor("_LightColor"), light, 1e-3f);

    // The gravity fields' particles stream sideways from where a segment puts them (to +x in a narrow fan;
    // the segments turn a copy about y for the other side), as far as a 10-unit half hole in their life.
    const auto& gravity = background->GravityParticleSystemTemplate();
    ASSERT_NE(gravity, nullptr);
    engine::GameObject& field = gravity->instantiate({0.0f, cameraY(), 0.0f}, gravity->root().rotation);
    auto* particles = field.getComponent<engine::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    particles->play();  // the segments start each copy themselves
    driver.step(30);
    std::vector<engine::Particle> live(static_cast<std::size_t>(particles->maxParticles));
    live.resize(static_cast<std::size_t>(particles->getParticles(live)));
    ASSERT_FALSE(live.empty());
    for (const engine::Particle& p : live) {
        const glm::vec3 v = field.transform().transformDirection(p.velocity);  // simulated in its own space
        EXPECT_GT(v.x, 5.0f);
        EXPECT_GE(v.y, -1e-3f);
        EXPECT_LE(v.y, v.x * std::tan(glm::radians(particles->arc)) + 1e-3f);
    }
    EXPECT_NEAR(particles->startLifetime.max * (particles->startSpeed.min + particles->startSpeed.max) * 0.5f,
                10.0f, 0.01f);

    // A dash's grid-energy burst: sparks in the zone's grid-energy colour, over within about half a second,
    // so that dashes in quick succession each play it anew (a burst still playing is not started again).
    game::EffectsController& effects = *game::EffectsController::Instance();
    engine::ParticleSystem* energy = effects.gridEnergyParticleSystem.get();
    ASSERT_NE(energy, nullptr);
    EXPECT_FALSE(energy->isPlaying());  // only a dash plays it
    effects.SpawnGridEnergyParticles();
    driver.step();
    EXPECT_GT(energy->particleCount(), 10);
    testing_support::expectColour(energy->startColor.color(), background->ColorSet().PlayerGridEnergyColor(),
                                  1e-3f);
    driver.step(static_cast<int>(0.6 / FRAME));
    EXPECT_FALSE(energy->isPlaying());

    EXPECT_EQ(log.count(engine::LogLevel::Error, ""), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, ""), 0);
}

}  // namespace
