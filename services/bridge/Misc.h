#pragma once
// Misc: the platform component for device facts, alerts, notifications, Facebook, rating.

#include "services/bridge/BaseComp.h"

namespace services {

class Misc : public BaseComp {
public:
    Misc(std::int32_t commId, NComm& nComm) : BaseComp(commId, nComm) {}
};

}  // namespace services
