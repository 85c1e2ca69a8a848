#pragma once
// BackgroundTileScroller: an endless column of pooled tiles laid end to end under tilesHolder, lowest
// first. On the camera's position event the column moves by its own speed and against the camera's climb
// by scrollFactor (as the scrolling elements do), tiles wholly below the view go back to the pool and new
// ones are laid on top until the column reaches above the view. No template follows itself.
// The column starts one frame after the scroller's first frame.

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Template.h"
#include "engine/WeakHandle.h"

#include <list>
#include <memory>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

class BackgroundElement;

class BackgroundTileScroller : public engine::Component {
public:
    float scrollFactor = 1.0f;
    float selfScrollSpeed = 0.0f;  // units per second, upwards
    float paddingBetweenTiles = 1.0f;
    // The tiles' parent; the column moves by moving it (the scroller's own object when not set).
    engine::ObjectRef tilesHolder;
    // Templates whose root carries a BackgroundElement (of any kind).
    std::vector<std::shared_ptr<const engine::Template>> backgroundTileTemplates;

    // The camera position event's listener.
    void ScrollTiles(bool hasCameraPositionChanged);
    void InstantiateFirstTile();
    void InstantiateTiles();
    void InstantiateTile();
    void DestroyTiles();
    void DestroyTile();
    [[nodiscard]] BackgroundElement& GetNewTileInstance();
    // A random template, never the one used last (with two or more).
    [[nodiscard]] const std::shared_ptr<const engine::Template>& GetRandomElement();

    // The column, lowest first.
    [[nodiscard]] std::vector<BackgroundElement*> tiles() const;
    [[nodiscard]] int previousTileIndex() const { return previousTileIndex_; }

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

private:
    [[nodiscard]] engine::Transform& holder() const;
    void dropGoneTiles();

    std::list<engine::WeakComponent<BackgroundElement>> tiles_;
    int previousTileIndex_ = 0;
    bool listening_ = false;
};

}  // namespace game
