#pragma once
// ProgressRecords: the game's ship tiers, ships, artefacts and challenges as content defines them, read from
// the record lists under content/records/ (tiers.json, ships.json, artifacts.json, challenges.json). Each
// list is one JSON object {"type": <record type>, "records": [...]}; list order is catalogue order.
//
// Reading is strict: an unknown field, a field of the wrong kind, a missing required field, a duplicate
// id, a ship whose tier is unknown or a challenge whose reward does not match its count is a
// RecordsError naming the file and the path inside it; nothing is skipped silently.

#include "core/ArtifactData.h"
#include "core/ChallengeData.h"
#include "core/SpacecraftData.h"
#include "engine/Value.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {

class RecordsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ProgressRecords {
public:
    // The ship every player starts with.
    static constexpr const char* DEFAULT_SHIP = "ze01";
    // The artefact that opens the hidden mini-game and is never carried by a run.
    static constexpr const char* EYE_ARTIFACT = "eye";

    // Reads the four lists from folder (content/records).
    static ProgressRecords load(const std::filesystem::path& folder);
    // The same from texts (tests).
    static ProgressRecords parse(const std::string& tiersJson, const std::string& shipsJson,
                                 const std::string& artifactsJson, const std::string& challengesJson);

    // The metadata the run controller hands to the game core: id -> {"orbs_req", "ads_req", "fb_req"}
    // for ships, id -> {"orbs_req"} for artefacts, in list order.
    [[nodiscard]] engine::Map shipMetadata() const;
    [[nodiscard]] engine::Map artifactMetadata() const;

    [[nodiscard]] const SpacecraftData* shipById(const std::string& id) const;
    [[nodiscard]] const ChallengeData* challengeById(const std::string& id) const;

    std::vector<TierData> tiers;
    std::vector<SpacecraftData> ships;
    std::vector<ArtifactData> artifacts;
    std::vector<ChallengeData> challenges;
};

}  // namespace core
