#pragma once
// The scenery on the run's camera: the ship of the ship fixture, held still (its own flight off) and moved
// by the test, with the camera following it at a fixed offset (auto-scroll), so the camera's velocity is
// exactly the ship's move over the frame. A rig riding on the camera stands in for the background, and
// a content folder laid out as the prefabs archive holds the test's templates.

#include "run/ShipFixture.h"

#include "engine/ContentLibrary.h"
#include "engine/Files.h"
#include "engine/Random.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

class SceneryFixture : public ShipFixture, public ::testing::Test {
protected:
    SceneryFixture() {
        engine::Random::game().setSeed(11);
        ship->setEnabled(false);
        camera->ChangeCameraFollowType(game::CameraFollowType::AutoScrolling, false, 0.0f);
        rig = &engine::GameObject::create("Rig");
        rig->transform().setParent(&camera->transform(), false);
        rig->transform().setLocalPosition({0.0f, 0.0f, 10.0f});
        driver.step();
    }

    // The camera climbs dy each frame for frames frames.
    void climb(float dy, int frames) {
        for (int i = 0; i < frames; ++i) {
            ship->transform().setPosition(ship->transform().position() + glm::vec3(0.0f, dy, 0.0f));
            driver.step();
        }
    }
    [[nodiscard]] float cameraY() const { return camera->positionWithoutShake().y; }

    void writeTemplate(const std::string& name, const std::string& text) {
        const std::filesystem::path path =
            folder / std::string(engine::ContentLibrary::kResourceFolder) / (name + ".json");
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(engine::files::writeAtomic(path, text, path.string() + "_tm", nullptr));
    }
    std::shared_ptr<const engine::Template> load(const std::string& name) {
        if (!mounted) {
            library.mountFolder(folder);
            mounted = true;
        }
        return library.loadTemplate(name);
    }

    engine::GameObject* rig = nullptr;
    std::filesystem::path folder = freshTestFolder("scenery");
    engine::ContentLibrary library;
    bool mounted = false;
};

}  // namespace testing_support
