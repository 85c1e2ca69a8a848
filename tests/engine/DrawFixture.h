#pragma once
// A headless engine that draws into a small surface through one camera, and SVG art written on the spot.
// The camera shows 10 x 10 world units on 200 x 200 pixels (20 pixels a unit), centred on the origin, so
// world (x, y) is pixel (100 + 20x, 100 - 20y).

#include "support/TestFolder.h"

#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/OffscreenTarget.h"
#include "engine/Screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace enginetest {

class DrawFixture : public ::testing::Test {
protected:
    DrawFixture() {
        engine::Screen::reset();
        target_ = &driver_.enableDrawing(200, 200);
        auto& cameraObject = engine::GameObject::create("Camera");
        camera_ = &cameraObject.addComponent<engine::Camera>();
        camera_->setOrthographicSize(5.0f);
        camera_->setBackgroundColor(engine::Colour::black());
    }
    ~DrawFixture() override { engine::Art::clearCache(); }

    // Writes an SVG file into the test's folder and returns its path.
    std::filesystem::path writeFile(const std::string& name, const std::string& text) {
        if (folder_.empty()) {
            folder_ = testing_support::freshTestFolder("draw");
        }
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A w x h SVG filled with one colour ("#ff0000").
    std::filesystem::path squareSvg(const std::string& name, const std::string& fill, int w = 100,
                                    int h = 100) {
        return writeFile(name, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                                   "\" height=\"" + std::to_string(h) + "\"><rect width=\"" +
                                   std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" +
                                   fill + "\"/></svg>");
    }

    void frame() { driver_.step(); }
    [[nodiscard]] SDL_Color at(int x, int y) const { return target_->pixel(x, y); }

    engine::Engine engine_;
    engine::HeadlessDriver driver_{engine_};
    engine::OffscreenTarget* target_ = nullptr;
    engine::Camera* camera_ = nullptr;
    std::filesystem::path folder_;
};

// Channels within a tolerance (edges are filtered).
MATCHER_P4(Rgba, r, g, b, a, "") {
    const auto near = [](int x, int y) { return x >= y - 6 && x <= y + 6; };
    *result_listener << "pixel (" << int(arg.r) << ", " << int(arg.g) << ", " << int(arg.b) << ", "
                     << int(arg.a) << ")";
    return near(arg.r, r) && near(arg.g, g) && near(arg.b, b) && near(arg.a, a);
}

}  // namespace enginetest
