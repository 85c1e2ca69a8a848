#include "app/ArchiveFolders.h"
#include "engine/Log.h"

int main() {
    engine::Log::info("Quorvel");
    app::ArchiveFolders::use();
    return 0;
}
