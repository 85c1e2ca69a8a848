/*
 * Turns the build's archive root and target macros into the engine's three folder settings and the
 * target name for the facade.
 */
#include "app/ArchiveFolders.h"

#include "engine/AppFolders.h"

#include <filesystem>

namespace app {

void ArchiveFolders::use() {
    const std::filesystem::path root = QUORVEL_ARCHIVES_DIR;
    engine::AppFolders::setProjectData(root / "Data");
    engine::AppFolders::setPackagedData(root / "Packaged");
    engine::AppFolders::setResources(root / "Resources");
}

std::string ArchiveFolders::target() {
    return QUORVEL_ARCHIVE_TARGET;
}

}  // namespace app
