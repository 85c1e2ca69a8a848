/*
 * Gives the content tests a set of types with many kinds of field, and a fixture that ties them to
 * files on disk. registerTestTypes describes the types to a registry; ContentFixture fills its
 * registry that way, builds a library on it and mounts a fresh folder. A test then writes JSON
 * through resource or write and asks the library for the result.
 */
#pragma once
// Component, record and structure types for the content tests, registered in a registry of the test's
// own the way a library registers its types.

#include "engine/Component.h"
#include "engine/ContentLibrary.h"
#include "engine/EngineTypes.h"
#include "engine/TypeRegistry.h"
#include "support/TestFolder.h"

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace contenttest {

enum class SpinMode { Loop, Once, PingPong };

struct Zone {
    int from = 0;
    int to = 10;
    float speed = 1.0f;
};

struct ShipRecord {
    std::string title;
    float speed = 4.0f;
    engine::Colour tint;
    std::vector<Zone> zones;
};

class Tip final : public engine::Component {
public:
    float length = 1.0f;
};

class Spinner final : public engine::Component {
public:
    float speed = 90.0f;
    int turns = 3;
    bool clockwise = true;
    std::string label = "spin";
    glm::vec2 offset{0.0f};
    glm::vec3 axis{0.0f, 0.0f, 1.0f};
    engine::Colour tint{1.0f, 0.5f, 0.25f, 1.0f};
    engine::Curve ramp;
    engine::Gradient glow;
    SpinMode mode = SpinMode::Loop;
    std::shared_ptr<const engine::Template> spark;
    std::shared_ptr<const ShipRecord> ship;
    engine::ObjectRef target;
    engine::ComponentRef<Tip> tip;
    std::vector<float> steps;
    std::map<std::string, int> scores;

    // What awake saw, to show that fields are set before the lifecycle starts.
    float speedAtAwake = -1.0f;
    // Neither this nor speedAtAwake is registered as a field, so a content file cannot set them;
    // only awake changes them.
    engine::GameObject* targetAtAwake = nullptr;
    void awake() override {
        speedAtAwake = speed;
        targetAtAwake = target.get();
    }

    // The names given here are the keys content files use, and they appear in the loader's error
    // messages, so renaming one breaks both the JSON and the expected texts.
    static void registerType(engine::TypeRegistry& types) {
        types.component<Spinner>("Spinner")
            .field("speed", &Spinner::speed)
            .field("turns", &Spinner::turns)
            .field("clockwise", &Spinner::clockwise)
            .field("label", &Spinner::label)
            .field("offset", &Spinner::offset)
            .field("axis", &Spinner::axis)
            .field("tint", &Spinner::tint)
            .field("ramp", &Spinner::ramp)
            .field("glow", &Spinner::glow)
            .field("mode", &Spinner::mode)
            .field("spark", &Spinner::spark)
            .field("ship", &Spinner::ship)
            .field("target", &Spinner::target)
            .field("tip", &Spinner::tip)
            .field("steps", &Spinner::steps)
            .field("scores", &Spinner::scores);
    }
};

// A field behind a setter that guards its value.
class Gauge final : public engine::Component {
public:
    float level() const { return level_; }
    // Throws before it assigns, so a refused value leaves the old level in place; zero is
    // accepted.
    void setLevel(float level) {
        if (level < 0) {
            throw std::invalid_argument("a gauge level is not negative");
        }
        level_ = level;
    }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }

private:
    float level_ = 0.5f;
    std::string caption_ = "fuel";
};

// Registers each type ahead of those whose fields use it: SpinMode, Zone, ShipRecord and Tip all
// come before Spinner or ShipRecord needs them. Keep that order when adding types.
inline void registerTestTypes(engine::TypeRegistry& types) {
    types.enumeration<SpinMode>(
        "SpinMode", {{"Loop", SpinMode::Loop}, {"Once", SpinMode::Once}, {"PingPong", SpinMode::PingPong}});
    types.structure<Zone>("Zone")
        .field("from", &Zone::from)
        .field("to", &Zone::to)
        .field("speed", &Zone::speed);
    types.record<ShipRecord>("ShipRecord")
        .field("title", &ShipRecord::title)
        .field("speed", &ShipRecord::speed)
        .field("tint", &ShipRecord::tint)
        .field("zones", &ShipRecord::zones);
    types.component<Tip>("Tip").field("length", &Tip::length);
    Spinner::registerType(types);
    // The members are private, so they are registered as getter and setter pairs; a loaded level
    // therefore passes through the check in setLevel.
    types.component<Gauge>("Gauge")
        .property("level", &Gauge::level, &Gauge::setLevel)
        .property("caption", &Gauge::caption, &Gauge::setCaption);
}

// A registry with the test types and a library over a fresh folder laid out as the prefabs archive.
struct ContentFixture {
    // Declared before library, which is built on it, so it is also destroyed after it.
    engine::TypeRegistry types;
    std::filesystem::path folder = testing_support::freshTestFolder("content");
    std::unique_ptr<engine::ContentLibrary> library;

    ContentFixture() {
        engine::registerEngineTypes(types);
        registerTestTypes(types);
        library = std::make_unique<engine::ContentLibrary>(types);
        library->mountFolder(folder);
    }

    // Writes a resource file (template or record) by name.
    void resource(const std::string& name, const std::string& text) const {
        // The name may contain slashes, as in "segments/standard_a", because write creates the
        // missing directories.
        write(std::string(engine::ContentLibrary::kResourceFolder) + name + ".json", text);
    }
    void write(const std::string& entry, const std::string& text) const;
};

}  // namespace contenttest
