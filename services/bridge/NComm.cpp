/*
 * Holds the process-wide bridge and routes platform replies to components that are made on demand.
 * A reply enters onNativeMessage, is offered to the external-component hook first, and otherwise
 * reaches the component found or created under its id. Lookups by the game also record the facade
 * that later dispatches reuse. HTTP requests take another path, through the receiver object, so
 * initNativeCoreBehaviourListener must run before them.
 */
#include "services/bridge/NComm.h"

#include "engine/Log.h"
#include "services/BaseCore.h"
#include "services/bridge/Ads.h"
#include "services/bridge/Android.h"
#include "services/bridge/CoreNativeBehaviour.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/Misc.h"
#include "services/bridge/Network.h"
#include "services/bridge/OSX.h"
#include "services/bridge/Other.h"
#include "services/bridge/Social.h"
#include "services/bridge/Store.h"
#include "services/bridge/ThirdParty.h"
#include "services/bridge/Tizen.h"
#include "services/bridge/WSA.h"
#include "services/bridge/iOS.h"

#include <fmt/format.h>

#include <stdexcept>

namespace services {

NComm::NComm() = default;

NComm::~NComm() {
    // The bridge doesn't own the receiver, which may outlive it, so the receiver's link back is
    // cleared here.
    if (bh != nullptr) {
        bh->setNComm(nullptr);
    }
}

std::unique_ptr<NComm>& NComm::instanceSlot() {
    // A function-local static is built at first use, so the slot works even when called during
    // another file's static initialization.
    static std::unique_ptr<NComm> instance;
    return instance;
}

void NComm::initInstance(std::int32_t platform) {
    std::unique_ptr<NComm>& slot = instanceSlot();
    // This test precedes the platform check, so with a bridge in place even an invalid value
    // returns quietly instead of throwing.
    if (slot) {
        return;
    }
    // Casting an out-of-range number is well defined because the enum has a fixed underlying type;
    // such a value, 7 for example, matches no case and falls through to the throw.
    switch (static_cast<Platform>(platform)) {
        case Platform::iOS:
            slot = std::make_unique<iOS>();
            return;
        case Platform::Android:
            slot = std::make_unique<Android>();
            return;
        case Platform::OSX:
            slot = std::make_unique<OSX>();
            return;
        case Platform::WSA:
            slot = std::make_unique<WSA>();
            return;
        case Platform::ThirdParty:
            slot = std::make_unique<ThirdParty>();
            return;
        case Platform::Tizen:
            slot = std::make_unique<Tizen>();
            return;
        case Platform::Other:
            slot = std::make_unique<Other>();
            return;
    }
    throw std::invalid_argument("Unimplemented platform");
}

NComm* NComm::getInstance() {
    return instanceSlot().get();
}

void NComm::setInstance(std::unique_ptr<NComm> bridge) {
    // Assignment destroys the bridge held before, so pointers from getInstance() and references to
    // its components end with it. A null argument leaves no bridge.
    instanceSlot() = std::move(bridge);
}

void NComm::destroyInstance() {
    instanceSlot().reset();
}

BaseComp& NComm::getComponent(std::int32_t comp, BaseCore* bCore) {
    // Set before the lookup, so the facade changes even when the component already exists or its
    // creation throws; passing nullptr clears it.
    baseCore = bCore;
    auto found = loadedComponents.find(comp);
    if (found != loadedComponents.end()) {
        return *found->second;
    }
    std::unique_ptr<BaseComp> made = createComponent(comp, bCore);
    // Taken before the move into the map. The component itself stays at the same heap address, so
    // the reference remains valid as more are added. If creation throws, nothing is registered and
    // the next lookup tries again.
    BaseComp& component = *made;
    loadedComponents.emplace(comp, std::move(made));
    return component;
}

std::unique_ptr<BaseComp> NComm::createComponent(std::int32_t comp, BaseCore* bCore) {
    switch (comp) {
        case COMP_GAME_LIB:
            return std::make_unique<GameLib>(comp, *this);
        case COMP_STORE:
            return std::make_unique<Store>(comp, *this);
        case COMP_SOCIAL:
            return std::make_unique<Social>(comp, *this);
        case COMP_MISC:
            return std::make_unique<Misc>(comp, *this);
        case COMP_ADS:
            return std::make_unique<Ads>(comp, *this);
        case COMP_NETWORK:
            return std::make_unique<Network>(comp, *this);
        case COMP_CUST: {
            // A missing facade and a facade that supplies no component end in the same error.
            std::unique_ptr<BaseComp> custom = bCore ? bCore->getCustomComponent(comp, *this) : nullptr;
            if (!custom) {
                throw std::invalid_argument("Custom component not defined");
            }
            return custom;
        }
        default:
            throw std::invalid_argument(fmt::format("Unknown component: {}", comp));
    }
}

CoreNativeBehaviour& NComm::initNativeCoreBehaviourListener() {
    if (bh == nullptr) {
        bh = &CoreNativeBehaviour::getInstance(*this);
    }
    return *bh;
}

void NComm::onNativeMessage(std::int32_t component, std::int32_t command, std::int32_t reqId,
                            std::int32_t arg1, std::int32_t arg2, const engine::Map* data) {
    // A reply must never throw into the platform's delivery, and one bad reply must not stop later ones;
    // what was done before the error (such as taking the request's callbacks) stays done.
    try {
        if (handleExternalComponentCommand(component, command, reqId, arg1, arg2, data)) {
            return;
        }
        // Passing the stored facade back keeps it unchanged. A reply can thus be what first
        // creates a component; if that fails, the error is logged below like a handler's.
        getComponent(component, baseCore).handleCommand(command, reqId, arg1, arg2, data);
    } catch (const std::exception& error) {
        engine::Log::warning("Native reply dropped (component {}, command {}, request {}): {}", component,
                             command, reqId, error.what());
    } catch (...) {
        engine::Log::warning("Native reply dropped (component {}, command {}, request {}): unknown error",
                             component, command, reqId);
    }
}

void NComm::onNativeMessage(const NativeMessage& message) {
    // The handler gets a pointer into the message, valid only while the message lives, so data
    // needed later must be copied.
    onNativeMessage(message.component, message.command, message.reqId, message.arg1, message.arg2,
                    message.data ? &*message.data : nullptr);
}

bool NComm::handleExternalComponentCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                           std::int32_t, const engine::Map*) {
    return false;
}

void NComm::onWWWRequest(std::optional<std::string> url, std::optional<std::string> postData,
                         std::optional<engine::HttpHeaders> headers, WWWResult onResult) {
    // Checked ahead of the receiver, so a call with nothing to do never throws. Having just one of
    // the two is enough to go on.
    if (!url && !onResult) {
        return;
    }
    if (bh == nullptr) {
        throw std::logic_error("initNativeCoreBehaviourListener not called");
    }
    bh->onWWWRequest(std::move(url), std::move(postData), std::move(headers), std::move(onResult));
}

void NComm::onWWWRequest(std::optional<std::string> url, std::optional<engine::HttpForm> form,
                         WWWResult onResult) {
    // Same order as in the raw form: an empty call returns before a missing receiver can raise an
    // error.
    if (!url && !onResult) {
        return;
    }
    if (bh == nullptr) {
        throw std::logic_error("initNativeCoreBehaviourListener not called");
    }
    bh->onWWWRequest(std::move(url), std::move(form), std::move(onResult));
}

}  // namespace services
