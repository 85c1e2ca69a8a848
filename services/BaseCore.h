#pragma once
// BaseCore: the services facade. This is its first slice: what the native bridge and the main-thread
// object need of it (the custom component and the app's active state).

#include "services/bridge/BaseComp.h"

#include <memory>

namespace services {

class NComm;

class BaseCore {
public:
    virtual ~BaseCore() = default;

    // The component the game supplies for NComm::COMP_CUST; the game supplies none.
    virtual std::unique_ptr<BaseComp> getCustomComponent(std::int32_t comp, NComm& bridge);

    // Foreground (true) or background (false); acts only on a change.
    void setActiveState(bool active);
    [[nodiscard]] bool isActive() const { return isLv; }

protected:
    virtual void onPause() {}
    virtual void onResume() {}

private:
    // Starts inactive; the facade's construction makes it active.
    bool isLv = false;
};

}  // namespace services
