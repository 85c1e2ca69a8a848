#pragma once
// ThreadBehaviour: the hidden main-thread object of the services layer. Worker threads hand their results
// to it (run); every frame it gives the asset-archive manager its update and then runs what was queued. It
// also runs timers in scaled game time and turns the application's pause, focus and quit notifications
// into the facade's active state. It survives scene loads.

#include "engine/Component.h"
#include "engine/Routine.h"
#include "services/bridge/CQueue.h"

#include <functional>
#include <mutex>
#include <string_view>

namespace services {

class AssetBundleManager;
class BaseCore;

class ThreadBehaviour : public engine::Component {
public:
    using Action = CQueue::Action;

    static constexpr std::string_view OBJECT_NAME = "[libThreadNativeBehaviour]";

    // Makes the object (getInstance); called once by the facade's construction.
    static void init(BaseCore* bCore);
    // The object, found in the loaded objects or created once; a new one gets bCore as its facade, a known
    // one keeps the facade it has.
    static ThreadBehaviour& getInstance(BaseCore* bCore);
    // The object, or nullptr before init.
    static ThreadBehaviour* tryInstance();

    // Any thread: queues the action for the main thread's next drain. Before init the action is dropped.
    static void run(Action action);
    // Calls cb on the main thread after seconds of scaled game time (standing still at time scale 0).
    // Throws std::logic_error before init.
    static void waitForSeconds(double seconds, Action cb);
    // Sets the asset-archive manager when the object exists.
    static void setAssetBundleLoader(AssetBundleManager* abLoader);
    // Unsets the asset-archive manager when it is still abLoader (a later one may have taken its place).
    static void releaseAssetBundleLoader(const AssetBundleManager* abLoader);

    ~ThreadBehaviour() override;

    void setCore(BaseCore* bCore) { core = bCore; }
    [[nodiscard]] BaseCore* getCore() const { return core; }
    void setABLoader(AssetBundleManager* loader) { abMan = loader; }
    void addAction(Action action) { cq.add(std::move(action)); }

    void awake() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    void onApplicationFocus(bool focused) override;
    void onApplicationQuit() override;

private:
    static engine::Routine wait(double seconds, Action cb);

    // Guards instance against a worker's run racing the object's end.
    static std::mutex instanceMutex;
    static ThreadBehaviour* instance;

    AssetBundleManager* abMan = nullptr;
    BaseCore* core = nullptr;
    CQueue cq;
};

}  // namespace services
