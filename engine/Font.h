#pragma once
// Font: a TrueType font file, checked when loaded and opened once per pixel size as text asks for it.
// The default is DejaVu Sans from the system's font folder (Debian's fonts-dejavu-core).
// Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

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

    Font(std::filesystem::path path, std::string bytes);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // The font at a size in pixels (clamped to 1..1000); nullptr, logged once, when it cannot be opened.
    [[nodiscard]] TTF_Font* at(int pixelSize) const;

private:
    std::filesystem::path path_;
    std::string bytes_;
    mutable std::map<int, TTF_Font*> sizes_;
};

}  // namespace engine
