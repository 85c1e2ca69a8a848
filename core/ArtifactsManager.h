#pragma once
// ArtifactsManager: the artefacts of the campaign and their found state under "rti" in the progress
// storage (artefact id -> {"a": true} once found). Once the artefact section is available a campaign run
// may carry the cheapest artefact the orb total allows that was not found yet. "eye" is never carried: it
// counts as found as soon as the section is available.

#include "engine/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {
class Storage2;
}

namespace core {

// Told of every found artefact (the achievements, which land with the game core's achievement rules).
class ArtifactFoundListener {
public:
    virtual ~ArtifactFoundListener() = default;
    virtual void artifactFound(const std::string& artId) = 0;
};

class ArtifactsManager {
public:
    static constexpr const char* KEY = "rti";
    static constexpr const char* FOUND = "a";
    static constexpr const char* EYE = "eye";

    ArtifactsManager(services::Storage2& st, std::function<bool()> isEyeAvailable,
                     std::function<bool()> artifactsSeen, std::function<std::int32_t()> getOrbs,
                     ArtifactFoundListener* aMan);

    [[nodiscard]] bool artifactsSectionAvailable() const { return isEyeAvailable(); }
    [[nodiscard]] bool artifactsSectionSeen() const { return artifactsSeen(); }
    // "eye": the section is available; otherwise the artefact's saved "a" is true (a query may leave an
    // empty entry for it).
    bool isArtifactFound(const std::string& artId);
    // The artefact a campaign run may carry, or none.
    std::optional<std::string> getNextArtifact();
    // Every metadata id, "eye" included, by "orbs_req" ascending (equal requirements in metadata order).
    [[nodiscard]] std::vector<std::string> getAllArtifacts() const;
    // "orbs_req" of the artefact; engine::KeyNotFound for an id without metadata.
    [[nodiscard]] std::int32_t getArtifactsEnergyCells(const std::string& artifactId) const;
    // Saves it as found, commits, then tells the achievements.
    void setArtifactFound(const std::string& artId);
    void setArtifactsMeta(engine::Map artifactsMeta) { meta = std::move(artifactsMeta); }
    [[nodiscard]] bool hasMeta() const { return meta.has_value(); }

    // Merges another version's "rti" map: found artefacts are only gained. Entries that are no map and
    // "a" values that are no bool are skipped with a log line. No commit.
    void mergeData(const engine::Map& newArtsData);

private:
    engine::Map getArtifactsData();
    engine::Map getArtifactData(const std::string& artId);
    void setAvailable(const std::string& artId, bool commit);
    [[nodiscard]] const engine::Map& metadata() const;

    services::Storage2& st;
    std::optional<engine::Map> meta;
    std::function<bool()> isEyeAvailable;
    std::function<bool()> artifactsSeen;
    std::function<std::int32_t()> getOrbs;
    ArtifactFoundListener* aMan;
};

}  // namespace core
