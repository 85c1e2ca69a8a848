/*
 * Keeps track of which artefacts the player has found and picks the next one that can be found.
 * Two sources are combined: the metadata, which holds each artefact's orb requirement as text, and
 * a stored map under KEY, which holds a map per artefact with its FOUND flag. Changes follow one
 * pattern: read the whole stored map, alter one entry, write the map back. The metadata must have
 * been handed over before artefacts are listed or their requirements read.
 */
#include "core/ArtifactsManager.h"

#include "core/ArtifactData.h"
#include "core/StoredMap.h"
#include "engine/Log.h"
#include "services/storage/Storage2.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace core {

namespace {

// The whole text must be one number that fits int32: "12a" fails because end stops before the last
// character, and too large a number sets error. Blanks and a leading plus sign are refused too.
std::int32_t parseEnergy(const std::string& id, const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument("Artefact " + id + ": orbs_req is not a decimal number: '" + text + "'");
    }
    return value;
}

// ArtifactD: an artefact id with its requirement, for sorting.
struct ArtifactD {
    // Members are initialised in declaration order, so id is filled before energy and can be named
    // in parseEnergy's message. artId has been moved from by then, and id must stay declared
    // first.
    ArtifactD(std::string artId, const std::string& requirement)
        : id(std::move(artId)), energy(parseEnergy(id, requirement)) {}
    std::string id;
    std::int32_t energy;
};

}  // namespace

ArtifactsManager::ArtifactsManager(services::Storage2& storage, std::function<bool()> eyeAvailable,
                                   std::function<bool()> seen, std::function<std::int32_t()> orbs,
                                   ArtifactFoundListener* achievements)
    : st(storage),
      isEyeAvailable(std::move(eyeAvailable)),
      artifactsSeen(std::move(seen)),
      getOrbs(std::move(orbs)),
      aMan(achievements) {}

const engine::Map& ArtifactsManager::metadata() const {
    if (!meta) {
        throw std::logic_error("Artefact metadata has not been handed over");
    }
    return *meta;
}

engine::Map ArtifactsManager::getArtifactsData() {
    return storedMap(st, KEY);
}

// Reading can write: an entry that is missing or not a map is replaced by an empty one and stored
// without a commit. isArtifactFound and getNextArtifact go through here and share this effect.
engine::Map ArtifactsManager::getArtifactData(const std::string& artId) {
    engine::Map arts = getArtifactsData();
    const engine::Value* entry = arts.find(artId);
    if (!entry || !entry->isMap()) {
        arts.set(artId, engine::Map());
        st.set(KEY, std::move(arts));
        return {};
    }
    return entry->asMap();
}

bool ArtifactsManager::isArtifactFound(const std::string& artId) {
    // The eye has no FOUND flag of its own; it counts as found as soon as the artefacts section is
    // available.
    if (artId == EYE) {
        return artifactsSectionAvailable();
    }
    const engine::Map entry = getArtifactData(artId);
    // The value, not the mere presence of the key: a saved false is not found.
    const engine::Value* a = entry.find(FOUND);
    return a && a->isBool() && a->asBool();
}

// Picks the lowest requirement among the unfound artefacts within the orb total: with 500 orbs and
// 200, 400 and 900 open, the one at 200. The section check comes first, so metadata() is not
// reached, and cannot throw, while the section is unavailable.
std::optional<std::string> ArtifactsManager::getNextArtifact() {
    if (!artifactsSectionAvailable()) {
        return std::nullopt;
    }
    const std::int32_t orbs = getOrbs();
    std::optional<ArtifactD> best;
    for (const auto& [id, value] : metadata()) {
        if (id == EYE || isArtifactFound(id)) {
            continue;
        }
        ArtifactD candidate(id, value.asMap().at(ArtifactData::KEY_ORBS_REQUIRED).asString());
        // The strict comparison keeps the earlier entry in map order when two requirements are
        // equal.
        if (orbs >= candidate.energy && (!best || candidate.energy < best->energy)) {
            best = std::move(candidate);
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return best->id;
}

// Lists found and unfound artefacts alike, lowest requirement first. The stable sort keeps map
// order among equals, and one unreadable requirement makes the whole call throw.
std::vector<std::string> ArtifactsManager::getAllArtifacts() const {
    std::vector<ArtifactD> all;
    for (const auto& [id, value] : metadata()) {
        all.emplace_back(id, value.asMap().at(ArtifactData::KEY_ORBS_REQUIRED).asString());
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const ArtifactD& a, const ArtifactD& b) { return a.energy < b.energy; });
    std::vector<std::string> ids;
    ids.reserve(all.size());
    for (const ArtifactD& a : all) {
        ids.push_back(a.id);
    }
    return ids;
}

std::int32_t ArtifactsManager::getArtifactsEnergyCells(const std::string& artifactId) const {
    return parseEnergy(artifactId,
                       metadata().at(artifactId).asMap().at(ArtifactData::KEY_ORBS_REQUIRED).asString());
}

// Without commit the change waits for a later commit by the caller, which lets mergeData set
// several flags in a row.
void ArtifactsManager::setAvailable(const std::string& artId, bool commit) {
    engine::Map arts = getArtifactsData();
    entryOf(arts, artId).set(FOUND, true);
    st.set(KEY, std::move(arts));
    if (commit) {
        st.commit();
    }
}

// The find is committed before the listener hears of it. Without a listener it is still saved.
void ArtifactsManager::setArtifactFound(const std::string& artId) {
    setAvailable(artId, true);
    if (aMan) {
        aMan->artifactFound(artId);
    }
}

// Merging can add finds but not remove them: a stored true stays when the incoming flag is false
// or missing. It calls setAvailable and not setArtifactFound, so the listener is not told and no
// commit is made here.
void ArtifactsManager::mergeData(const engine::Map& newArtsData) {
    for (const auto& [artId, incoming] : newArtsData) {
        if (!incoming.isMap()) {
            engine::Log::warning("Progress merge skips artefact '{}': expected a map, found a {}", artId,
                                 incoming.kindName());
            continue;
        }
        const engine::Value* a = incoming.asMap().find(FOUND);
        if (!a) {
            continue;
        }
        if (!a->isBool()) {
            engine::Log::warning("Progress merge skips artefact '{}': expected a bool, found a {}", artId,
                                 a->kindName());
        } else if (a->asBool()) {
            setAvailable(artId, false);
        }
    }
}

}  // namespace core
