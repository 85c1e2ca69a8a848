/*
 * Gives each test its own engine and driver, and clears away the objects the test leaves behind.
 * Construction readies the game's types and seeds the shared random generator before the test
 * creates anything. Tests then build objects through make, which makeBackground also uses, and
 * advance time through the driver, directly or by way of stepSeconds. The free helpers serve
 * colour checks: with a uniform palette, the expected colour is the same whichever listed entry
 * the code reads.
 */
#pragma once
// The world of a scenery test: a headless engine stepping 0.05 s frames, the game's content types, and
// palettes made in the test (or read from the game's content).

#include "engine/ContentAssets.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Random.h"
#include "engine/TypeRegistry.h"
#include "run/GameTestTypes.h"
#include "world/Background.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

inline void expectColour(const engine::Colour& actual, const engine::Colour& expected,
                         float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A palette whose every entry is one colour.
inline std::shared_ptr<const engine::Palette> uniformPalette(engine::Colour colour) {
    // Only the names listed here get a colour. A test that reads a further palette entry needs its
    // name added.
    static const char* const names[] = {"playerCoreColor",
                                        "playerTintColor",
                                        "playerGridEnergyColor",
                                        "obstaclesMainColor",
                                        "obstaclesTintColor",
                                        "obstaclesSpecialMainColor",
                                        "obstaclesSpecialTintColor",
                                        "obstaclesGridEnergyColor",
                                        "cameraBackgroundColor",
                                        "backgroundGradientLightColor",
                                        "backgroundGradientDarkColor",
                                        "backgroundGradientLightFlashColor",
                                        "backgroundGradientDarkFlashColor",
                                        "backgroundGradientLightSpecialFlashColor",
                                        "backgroundGradientDarkSpecialFlashColor",
                                        "uiGoalDescriptionColor"};
    auto palette = std::make_shared<engine::Palette>();
    for (const char* name : names) {
        palette->colours[name] = colour;
    }
    return palette;
}

class WorldFixture : public ::testing::Test {
protected:
    WorldFixture() {
        useGameTypes();
        // The generator outlives a single test, so seeding it here keeps the draws independent of
        // which tests ran earlier in the process.
        engine::Random::game().setSeed(7);
    }
    ~WorldFixture() override {
        // The loop walks a copy of the list, so destroying objects cannot invalidate the
        // iteration. Members of a derived fixture are already gone by now, so components must not
        // reach for them while being destroyed.
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        // One last frame runs while the engine and driver still exist, as members are destroyed
        // only after this body.
        driver.step();
    }

    // A component added to a new object made inactive while setup fills its fields, so awake sees them.
    template <class T>
    T& make(const std::string& name, const std::function<void(T&)>& setup = {}) {
        engine::GameObject& object = engine::GameObject::create(name);
        object.setActive(false);
        T& component = object.addComponent<T>();
        // An empty std::function throws when called, so the default of no setup is skipped.
        if (setup) {
            setup(component);
        }
        object.setActive(true);
        return component;
    }

    game::Background& makeBackground(std::vector<std::shared_ptr<const engine::Palette>> campaign,
                                     std::vector<std::shared_ptr<const engine::Palette>> arcade = {}) {
        // Capturing by reference is enough because make calls the setup before it returns. The
        // lists are moved, not copied, and leaving out arcade sets an empty list.
        return make<game::Background>("Background", [&](game::Background& b) {
            b.campaignColorSets = std::move(campaign);
            b.arcadeColorSets = std::move(arcade);
        });
    }

    // Rounds to the nearest whole frame. In floating point 0.15 / 0.05 falls just below 3, and
    // truncation alone would give 2 frames. Less than half a frame gives none: 0.02 s becomes 0.9,
    // cut to 0.
    void stepSeconds(double seconds) { driver.step(static_cast<int>(seconds / driver.stepSeconds() + 0.5)); }

    // Declared before the driver, which is built from it, so the engine is constructed first and
    // destroyed last.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine, 0.05};
};

}  // namespace testing_support
