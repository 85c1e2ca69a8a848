/*
 * Puts a ServicesHost, whose start makes the facade, on an object already hidden and marked to
 * survive scene loads.
 */
#include "app/CreateServices.h"

#include "app/ServicesHost.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

void createServices(engine::Engine& engine) {
    static_cast<void>(engine);
    engine::GameObject& object = engine::GameObject::create("[Services]");
    object.setHidden(true);
    engine::GameObject::dontDestroyOnLoad(object);
    object.addComponent<ServicesHost>();
}
