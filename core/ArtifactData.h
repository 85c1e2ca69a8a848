#pragma once
// ArtifactData: the definition record of an artefact, read from content. The run controller turns the
// list into the artefact metadata it hands to the game core (BuildArtefactDictionary).

#include "engine/Value.h"

#include <cstdint>
#include <string>

namespace core {

struct ArtifactData {
    static constexpr const char* KEY_ORBS_REQUIRED = "orbs_req";

    std::string id;
    // The orb total from which a campaign run can carry it (its energy cells on the artefact screen).
    std::int32_t orbsRequired = 0;
    std::string nameTerm;
    std::string uiIcon;
    std::string bgImage;
    std::string collectTemplate;

    [[nodiscard]] const std::string& Id() const { return id; }
    [[nodiscard]] std::int32_t OrbsRequired() const { return orbsRequired; }

    // A new map filled by ExportTo.
    [[nodiscard]] engine::Map BuildArtefactDictionary() const;
    // Adds "orbs_req" as a decimal text; the key must not be in map yet (std::logic_error).
    void ExportTo(engine::Map& map) const;
};

}  // namespace core
