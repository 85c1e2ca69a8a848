#include "app/CreateServices.h"

#include "engine/Engine.h"

void createServices(engine::Engine& engine) {
    // The services' hidden objects are created here.
    (void)engine;
}
