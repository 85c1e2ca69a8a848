#pragma once
// FrameWorld: what the frame benchmarks of the game's screens stand on. A fresh data folder, the engine on
// a headless driver (drawing into a surface when given a size), the game core started on its local
// backend, the game's types, templates, terms and art; and builders for the parts a frame is made of: the
// shaft's scenery under the camera, the run layer's controllers, the run controller and the screens'
// canvas with its manager. Everything is torn down in order when it goes.
//
// Including this file replaces the program's allocation functions with counting ones (AllocationCounter.h);
// include it in one source file of a benchmark program only.
#include "AllocationCounter.h"
#include "EndGameCore.h"
#include "core/GCore.h"
#include "core/SpacecraftData.h"
#include "engine/Art.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasScaler.h"
#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/OffscreenTarget.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/Terms.h"
#include "engine/TypeRegistry.h"
#include "engine/Workers.h"
#include "level/LevelController.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"
#include "run/GameTypes.h"
#include "run/GoalTimelineController.h"
#include "run/TimeScaleController.h"
#include "services/bridge/NComm.h"
#include "services/bridge/Other.h"
#include "ui/UIScreenManager.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The data folder of one world, set before the engine starts and cleared after it is gone.
class DataFolder {
public:
    explicit DataFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("quorvel_" + name + "_bench_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        engine::files::setDataFolder(path_);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    ~DataFolder() {
        engine::files::setDataFolder({});
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path path_;
};

class FrameWorld {
public:
    // Drawn into a width x height surface when width is above 0; name tells the data folders apart.
    FrameWorld(const std::string& name, int width, int height) : folder_(name), driver(engine) {
        static const bool registered = [] {
            const std::filesystem::path content = QUORVEL_CONTENT_DIR;
            game::registerGameTypes(engine::TypeRegistry::global());
            engine::ContentLibrary::global().mountFolder(content / "archives" / "prefabs");
            engine::Terms::global().loadFolder(content / "text");
            engine::Terms::global().setLanguage("en");
            return true;
        }();
        (void)registered;
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        if (width > 0) {
            target = &driver.enableDrawing(width, height);
        }
        services::NComm::setInstance(std::make_unique<services::Other>());
        bool started = false;
        core::GCore::get().initCore([&] { started = true; });
        for (int i = 0; i < 600 && !started; ++i) {
            engine::workers::waitIdle();
            driver.step();
        }
    }
    FrameWorld(const FrameWorld&) = delete;
    FrameWorld& operator=(const FrameWorld&) = delete;
    ~FrameWorld() { endGameCore(engine, driver); }

    template <class T>
    static T& make(const std::string& name) {
        return engine::GameObject::create(name).addComponent<T>();
    }

    // The main camera with the shaft's scenery.
    engine::Camera& scenery() {
        auto& camera = make<engine::Camera>("Main Camera");
        camera.setOrthographicSize(8.8f);
        engine::ContentLibrary::global().loadTemplate("scenery/background")->instantiate(&camera.transform());
        return camera;
    }
    // The controllers a run needs besides its course.
    void runLayer() {
        make<game::TimeScaleController>("TimeScale");
        make<game::GoalTimelineController>("Goals");
        make<game::CollectablesController>("Collectables");
        make<game::LevelController>("Level");
    }
    // The run controller with these ships.
    game::GameController& run(std::vector<core::SpacecraftData> ships) {
        engine::GameObject& object = engine::GameObject::create("Run");
        object.setActive(false);
        auto& controller = object.addComponent<game::GameController>();
        controller.spacecraftsData = std::move(ships);
        object.setActive(true);
        return controller;
    }
    // The screens' canvas, scaled from a portrait 1080 x 1920, with the screen manager. The canvas stays
    // inactive until activate() so that screens can be put under it first.
    game::UIScreenManager& screens(float matchWidthOrHeight = 0.0f) {
        engine::GameObject& object = engine::GameObject::create("Screens");
        object.setActive(false);
        object.addComponent<engine::RectTransform>();
        canvas = &object.addComponent<engine::Canvas>();
        auto& scaler = object.addComponent<engine::CanvasScaler>();
        scaler.referenceResolution = {1080.0f, 1920.0f};
        scaler.matchWidthOrHeight = matchWidthOrHeight;
        manager = &object.addComponent<game::UIScreenManager>();
        return *manager;
    }
    // A template instantiated under the screens' canvas.
    engine::GameObject& underScreens(const std::string& templateName) {
        return engine::ContentLibrary::global()
            .loadTemplate(templateName)
            ->instantiate(&manager->transform());
    }
    void activate() { manager->gameObject().setActive(true); }

private:
    DataFolder folder_;

public:
    engine::Engine engine;
    engine::HeadlessDriver driver;
    engine::OffscreenTarget* target = nullptr;
    engine::Canvas* canvas = nullptr;
    game::UIScreenManager* manager = nullptr;
};

}  // namespace bench
