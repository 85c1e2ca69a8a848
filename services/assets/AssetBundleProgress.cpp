/*
 * Averages the percentages of participants that share one vector through a shared pointer. Each
 * object remembers only its index in that vector, so a report from one of them produces a total
 * over them all.
 */
#include "services/assets/AssetBundleProgress.h"

#include <cmath>
#include <numeric>

namespace services {

AssetBundleProgress::AssetBundleProgress(Callback cb_)
    : cb(std::move(cb_)), data(std::make_shared<std::vector<int>>()) {}

AssetBundleProgress::AssetBundleProgress(Callback cb_, Data data_)
    : cb(std::move(cb_)), data(std::move(data_)) {
    if (!data) {
        data = std::make_shared<std::vector<int>>();
    }
}

void AssetBundleProgress::updateProgress(int percent) {
    std::vector<int>& slots = *data;
    // The slot is taken here, not in the constructor, so a participant that never reports does not
    // weigh on the mean.
    if (index < 0) {
        index = static_cast<int>(slots.size());
        slots.push_back(0);
    }
    int& slot = slots[static_cast<std::size_t>(index)];
    // A new slot holds 0, so a first report of 0 adds the slot without calling back.
    if (slot == percent) {
        return;
    }
    slot = percent;
    if (cb) {
        cb(getTotalProgress());
    }
}

int AssetBundleProgress::getTotalProgress() const {
    const std::vector<int>& slots = *data;
    const std::int64_t sum = std::accumulate(slots.begin(), slots.end(), std::int64_t{0});
    // Also covers the empty list, which would otherwise divide zero by zero. With slots 50 and 100
    // the total is 150 / 200 * 100 = 75.
    if (sum == 0) {
        return 0;
    }
    // Single precision, as the total has always been computed; nearbyint rounds ties to even.
    const float total = static_cast<float>(sum) / static_cast<float>(slots.size() * 100) * 100.0f;
    return static_cast<int>(std::nearbyint(total));
}

}  // namespace services
