#pragma once
// AppFolders: where the app's read-only data lies. The desktop app sets them at start (they depend on how
// the program was built and installed); tests point them at temporary folders.

#include <filesystem>

namespace engine {

class AppFolders {
public:
    // The project's data folder; archives built for development sit beside it.
    static std::filesystem::path projectData();
    static void setProjectData(std::filesystem::path folder);
    // The packaged read-only data that ships with the app.
    static std::filesystem::path packagedData();
    static void setPackagedData(std::filesystem::path folder);
    // The built-in resources, loaded by name (Resources).
    static std::filesystem::path resources();
    static void setResources(std::filesystem::path folder);
};

}  // namespace engine
