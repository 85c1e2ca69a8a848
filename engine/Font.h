#pragma once
// Font: a TrueType font file, checked when loaded and opened at the pixel sizes text asks for. A loaded
// file is mapped rather than read, so its bytes are the file cache's pages, not the process's own. Each
// open size holds its own faces, copies of the shaping tables and glyph cache (about 0.15 MiB), so at
// most kOpenSizes are kept: a size asked for beyond them takes over the one used longest ago, set to the
// new size. Text is measured when it changes and drawn once into a cached texture, so sizes taken over
// cost little.
// The default is DejaVu Sans from the system's font folder (Debian's fonts-dejavu-core).
// Main thread only.

#include "engine/MappedFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;
using TTF_Font = _TTF_Font;

namespace engine {

class Font {
public:
    // Throws LoadError naming the file when it is missing or not a font. The same path gives the same Font.
    static std::shared_ptr<const Font> load(const std::filesystem::path& path);
    // The default font (loaded at the first call; throws LoadError when its file is missing).
    static std::shared_ptr<const Font> defaultFont();
    static void setDefaultPath(std::filesystem::path path);
    [[nodiscard]] static const std::filesystem::path& defaultPath();

    // A font over bytes it keeps.
    Font(std::filesystem::path path, std::string bytes);
    // A font over a mapped file it keeps.
    Font(std::filesystem::path path, MappedFile file);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // The font at a size in pixels (clamped to 1..1000); nullptr, logged once, when it cannot be opened. Use
    // it at once: a later call for another size may set the same font to that size.
    [[nodiscard]] TTF_Font* at(int pixelSize) const;

    // The sizes held open at once.
    static constexpr std::size_t kOpenSizes = 3;

private:
    struct OpenSize {
        int pixelSize = 0;
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::filesystem::path path_;
    std::string bytes_;
    std::optional<MappedFile> file_;
    std::string_view data_;  // bytes_ or file_'s
    mutable std::vector<OpenSize> open_;
    mutable std::vector<int> failed_;
    mutable std::uint64_t uses_ = 0;
};

}  // namespace engine
