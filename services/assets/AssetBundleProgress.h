#pragma once
// AssetBundleProgress: one participant's progress in a list shared by a load and all its dependencies.
// A participant takes its slot at its first report; the total is the mean of the slots so far, so it can
// fall when a new dependency starts reporting.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace services {

class AssetBundleProgress {
public:
    using Callback = std::function<void(int percent)>;
    using Data = std::shared_ptr<std::vector<int>>;

    explicit AssetBundleProgress(Callback cb);
    AssetBundleProgress(Callback cb, Data data);
    // A new participant with the parent's callback and list.
    [[nodiscard]] static AssetBundleProgress childOf(const AssetBundleProgress& parent) {
        return {parent.cb, parent.data};
    }

    // Stores the percent in this participant's slot and reports the total when the slot changed.
    void updateProgress(int percent);
    // The sum of the slots as a percentage of the slots' maximum, rounded half to even; 0 when the sum is 0.
    [[nodiscard]] int getTotalProgress() const;

    [[nodiscard]] const Callback& getCB() const { return cb; }
    [[nodiscard]] const Data& getData() const { return data; }

private:
    Callback cb;
    Data data;
    int index = -1;
};

}  // namespace services
