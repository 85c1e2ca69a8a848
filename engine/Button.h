#pragma once
// Button: a selectable that runs its click handlers when clicked with the pointer or submitted from the
// selection. Handlers added with a key can be taken out again by it.
#include "engine/Selectable.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class TypeRegistry;

class Button : public Selectable {
public:
    static void registerType(TypeRegistry& types);

    void addListener(std::function<void()> handler, std::string key = {});
    void removeListener(const std::string& key);
    void removeAllListeners() { handlers_.clear(); }
    // Runs the handlers when the button is interactable and active.
    void press();

    void onPointerClick() override { press(); }
    void onSubmit() override { press(); }

private:
    struct Handler {
        std::string key;
        std::function<void()> call;
    };
    std::vector<Handler> handlers_;
};

}  // namespace engine
