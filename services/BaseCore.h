#pragma once
// BaseCore: the services facade. This is its first slice: what the native bridge, the main-thread object
// and the cloud storages need of it (the custom component, the app's active state, the game-services
// component).

#include "services/bridge/BaseComp.h"

#include <memory>

namespace services {

class GameLib;
class NComm;

class BaseCore {
public:
    virtual ~BaseCore() = default;

    // The component the game supplies for NComm::COMP_CUST; the game supplies none.
    virtual std::unique_ptr<BaseComp> getCustomComponent(std::int32_t comp, NComm& bridge);

    // Foreground (true) or background (false); acts only on a change.
    void setActiveState(bool active);
    [[nodiscard]] bool isActive() const { return isLv; }

    // The game-services component of the native bridge (created by the bridge on first request). Throws
    // std::logic_error when no bridge exists yet.
    GameLib& getGameLib();

protected:
    virtual void onPause() {}
    virtual void onResume() {}

private:
    // Starts inactive; the facade's construction makes it active.
    bool isLv = false;
};

}  // namespace services
