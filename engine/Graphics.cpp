/*
 * Draws a frame by laying out the canvases, then letting each camera cull, sort, clear and draw
 * its renderers, and finally drawing the screen canvases on top. The constructor prepares the
 * caches and the dot texture that the shared DrawContext works with, and drawFrame resets their
 * per-frame state before using them. Living instances are kept in a list, from which activeTier
 * takes the newest.
 */
#include "engine/Graphics.h"

#include "engine/CameraList.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TextCache.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Fills the picture when a frame has no camera.
constexpr Colour kNoCameraColour = Colour::fromRgb(0x0c0e18);
constexpr int kDotSize = 64;

// A soft white dot: full in the middle, fading to nothing at the edge.
SurfacePtr makeDot() {
    SurfacePtr dot(SDL_CreateRGBSurfaceWithFormat(0, kDotSize, kDotSize, 32, SDL_PIXELFORMAT_RGBA32));
    if (!dot) {
        return nullptr;
    }
    for (int y = 0; y < kDotSize; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface row may be padded beyond its
        // pixels.
        auto* row = reinterpret_cast<std::uint8_t*>(static_cast<char*>(dot->pixels) + y * dot->pitch);
        for (int x = 0; x < kDotSize; ++x) {
            // Maps pixel centres to -1..1 symmetrically: x = 0 gives about -0.984 and x = 63 about
            // 0.984.
            const float dx = (static_cast<float>(x) + 0.5f) / (kDotSize * 0.5f) - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / (kDotSize * 0.5f) - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Corner pixels lie about 1.39 from the middle; without the clamp their negative value
            // would make pow return NaN.
            const float alpha = std::clamp(1.0f - d, 0.0f, 1.0f);
            row[x * 4 + 0] = 255;
            row[x * 4 + 1] = 255;
            row[x * 4 + 2] = 255;
            // The exponent makes the fade steeper than linear: an alpha of 0.5 is stored as 90
            // rather than 128.
            row[x * 4 + 3] = static_cast<std::uint8_t>(std::lround(std::pow(alpha, 1.5f) * 255.0f));
        }
    }
    return dot;
}

// The Graphics alive, oldest first (main thread only, as drawing is).
std::vector<Graphics*>& aliveGraphics() {
    static std::vector<Graphics*> alive;
    return alive;
}

GraphicsTier tierOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // A null renderer, a failed query or a renderer not flagged as accelerated falls to the lowest
    // tier. Render targets are considered only after that, so a software renderer that supports
    // them is still Tier1.
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 ||
        (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
        return GraphicsTier::Tier1;
    }
    return (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0 ? GraphicsTier::Tier3 : GraphicsTier::Tier2;
}

}  // namespace

Graphics::Graphics(SDL_Renderer* renderer)
    : renderer_(renderer), textures_(renderer), texts_(std::make_unique<TextCache>(renderer)) {
    SurfacePtr dot = makeDot();
    particleTexture_ = textures_.adopt(dot.get()).texture;
    // Made after the caches and the dot, since it receives the texture pointer by value and would
    // not see a later assignment.
    context_ = std::make_unique<DrawContext>(renderer_, textures_, *texts_, particleTexture_);
    tier_ = tierOf(renderer_);
    aliveGraphics().push_back(this);
}

Graphics::~Graphics() {
    // Erased by value, so instances may be destroyed in any order and activeTier falls back to the
    // newest one left.
    std::erase(aliveGraphics(), this);
}

GraphicsTier Graphics::activeTier() {
    return aliveGraphics().empty() ? GraphicsTier::Tier1 : aliveGraphics().back()->tier();
}

const char* Graphics::tierName(GraphicsTier tier) {
    switch (tier) {
        case GraphicsTier::Tier1:
            return "Tier1";
        case GraphicsTier::Tier2:
            return "Tier2";
        case GraphicsTier::Tier3:
            return "Tier3";
    }
    // Reached only by a value outside the enumerators.
    return "Tier1";
}

void Graphics::drawFrame() {
    stats_ = FrameStats{};
    textures_.beginFrame();
    texts_->beginFrame();
    context_->resetCounters();
    // Null restores the full viewport and the next call turns clipping off, so settings left by
    // earlier drawing do not limit this frame.
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);

    // Canvases first: their labels are theirs to draw, not the cameras'.
    Canvas::ensureAllLayouts();
    static std::vector<Camera*> cameras;  // the frame's, in drawing order; kept for its room (main thread)
    sortedCameras(cameras);
    if (cameras.empty()) {
        const SDL_Color c = toSdl(kNoCameraColour);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer_);
        // Canvases need no camera, so they are still drawn over the plain fill.
        Canvas::drawAll(*context_);
        stats_.drawCalls = context_->drawCalls();
        stats_.vertices = context_->verticesDrawn();
        return;
    }
    for (Camera* camera : cameras) {
        ++stats_.cameras;
        const WorldRect view = camera->visibleRect();
        const std::uint32_t mask = camera->cullingMask();
        visible_.clear();
        for (Renderer* renderer : Renderer::all()) {
            if (renderer->drawnByCanvas()) {
                continue;
            }
            const int layer = renderer->gameObject().layer();
            // The range is tested first because shifting by a negative count or by 32 and more is
            // undefined. Layer 5 tests mask bit 0x20; a layer outside 0..31 is seen by no camera.
            if (layer < 0 || layer > 31 || (mask & (1u << static_cast<unsigned>(layer))) == 0) {
                continue;
            }
            const std::optional<WorldRect> bounds = renderer->worldBounds();
            // A renderer without bounds counts as culled, while those skipped above for their
            // canvas or layer are not counted at all.
            if (!bounds || !bounds->overlaps(view)) {
                ++stats_.renderersCulled;
                continue;
            }
            visible_.push_back(renderer);
        }
        // Sequence settles ties between equal rank and order; std::sort is not stable, so without
        // it overlapping renderers could swap places between frames.
        std::sort(visible_.begin(), visible_.end(), [](const Renderer* x, const Renderer* y) {
            if (x->sortingRank() != y->sortingRank()) {
                return x->sortingRank() < y->sortingRank();
            }
            if (x->sortingOrder() != y->sortingOrder()) {
                return x->sortingOrder() < y->sortingOrder();
            }
            return x->sequence() < y->sequence();
        });
        // A clear that the first thing drawn hides entirely is left out (a full-screen fill saved).
        if (camera->clearFlags() == Camera::ClearFlags::SolidColor &&
            (visible_.empty() || !visible_.front()->coversOpaque(view))) {
            const SDL_Color c = toSdl(camera->backgroundColor());
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderClear(renderer_);
            ++stats_.clears;
        }
        context_->setCamera(*camera);
        for (Renderer* renderer : visible_) {
            // One renderer's exception is logged and the rest are still drawn; the failed one
            // stays in the renderersDrawn count.
            try {
                renderer->draw(*context_);
            } catch (const std::exception& e) {
                Log::error("Drawing {} failed: {}", renderer->gameObject().name(), e.what());
            }
        }
        // Sends out what is still batched before the next camera clears or changes the view.
        context_->flush();
        stats_.renderersDrawn += static_cast<int>(visible_.size());
    }
    // Screen-space canvases over every camera's picture.
    Canvas::drawAll(*context_);
    // Read after the canvases, so the totals cover them as well as every camera.
    stats_.drawCalls = context_->drawCalls();
    stats_.vertices = context_->verticesDrawn();
}

}  // namespace engine
