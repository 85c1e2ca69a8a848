#pragma once
// OSX: the bridge backend for macOS. Requests go to OSXNativeComm; replies come back as maps to a listener
// on a native thread, which re-posts them to the main thread. There is no receiver object, so this backend
// makes no HTTP requests.

#include "services/bridge/NComm.h"

#include <memory>

namespace services {

class OSX : public NComm {
public:
    OSX() { initListener(); }
    ~OSX() override;

    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override;

protected:
    void initListener() override;

private:
    void onListenerMessage(const engine::Map& envelope);

    // Re-posted replies hold a weak reference, so a reply still queued when the backend ends is dropped.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace services
