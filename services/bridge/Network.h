#pragma once
// Network: the platform component for LAN discovery.

#include "services/bridge/BaseComp.h"

namespace services {

class Network : public BaseComp {
public:
    Network(std::int32_t commId, NComm& nComm) : BaseComp(commId, nComm) {}
};

}  // namespace services
