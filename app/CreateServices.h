#pragma once
// The desktop program's set-up of the platform services.

namespace engine {
class Engine;
}

// Creates the services' hidden objects, which survive scene loads, and starts the services facade on this
// platform's backend (the local backend on the desktop). Called once, after the window opened and before
// the first frame; start-up finishes during the first frames.
void createServices(engine::Engine& engine);
