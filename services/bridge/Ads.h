#pragma once
// Ads: the platform component for rewarded ads.

#include "services/bridge/BaseComp.h"

namespace services {

class Ads : public BaseComp {
public:
    Ads(std::int32_t commId, NComm& nComm) : BaseComp(commId, nComm) {}
};

}  // namespace services
