#pragma once
// The moving parts of the drawing showcase (content/showcase): a ship that sways and bobs so its trail
// shows, and a beam whose shared material scrolls. Registered under "ShowcaseSway" and "ShowcaseScroll".

#include "engine/Component.h"

#include <filesystem>

namespace engine {
class ContentLibrary;
class TypeRegistry;
}  // namespace engine

namespace showcase {

class ShowcaseSway : public engine::Component {
public:
    float amplitude = 1.5f;  // world units either side
    float speed = 1.0f;      // radians a second

    void start() override;
    void update() override;

private:
    float baseY_ = 0.0f;
};

class ShowcaseScroll : public engine::Component {
public:
    float speed = 1.0f;  // texture repetitions a second

    void update() override;
};

// Registers both in the registry (once) and sets up the library and art folder for the showcase
// content under contentFolder: its art and the folder content/showcase as a source.
void prepare(engine::TypeRegistry& types, engine::ContentLibrary& library,
             const std::filesystem::path& contentFolder);

}  // namespace showcase
