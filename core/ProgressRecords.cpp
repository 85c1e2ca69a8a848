/*
 * Builds the game's catalogue from four JSON texts and stops with an exception at the first fault.
 * load fetches the texts and hands them to parse, which runs readList once per text; readList
 * wraps each record in a RecordReader, lets a lambda pull out the fields and then rejects
 * leftovers. Tiers have to be read before ships, because a ship looks its tier up by name among
 * those already gathered. Checks that need whole lists, such as unique ids and the default ship,
 * come last. The metadata methods turn the resulting vectors into maps keyed by id.
 */
#include "core/ProgressRecords.h"

#include "engine/Files.h"
#include "engine/Json.h"

#include <fmt/format.h>

#include <functional>
#include <limits>
#include <map>
#include <set>

namespace core {

namespace {

// One record object being read: every field must be read once, and none may be left over.
class RecordReader {
public:
    // Keeps a pointer into value, so value must outlive the reader. The location is set before the
    // body runs because fail already needs it there.
    RecordReader(const engine::Value& value, std::string location) : where(std::move(location)) {
        if (!value.isMap()) {
            fail("a record must be an object");
        }
        map = &value.asMap();
    }

    // An absent optional field reads as an empty text, so the caller cannot tell it from one
    // written as "". A required field may also be empty here; ids get their own check in
    // checkUniqueIds.
    std::string text(const char* field, bool required = true) {
        const engine::Value* v = take(field, required);
        if (!v) {
            return {};
        }
        if (!v->isString()) {
            fail(fmt::format("'{}' must be a text", field));
        }
        return v->asString();
    }
    // def is returned only for an absent optional field. With required set, take throws first and
    // def is never used.
    std::int32_t integer(const char* field, std::int32_t def, bool required = false) {
        const engine::Value* v = take(field, required);
        if (!v) {
            return def;
        }
        if (!v->isInteger()) {
            fail(fmt::format("'{}' must be an integer", field));
        }
        // The range is checked on the 64-bit value, since the cast below would wrap: 4294967297
        // would turn into 1.
        const std::int64_t n = v->toLong();
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
            fail(fmt::format("'{}' does not fit 32 bits", field));
        }
        return static_cast<std::int32_t>(n);
    }
    // Whole numbers are accepted too, so content may write 2 instead of 2.0. take throws when the
    // field is absent, so v is not null here.
    float number(const char* field) {
        const engine::Value* v = take(field, true);
        if (!v->isInteger() && !v->isDouble()) {
            fail(fmt::format("'{}' must be a number", field));
        }
        return static_cast<float>(v->toDouble());
    }
    // Maps a required text to an enum value by exact, case-sensitive match: with "Tier01" in
    // names, "tier01" fails.
    template <typename Enum>
    Enum choice(const char* field, const std::map<std::string, Enum>& names) {
        const std::string name = text(field);
        const auto found = names.find(name);
        if (found == names.end()) {
            fail(fmt::format("'{}' is not a known value: '{}'", field, name));
        }
        return found->second;
    }
    // A field read by the caller itself.
    void accept(const char* field) { read.insert(field); }
    // Every field of the record was read.
    void finish() {
        // Catches misspelt optional fields: "adsRequird" would otherwise be passed over and leave
        // adsRequired at its default of 0.
        for (const auto& [key, value] : *map) {
            if (!read.contains(key)) {
                fail(fmt::format("unknown field '{}'", key));
            }
        }
    }
    // Being noreturn, it lets the callers use a value right after its check. A message reads like
    // "ships.json: records[2]: missing field 'id'".
    [[noreturn]] void fail(const std::string& why) const { throw RecordsError(where + ": " + why); }

private:
    // Notes the name even when the field is absent, which does no harm because finish only looks
    // at keys the record has. Null comes back only for an absent optional field.
    const engine::Value* take(const char* field, bool required) {
        read.insert(field);
        const engine::Value* v = map->find(field);
        if (!v && required) {
            fail(fmt::format("missing field '{}'", field));
        }
        return v;
    }

    // Not owned: points into the parsed document.
    const engine::Map* map = nullptr;
    std::string where;
    // Names asked for so far, present in the record or not.
    std::set<std::string> read;
};

// The records of one list file, each handed to readOne with its location.
void readList(const std::string& file, const std::string& text, const std::string& type,
              const std::function<void(RecordReader&)>& readOne) {
    // Must live until the end of the function, as all readers below point into it.
    engine::Value document;
    try {
        document = engine::json::parse(text);
    } catch (const engine::JsonError& e) {
        // Parser errors are rethrown as RecordsError, so bad syntax and bad content reach the
        // caller as one type, both with the file's name.
        throw RecordsError(file + ": " + e.what());
    }
    RecordReader list(document, file);
    // Guards against a text passed in the wrong position, such as the artefact list where ships
    // are expected.
    if (list.text("type") != type) {
        list.fail("'type' must be '" + type + "'");
    }
    // asMap is valid here because the reader built above throws when the document is not an
    // object.
    const engine::Value* records = document.asMap().find("records");
    if (!records || !records->isList()) {
        list.fail("'records' must be a list");
    }
    list.accept("records");
    std::size_t index = 0;
    for (const engine::Value& record : records->asList()) {
        RecordReader reader(record, fmt::format("{}: records[{}]", file, index++));
        readOne(reader);
        // Has to follow readOne: a field counts as known only once the lambda has asked for it.
        reader.finish();
    }
}

// Works for any record type with a text id. Tiers have a name instead and do not pass through
// here.
template <typename Record>
void checkUniqueIds(const std::string& file, const std::vector<Record>& records) {
    std::set<std::string> seen;
    for (const Record& r : records) {
        if (r.id.empty()) {
            throw RecordsError(file + ": a record has an empty id");
        }
        if (!seen.insert(r.id).second) {
            throw RecordsError(file + ": the id '" + r.id + "' is used twice");
        }
    }
}

}  // namespace

void SpacecraftData::ExportTo(engine::Map& map) const {
    // All three keys are tested before the first is written, so a throw leaves the map unchanged.
    for (const char* key : {KEY_ORBS_REQUIRED, KEY_ADS_REQUIRED, KEY_FACEBOOK_REQUEST_DATA}) {
        if (map.contains(key)) {
            throw std::logic_error(std::string("Ship metadata already holds ") + key);
        }
    }
    // Counts are stored as decimal text, so 25 becomes "25"; readers of the metadata must expect a
    // string. The request data is written even when empty.
    map.set(KEY_ORBS_REQUIRED, std::to_string(orbsRequired));
    map.set(KEY_ADS_REQUIRED, std::to_string(adsRequired));
    map.set(KEY_FACEBOOK_REQUEST_DATA, fbRequiredData);
}

// Starts from an empty map, so the key check in ExportTo cannot fire.
engine::Map ArtifactData::BuildArtefactDictionary() const {
    engine::Map map;
    ExportTo(map);
    return map;
}

void ArtifactData::ExportTo(engine::Map& map) const {
    if (map.contains(KEY_ORBS_REQUIRED)) {
        throw std::logic_error(std::string("Artefact metadata already holds ") + KEY_ORBS_REQUIRED);
    }
    map.set(KEY_ORBS_REQUIRED, std::to_string(orbsRequired));
}

ProgressRecords ProgressRecords::load(const std::filesystem::path& folder) {
    const auto read = [&](const char* name) {
        std::string error;
        std::optional<std::string> text = engine::files::readWhole(folder / name, &error);
        if (!text) {
            throw RecordsError((folder / name).string() + ": cannot be read: " + error);
        }
        return *text;
    };
    // C++ does not fix the order in which arguments are evaluated, so with several unreadable
    // files any one of them may be the one reported.
    return parse(read("tiers.json"), read("ships.json"), read("artifacts.json"), read("challenges.json"));
}

// The file names given to readList only label errors; nothing is opened here. The result is local
// until the end, so a caller gets a complete catalogue or an exception.
ProgressRecords ProgressRecords::parse(const std::string& tiersJson, const std::string& shipsJson,
                                       const std::string& artifactsJson, const std::string& challengesJson) {
    ProgressRecords r;
    readList("tiers.json", tiersJson, "TierData", [&](RecordReader& in) {
        TierData t;
        t.name = in.text("name");
        t.tier = in.choice<SpacecraftTier>("tier", {{"Tier01", SpacecraftTier::Tier01},
                                                    {"Tier02", SpacecraftTier::Tier02},
                                                    {"Tier03", SpacecraftTier::Tier03}});
        t.speedMultiplier = in.number("speedMultiplier");
        t.collectableRadiusMultiplier = in.number("collectableRadiusMultiplier");
        r.tiers.push_back(t);
    });
    readList("ships.json", shipsJson, "SpacecraftData", [&](RecordReader& in) {
        SpacecraftData s;
        s.id = in.text("id");
        const std::string tier = in.text("tier");
        bool found = false;
        for (const TierData& t : r.tiers) {
            if (t.name == tier) {
                // The tier is copied into the ship, which then no longer depends on the tiers
                // vector.
                s.tierData = t;
                found = true;
            }
        }
        if (!found) {
            in.fail("unknown tier '" + tier + "'");
        }
        // Both costs may be left out and then read as 0, unlike an artefact's orbsRequired, which
        // must be given.
        s.orbsRequired = in.integer("orbsRequired", 0);
        s.adsRequired = in.integer("adsRequired", 0);
        s.fbRequiredData = in.text("fbRequiredData", false);
        s.nameTerm = in.text("nameTerm");
        s.descriptionTerm = in.text("descriptionTerm");
        s.uiIcon = in.text("uiIcon");
        s.playerTemplate = in.text("playerTemplate");
        s.uiPlayerTemplate = in.text("uiPlayerTemplate");
        r.ships.push_back(s);
    });
    readList("artifacts.json", artifactsJson, "ArtifactData", [&](RecordReader& in) {
        ArtifactData a;
        a.id = in.text("id");
        a.orbsRequired = in.integer("orbsRequired", 0, true);
        a.nameTerm = in.text("nameTerm");
        a.uiIcon = in.text("uiIcon");
        a.bgImage = in.text("bgImage");
        a.collectTemplate = in.text("collectTemplate");
        r.artifacts.push_back(a);
    });
    readList("challenges.json", challengesJson, "ChallengeData", [&](RecordReader& in) {
        ChallengeData c;
        c.id = in.text("id");
        c.numericId = in.integer("numericId", 0, true);
        c.displayNameCode = in.text("displayNameCode");
        c.requiredOrbs = in.integer("requiredOrbs", 0, true);
        c.rewardCollectableType = in.choice<CollectableType>(
            "rewardCollectableType", {{"ArcadeExtraLife", CollectableType::ArcadeExtraLife},
                                      {"Multiplier", CollectableType::Multiplier},
                                      {"Shield", CollectableType::Shield},
                                      {"MegaJump", CollectableType::MegaJump}});
        // The -1 is never returned, because the field is required.
        c.rewardCount = in.integer("rewardCount", -1, true);
        // A power-up challenge whose count is not 0 would be booked as a lives completion and pay nothing.
        const bool lives = c.rewardCollectableType == CollectableType::ArcadeExtraLife;
        // A lives reward with count 3 passes and with 0 fails; a Shield reward with 0 passes and
        // with 1 fails.
        if (lives ? c.rewardCount <= 0 : c.rewardCount != 0) {
            in.fail(lives ? "a lives reward needs a rewardCount above 0"
                          : "a power-up reward needs rewardCount 0");
        }
        c.challengeSuccessTitle = in.text("challengeSuccessTitle");
        c.challengeCompletedDescription = in.text("challengeCompletedDescription");
        c.challengeFailTitle = in.text("challengeFailTitle");
        c.rewardDescription = in.text("rewardDescription");
        r.challenges.push_back(c);
    });
    checkUniqueIds("ships.json", r.ships);
    checkUniqueIds("artifacts.json", r.artifacts);
    checkUniqueIds("challenges.json", r.challenges);
    // After this check, shipById(DEFAULT_SHIP) on a freshly parsed catalogue is not null.
    if (!r.shipById(DEFAULT_SHIP)) {
        throw RecordsError(std::string("ships.json: the default ship '") + DEFAULT_SHIP + "' is missing");
    }
    bool hasEye = false;
    for (const ArtifactData& a : r.artifacts) {
        hasEye = hasEye || a.id == EYE_ARTIFACT;
    }
    if (!hasEye) {
        throw RecordsError(std::string("artifacts.json: the artefact '") + EYE_ARTIFACT + "' is missing");
    }
    return r;
}

// Parsed ids are unique, so no ship's entry lands on another's key.
engine::Map ProgressRecords::shipMetadata() const {
    engine::Map meta;
    for (const SpacecraftData& s : ships) {
        engine::Map entry;
        s.ExportTo(entry);
        meta.set(s.id, std::move(entry));
    }
    return meta;
}

engine::Map ProgressRecords::artifactMetadata() const {
    engine::Map meta;
    for (const ArtifactData& a : artifacts) {
        meta.set(a.id, a.BuildArtefactDictionary());
    }
    return meta;
}

// Returns null for an unknown id. The pointer leads into the ships vector, so it dies with the
// catalogue or when that vector reallocates.
const SpacecraftData* ProgressRecords::shipById(const std::string& id) const {
    for (const SpacecraftData& s : ships) {
        if (s.id == id) {
            return &s;
        }
    }
    return nullptr;
}

// Searches by the text id, not by numericId; the result has the same lifetime limits as
// shipById's.
const ChallengeData* ProgressRecords::challengeById(const std::string& id) const {
    for (const ChallengeData& c : challenges) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace core
