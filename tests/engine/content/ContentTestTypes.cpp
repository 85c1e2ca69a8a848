/*
 * Puts one test content file under the fixture's folder, creating parent directories first and
 * turning a failed atomic write into an exception.
 */
#include "engine/content/ContentTestTypes.h"

#include "engine/Files.h"

#include <stdexcept>

namespace contenttest {

void ContentFixture::write(const std::string& entry, const std::string& text) const {
    const std::filesystem::path path = folder / entry;
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    if (!engine::files::writeAtomic(path, text, path.string() + ".tmp", &error)) {
        throw std::runtime_error(error);
    }
}

}  // namespace contenttest
