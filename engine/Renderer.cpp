/*
 * Keeps one program-wide list of enabled renderers and one list of sorting layers, both in a
 * registry built on first use. onEnable and onDisable add and remove a renderer. Layer names
 * become ranks by position; a renderer caches its rank and looks it up again only when the layer
 * list's generation differs from the one it remembers.
 */
#include "engine/Renderer.h"

#include "engine/Log.h"

#include <algorithm>
#include <set>

namespace engine {

namespace {

struct Registry {
    std::vector<Renderer*> renderers;
    std::uint64_t nextSequence = 0;
    std::vector<std::string> layers{"Default"};
    std::uint64_t layersGeneration = 1;
    std::set<std::string, std::less<>> warned;
};

Registry& registry() {
    static Registry value;
    return value;
}

}  // namespace

// Given "Back" and "Front", the ranks become Default 0, Back 1, Front 2.
void SortingLayers::define(std::vector<std::string> backToFront) {
    if (std::find(backToFront.begin(), backToFront.end(), "Default") == backToFront.end()) {
        backToFront.insert(backToFront.begin(), "Default");
    }
    registry().layers = std::move(backToFront);
    ++registry().layersGeneration;
}

int SortingLayers::rank(std::string_view name) {
    const auto& layers = registry().layers;
    const auto found = std::find(layers.begin(), layers.end(), name);
    if (found != layers.end()) {
        return static_cast<int>(found - layers.begin());
    }
    if (registry().warned.insert(std::string(name)).second) {
        Log::warning("Unknown sorting layer \"{}\": drawn as \"Default\"", name);
    }
    // define keeps "Default" in the list, so this second call finds it and the recursion ends.
    return rank("Default");
}

const std::vector<std::string>& SortingLayers::names() {
    return registry().layers;
}

void Renderer::setSortingLayer(std::string name) {
    sortingLayer_ = std::move(name);
    // The list's generation starts at 1, so 0 matches none and forces a new lookup.
    rankGeneration_ = 0;
}

int Renderer::sortingRank() const {
    if (rankGeneration_ != registry().layersGeneration) {
        sortingRank_ = SortingLayers::rank(sortingLayer_);
        rankGeneration_ = registry().layersGeneration;
    }
    return sortingRank_;
}

const std::vector<Renderer*>& Renderer::all() {
    return registry().renderers;
}

// Unregisters a renderer destroyed while still enabled, which would otherwise leave a dangling
// pointer in the list.
Renderer::~Renderer() {
    onDisable();
}

void Renderer::onEnable() {
    if (!registered_) {
        registered_ = true;
        // Enabling again takes a new number, so the renderer then sorts after its equals.
        sequence_ = registry().nextSequence++;
        registry().renderers.push_back(this);
    }
}

void Renderer::onDisable() {
    if (registered_) {
        registered_ = false;
        auto& renderers = registry().renderers;
        renderers.erase(std::remove(renderers.begin(), renderers.end(), this), renderers.end());
    }
}

}  // namespace engine
