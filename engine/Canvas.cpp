/*
 * Lays out trees of interface elements, flattens them into lists, and uses the same lists to paint
 * and to find the element under the pointer. A root canvas places its rectangles, then rebuilds
 * items_ and clips_ for itself and the canvases inside it; drawing walks the items forwards and
 * raycast walks them backwards. Enabled canvases share one registry, and RectTransform's
 * generation tells ensureLayout when a layout is stale. The lists hold plain pointers, so they
 * must be brought up to date before they are read: draw and raycast do so themselves, while
 * screenCover leaves it to its caller.
 */
#include "engine/Canvas.h"

#include "engine/CanvasGroup.h"
#include "engine/CanvasImage.h"
#include "engine/CanvasScaler.h"
#include "engine/DrawContext.h"
#include "engine/GameObject.h"
#include "engine/InsertionSort.h"
#include "engine/Label.h"
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

namespace {

std::vector<Canvas*>& registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

std::uint64_t nextSequence = 1;

glm::vec2 screenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Canvases in drawing order: sorting order, then the order they were enabled in. Into a list kept by the
// caller, so that a frame allocates nothing once it has room.
void sortedCanvases(std::vector<Canvas*>& out) {
    out.assign(registry().begin(), registry().end());
    // The comparison is strict and the registry is in order of enabling, so canvases of equal
    // sorting order keep that order.
    insertionSort(out,
                  [](const Canvas* x, const Canvas* y) { return x->sortingOrder() < y->sortingOrder(); });
}

WorldRect intersection(const WorldRect& a, const WorldRect& b) {
    // Rectangles that do not meet give a minimum above the maximum: x ranges 0 to 10 and 20 to 30
    // give 20 to 10. Such a result contains no point, and draw clamps its negative size to 0.
    return {std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::min(a.maxX, b.maxX),
            std::min(a.maxY, b.maxY)};
}

// The nearest GraphicRaycaster at or above an object lets hits through only while enabled.
bool raycasterAllows(const GameObject& object) {
    // The first raycaster found decides, even when it is disabled; those further up are not asked.
    // Without one, hits pass.
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        if (const auto* caster = t->gameObject().getComponent<GraphicRaycaster>()) {
            return caster->enabled();
        }
    }
    return true;
}

}  // namespace

void RectMask::onEnable() {
    // collect looks at a mask's enabled state only while the lists are rebuilt, so switching a
    // mask must make the layout stale.
    RectTransform::markChanged();
}
void RectMask::onDisable() {
    RectTransform::markChanged();
}

const std::vector<Canvas*>& Canvas::all() {
    return registry();
}

void Canvas::onEnable() {
    // The flag keeps the canvas in the registry at most once, however often this is called.
    if (!registered_) {
        registry().push_back(this);
        registered_ = true;
        sequence_ = nextSequence++;
    }
    RectTransform::markChanged();
}

void Canvas::onDisable() {
    if (registered_) {
        std::erase(registry(), this);
        registered_ = false;
    }
    RectTransform::markChanged();
}

void Canvas::onDestroy() {
    // After an earlier onDisable the flag is already clear, so this repeats only the change mark.
    // Either way no pointer to the destroyed canvas stays in the registry.
    onDisable();
}

bool Canvas::isRoot() const {
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        // A disabled canvas above does not count, so this one may be a root even though it lies
        // inside another.
        if (const Canvas* c = t->gameObject().getComponent<Canvas>(); c != nullptr && c->enabled()) {
            return false;
        }
    }
    return true;
}

Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        if (Canvas* c = t->gameObject().getComponent<Canvas>(); c != nullptr && c->enabled()) {
            // No early exit: the walk goes on to the top, so the outermost enabled canvas wins.
            // With none above, the canvas is its own root.
            root = c;
        }
    }
    return *root;
}

float Canvas::scaleFactor() const {
    // The cast is needed because rootCanvas returns a mutable reference; the root is only read
    // here. Nested canvases thus share the root's scale, and a scaler on them has no effect.
    const Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
    if (const auto* scaler = root.gameObject().getComponent<CanvasScaler>();
        scaler != nullptr && scaler->enabled()) {
        return scaler->scaleFactor(screenSize());
    }
    return 1.0f;
}

glm::vec2 Canvas::size() const {
    // A 1920 x 1080 screen at a scale of 1.5 gives 1280 x 720 units.
    return screenSize() / scaleFactor();
}

glm::vec2 Canvas::screenToCanvas(glm::vec2 pixel) const {
    const float scale = scaleFactor();
    // Pixels count down from the top and canvas units up from the bottom. At height 1080 and scale
    // 1.5, pixel (300, 180) becomes (200, (1080 - 180) / 1.5) = (200, 600).
    return {pixel.x / scale, (static_cast<float>(Screen::height()) - pixel.y) / scale};
}

void Canvas::ensureLayout() {
    Canvas& root = rootCanvas();
    // Only a root compares generation and size, and its layout also rebuilds the lists of the
    // canvases inside it.
    if (&root != this) {
        root.ensureLayout();
        return;
    }
    const glm::vec2 now = size();
    // The size is compared as well, so that a resized window or a new scale leads to a fresh
    // layout even if no rectangle was marked as changed.
    if (laidOutGeneration_ == RectTransform::generation() && laidOutSize_ == now) {
        return;
    }
    layOut();
    // Read after layOut, which itself resizes rectangles: changes made during the layout must not
    // make it look stale again on the next call.
    laidOutGeneration_ = RectTransform::generation();
    laidOutSize_ = now;
}

void Canvas::ensureAllLayouts() {
    for (Canvas* c : registry()) {
        if (c->isRoot()) {
            c->ensureLayout();
        }
    }
}

void Canvas::layOut() {
    ++layouts_;
    const glm::vec2 canvas = size();
    // The root covers the screen: its pivot at the screen's centre in canvas units.
    Transform& t = transform();
    // Puts the bottom left corner at (0, 0), the origin screenToCanvas uses. For 1280 x 720 units
    // the position is (640, 360) and the root rectangle runs from (-640, -360) to (640, 360)
    // around it.
    t.setPosition({canvas.x * 0.5f, canvas.y * 0.5f, 0.0f});
    WorldRect rootRect{-canvas.x * 0.5f, -canvas.y * 0.5f, canvas.x * 0.5f, canvas.y * 0.5f};
    if (auto* rect = gameObject().getComponent<RectTransform>()) {
        rect->setPivot({0.5f, 0.5f});
        rect->resize(canvas);
    }
    layOutChildren(t, rootRect, scaleFactor());
    // The drawing lists of this canvas and of those inside it.
    for (Canvas* c : registry()) {
        if (&c->rootCanvas() == this) {
            // Items refer to clips by index, so both lists must be cleared and refilled together.
            // Each walk starts without a clip, so a mask above a nested canvas does not cut that
            // canvas.
            c->items_.clear();
            c->clips_.clear();
            c->collect(c->transform(), -1);
        }
    }
}

void Canvas::layOutChildren(Transform& parent, const WorldRect& parentRect, float pixelsPerUnit) {
    const LayoutGroup* group = parent.gameObject().getComponent<LayoutGroup>();
    RectTransform* parentElement = parent.gameObject().getComponent<RectTransform>();
    if (group != nullptr && group->enabled() && parentElement != nullptr) {
        // The group goes first, so that its children have their sizes before the loop passes them
        // on to labels and to the levels below.
        group->arrange(*parentElement, pixelsPerUnit);
    }
    for (Transform* child : parent.children()) {
        GameObject& object = child->gameObject();
        if (!object.activeSelf()) {
            continue;
        }
        RectTransform* rect = object.getComponent<RectTransform>();
        // Nothing below such an object is laid out either, although collect still walks through
        // it.
        if (rect == nullptr || !rect->enabled()) {
            continue;
        }
        const bool placedByGroup = group != nullptr && group->enabled();
        if (!placedByGroup) {
            rect->layOutIn(parentRect);
        }
        if (const auto* fitter = object.getComponent<ContentSizeFitter>();
            fitter != nullptr && fitter->enabled() && !placedByGroup) {
            // Grown or shrunk around its pivot (a group already placed it at its fitted size).
            rect->resize(fitter->fit(rect->size(), pixelsPerUnit));
        }
        // Comes after the fitter, because the label must get the final size of its element.
        if (Label* label = object.getComponent<Label>()) {
            label->setDrawnByCanvas(true);
            if (label->boxSize() != rect->size()) {
                label->setBoxSize(rect->size());
            }
            label->setPivot(rect->pivot());
        }
        // Parents are finished before their children: the recursion needs this element's final
        // rectangle.
        layOutChildren(*child, rect->localRect(), pixelsPerUnit);
    }
}

void Canvas::collect(Transform& t, int clip) {
    GameObject& object = t.gameObject();
    if (!object.activeSelf() || object.destroyRequested()) {
        return;
    }
    // The walk starts at this canvas's own object, which would otherwise be taken for a nested
    // canvas and end it at once.
    if (&t != &transform()) {
        if (const Canvas* nested = object.getComponent<Canvas>(); nested != nullptr && nested->enabled()) {
            return;  // draws in its own order
        }
    }
    RectTransform* rect = object.getComponent<RectTransform>();
    CanvasImage* image = object.getComponent<CanvasImage>();
    Label* label = object.getComponent<Label>();
    // Whether the image or label is enabled is not asked here; draw and raycast test it each time,
    // so the item stays listed while its parts are switched off.
    if (rect != nullptr && ((image != nullptr) || (label != nullptr))) {
        items_.push_back({&object, image, label, rect, clip});
    }
    if (const auto* mask = object.getComponent<RectMask>();
        mask != nullptr && mask->enabled() && rect != nullptr) {
        // The object's own item was added above with the outer clip, so a mask does not cut its
        // own image. If two clips exist and the outer one is 0, the new entry has parent 0 and
        // index 2. clip is a by-value parameter, so only this subtree sees the new index and
        // siblings keep the outer one.
        clips_.push_back({rect, clip});
        clip = static_cast<int>(clips_.size()) - 1;
    }
    for (Transform* child : t.children()) {
        collect(*child, clip);
    }
}

// The flags name the parts that will be drawn; item.label must not be null when label is true.
// With both, the result spans them: an image from x 0 to 100 and text from 90 to 130 give 0 to
// 130.
WorldRect Canvas::boundsOf(const Item& item, bool image, bool label) {
    std::optional<WorldRect> bounds;
    if (image) {
        bounds = item.rect->canvasRect();
    }
    if (label) {
        // The text may run past its element's box: the label's own generous bounds.
        if (const std::optional<WorldRect> text = item.label->worldBounds()) {
            if (bounds) {
                bounds->include({text->minX, text->minY});
                bounds->include({text->maxX, text->maxY});
            } else {
                bounds = text;
            }
        }
    }
    // A label without text draws nothing: an empty rectangle far from any screen.
    return bounds.value_or(WorldRect{1e30f, 1e30f, 1e30f, 1e30f});
}

// Needs a clip of 0 or more. A parent is added before the clips inside it and so has a smaller
// index, which means the walk up must end at -1.
WorldRect Canvas::clipRect(int clip) const {
    WorldRect r = clips_[static_cast<std::size_t>(clip)].rect->canvasRect();
    for (int p = clips_[static_cast<std::size_t>(clip)].parent; p >= 0;
         p = clips_[static_cast<std::size_t>(p)].parent) {
        r = intersection(r, clips_[static_cast<std::size_t>(p)].rect->canvasRect());
    }
    return r;
}

bool Canvas::insideClips(int clip, glm::vec2 canvasPoint) const {
    // The test for a negative index must come first, since clipRect would use it as a position in
    // clips_.
    return clip < 0 || clipRect(clip).contains(canvasPoint);
}

void Canvas::draw(DrawContext& context, std::size_t firstItem) {
    ensureLayout();
    const float scale = scaleFactor();
    context.setScreenSpace(scale);
    const float height = static_cast<float>(Screen::height());
    const glm::vec2 canvasSize = size();
    const WorldRect screen{0.0f, 0.0f, canvasSize.x, canvasSize.y};
    int currentClip = -1;
    // What the items of one clip can show: the clip on the screen (computed once per run of items).
    int visibleClip = -1;
    WorldRect visible = screen;
    for (std::size_t i = firstItem; i < items_.size(); ++i) {
        const Item& item = items_[i];
        // Asked for each item on each draw, because an object's place in the list does not prove
        // that its parents are still active.
        if (!item.object->activeInHierarchy()) {
            continue;
        }
        const bool drawsImage = item.image != nullptr && item.image->enabled();
        const bool drawsLabel = item.label != nullptr && item.label->enabled();
        if (!drawsImage && !drawsLabel) {
            continue;
        }
        if (item.clip != visibleClip) {
            visibleClip = item.clip;
            visible = item.clip < 0 ? screen : intersection(clipRect(item.clip), screen);
        }
        // Rows scrolled out of their list (or anything off the screen) cost neither drawing nor the
        // rasterising of their pictures and texts.
        if (!boundsOf(item, drawsImage, drawsLabel).overlaps(visible)) {
            continue;
        }
        const float alpha = CanvasGroup::alphaOf(*item.object);
        if (alpha <= 0.0f) {
            continue;
        }
        // Changed only once an item is sure to be drawn, so skipped items cause no clip changes.
        // That is why currentClip is tracked apart from visibleClip, which moves on before the
        // bounds test.
        if (item.clip != currentClip) {
            currentClip = item.clip;
            if (currentClip < 0) {
                context.setClip(nullptr);
            } else {
                const WorldRect r = clipRect(currentClip);
                // SDL wants the top left corner, so y starts from maxY. At scale 2 and height 720,
                // a clip from (10.25, 100) to (50, 200) gives x = floor(20.5) = 20, y = 720 - 400
                // = 320, width = ceil(79.5) = 80 and height 200.
                const SDL_Rect pixels{static_cast<int>(std::floor(r.minX * scale)),
                                      static_cast<int>(std::floor(height - r.maxY * scale)),
                                      std::max(0, static_cast<int>(std::ceil((r.maxX - r.minX) * scale))),
                                      std::max(0, static_cast<int>(std::ceil((r.maxY - r.minY) * scale)))};
                context.setClip(&pixels);
            }
        }
        if (drawsImage) {
            item.image->draw(context, alpha);
        }
        if (drawsLabel) {
            const Colour own = item.label->color();
            Colour faded = own;
            faded.a *= alpha;
            item.label->setColor(faded);
            item.label->draw(context);
            // The faded colour is only lent for this draw. If it stayed, the group's alpha would
            // multiply in again each frame: 0.5, then 0.25, and so on.
            item.label->setColor(own);
        }
    }
    // The next canvas starts by assuming that no clip is set, so none may be left behind.
    if (currentClip >= 0) {
        context.setClip(nullptr);
    }
}

Canvas::Cover Canvas::screenCover() {
    Cover cover;
    static std::vector<Canvas*> order;  // main thread only, as all drawing
    sortedCanvases(order);
    for (const Canvas* canvas : order) {
        const float scale = canvas->scaleFactor();
        const WorldRect screen{0.0f, 0.0f, static_cast<float>(Screen::width()) / scale,
                               static_cast<float>(Screen::height()) / scale};
        for (std::size_t i = 0; i < canvas->items_.size(); ++i) {
            const Item& item = canvas->items_[i];
            // Items under a mask are passed over, since the mask could cut them to less than the
            // screen.
            if (item.clip < 0 && item.image != nullptr && item.image->enabled() &&
                item.object->activeInHierarchy() &&
                item.image->coversOpaque(CanvasGroup::alphaOf(*item.object), screen)) {
                // Overwritten by each later match, so the last cover in drawing order remains and
                // hides the earlier ones.
                cover = {canvas, i};
            }
        }
    }
    return cover;
}

void Canvas::drawAll(DrawContext& context, const Cover& from) {
    if (registry().empty()) {
        return;
    }
    static std::vector<Canvas*> order;  // main thread only, as all drawing
    sortedCanvases(order);
    auto first = order.begin();
    if (from) {
        // The cover's item is an index into a list that the next layout rebuilds, so it should
        // come from a screenCover call made after the latest layout. Canvases before the covering
        // one are skipped, that one starts at the covering item, and later ones draw from 0.
        first = std::find(order.begin(), order.end(), from.canvas);
    }
    for (auto it = first; it != order.end(); ++it) {
        (*it)->draw(context, from && *it == from.canvas ? from.item : 0);
    }
    context.flush();
}

GameObject* Canvas::raycast(glm::vec2 pixel) {
    static std::vector<Canvas*> order;  // main thread only, as the pointer
    sortedCanvases(order);
    // Canvases and items are both walked from last to first, so the first element that passes the
    // tests is the one drawn on top.
    for (auto c = order.rbegin(); c != order.rend(); ++c) {
        Canvas& canvas = **c;
        canvas.ensureLayout();
        const glm::vec2 point = canvas.screenToCanvas(pixel);
        for (auto item = canvas.items_.rbegin(); item != canvas.items_.rend(); ++item) {
            // Only images take hits; an item with just a label is passed over.
            if (item->image == nullptr || !item->image->enabled() || !item->image->raycastTarget() ||
                !item->object->activeInHierarchy()) {
                continue;
            }
            if (!item->rect->contains(point) || !canvas.insideClips(item->clip, point)) {
                continue;
            }
            if (!CanvasGroup::blocksRaycastsOf(*item->object) || !raycasterAllows(*item->object)) {
                // A refused element does not swallow the hit: the search goes on to whatever lies
                // beneath it.
                continue;
            }
            return item->object;
        }
    }
    return nullptr;
}

void RectMask::registerType(TypeRegistry& types) {
    types.component<RectMask>("RectMask");
}

void GraphicRaycaster::registerType(TypeRegistry& types) {
    types.component<GraphicRaycaster>("GraphicRaycaster");
}

void Canvas::registerType(TypeRegistry& types) {
    types.component<Canvas>("Canvas").property<int, int>("sortingOrder", &Canvas::sortingOrder,
                                                         &Canvas::setSortingOrder);
}

}  // namespace engine
