#pragma once
// RuntimeInfo: what kind of player the program runs as. Code that picks a platform backend reads it once
// at start; tests build their own to run as another player.

namespace engine {

// Players and editors the services layer tells apart.
enum class RuntimePlatform {
    LinuxPlayer,
    LinuxEditor,
    MacPlayer,
    MacEditor,
    WindowsPlayer,
    WindowsEditor,
    BrowserPlayer,
    SamsungTvPlayer,
    IPhonePlayer,
    AppleTvPlayer,
    AndroidPlayer,
    WindowsStoreX86,
    WindowsStoreX64,
    WindowsStoreArm,
    TizenPlayer,
};

struct RuntimeInfo {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    // Runs on a games console.
    bool isConsole = false;

    // This program: the desktop player of the system it was built for, never a console.
    static RuntimeInfo current();
};

}  // namespace engine
