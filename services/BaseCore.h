#pragma once
// BaseCore: the services facade. This is its first slice: what the native bridge, the main-thread object
// and the cloud storages need of it (the custom component, the app's active state, the game-services
// component).

#include "services/bridge/BaseComp.h"
#include "services/bridge/NComm.h"

#include <memory>
#include <optional>
#include <string>

namespace services {

class GameLib;
class Misc;

class BaseCore {
public:
    virtual ~BaseCore() = default;

    // The component the game supplies for NComm::COMP_CUST; the game supplies none.
    virtual std::unique_ptr<BaseComp> getCustomComponent(std::int32_t comp, NComm& bridge);

    // Foreground (true) or background (false); acts only on a change.
    void setActiveState(bool active);
    [[nodiscard]] bool isActive() const { return isLv; }

    // The bridge's game-services component (created by the bridge on first request); throws
    // std::logic_error before the bridge exists.
    GameLib& getGameLib();

    // The backend kind of the running platform; the desktop build runs as Other.
    [[nodiscard]] NComm::Platform getPlatform() const { return platform; }
    // True when the engine runs as a browser player on ThirdParty (never on the desktop build).
    [[nodiscard]] bool isPlatformWeb() const { return platform == NComm::Platform::ThirdParty && webPlayer; }
    // Platform Other only: the build target whose development archives are read.
    [[nodiscard]] const std::optional<std::string>& getEditorTargetPlatform() const {
        return editorTargetPlatform;
    }
    void setEditorTargetPlatform(std::optional<std::string> target) {
        editorTargetPlatform = std::move(target);
    }

    // The bridge's Misc component; throws std::logic_error before the bridge exists.
    Misc& getMisc();

protected:
    NComm::Platform platform = NComm::Platform::Other;
    // The engine's browser-player flag.
    bool webPlayer = false;
    std::optional<std::string> editorTargetPlatform;

    virtual void onPause() {}
    virtual void onResume() {}

private:
    // Starts inactive; the facade's construction makes it active.
    bool isLv = false;
};

}  // namespace services
