#pragma once
// Canvas: a screen-space layer of user interface drawn over every camera's picture. The canvases draw in
// ascending sortingOrder (then the order they were enabled in); inside one, the elements draw in the
// order of the tree (parents before children, siblings in order), so later ones lie on top. A
// CanvasScaler on the canvas sets its scale (canvas units per pixel); without one a unit is a pixel.
//
// A canvas inside another is laid out with it but draws, and takes pointer hits, in its own sorting
// order. The layout (RectTransform, LayoutGroup, ContentSizeFitter) and the list of what to draw are
// made again only when a rectangle, layout setting or element's active state changed, or the screen
// size did: an unchanged screen costs its drawing alone.
//
// Only what overlaps the screen and its mask is drawn: a long list costs the rows in view.
//
// Images draw themselves; a Label on an element gets the element's rectangle as its box and pivot and is
// drawn by the canvas (not by the cameras). Canvas groups fade and lock what lies below them, a RectMask
// cuts what lies below it to its rectangle, and a GraphicRaycaster switched off makes its part of the
// tree transparent to the pointer.
#include "engine/Camera.h"
#include "engine/Component.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class DrawContext;
class GameObject;
class CanvasImage;
class Label;
class RectTransform;
class TypeRegistry;

// Marks its element's rectangle as the clip of everything below it.
class RectMask : public Component {
public:
    static void registerType(TypeRegistry& types);
    void onEnable() override;
    void onDisable() override;
};

// Pointer hits reach the elements below it only while it is enabled.
class GraphicRaycaster : public Component {
public:
    static void registerType(TypeRegistry& types);
};

class Canvas : public Component {
public:
    static void registerType(TypeRegistry& types);

    [[nodiscard]] int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    // Canvas units per screen pixel's inverse: pixels per canvas unit (the root canvas's scaler).
    [[nodiscard]] float scaleFactor() const;
    // The root canvas's size in canvas units.
    [[nodiscard]] glm::vec2 size() const;
    [[nodiscard]] bool isRoot() const;
    [[nodiscard]] Canvas& rootCanvas();

    // Lays the tree out again if anything changed since the last time.
    void ensureLayout();
    // Lays out every canvas that changed (before reading rectangles outside the drawing pass).
    static void ensureAllLayouts();
    // How many times this root canvas has laid itself out (benchmarks, tests).
    [[nodiscard]] std::uint64_t layoutCount() const { return layouts_; }

    // A screen point (pixels from the top left) in this canvas's units.
    [[nodiscard]] glm::vec2 screenToCanvas(glm::vec2 pixel) const;
    // The top element that takes pointer hits at a screen point, over every canvas; nullptr for none.
    [[nodiscard]] static GameObject* raycast(glm::vec2 pixel);

    // The last element, over every canvas in drawing order, that paints an opaque plain colour over the
    // whole screen: nothing drawn before it shows, the cameras' pictures included.
    struct Cover {
        const Canvas* canvas = nullptr;  // nullptr: nothing covers the screen
        std::size_t item = 0;            // the element's place in its canvas's drawing list
        explicit operator bool() const { return canvas != nullptr; }
    };
    // After ensureAllLayouts.
    [[nodiscard]] static Cover screenCover();
    // Draws every enabled canvas, in order (the drawing pass calls it after the cameras), from the
    // covering element on when there is one.
    static void drawAll(DrawContext& context) { drawAll(context, Cover{}); }
    static void drawAll(DrawContext& context, const Cover& from);
    void draw(DrawContext& context, std::size_t firstItem = 0);

    // Enabled canvases on active objects, in the order they were enabled.
    [[nodiscard]] static const std::vector<Canvas*>& all();
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    struct Item {
        GameObject* object = nullptr;
        CanvasImage* image = nullptr;
        Label* label = nullptr;
        RectTransform* rect = nullptr;
        int clip = -1;  // index into clips_, -1 for none
    };
    struct Clip {
        RectTransform* rect = nullptr;
        int parent = -1;
    };
    void layOut();
    void layOutChildren(Transform& parent, const WorldRect& parentRect, float pixelsPerUnit);
    void collect(Transform& t, int clip);
    [[nodiscard]] bool insideClips(int clip, glm::vec2 canvasPoint) const;
    [[nodiscard]] WorldRect clipRect(int clip) const;
    // Where an item can draw, in canvas units.
    [[nodiscard]] static WorldRect boundsOf(const Item& item, bool image, bool label);

    int sortingOrder_ = 0;
    std::uint64_t sequence_ = 0;
    bool registered_ = false;
    // Root canvases: what the last layout was made for.
    std::uint64_t laidOutGeneration_ = 0;
    glm::vec2 laidOutSize_{0.0f};
    std::uint64_t layouts_ = 0;
    std::vector<Item> items_;
    std::vector<Clip> clips_;
};

}  // namespace engine
