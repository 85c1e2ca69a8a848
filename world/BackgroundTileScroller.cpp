/*
 * Keeps a vertical stack of pooled tiles covering the camera's view. One frame after start, a
 * coroutine lays the first tile at the view's bottom, stacks others up to its top and then
 * subscribes ScrollTiles to the camera position event. An event that brings movement shifts the
 * tiles' shared parent, so the whole stack moves at once, then trims the bottom and fills the top.
 * tiles_ holds weak handles in bottom-to-top order, and both trimming and filling rely on
 * dropGoneTiles having run first.
 */
#include "world/BackgroundTileScroller.h"

#include "engine/ContentReader.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"
#include "run/EventsController.h"
#include "world/BackgroundElement.h"

#include <stdexcept>

namespace game {

namespace {
// A column taller than any view needs: stops a template of no height with no padding from looping.
constexpr int MAX_TILES_PER_STEP = 256;
}  // namespace

void BackgroundTileScroller::awake() {
    tiles_.clear();
    // One of each in the pool before the column needs it.
    for (const auto& original : backgroundTileTemplates) {
        // A null entry is merely skipped here; drawing it later makes GetNewTileInstance throw.
        if (original != nullptr) {
            PoolManager::Despawn(PoolManager::Spawn(*original, glm::vec3(0.0f)));
        }
    }
}

void BackgroundTileScroller::start() {
    // The scroller is passed as a parameter, not captured: the coroutine frame keeps its
    // parameters, while captures would die with the temporary lambda at the first suspension.
    startRoutine([](BackgroundTileScroller* self) -> engine::Routine {
        co_await engine::WaitFrame{};
        if (self->backgroundTileTemplates.empty()) {
            co_return;
        }
        self->InstantiateFirstTile();
        self->InstantiateTiles();
        EventsController::OnCameraPositionUpdated.add(self, &BackgroundTileScroller::ScrollTiles);
        self->listening_ = true;
    }(this));
}

void BackgroundTileScroller::onDestroy() {
    // The flag is set only after subscribing, so a scroller destroyed during its first wait, or
    // one with no templates, has nothing to remove.
    if (listening_) {
        EventsController::OnCameraPositionUpdated.remove(this, &BackgroundTileScroller::ScrollTiles);
    }
}

engine::Transform& BackgroundTileScroller::holder() const {
    engine::GameObject* object = tilesHolder.get();
    return object != nullptr ? object->transform() : transform();
}

void BackgroundTileScroller::ScrollTiles(bool hasCameraPositionChanged) {
    engine::Transform& column = holder();
    const float dt = engine::Time::smoothDeltaTime();
    // A column with its own speed must be trimmed and filled even while the camera rests; one
    // without it can ignore such events.
    if (selfScrollSpeed != 0.0f) {
        column.setPosition(column.position() + glm::vec3(0.0f, selfScrollSpeed * dt, 0.0f));
        if (!hasCameraPositionChanged) {
            DestroyTiles();
            InstantiateTiles();
            return;
        }
    } else if (!hasCameraPositionChanged) {
        return;
    }
    // With a camera velocity of 10, a dt of 0.02 and a scrollFactor of 0.5, the column drops by
    // 0.1. This adds to any self-scroll applied above.
    column.setPosition(column.position() -
                       glm::vec3(0.0f, CameraView::Velocity().y * dt * scrollFactor, 0.0f));
    DestroyTiles();
    InstantiateTiles();
}

// Callers dereference front() and back() unchecked, so handles whose tile was destroyed elsewhere
// must leave the list first.
void BackgroundTileScroller::dropGoneTiles() {
    tiles_.remove_if([](const engine::WeakComponent<BackgroundElement>& tile) { return tile.gone(); });
}

void BackgroundTileScroller::DestroyTiles() {
    dropGoneTiles();
    // The list runs upwards, so the first tile still reaching into the view ends the search.
    while (!tiles_.empty() && tiles_.front()->IsBelowScreenBottom()) {
        DestroyTile();
    }
}

void BackgroundTileScroller::DestroyTile() {
    if (tiles_.empty()) {
        return;
    }
    BackgroundElement* tile = tiles_.front().get();
    tiles_.pop_front();
    if (tile != nullptr) {
        PoolManager::Despawn(tile->gameObject());
    }
}

void BackgroundTileScroller::InstantiateTiles() {
    dropGoneTiles();
    // A jump so far that every tile fell below the view at once starts the column again at the bottom.
    if (tiles_.empty()) {
        InstantiateFirstTile();
    }
    // Each pass lays one tile above the last. The emptiness test also covers a scroller without
    // templates, where InstantiateFirstTile adds nothing.
    for (int i = 0; i < MAX_TILES_PER_STEP && !tiles_.empty() && tiles_.back()->IsBelowScreenTop(); ++i) {
        InstantiateTile();
    }
}

void BackgroundTileScroller::InstantiateTile() {
    dropGoneTiles();
    if (tiles_.empty()) {
        InstantiateFirstTile();
        return;
    }
    BackgroundElement& last = *tiles_.back().get();
    BackgroundElement& tile = GetNewTileInstance();
    // Centres lie both half heights plus the padding apart: half heights of 3 and 5 with a padding
    // of 1 put the new tile 9 above the last.
    tile.transform().setPosition(
        last.transform().position() +
        glm::vec3(0.0f, tile.HalfHeight() + last.HalfHeight() + paddingBetweenTiles, 0.0f));
    tiles_.emplace_back(&tile);
}

void BackgroundTileScroller::InstantiateFirstTile() {
    dropGoneTiles();
    if (!tiles_.empty() || backgroundTileTemplates.empty()) {
        return;
    }
    BackgroundElement& tile = GetNewTileInstance();
    glm::vec3 p = tile.transform().position();
    // Only y is replaced; x and z stay as spawning and parenting left them.
    p.y = CameraView::Bottom();
    tile.transform().setPosition(p);
    tiles_.emplace_back(&tile);
}

BackgroundElement& BackgroundTileScroller::GetNewTileInstance() {
    const std::shared_ptr<const engine::Template>& original = GetRandomElement();
    if (original == nullptr) {
        throw std::logic_error("BackgroundTileScroller: a tile template is missing");
    }
    engine::GameObject& object = PoolManager::Spawn(*original, glm::vec3(0.0f));
    auto* tile = object.getComponent<BackgroundElement>();
    if (tile == nullptr) {
        engine::Log::error(
            "Background tile template {} has no BackgroundElement; it is taken as one of no height",
            original->name());
        tile = &object.addComponent<BackgroundElement>();
    }
    object.transform().setParent(&holder(), true);
    // Done after parenting, so the tile ends up scaled by its holder alone.
    object.transform().setLocalScale(glm::vec3(1.0f));
    return *tile;
}

const std::shared_ptr<const engine::Template>& BackgroundTileScroller::GetRandomElement() {
    const int n = static_cast<int>(backgroundTileTemplates.size());
    engine::Random& random = engine::Random::game();
    int a = 0;
    if (n > 1) {
        // Draws from one index fewer, then steps over the previous one. With 4 templates and
        // previous index 1, draws of 0, 1 and 2 become 0, 2 and 3, all equally likely. The index
        // starts at 0, so the first draw from several templates skips template 0.
        a = random.range(0, n - 1);
        if (a >= previousTileIndex_) {
            ++a;
        }
    } else {
        a = random.range(0, n);
    }
    previousTileIndex_ = a;
    return backgroundTileTemplates.at(static_cast<std::size_t>(a));
}

std::vector<BackgroundElement*> BackgroundTileScroller::tiles() const {
    std::vector<BackgroundElement*> out;
    for (const auto& tile : tiles_) {
        if (BackgroundElement* t = tile.get()) {
            out.push_back(t);
        }
    }
    return out;
}

void BackgroundTileScroller::registerType(engine::TypeRegistry& types) {
    types.component<BackgroundTileScroller>("BackgroundTileScroller")
        .field("scrollFactor", &BackgroundTileScroller::scrollFactor)
        .field("selfScrollSpeed", &BackgroundTileScroller::selfScrollSpeed)
        .field("paddingBetweenTiles", &BackgroundTileScroller::paddingBetweenTiles)
        .field("tilesHolder", &BackgroundTileScroller::tilesHolder)
        .field("backgroundTileTemplates", &BackgroundTileScroller::backgroundTileTemplates);
}

}  // namespace game
