#include "engine/Button.h"

#include "engine/CanvasImage.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

namespace engine {

void Button::addListener(std::function<void()> handler, std::string key) {
    handlers_.push_back({std::move(key), std::move(handler)});
}

void Button::removeListener(const std::string& key) {
    std::erase_if(handlers_, [&key](const Handler& h) { return h.key == key; });
}

void Button::press() {
    if (!isActiveAndEnabled() || !isInteractable()) {
        return;
    }
    // A handler may add or remove handlers (or close the screen): run the list as it stood.
    const std::vector<Handler> now = handlers_;
    for (const Handler& h : now) {
        if (h.call) {
            h.call();
        }
    }
}

void Button::registerType(TypeRegistry& types) {
    auto builder = types.component<Button>("Button");
    Selectable::addSelectableFields(builder);
}

}  // namespace engine
