/*
 * Checks how several participants add up to one percentage. They share one list with a slot for
 * each that has reported, and the total is the rounded mean of these slots. The callback of the
 * top progress hears the total.
 */
#include "services/assets/AssetBundleProgress.h"

#include <gtest/gtest.h>

#include <vector>

using services::AssetBundleProgress;

namespace {

TEST(AssetBundleProgress, TotalIsTheMeanOfTheSlotsSoFarRoundedHalfToEven) {
    struct Case {
        std::vector<int> slots;
        int total;
    };
    // An empty list gives 0 instead of a division by zero. For {50, 0, 10} the sum of 60 over
    // three slots is 20.
    const Case cases[] = {
        {{}, 0},
        {{0, 0}, 0},
        {{50, 0}, 25},
        {{50, 0, 10}, 20},
        {{100}, 100},
        {{25, 0}, 12},  // 12.5 goes to the even 12
        {{75, 0}, 38},  // 37.5 goes to the even 38
        {{1, 0}, 0},    // 0.5 goes to 0
        {{3, 0}, 2},    // 1.5 goes to 2
        {{33, 33, 34}, 33},
        {{100, 100, 1}, 67},
    };
    for (const Case& c : cases) {
        auto data = std::make_shared<std::vector<int>>(c.slots);
        const AssetBundleProgress progress({}, data);
        EXPECT_EQ(progress.getTotalProgress(), c.total) << ::testing::PrintToString(c.slots);
    }
}

// The reports in order: {50} gives 50, {50, 0} is silent, {50, 0, 10} gives 20 and {80, 0, 10}
// gives 30.
TEST(AssetBundleProgress, ParticipantsShareOneListAndReportOnlyChanges) {
    std::vector<int> reported;
    const AssetBundleProgress top([&](int percent) { reported.push_back(percent); });
    AssetBundleProgress first = AssetBundleProgress::childOf(top);
    AssetBundleProgress second = AssetBundleProgress::childOf(top);
    AssetBundleProgress third = AssetBundleProgress::childOf(top);

    first.updateProgress(50);
    second.updateProgress(0);  // takes a slot, reports nothing
    EXPECT_EQ(*top.getData(), (std::vector<int>{50, 0}));
    second.updateProgress(0);
    third.updateProgress(10);  // a new participant makes the total fall
    first.updateProgress(50);  // unchanged: no report
    first.updateProgress(80);
    EXPECT_EQ(reported, (std::vector<int>{50, 20, 30}));
    // Compares the pointers, not the contents: a child works on the parent's own list.
    EXPECT_EQ(top.getData(), first.getData());
}

}  // namespace
