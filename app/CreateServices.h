#pragma once
// The desktop program's set-up of the platform services.

namespace engine {
class Engine;
}

// Creates the services' hidden objects, which survive scene loads. Called once, after the window opened
// and before the first frame. The services are not wired in yet, so it creates nothing.
void createServices(engine::Engine& engine);
