#pragma once
// Art: a picture file from the content folder, SVG or PNG, checked when it is loaded and turned into
// pixels at whatever size a frame needs. SVGs are kept as text and rasterised again for every new size,
// so they stay crisp at any window size; PNGs are decoded once and scaled only when asked for less.
// Loading needs no window or renderer, so content loads (and fails) the same with drawing off.
// Main thread only.

#include <SDL_surface.h>

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

struct Image;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class Art {
public:
    enum class Kind { Svg, Png };

    // Loads and checks the file; a relative path is taken from the content folder. The same resolved path
    // gives the same Art. Throws LoadError (naming the file) for a missing, unreadable or broken file or
    // an extension other than .svg or .png.
    static std::shared_ptr<const Art> load(const std::filesystem::path& path);
    // A picture made of decoded pixels (an avatar or trophy that arrived from outside), named by name in
    // logs; nullptr when there is no memory for the pixels. Not cached: every call makes a new Art.
    static std::shared_ptr<const Art> fromImage(const Image& image, std::string name);
    // The folder relative art paths start from (the game's content folder).
    static void setContentFolder(std::filesystem::path folder);
    [[nodiscard]] static const std::filesystem::path& contentFolder();
    // Forgets every loaded Art (tests; Art in use stays alive with its users).
    static void clearCache();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] Kind kind() const { return kind_; }
    // The picture's own size in pixels (an SVG's width and height, a PNG's pixels).
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

    // ARGB8888 pixels of the whole picture at about width x height (an SVG keeps its aspect), at least
    // 1 x 1. nullptr with a log line when the pixels cannot be made.
    [[nodiscard]] SurfacePtr rasterise(int width, int height) const;

    Art(std::filesystem::path path, Kind kind, std::string bytes, SurfacePtr pixels, int width, int height);

private:
    std::filesystem::path path_;
    Kind kind_;
    std::string bytes_;  // the SVG text
    SurfacePtr pixels_;  // the decoded PNG
    int width_;
    int height_;
};

}  // namespace engine
