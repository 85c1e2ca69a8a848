#pragma once
// SpacecraftData and TierData: the definition records of a ship and of its tier, read from content. The
// run controller turns the list of ships into the ship metadata it hands to the game core (ExportTo).

#include "engine/Value.h"

#include <cstdint>
#include <string>

namespace core {

enum class SpacecraftTier : std::int32_t { Tier01 = 0, Tier02 = 1, Tier03 = 2 };

struct TierData {
    // The record's name, by which ships refer to it.
    std::string name;
    SpacecraftTier tier = SpacecraftTier::Tier01;
    float speedMultiplier = 1;
    float collectableRadiusMultiplier = 1;

    [[nodiscard]] SpacecraftTier Tier() const { return tier; }
    [[nodiscard]] float SpeedMultiplier() const { return speedMultiplier; }
    [[nodiscard]] float CollectableRadiusMultiplier() const { return collectableRadiusMultiplier; }
};

struct SpacecraftData {
    static constexpr const char* KEY_ORBS_REQUIRED = "orbs_req";
    static constexpr const char* KEY_ADS_REQUIRED = "ads_req";
    static constexpr const char* KEY_FACEBOOK_REQUEST_DATA = "fb_req";

    std::string id;
    TierData tierData;
    // 0 or less: no requirement of that kind; an empty fbRequiredData: no friend-request unlock.
    std::int32_t orbsRequired = 0;
    std::int32_t adsRequired = 0;
    std::string fbRequiredData;
    // Term keys of the ship's name and description on the hangar screen.
    std::string nameTerm;
    std::string descriptionTerm;
    // Names of the icon and the two templates in content (the screens and the run load them).
    std::string uiIcon;
    std::string playerTemplate;
    std::string uiPlayerTemplate;

    [[nodiscard]] const std::string& Id() const { return id; }
    [[nodiscard]] std::int32_t OrbsRequired() const { return orbsRequired; }
    [[nodiscard]] std::int32_t AdsRequired() const { return adsRequired; }
    [[nodiscard]] const std::string& FacebookRequiredData() const { return fbRequiredData; }

    // Adds "orbs_req", "ads_req" (decimal texts) and "fb_req"; each must not be in map yet
    // (std::logic_error).
    void ExportTo(engine::Map& map) const;
};

}  // namespace core
