/*
 * Copies, initialises, checks and registers the level definition, and loads the ordered groups of
 * the tutorial and the challenges. Each ordered group has a slot that is filled either by a
 * preload routine, which waits frame by frame, or by the matching getter, which loads at once if
 * the slot is still empty. Both paths write the same slot, so the routine looks at it again after
 * its wait and leaves a filled one alone. The interrupt and goal-message groups are owned here and
 * lent to a zone when it is initialised, so a copy must cut the zones' links to the source's
 * groups.
 */
#include "level/SegmentGroupsInformation.h"

#include "engine/ContentLibrary.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"

namespace game {

namespace {

// Looked up on each call instead of being kept, because there may be no level controller; the
// global library then serves the load.
engine::ContentLibrary& library() {
    LevelController* level = LevelController::Instance();
    return level != nullptr ? level->Library() : engine::ContentLibrary::global();
}

// A synchronous load; nullptr (logged) when the name cannot be loaded.
std::shared_ptr<const OrderedSegmentGroup> loadOrdered(const std::string& name) {
    // Only a LoadError becomes a null result; any other exception passes through to the caller.
    try {
        return library().loadRecord<OrderedSegmentGroup>(name);
    } catch (const engine::LoadError& e) {
        engine::Log::error("Ordered segment group {} cannot be loaded: {}", name, e.what());
        return nullptr;
    }
}

// The name is taken by value so that the routine owns it across its waits. The slot is only a
// reference and the message only a pointer, so both must outlive the routine.
engine::Routine loadOrderedAsync(std::string name, LoadedOrderedGroup& slot, SegmentGroupType type,
                                 const char* nullMessage) {
    const std::shared_ptr<engine::ContentLibrary::Request> request =
        library().loadRecordAsync<OrderedSegmentGroup>(name);
    while (!request->isDone()) {
        co_await engine::WaitFrame{};
    }
    if (slot.asset != nullptr) {
        co_return;  // a synchronous load got there first
    }
    // A request that ends without a record gives null here, which leaves the slot empty; a later
    // getter call then tries a synchronous load.
    slot.asset = std::static_pointer_cast<const OrderedSegmentGroup>(request->asRecord());
    if (slot.asset == nullptr) {
        engine::Log::error("{}{}", nullMessage, name);
    } else {
        // The group is made only once the asset is there. The asset was null until now, so no pick
        // from this slot can be holding the group that is replaced.
        SegmentGroupsInformation::InitSegmentsSegmentGroupType(slot, type);
    }
}

}  // namespace

// The members are listed by hand, so a new level data field must be added here or the copy
// silently gets its default. The tutorial and challenge slots are left out on purpose: the copy
// starts with them empty and loads its own.
SegmentGroupsInformation::SegmentGroupsInformation(const SegmentGroupsInformation& other)
    : difficulties(other.difficulties),
      interruptSegmentGroup(other.interruptSegmentGroup),
      goalMessageSegmentGroup(other.goalMessageSegmentGroup),
      arcadeZone(other.arcadeZone),
      challenges(other.challenges),
      tutorialSegmentGroupPath(other.tutorialSegmentGroupPath),
      multiplierCampaignStartPowerUpTemplate(other.multiplierCampaignStartPowerUpTemplate),
      shieldCampaignStartPowerUpTemplate(other.shieldCampaignStartPowerUpTemplate),
      megaJumpCampaignStartPowerUpTemplate(other.megaJumpCampaignStartPowerUpTemplate),
      multiplierAndShieldCampaignStartPowerUpTemplate(other.multiplierAndShieldCampaignStartPowerUpTemplate),
      multiplierAndMegaJumpCampaignStartPowerUpTemplate(
          other.multiplierAndMegaJumpCampaignStartPowerUpTemplate),
      shieldAndMegaJumpCampaignStartPowerUpTemplate(other.shieldAndMegaJumpCampaignStartPowerUpTemplate),
      allPowerUpsCampaignStartPowerUpTemplate(other.allPowerUpsCampaignStartPowerUpTemplate) {
    // The copied zones still point at the shared groups of the source object. Clearing the
    // pointers and the flag makes each zone wait for an Init that hands it this copy's groups.
    for (Difficulty& zone : difficulties) {
        zone.IsInitialized = false;
        zone.interruptSegmentGroup = nullptr;
        zone.goalMessageSegmentGroup = nullptr;
    }
}

// The shared groups are initialised before the zone that receives them. With five zones and index
// 2, zone 2 is initialised and zones 0, 1, 3 and 4 are only marked; an index outside the list
// initialises no zone.
void SegmentGroupsInformation::Init(int currentDifficultyIndex) {
    interruptSegmentGroup.Init(SegmentGroupType::Interrupt);
    goalMessageSegmentGroup.Init(SegmentGroupType::GoalMessage);
    for (std::size_t i = 0; i < difficulties.size(); ++i) {
        difficulties[i].IsInitialized = false;
        if (static_cast<int>(i) == currentDifficultyIndex) {
            difficulties[i].Init(interruptSegmentGroup, goalMessageSegmentGroup);
        }
    }
    arcadeZone.Init();
}

// Meant for a zone entered after Init, which set up only the current one. The zone is given this
// object's shared groups without restarting their shuffles.
void SegmentGroupsInformation::InitDifficulty(Difficulty& nextDifficulty) {
    nextDifficulty.Init(interruptSegmentGroup, goalMessageSegmentGroup);
}

// Ends at once when the tutorial is already loaded. The routine works on a slot inside this
// object, so the object must stay alive until it ends.
engine::Routine SegmentGroupsInformation::PreloadTutorialSegmentGroup() {
    if (tutorialSegmentGroup.asset == nullptr) {
        co_await loadOrderedAsync(tutorialSegmentGroupPath, tutorialSegmentGroup, SegmentGroupType::Tutorial,
                                  "Preloaded tutorial segment group is null at path: ");
    }
}

// Sizes the list only while it is empty. A running preload holds a reference to its slot across
// frames, and a later resize could move the slots and leave that reference dangling.
void SegmentGroupsInformation::makeChallengeSlots() {
    if (challengeSegmentGroups.empty()) {
        challengeSegmentGroups.resize(challenges.size());
    }
}

engine::Routine SegmentGroupsInformation::PreloadChallengeSegmentGroup(int index) {
    makeChallengeSlots();
    // A bad index ends the routine quietly, so a caller may ask for the challenge after the last
    // one. With three challenges, index 3 stops here.
    if (index < 0 || index >= static_cast<int>(challengeSegmentGroups.size())) {
        co_return;
    }
    LoadedOrderedGroup& slot = challengeSegmentGroups[static_cast<std::size_t>(index)];
    if (slot.asset == nullptr) {
        co_await loadOrderedAsync(challenges[static_cast<std::size_t>(index)].segmentName, slot,
                                  SegmentGroupType::Challenge,
                                  "Preloaded challenge segment group is null at path: ");
    }
}

const LoadedOrderedGroup& SegmentGroupsInformation::GetTutorialSegmentGroup() {
    if (tutorialSegmentGroup.asset == nullptr) {
        engine::Log::warning("Async tutorial segment group load took too much time at path: {}",
                             tutorialSegmentGroupPath);
        // A failed load leaves the asset null, though the group is still made. Count() is then 0,
        // which a caller must respect before taking a segment, and the next call tries the load
        // again.
        tutorialSegmentGroup.asset = loadOrdered(tutorialSegmentGroupPath);
        InitSegmentsSegmentGroupType(tutorialSegmentGroup, SegmentGroupType::Tutorial);
    }
    return tutorialSegmentGroup;
}

const LoadedOrderedGroup& SegmentGroupsInformation::GetChallengeSegmentGroup(int index) {
    // Made here too, so that a challenge run without an earlier preload finds its slot.
    makeChallengeSlots();
    // Unlike the preload, a bad index throws std::out_of_range here; a negative one becomes a huge
    // unsigned value and throws as well.
    LoadedOrderedGroup& slot = challengeSegmentGroups.at(static_cast<std::size_t>(index));
    if (slot.asset == nullptr) {
        const std::string& name = challenges[static_cast<std::size_t>(index)].segmentName;
        engine::Log::warning("Async challenge segment group load took too much time at path: {}", name);
        slot.asset = loadOrdered(name);
        InitSegmentsSegmentGroupType(slot, SegmentGroupType::Challenge);
    }
    return slot;
}

// Replacing the group destroys the former one, to which earlier picks hold plain pointers, so call
// this only when no pick from the slot is in use.
void SegmentGroupsInformation::InitSegmentsSegmentGroupType(LoadedOrderedGroup& segments,
                                                            SegmentGroupType segmentGroupType) {
    segments.group = std::make_unique<SegmentGroup>(segmentGroupType);
}

void Challenge::registerType(engine::TypeRegistry& types) {
    types.structure<Challenge>("Challenge")
        .field("segmentName", &Challenge::segmentName)
        .field("challengeId", &Challenge::challengeId)
        .check([](const Challenge& challenge, engine::ContentReader& reader) {
            if (challenge.challengeId.empty()) {
                const auto step = reader.at("challengeId");
                reader.fail("a challenge needs the id of its challenge record");
            }
            // Only the name here: the course's own file is checked where it is read (the packer reads every
            // file), and the game loads it only when the challenge is near.
            if (reader.library() != nullptr && !reader.library()->hasResource(challenge.segmentName)) {
                const auto step = reader.at("segmentName");
                reader.fail("no challenge course '" + challenge.segmentName + "'");
            }
        });
}

void SegmentGroupsInformation::check(const SegmentGroupsInformation& info, engine::ContentReader& reader) {
    if (info.difficulties.empty()) {
        const auto step = reader.at("difficulties");
        reader.fail("the campaign needs at least one zone");
    }
    // Gathers over all zones whether the interrupt group is needed: one zone that has the flag set
    // or names Interrupt in its sequence is enough to make an empty interrupt group an error.
    bool interrupts = false;
    for (std::size_t i = 0; i < info.difficulties.size(); ++i) {
        const Difficulty& zone = info.difficulties[i];
        bool namesInterrupt = false;
        for (SegmentGroupType type : zone.segmentGroupTypeSequences.sequence) {
            namesInterrupt = namesInterrupt || type == SegmentGroupType::Interrupt;
        }
        interrupts = interrupts || zone.HasInterruptSegments || namesInterrupt;
        // With three zones, the sprint groups of zones 0 and 1 are checked and that of zone 2 is
        // not; a single zone needs none.
        if (i + 1 < info.difficulties.size()) {  // every zone but the last is left through its sprint
            const auto step = reader.at("difficulties");
            const auto at = reader.at(i);
            const auto group = reader.at("sprintSegmentGroup");
            SegmentGroup::checkNames(zone.sprintSegmentGroup, reader, true);
        }
    }
    {
        // The braces end the step before the next check, so that each group is reported under its
        // own field and not nested in the previous one.
        const auto step = reader.at("interruptSegmentGroup");
        SegmentGroup::checkNames(info.interruptSegmentGroup, reader, interrupts);
    }
    {
        const auto step = reader.at("goalMessageSegmentGroup");
        SegmentGroup::checkNames(info.goalMessageSegmentGroup, reader, true);
    }
    const auto step = reader.at("tutorialSegmentGroupPath");
    if (info.tutorialSegmentGroupPath.empty()) {
        reader.fail("the tutorial's ordered group is not named");
    }
    if (reader.library() != nullptr && !reader.library()->hasResource(info.tutorialSegmentGroupPath)) {
        reader.fail("no tutorial '" + info.tutorialSegmentGroupPath + "'");
    }
}

// Only level data is registered. The tutorial and challenge slots are run-time state and stay out,
// so they are never filled from content.
void SegmentGroupsInformation::registerType(engine::TypeRegistry& types) {
    types.record<SegmentGroupsInformation>("SegmentGroupsInformation")
        .field("difficulties", &SegmentGroupsInformation::difficulties)
        .field("interruptSegmentGroup", &SegmentGroupsInformation::interruptSegmentGroup)
        .field("goalMessageSegmentGroup", &SegmentGroupsInformation::goalMessageSegmentGroup)
        .field("arcadeZone", &SegmentGroupsInformation::arcadeZone)
        .field("challenges", &SegmentGroupsInformation::challenges)
        .field("tutorialSegmentGroupPath", &SegmentGroupsInformation::tutorialSegmentGroupPath)
        .field("multiplierCampaignStartPowerUpTemplate",
               &SegmentGroupsInformation::multiplierCampaignStartPowerUpTemplate)
        .field("shieldCampaignStartPowerUpTemplate",
               &SegmentGroupsInformation::shieldCampaignStartPowerUpTemplate)
        .field("megaJumpCampaignStartPowerUpTemplate",
               &SegmentGroupsInformation::megaJumpCampaignStartPowerUpTemplate)
        .field("multiplierAndShieldCampaignStartPowerUpTemplate",
               &SegmentGroupsInformation::multiplierAndShieldCampaignStartPowerUpTemplate)
        .field("multiplierAndMegaJumpCampaignStartPowerUpTemplate",
               &SegmentGroupsInformation::multiplierAndMegaJumpCampaignStartPowerUpTemplate)
        .field("shieldAndMegaJumpCampaignStartPowerUpTemplate",
               &SegmentGroupsInformation::shieldAndMegaJumpCampaignStartPowerUpTemplate)
        .field("allPowerUpsCampaignStartPowerUpTemplate",
               &SegmentGroupsInformation::allPowerUpsCampaignStartPowerUpTemplate)
        .check(&SegmentGroupsInformation::check);
}

}  // namespace game
