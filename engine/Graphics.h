#pragma once
// Graphics: draws the frame into an SDL renderer (the window's, or a software one over a surface):
// every camera in depth order clears (when it should) and draws the renderers it sees, culled, sorted once
// and batched. A driver owns one and calls drawFrame at the engine's draw step, with Screen's size set to
// the picture's size first. Graphics never presents; the window driver does.

#include "engine/DrawContext.h"
#include "engine/TextureCache.h"

#include <SDL_render.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class TextCache;

// What the renderer drawing the frame can do, lowest first: Tier1 draws in software, Tier2 on the graphics
// card without render targets, Tier3 on the graphics card with them.
enum class GraphicsTier { Tier1 = 1, Tier2 = 2, Tier3 = 3 };

class Graphics {
public:
    struct FrameStats {
        int cameras = 0;
        int renderersDrawn = 0;
        int renderersCulled = 0;
        int drawCalls = 0;
        std::size_t vertices = 0;
    };

    explicit Graphics(SDL_Renderer* renderer);  // the renderer is not owned and must outlive this
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    void drawFrame();

    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
    [[nodiscard]] TextureCache& textures() { return textures_; }
    [[nodiscard]] TextCache& texts() { return *texts_; }
    [[nodiscard]] const FrameStats& lastFrame() const { return stats_; }
    [[nodiscard]] GraphicsTier tier() const { return tier_; }

    // The tier of the Graphics drawing now (the latest made that still exists); Tier1 when none does.
    [[nodiscard]] static GraphicsTier activeTier();
    [[nodiscard]] static const char* tierName(GraphicsTier tier);
    // The soft dot particles are drawn with when their material has no texture.
    [[nodiscard]] SDL_Texture* particleTexture() const { return particleTexture_; }

private:
    SDL_Renderer* renderer_;
    TextureCache textures_;
    std::unique_ptr<TextCache> texts_;
    SDL_Texture* particleTexture_ = nullptr;
    std::unique_ptr<DrawContext> context_;
    std::vector<Renderer*> visible_;
    FrameStats stats_;
    GraphicsTier tier_ = GraphicsTier::Tier1;
};

}  // namespace engine
