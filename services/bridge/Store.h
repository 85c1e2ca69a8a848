#pragma once
// Store: the platform component for the store page.

#include "services/bridge/BaseComp.h"

namespace services {

class Store : public BaseComp {
public:
    Store(std::int32_t commId, NComm& nComm) : BaseComp(commId, nComm) {}
};

}  // namespace services
