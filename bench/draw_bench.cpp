// Drawing costs, headless into a 1080 x 1920 software surface:
// - a frame of 2,000 sprites and 2,000 particles through the engine (cull, sort, batch, vertices) next to
//   the same quads handed straight to SDL_RenderGeometry (one call per texture), so the ratio is what
//   the engine adds to the rasterisation itself;
// - 50 labels that do not change: the "rasterisations" counter (text-cache misses per frame) must be 0.
#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/HeadlessDriver.h"
#include "engine/Label.h"
#include "engine/OffscreenTarget.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextCache.h"
#include "engine/Transform.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

// The surface is 1920 / 10 = 192 pixels per world unit, which makes the visible width 1080 / 192 =
// 5.625 units. BM_RawGeometry derives its scale from kHeight, so it has to stay in step with the
// camera size set in Scene.
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kSprites = 2000;
constexpr int kParticles = 2000;
constexpr float kSpriteSize = 0.32f;  // world units (the camera shows 10 units of height: 61 pixels)
// About 23 pixels on the surface (0.12 * 192).
constexpr float kParticleSize = 0.12f;

// Writes the 64 x 64 test image under a fixed name, so a later call overwrites the file instead of
// adding another. The temporary stream closes at the end of its statement, which completes the
// file before the path is returned.
std::filesystem::path orbFile() {
    const auto path = std::filesystem::temp_directory_path() / "quorvel_bench_orb.svg";
    std::ofstream(path)
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
           R"(<circle cx="32" cy="32" r="28" fill="#ffd23f" stroke="#fff3b0" stroke-width="4"/></svg>)";
    return path;
}

// The world both BM_EngineFrame and BM_RawGeometry start from. The driver is built from the
// engine, so the engine has to be declared first. The raw pointers refer to objects obtained from
// the driver and the game object and are not deleted here.
struct Scene {
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    engine::OffscreenTarget* target = nullptr;
    engine::Camera* camera = nullptr;
    // The centres are kept as they are drawn from the generator, so that BM_RawGeometry can place
    // its quads exactly where the engine has its sprites and particles.
    std::vector<glm::vec2> spritePositions;
    std::vector<glm::vec2> particlePositions;
    std::shared_ptr<const engine::Art> orb;

    Scene() {
        target = &driver.enableDrawing(kWidth, kHeight);
        camera = &engine::GameObject::create("Camera").addComponent<engine::Camera>();
        camera->setOrthographicSize(5.0f);
        orb = engine::Art::load(orbFile());
        // The fixed seed gives each Scene in the program the same layout, so both benchmarks cover
        // the same pixels.
        std::mt19937 random(42);
        // The view reaches 2.81 units sideways and 5 units up and down from the centre, so each
        // centre lies inside it and no quad is wholly out of view.
        std::uniform_real_distribution<float> x(-2.7f, 2.7f);
        std::uniform_real_distribution<float> y(-4.8f, 4.8f);
        engine::Sprite sprite;
        sprite.art = orb;
        // 64 / 0.32 = 200 pixels per unit, which makes the 64-pixel image 0.32 units wide.
        sprite.pixelsPerUnit = 64.0f / kSpriteSize;
        for (int i = 0; i < kSprites; ++i) {
            auto& object = engine::GameObject::create("Sprite");
            spritePositions.emplace_back(x(random), y(random));
            object.transform().setPosition({spritePositions.back(), 0.0f});
            object.addComponent<engine::SpriteRenderer>().setSprite(sprite);
        }
        auto& system = engine::GameObject::create("Particles").addComponent<engine::ParticleSystem>();
        // The particles are placed by hand below, so the system must not start playing by itself.
        system.playOnAwake = false;
        system.maxParticles = kParticles;
        system.simulationSpace = engine::ParticleSystem::SimulationSpace::World;
        // Puts the particles over the sprites, the order in which BM_RawGeometry sends its two
        // calls.
        system.setSortingOrder(1);
        std::vector<engine::Particle> particles(kParticles);
        for (auto& p : particles) {
            particlePositions.emplace_back(x(random), y(random));
            p.position = {particlePositions.back(), 0.0f};
            p.startSize = kParticleSize;
            // A lifetime this long keeps the particles from expiring during the single step below.
            p.startLifetime = p.remainingLifetime = 1000.0f;
            p.startColor = engine::Colour{0.5f, 0.9f, 1.0f, 1.0f};
        }
        system.setParticles(particles, kParticles);
        driver.step();  // starts everything and makes the textures
    }
};

// Only draw() is timed. The driver does not step in the loop, so the scene stands still and no
// game logic enters the figure.
void BM_EngineFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.target->draw();
    }
    // Read after the loop, these describe the last frame drawn; the scene does not change between
    // frames.
    state.counters["drawCalls"] = scene.target->graphics().lastFrame().drawCalls;
    state.counters["renderers"] = scene.target->graphics().lastFrame().renderersDrawn;
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

// The same quads, built once, sent in one SDL_RenderGeometry call per texture.
void BM_RawGeometry(benchmark::State& state) {
    Scene scene;
    SDL_Renderer* renderer = scene.target->graphics().renderer();
    const float ppu = static_cast<float>(kHeight) / 10.0f;
    // The scale is 0.32 * 192 / 64 = 0.96, the orb's size on the surface relative to its 64-pixel
    // image.
    const engine::TextureRef orb =
        scene.target->graphics().textures().get(scene.orb, kSpriteSize * ppu / 64.0f);
    SDL_Texture* dot = scene.target->graphics().particleTexture();
    const auto quads = [&](const std::vector<glm::vec2>& centres, float size, SDL_Color colour,
                           std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
        const float half = size * 0.5f * ppu;
        for (const glm::vec2 c : centres) {
            // World y points up and surface y down, hence the minus below. The world's origin
            // lands at (540, 960), and the point (1, 2) at (732, 576).
            const float sx = static_cast<float>(kWidth) * 0.5f + c.x * ppu;
            const float sy = static_cast<float>(kHeight) * 0.5f - c.y * ppu;
            // Taken before the four corners are added, so it is the index of this quad's first
            // corner. The second quad has base 4 and the triangles 4, 5, 6 and 4, 6, 7.
            const int base = static_cast<int>(vertices.size());
            vertices.push_back({{sx - half, sy - half}, colour, {0, 0}});
            vertices.push_back({{sx + half, sy - half}, colour, {1, 0}});
            vertices.push_back({{sx + half, sy + half}, colour, {1, 1}});
            vertices.push_back({{sx - half, sy + half}, colour, {0, 1}});
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    };
    std::vector<SDL_Vertex> spriteVertices;
    std::vector<int> spriteIndices;
    std::vector<SDL_Vertex> particleVertices;
    std::vector<int> particleIndices;
    quads(scene.spritePositions, kSpriteSize, {255, 255, 255, 255}, spriteVertices, spriteIndices);
    // The colour is the particles' startColor in bytes: 0.5 * 255 rounds to 128 and 0.9 * 255 to
    // 230.
    quads(scene.particlePositions, kParticleSize, {128, 230, 255, 255}, particleVertices, particleIndices);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 12, 14, 24, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, orb.texture, spriteVertices.data(),
                           static_cast<int>(spriteVertices.size()), spriteIndices.data(),
                           static_cast<int>(spriteIndices.size()));
        SDL_RenderGeometry(renderer, dot, particleVertices.data(), static_cast<int>(particleVertices.size()),
                           particleIndices.data(), static_cast<int>(particleIndices.size()));
        // SDL queues render commands, so without the flush the loop could time the queueing and
        // leave out the rasterisation.
        SDL_RenderFlush(renderer);
    }
}
BENCHMARK(BM_RawGeometry)->Unit(benchmark::kMillisecond);

void BM_FiftyUnchangedLabels(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    engine::OffscreenTarget& target = driver.enableDrawing(kWidth, kHeight);
    engine::GameObject::create("Camera").addComponent<engine::Camera>();
    for (int i = 0; i < 50; ++i) {
        auto& object = engine::GameObject::create("Label");
        // Five columns and ten rows: i / 5 is an integer division, so label 37 sits at (0, 2.5).
        object.transform().setPosition(
            {static_cast<float>(i % 5) - 2.0f, static_cast<float>(i / 5) - 4.5f, 0.0f});
        auto& label = object.addComponent<engine::Label>();
        // Each label has its own text, from "Orbs 0" to "Orbs 6125", so no two can share one
        // cached text.
        label.setText("Orbs " + std::to_string(i * 125));
        label.setFontSize(0.25f);
    }
    driver.step();
    // Taken after the step, so that misses from the labels' first appearance are left out of the
    // count.
    const std::uint64_t before = target.graphics().texts().misses();
    for (auto _ : state) {
        target.draw();
    }
    // kAvgIterations divides the total by the iterations, so even one miss in 1,000 frames shows
    // as 0.001 rather than 0.
    state.counters["rasterisations"] = benchmark::Counter(
        static_cast<double>(target.graphics().texts().misses() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FiftyUnchangedLabels)->Unit(benchmark::kMillisecond);

}  // namespace
