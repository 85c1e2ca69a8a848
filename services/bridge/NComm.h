#pragma once
// NComm: the native bridge. One process-wide backend, chosen for the running platform, carries requests
// to the device platform; replies come back to onNativeMessage, which hands them to the component
// registered under their component id.

#include "engine/Http.h"
#include "engine/Value.h"
#include "services/bridge/BaseComp.h"
#include "services/bridge/NativeMessage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

class BaseCore;
class CoreNativeBehaviour;

class NComm {
public:
    static constexpr std::int32_t COMP_GAME_LIB = 1;
    static constexpr std::int32_t COMP_STORE = 2;
    static constexpr std::int32_t COMP_SOCIAL = 3;
    static constexpr std::int32_t COMP_MISC = 4;
    static constexpr std::int32_t COMP_ADS = 5;
    static constexpr std::int32_t COMP_CUST = 6;
    static constexpr std::int32_t COMP_NETWORK = 7;

    enum class Platform : std::int32_t {
        iOS = 0,
        Android = 1,
        OSX = 2,
        WSA = 3,
        ThirdParty = 4,
        Tizen = 5,
        Other = 6
    };

    // Body bytes on success, or the error text; exactly one of the two is set.
    using WWWResult = std::function<void(std::optional<std::string> body, std::optional<std::string> error)>;

    virtual ~NComm();
    NComm(const NComm&) = delete;
    NComm& operator=(const NComm&) = delete;

    // Creates the backend for the platform value unless a bridge exists already (then nothing changes).
    // A value outside 0..6 throws std::invalid_argument("Unimplemented platform").
    static void initInstance(std::int32_t platform);
    static void initInstance(Platform platform) { initInstance(static_cast<std::int32_t>(platform)); }
    // The bridge, or nullptr before initInstance.
    static NComm* getInstance();
    // Installs an already made bridge as the process-wide one (replacing any), e.g. a test backend.
    static void setInstance(std::unique_ptr<NComm> bridge);
    // Ends the process-wide bridge (process shutdown and tests).
    static void destroyInstance();

    // The registered component for comp, created and registered at the first lookup; bCore becomes the
    // facade used when replies are dispatched. Throws std::invalid_argument "Unknown component: <id>" or
    // "Custom component not defined".
    BaseComp& getComponent(std::int32_t comp, BaseCore* bCore);
    template <typename T>
    T& getComponent(std::int32_t comp, BaseCore* bCore) {
        return dynamic_cast<T&>(getComponent(comp, bCore));
    }

    // Gets or makes the receiver object once and keeps it.
    CoreNativeBehaviour& initNativeCoreBehaviourListener();
    [[nodiscard]] CoreNativeBehaviour* receiver() const { return bh; }

    virtual void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
                      std::int32_t arg2, const engine::Map* data) = 0;

    // Dispatches one reply or event to its component. Every error raised on the way, by the component's
    // handler or by the game's callbacks it calls, is caught and logged; it never leaves this call.
    virtual void onNativeMessage(std::int32_t component, std::int32_t command, std::int32_t reqId,
                                 std::int32_t arg1, std::int32_t arg2, const engine::Map* data);
    void onNativeMessage(const NativeMessage& message);

    // True when the reply was taken by an external component (only ThirdParty can say so).
    virtual bool handleExternalComponentCommand(std::int32_t component, std::int32_t command,
                                                std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                                                const engine::Map* data);
    // Called by the receiver object once per frame.
    virtual void onUpdate() {}
    // Called on every change between foreground (true) and background (false).
    virtual void setActiveState(bool state) { static_cast<void>(state); }

    // HTTP requests, run as routines on the receiver object; onResult runs once on the main thread, with
    // the error text of a transport error, an HTTP error status or a time-out (30 s). With neither address
    // nor callback nothing happens; without a callback the request still runs; without an address the
    // callback gets an error a frame later. Throws std::logic_error "initNativeCoreBehaviourListener not
    // called" when the bridge has no receiver object.
    // Raw form: post data and/or headers pick POST or GET.
    void onWWWRequest(std::optional<std::string> url, std::optional<std::string> postData,
                      std::optional<engine::HttpHeaders> headers, WWWResult onResult);
    // Form form: a form post, or a plain GET without a form.
    void onWWWRequest(std::optional<std::string> url, std::optional<engine::HttpForm> form,
                      WWWResult onResult);

    [[nodiscard]] BaseCore* getBaseCore() const { return baseCore; }
    // Called by a facade as it ends: the bridge outlives it and must not dispatch to it afterwards.
    void forgetBaseCore(const BaseCore* bCore) {
        if (baseCore == bCore) {
            baseCore = nullptr;
        }
    }

protected:
    // Construction registers nothing; each backend's constructor calls initListener() as its last step so
    // that it is fully set up when construction returns.
    NComm();
    virtual void initListener() = 0;

    BaseCore* baseCore = nullptr;
    CoreNativeBehaviour* bh = nullptr;
    std::map<std::int32_t, std::unique_ptr<BaseComp>> loadedComponents;

private:
    // The receiver tells the bridge when it goes away, so that neither keeps a dangling pointer.
    friend class CoreNativeBehaviour;

    std::unique_ptr<BaseComp> createComponent(std::int32_t comp, BaseCore* bCore);
    static std::unique_ptr<NComm>& instanceSlot();
};

}  // namespace services
