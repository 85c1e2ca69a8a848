#pragma once
// AssetBundleManager: the loader of packed asset archives. This is its seam for the main-thread object,
// which gives it an update every frame before draining the main-thread queue; the loader itself fills in
// the class.

namespace services {

class AssetBundleManager {
public:
    virtual ~AssetBundleManager() = default;

    // Advances the loads in progress; called once per frame on the main thread.
    virtual void onUpdate() {}
};

}  // namespace services
