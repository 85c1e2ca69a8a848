#pragma once
// Where the desktop build finds its asset archives. It runs as platform Other, which reads the
// development layout the build writes: <archives>/AssetBundles/<target>/, beside the project data folder
// <archives>/Data. The packaged layout and the built-in resources are pointed at too, for completeness.

#include <string>

namespace app {

class ArchiveFolders {
public:
    // Points the engine's app folders at the archives the build made.
    static void use();
    // The build target the facade must be given (BaseCore::setEditorTargetPlatform) before initCore.
    static std::string target();
};

}  // namespace app
