#pragma once
// ServicesHost: the hidden object that owns the services facade for the program's life. The facade goes
// with the engine's objects at exit, before the process-wide bridge it uses.

#include "engine/Component.h"
#include "services/BaseCore.h"

#include <memory>

class ServicesHost : public engine::Component {
public:
    // Makes the facade for this program's player and starts it up; logs when start-up is done.
    void start() override;

    void onDestroy() override { facade.reset(); }

private:
    std::unique_ptr<services::BaseCore> facade;
};
