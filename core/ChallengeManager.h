#pragma once
// ChallengeManager: the completion and reward-timer state of every completed challenge under "cgs" in the
// progress storage (challenge id -> 64-bit value, see ChallengeMeta). A power-up reward runs for an hour
// from the first campaign start after the completion (getActiveChallengeIds starts it).

#include "core/ChallengeMeta.h"
#include "engine/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace services {
class Storage2;
}

namespace core {

class ChallengeManager {
public:
    static constexpr const char* KEY = "cgs";

    explicit ChallengeManager(services::Storage2& storage) : st(storage) {}

    // "cgs"[id] = 0 with a timed reward, else -1; no commit (the core commits).
    void complete(const std::string& challengeId, bool hasTimedReward);
    // Ids of the running power-up rewards, in map order; waiting ones start now, and so do ones whose start
    // lies after now (the clock was set back), with one commit. None when there is none. Call it only at a
    // campaign start: it writes.
    std::optional<std::vector<std::string>> getActiveChallengeIds();
    // One record per entry whose reward has not ended, in map order; none when there is none.
    std::optional<std::vector<ChallengeMeta>> getUnlockedChallengesMeta();
    // includeActive: every completed challenge; else those whose reward has ended.
    std::int32_t getFinishedChallengesCount(bool includeActive);
    // Merges another version's "cgs": a started timer beats a waiting one, the earlier start wins and a
    // lives completion (-1) beats any timer. An incoming value that is no integer is skipped with a log
    // line; a local one (a damaged save) gives way to the incoming value. No commit.
    void merge(const engine::Map& newData);

private:
    engine::Map getChallengesData();
    // The entries whose values are integers; others are left out with a log line.
    std::vector<ChallengeMeta> readEntries();

    services::Storage2& st;
};

}  // namespace core
