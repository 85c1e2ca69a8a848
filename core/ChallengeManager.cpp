/*
 * Keeps one 64-bit value per completed challenge in a stored map and answers queries by turning
 * the entries into ChallengeMeta records. Every change reads the map, edits it and puts it back as
 * a whole. Only getActiveChallengeIds commits by itself; after complete or merge the caller has
 * to.
 */
#include "core/ChallengeManager.h"

#include "core/StoredMap.h"
#include "engine/Log.h"
#include "services/PackedDateTime.h"
#include "services/storage/Storage2.h"

namespace core {

engine::Map ChallengeManager::getChallengesData() {
    return storedMap(st, KEY);
}

std::vector<ChallengeMeta> ChallengeManager::readEntries() {
    std::vector<ChallengeMeta> entries;
    for (const auto& [id, value] : getChallengesData()) {
        if (!value.isInteger()) {
            engine::Log::warning("Challenge '{}' has an unreadable saved state (a {}); it is left out", id,
                                 value.kindName());
            continue;
        }
        entries.emplace_back(id, value.toLong());
    }
    return entries;
}

void ChallengeManager::complete(const std::string& challengeId, bool hasTimedReward) {
    engine::Map data = getChallengesData();
    // Overwrites whatever the id held, so completing a challenge again while its hour runs puts a
    // timed reward back to waiting.
    data.set(challengeId, hasTimedReward ? ChallengeMeta::WAITING : ChallengeMeta::LIVES_COMPLETED);
    st.set(KEY, std::move(data));
}

std::optional<std::vector<std::string>> ChallengeManager::getActiveChallengeIds() {
    const ProgressClock::TimePoint now = ProgressClock::now();
    std::vector<std::string> result;
    std::vector<std::string> toStart;
    for (const ChallengeMeta& entry : readEntries()) {
        if (entry.t == ChallengeMeta::LIVES_COMPLETED) {
            continue;
        }
        // A start after now means the clock was set back: the hour counts from now, or the reward would
        // run for as long as the clock went back.
        if (entry.t == ChallengeMeta::WAITING || *entry.dt > now) {
            toStart.push_back(entry.id);
            result.push_back(entry.id);
        } else if (now - *entry.dt < std::chrono::seconds(ChallengeMeta::REWARD_SECONDS)) {
            result.push_back(entry.id);
        }
    }
    if (!toStart.empty()) {
        engine::Map data = getChallengesData();
        // Packed once, so all rewards started by this call share one start moment and end
        // together.
        const std::int64_t started = services::PackedDateTime::packLocal(now);
        for (const std::string& id : toStart) {
            data.set(id, started);
        }
        st.set(KEY, std::move(data));
        st.commit();
    }
    if (result.empty()) {
        return std::nullopt;
    }
    return result;
}

std::optional<std::vector<ChallengeMeta>> ChallengeManager::getUnlockedChallengesMeta() {
    std::vector<ChallengeMeta> running;
    for (ChallengeMeta& entry : readEntries()) {
        if (!entry.hasEnded()) {
            running.push_back(std::move(entry));
        }
    }
    if (running.empty()) {
        return std::nullopt;
    }
    return running;
}

std::int32_t ChallengeManager::getFinishedChallengesCount(bool includeActive) {
    std::int32_t count = 0;
    for (const ChallengeMeta& entry : readEntries()) {
        // The condition groups as (includeActive || hasEnded()) ? 1 : 0, so with includeActive
        // each readable entry counts, waiting ones too.
        count += includeActive || entry.hasEnded() ? 1 : 0;
    }
    return count;
}

namespace {

// -1 sorts before every real moment; real moments compare by their ticks, never as raw signed numbers.
std::int64_t orderOf(std::int64_t value) {
    return value == ChallengeMeta::LIVES_COMPLETED ? -1 : services::PackedDateTime::ticksOf(value);
}

}  // namespace

void ChallengeManager::merge(const engine::Map& newData) {
    engine::Map data = getChallengesData();
    for (const auto& [id, incoming] : newData) {
        if (!incoming.isInteger()) {
            engine::Log::warning("Progress merge skips challenge '{}': expected an integer, found a {}", id,
                                 incoming.kindName());
            continue;
        }
        const std::int64_t other = incoming.toLong();
        const engine::Value* local = data.find(id);
        if (!local) {
            data.set(id, other);
            continue;
        }
        if (!local->isInteger()) {
            // Only a damaged local save holds one; the other version's completion is the better record.
            engine::Log::warning("Challenge '{}' had an unreadable saved state; the other version's is taken",
                                 id);
            data.set(id, other);
            continue;
        }
        const std::int64_t mine = local->toLong();
        // A waiting value can't improve on what is here: the local entry waits as well, has a
        // started timer or was completed with lives, and the last two win over waiting.
        if (other == ChallengeMeta::WAITING) {
            continue;
        }
        // For two started timers the earlier one stays: a local start at 10:00 keeps its place
        // against 10:20, while a local 10:20 gives way to 10:00. Merging the same data twice
        // therefore changes nothing more.
        if (mine == ChallengeMeta::WAITING || orderOf(other) < orderOf(mine)) {
            data.set(id, other);
        }
    }
    st.set(KEY, std::move(data));
}

}  // namespace core
