#pragma once
// CoreNativeBehaviour: the hidden receiver object of the native bridge. The platform delivers its reply
// texts to it on the main thread (the message "onNativeMessage" to the object "[libCoreNativeBehaviour]");
// it ticks the bridge every frame and runs the bridge's HTTP requests as routines. It survives scene loads.

#include "engine/Component.h"
#include "engine/Http.h"
#include "engine/Routine.h"
#include "services/bridge/NComm.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class CoreNativeBehaviour : public engine::Component {
public:
    static constexpr std::string_view OBJECT_NAME = "[libCoreNativeBehaviour]";
    static constexpr std::string_view MESSAGE_METHOD = "onNativeMessage";
    // A stalled connection must not keep a request (and whoever waits for its answer) open for ever.
    static constexpr double REQUEST_TIMEOUT_SECONDS = 30.0;

    // The receiver, found in the loaded objects or created once; a receiver that has no bridge (its
    // bridge has ended) is given nComm.
    static CoreNativeBehaviour& getInstance(NComm& nComm);
    // The receiver, or nullptr when none was made.
    static CoreNativeBehaviour* tryInstance();

    ~CoreNativeBehaviour() override;

    void setNComm(NComm* bridge) { nComm = bridge; }
    // The time-out of the requests started from now on (REQUEST_TIMEOUT_SECONDS unless set; tests shorten
    // it).
    void setRequestTimeout(double seconds) { requestTimeoutSeconds = seconds; }
    // The largest reply body a request takes (the setting "limits.webReplyBytes"); a larger reply is
    // the request's failure.
    void setMaxReplyBytes(std::size_t bytes) { maxReplyBytes = bytes; }
    [[nodiscard]] static std::size_t defaultMaxReplyBytes();
    [[nodiscard]] NComm* getNComm() const { return nComm; }

    // One reply envelope from the native side. A malformed envelope is dropped with one log line naming
    // the fault; nothing is dispatched.
    void onNativeMessage(std::string_view text);

    // The bridge's HTTP requests (see NComm::onWWWRequest); onResult runs once, on the main thread.
    void onWWWRequest(std::optional<std::string> url, std::optional<std::string> postData,
                      std::optional<engine::HttpHeaders> headers, NComm::WWWResult onResult);
    void onWWWRequest(std::optional<std::string> url, std::optional<engine::HttpForm> form,
                      NComm::WWWResult onResult);

    void awake() override;
    void update() override;
    bool onMessage(std::string_view method, std::string_view argument) override;

private:
    void startRequest(std::optional<engine::HttpRequest> request, NComm::WWWResult onResult);
    static engine::Routine runRequest(std::optional<engine::HttpRequest> request, NComm::WWWResult onResult);

    static CoreNativeBehaviour* instance;
    NComm* nComm = nullptr;
    double requestTimeoutSeconds = REQUEST_TIMEOUT_SECONDS;
    std::size_t maxReplyBytes = defaultMaxReplyBytes();
};

}  // namespace services
