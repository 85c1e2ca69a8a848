/*
 * Loads font files, shares one Font per normalized path and hands out SDL_ttf handles by pixel
 * size. Loading maps or reads the bytes, proves them by opening one size and only then caches the
 * font. Later size requests draw on a small pool of open handles, in which the least recently used
 * one is recycled once the pool is full. The cache shares ownership and nothing here removes an
 * entry, so a loaded font stays alive without other owners.
 */
#include "engine/Font.h"

#include "engine/Files.h"
#include "engine/LoadError.h"
#include "engine/Log.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>

namespace engine {

namespace {

std::filesystem::path& defaultFontPath() {
    static std::filesystem::path value = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return value;
}

std::map<std::filesystem::path, std::shared_ptr<const Font>>& cache() {
    static std::map<std::filesystem::path, std::shared_ptr<const Font>> value;
    return value;
}

bool ensureTtf() {
    return TTF_WasInit() > 0 || TTF_Init() == 0;
}

// SDL_RWFromConstMem does not copy, so the bytes must outlive the returned font. The argument 1
// hands the stream to SDL_ttf, which closes it.
TTF_Font* open(std::string_view bytes, int size) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return rw != nullptr ? TTF_OpenFontRW(rw, 1, size) : nullptr;
}

}  // namespace

// data_ is built from the member, as the parameter has been moved from by then; the member must
// therefore be initialized before data_.
Font::Font(std::filesystem::path path, std::string bytes)
    : path_(std::move(path)), bytes_(std::move(bytes)), data_(bytes_) {}

Font::Font(std::filesystem::path path, MappedFile file)
    : path_(std::move(path)), file_(std::move(file)), data_(file_->bytes()) {}

// Runs before the members are destroyed, so the handles close while the bytes they read still
// exist.
Font::~Font() {
    for (const OpenSize& size : open_) {
        TTF_CloseFont(size.font);
    }
}

std::shared_ptr<const Font> Font::load(const std::filesystem::path& path) {
    // Purely lexical: "a/../b.ttf" and "b.ttf" share one entry, but a symbolic link to the same
    // file gets its own.
    const std::filesystem::path resolved = path.lexically_normal();
    if (auto found = cache().find(resolved); found != cache().end()) {
        return found->second;
    }
    if (!ensureTtf()) {
        throw LoadError(resolved.string(), "",
                        fmt::format("the font library did not start: {}", TTF_GetError()));
    }
    std::string error;
    std::shared_ptr<Font> font;
    if (std::optional<MappedFile> mapped = MappedFile::open(resolved)) {
        font = std::make_shared<Font>(resolved, std::move(*mapped));
    } else if (std::optional<std::string> bytes = files::readWhole(resolved, &error)) {
        font = std::make_shared<Font>(resolved, std::move(*bytes));  // an empty file, say
    } else {
        throw LoadError(resolved.string(), "", error.empty() ? "cannot be read" : error);
    }
    TTF_Font* probe = open(font->data_, 16);
    if (probe == nullptr) {
        // Thrown before the cache is filled, so a later load of this path tries again.
        throw LoadError(resolved.string(), "", fmt::format("not a font: {}", TTF_GetError()));
    }
    // The probe is kept, so a later at(16) can reuse it.
    font->open_.push_back({16, probe, 0});
    cache().emplace(resolved, font);
    return font;
}

std::shared_ptr<const Font> Font::defaultFont() {
    return load(defaultFontPath());
}

void Font::setDefaultPath(std::filesystem::path path) {
    defaultFontPath() = std::move(path);
}

const std::filesystem::path& Font::defaultPath() {
    return defaultFontPath();
}

// A returned handle is only good until the next call for another size, which may resize or close
// it. Sizes are clamped first, so 0 is served as 1 and 5000 as 1000.
TTF_Font* Font::at(int pixelSize) const {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    ++uses_;
    const auto found = std::find_if(open_.begin(), open_.end(),
                                    [&](const OpenSize& size) { return size.pixelSize == pixelSize; });
    if (found != open_.end()) {
        found->lastUsed = uses_;
        return found->font;
    }
    // A size that failed once is not retried, which also keeps its error from being logged on each
    // request.
    if (std::find(failed_.begin(), failed_.end(), pixelSize) != failed_.end()) {
        return nullptr;
    }
    TTF_Font* font = nullptr;
    if (open_.size() >= kOpenSizes) {
        // Setting a size on an open font lays it out anew, as opening the file at that size does.
        const auto oldest =
            std::min_element(open_.begin(), open_.end(),
                             [](const OpenSize& a, const OpenSize& b) { return a.lastUsed < b.lastUsed; });
        font = oldest->font;
        // Taken out of the pool before the resize, so a handle closed on failure is not closed
        // again by the destructor.
        open_.erase(oldest);
        if (TTF_SetFontSize(font, pixelSize) != 0) {
            TTF_CloseFont(font);
            font = nullptr;
        }
    } else {
        font = open(data_, pixelSize);
    }
    if (font == nullptr) {
        Log::error("{}: cannot open at {} px: {}", path_.string(), pixelSize, TTF_GetError());
        failed_.push_back(pixelSize);
        return nullptr;
    }
    open_.push_back({pixelSize, font, uses_});
    return font;
}

}  // namespace engine
