/*
 * Loads SVG and PNG pictures, checks them and produces surfaces of a requested size. load()
 * resolves the path, looks in the cache, then reads and checks the file, and stores the Art only
 * when nothing failed. An SVG keeps its text and is drawn anew by rasterise(), while a PNG keeps
 * decoded pixels that are copied or shrunk. The content folder and the cache are shared by all
 * callers without a lock. The SVG helpers read just the root tag by plain text search, enough to
 * learn the picture's size.
 */
#include "engine/Art.h"

#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/LoadError.h"
#include "engine/Log.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace engine {

namespace {

// A function-local static is built on first use, so code running during static initialisation can
// call this too. Until a folder is set, relative paths start from the working directory.
std::filesystem::path& folder() {
    static std::filesystem::path value = ".";
    return value;
}

// Keyed by the resolved path. The map shares ownership, so an Art stays loaded until clearCache()
// even when nobody else holds it.
std::map<std::filesystem::path, std::shared_ptr<const Art>>& cache() {
    static std::map<std::filesystem::path, std::shared_ptr<const Art>> value;
    return value;
}

// A width of 0 asks for the size the SVG itself gives; otherwise the picture is fitted to width x
// height. The stream reads text in place, so text must outlive the call, and the stream is closed
// here because these loaders leave it open.
SurfacePtr svgSurface(const std::string& text, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (rw == nullptr) {
        return nullptr;
    }
    SurfacePtr surface(width > 0 ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_LoadSVG_RW(rw));
    SDL_RWclose(rw);
    return surface;
}

// The text of an attribute of the root tag (width="24px" gives 24px), or nothing.
std::string_view attributeText(std::string_view tag, std::string_view name) {
    // A hit counts only with white space before it and "=" after it. In <svg stroke-width="2"
    // width="24px"> the first "width" follows a "-" and is passed over; the second gives 24px.
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1])) != 0;
        std::size_t p = at + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])) != 0) {
            ++p;
        }
        if (!starts || p >= tag.size() || tag[p] != '=') {
            continue;
        }
        ++p;
        while (p < tag.size() &&
               (tag[p] == '"' || tag[p] == '\'' || std::isspace(static_cast<unsigned char>(tag[p])) != 0)) {
            ++p;
        }
        // Without an end mark the value runs to the end of the tag, which rootTag() has already
        // cut before its ">".
        const std::size_t end = tag.find_first_of("\"' \t\r\n/", p);
        return tag.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
    }
    return {};
}

// The number in an attribute of the root tag (width="24", width="24px"), or 0.
float attribute(std::string_view tag, std::string_view name) {
    // strtof() needs a terminated string, hence the copy, capped at 32 characters. It stops at the
    // first character that is not part of a number, so "24px" gives 24 and an empty text gives 0.
    return std::strtof(std::string(attributeText(tag, name).substr(0, 32)).c_str(), nullptr);
}

// The root tag of an SVG text, or nothing.
std::string_view rootTag(std::string_view text) {
    // The ">" is left out of the result. A tag that is never closed counts as missing.
    const std::size_t start = text.find("<svg");
    const std::size_t end = start == std::string_view::npos ? start : text.find('>', start);
    return end == std::string_view::npos ? std::string_view() : text.substr(start, end - start);
}

// A whole number of pixels above 0 ("24" or "24px"), or 0 for anything else.
int wholePixels(std::string_view value) {
    // The size test leaves a bare "px" as it is, and the digit check below then turns it down.
    if (value.size() > 2 && value.substr(value.size() - 2) == "px") {
        value.remove_suffix(2);
    }
    // Six digits at most keep the value, up to 999999, within an int. "24.5", "50%" and "1000000"
    // all give 0.
    if (value.empty() || value.size() > 6 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return std::atoi(std::string(value).c_str());
}

// The SVG reader loses its picture (and leaks it) when the size comes out as zero, so the root must say
// its size: a width and height, or a viewBox.
std::string svgSizeProblem(std::string_view text) {
    const std::string_view tag = rootTag(text);
    if (tag.empty()) {
        return "broken SVG: no <svg> element";
    }
    const float width = attribute(tag, "width");
    const float height = attribute(tag, "height");
    if (width > 0.0f && height > 0.0f) {
        return {};
    }
    const std::size_t box = tag.find("viewBox");
    if (box != std::string_view::npos) {
        const std::size_t quote = tag.find_first_of("\"'", box);
        if (quote != std::string_view::npos) {
            float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // Reads up to four numbers parted by commas or spaces: "0 0 24 12" gives a width of 24
            // in values[2] and a height of 12 in values[3]. Where no number can be read, strtof()
            // does not move on, so the remaining values become 0.
            const std::string numbers(tag.substr(quote + 1, 64));
            const char* p = numbers.c_str();
            for (float& value : values) {
                char* next = nullptr;
                value = std::strtof(p, &next);
                p = next;
                while (*p == ',' || std::isspace(static_cast<unsigned char>(*p)) != 0) {
                    ++p;
                }
            }
            // Either side may come from its attribute or from the viewBox, so width="48" with
            // viewBox="0 0 24 12" passes.
            if ((width > 0.0f || values[2] > 0.0f) && (height > 0.0f || values[3] > 0.0f)) {
                return {};
            }
        }
    }
    return "broken SVG: the <svg> element needs a width and height above 0, or a viewBox";
}

SurfacePtr copyOf(const Image& image) {
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32));
    if (surface == nullptr) {
        return nullptr;
    }
    // Rows are copied one at a time because SDL may pad a surface row beyond width * 4 bytes. The
    // image must hold 4 bytes for each pixel, in R, G, B, A order.
    const auto row = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(
            static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
            image.pixels.data() + static_cast<std::size_t>(y) * row, row);
    }
    return surface;
}

}  // namespace

// Kind::Png stands for "has decoded pixels" here, which sends rasterise() down the pixel path. The
// name takes the place of the path.
std::shared_ptr<const Art> Art::fromImage(const Image& image, std::string name) {
    SurfacePtr pixels = copyOf(image);
    if (pixels == nullptr) {
        return nullptr;
    }
    return std::make_shared<const Art>(std::filesystem::path(std::move(name)), Kind::Png, std::string(),
                                       std::move(pixels), image.width, image.height);
}

// kind decides which of bytes and pixels rasterise() reads: an SVG needs its text and may have
// null pixels, a PNG needs its pixels.
Art::Art(std::filesystem::path path, Kind kind, std::string bytes, SurfacePtr pixels, int width, int height)
    : path_(std::move(path)),
      kind_(kind),
      bytes_(std::move(bytes)),
      pixels_(std::move(pixels)),
      width_(width),
      height_(height) {}

void Art::setContentFolder(std::filesystem::path path) {
    // The cache is left alone: its keys contain the folder, so a relative path asked for after the
    // change resolves to another key.
    folder() = std::move(path);
}

const std::filesystem::path& Art::contentFolder() {
    return folder();
}

void Art::clearCache() {
    cache().clear();
}

std::shared_ptr<const Art> Art::load(const std::filesystem::path& path) {
    // Normalising lets "a/../b.png" and "b.png" share one entry. It works on the text alone and
    // does not follow links on disk.
    const std::filesystem::path resolved = (path.is_absolute() ? path : folder() / path).lexically_normal();
    if (auto found = cache().find(resolved); found != cache().end()) {
        return found->second;
    }
    std::string extension = resolved.extension().string();
    // Only the local copy is lowered, so ".PNG" is accepted while the path keeps its spelling. The
    // unsigned char avoids handing tolower() a negative value.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".svg" && extension != ".png") {
        throw LoadError(resolved.string(), "", "not an SVG or PNG file");
    }
    std::string error;
    std::optional<std::string> bytes = files::readWhole(resolved, &error);
    if (!bytes) {
        throw LoadError(resolved.string(), "", error.empty() ? "cannot be read" : error);
    }
    std::shared_ptr<const Art> art;
    if (extension == ".svg") {
        if (std::string problem = svgSizeProblem(*bytes); !problem.empty()) {
            throw LoadError(resolved.string(), "", problem);
        }
        // A root that gives its size in whole pixels is the picture's size, which the reader then need
        // not draw to tell (only to check, at one pixel); other sizes are what the reader makes of them.
        const std::string_view tag = rootTag(*bytes);
        int width = wholePixels(attributeText(tag, "width"));
        int height = wholePixels(attributeText(tag, "height"));
        const bool stated = width > 0 && height > 0;
        SurfacePtr checked = stated ? svgSurface(*bytes, 1, 1) : svgSurface(*bytes, 0, 0);
        if (checked == nullptr || checked->w <= 0 || checked->h <= 0) {
            throw LoadError(resolved.string(), "", fmt::format("broken SVG: {}", IMG_GetError()));
        }
        // With width="50%", for example, wholePixels() gave 0, so the size comes from the surface
        // the reader drew at its own choice.
        if (!stated) {
            width = checked->w;
            height = checked->h;
        }
        // The text is moved only now, because tag is a view into it and had to be read first.
        art = std::make_shared<const Art>(resolved, Kind::Svg, std::move(*bytes), nullptr, width, height);
    } else {
        std::optional<Image> image = Image::decode(*bytes, &error);
        if (!image) {
            throw LoadError(resolved.string(), "", fmt::format("broken PNG: {}", error));
        }
        SurfacePtr pixels = copyOf(*image);
        if (pixels == nullptr) {
            throw LoadError(resolved.string(), "",
                            fmt::format("no memory for the pixels: {}", SDL_GetError()));
        }
        art = std::make_shared<const Art>(resolved, Kind::Png, std::string(), std::move(pixels), image->width,
                                          image->height);
    }
    // Reached only when nothing was thrown, so a broken file is not remembered and a later load()
    // reads it again.
    cache().emplace(resolved, art);
    return art;
}

SurfacePtr Art::rasterise(int width, int height) const {
    width = std::max(width, 1);
    height = std::max(height, 1);
    SurfacePtr surface;
    // The SVG text is parsed and drawn again on each call; nothing is kept between sizes.
    if (kind_ == Kind::Svg) {
        surface = svgSurface(bytes_, width, height);
    } else if (width >= width_ && height >= height_) {
        // Enlarging a PNG adds nothing the renderer's filtering does not.
        surface.reset(SDL_DuplicateSurface(pixels_.get()));
    } else {
        // Taken when at least one side is smaller than the PNG: a 64x64 picture asked for at
        // 128x32 becomes exactly 128x32, while 100x80 gets the 64x64 copy above. The new surface
        // takes the source's format because the linear stretch needs both to match.
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, pixels_->format->format));
        if (surface != nullptr &&
            SDL_SoftStretchLinear(pixels_.get(), nullptr, surface.get(), nullptr) != 0) {
            // Dropping the half-made surface sends this failure to the shared log line below.
            surface.reset();
        }
    }
    if (surface == nullptr) {
        Log::error("{}: no pixels at {}x{}: {}", path_.string(), width, height, SDL_GetError());
    }
    return surface;
}

}  // namespace engine
