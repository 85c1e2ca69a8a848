/*
 * Goals are gathered from the level controller and the game core into one list, sorted by required
 * orbs, and then passed one at a time by an index that moves forward. Sorting happens once, at
 * construction, and the index starts at 0, so the current goal begins as the cheapest one. The orb
 * total is not stored here: it is read from the collectables controller at each completion
 * attempt, so the answer depends on the total at that moment.
 */
#include "run/GoalTimeline.h"

#include "core/GCore.h"
#include "level/LevelController.h"
#include "run/CollectablesController.h"

#include <utility>

namespace game {

const char* goalTypeName(GoalType type) {
    switch (type) {
        case GoalType::Zone:
            return "Zone";
        case GoalType::Ship:
            return "Ship";
        case GoalType::Challenge:
            return "Challenge";
        case GoalType::Arcade:
            return "Arcade";
        case GoalType::None:
            return "None";
    }
    return "?";
}

namespace {

constexpr std::ptrdiff_t kInsertionLimit = 7;

// Both bounds are inclusive, so an empty list arrives as 0 and -1 and the loop never starts. With
// 5, 9, 7 the 7 is copied out, 9 shifts right and 7 lands in the gap.
void insertionSort(std::vector<GoalTimeline::GoalWrapper>& g, std::ptrdiff_t lo, std::ptrdiff_t hi) {
    for (std::ptrdiff_t i = lo + 1; i <= hi; ++i) {
        const GoalTimeline::GoalWrapper item = g[static_cast<std::size_t>(i)];
        std::ptrdiff_t j = i - 1;
        while (j >= lo && g[static_cast<std::size_t>(j)].requiredOrbs > item.requiredOrbs) {
            g[static_cast<std::size_t>(j + 1)] = g[static_cast<std::size_t>(j)];
            --j;
        }
        g[static_cast<std::size_t>(j + 1)] = item;
    }
}

}  // namespace

void GoalTimeline::sortGoals(std::vector<GoalWrapper>& goals) {
    auto at = [&goals](std::ptrdiff_t i) -> GoalWrapper& { return goals[static_cast<std::size_t>(i)]; };
    const auto count = static_cast<std::ptrdiff_t>(goals.size());
    if (count <= kInsertionLimit) {
        insertionSort(goals, 0, count - 1);
        return;
    }
    // An explicit stack of inclusive ranges takes the place of recursion. The ranges do not
    // overlap, so the order in which they are handled does not matter.
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> ranges{{0, count - 1}};
    while (!ranges.empty()) {
        auto [lo, hi] = ranges.back();
        ranges.pop_back();
        if (hi - lo + 1 <= kInsertionLimit) {
            insertionSort(goals, lo, hi);
            continue;
        }
        // Three swaps order the first, middle and last goals, which leaves the median in the
        // middle: 9, 4, 6 becomes 4, 6, 9 and the pivot is 6.
        const std::ptrdiff_t mid = lo + (hi - lo) / 2;
        if (at(mid).requiredOrbs < at(lo).requiredOrbs) {
            std::swap(at(mid), at(lo));
        }
        if (at(hi).requiredOrbs < at(lo).requiredOrbs) {
            std::swap(at(hi), at(lo));
        }
        if (at(hi).requiredOrbs < at(mid).requiredOrbs) {
            std::swap(at(hi), at(mid));
        }
        // Copied by value, because the swaps below may move the middle goal elsewhere.
        const int pivot = at(mid).requiredOrbs;
        std::ptrdiff_t i = lo;
        std::ptrdiff_t j = hi;
        while (i <= j) {
            // Both scans stop on a goal equal to the pivot, which keeps them inside the range
            // without a bounds test.
            while (at(i).requiredOrbs < pivot) {
                ++i;
            }
            while (at(j).requiredOrbs > pivot) {
                --j;
            }
            if (i <= j) {
                std::swap(at(i), at(j));
                ++i;
                --j;
            }
        }
        // The indexes have crossed: goals up to j are at most the pivot and goals from i on are at
        // least it. Parts of a single goal are dropped as already sorted.
        if (lo < j) {
            ranges.emplace_back(lo, j);
        }
        if (i < hi) {
            ranges.emplace_back(i, hi);
        }
    }
}

GoalTimeline::GoalTimeline(std::vector<GoalWrapper> goals) : goals_(std::move(goals)) {
    if (!goals_.empty()) {
        sortGoals(goals_);
    }
}

GoalTimeline::GoalTimeline() {
    const LevelController* level = LevelController::Instance();
    if (level != nullptr) {
        // The last difficulty adds no gate, as there is none to advance to: with 5 difficulties
        // and a current index of 1, zones 1, 2 and 3 are added.
        for (int zone = level->CurrentDifficultyIndex(); zone <= level->DifficultiesCount() - 2; ++zone) {
            goals_.push_back(GoalWrapper::Zone(level->GetOrbsCountToAdvance(zone)));
        }
    }
    core::GCore& gcore = core::GCore::get();
    if (gcore.isCoreInitialized()) {
        const std::vector<core::Ship*> ships = gcore.getNextShips();
        // The first ship of the list is skipped, so a list of one ship adds no goal.
        for (std::size_t i = 1; i < ships.size(); ++i) {
            goals_.push_back(GoalWrapper::Ship(ships[i]->requiredOrbs));
        }
    }
    if (level != nullptr) {
        for (int index = level->CurrentChallengeIndex(); index < level->ChallengesCount(); ++index) {
            if (!level->IsChallengeUnlocked(index)) {
                goals_.push_back(GoalWrapper::Challenge(level->GetChallengeRequiredOrbs(index)));
            }
        }
        if (!level->IsArcadeUnlocked()) {
            goals_.push_back(GoalWrapper::Arcade(level->GetArcadeRequiredOrbs()));
        }
    }
    if (!goals_.empty()) {
        sortGoals(goals_);
    }
}

bool GoalTimeline::TryCompleteCurrentGoal(GoalType goalType) {
    if (!HasMoreGoals()) {
        return false;
    }
    const CollectablesController* router = CollectablesController::Instance();
    // Without a collectables controller the total counts as 0, so a goal that needs more than 0
    // orbs cannot complete.
    const int total = router != nullptr ? router->campaign().TotalOrbsCount() : 0;
    const GoalWrapper& goal = goals_[currentGoalIdx_];
    if (total < goal.requiredOrbs || goal.type != goalType) {
        return false;
    }
    ++currentGoalIdx_;
    return true;
}

}  // namespace game
