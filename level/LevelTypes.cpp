/*
 * Registers the level types with the engine's type registry in one fixed sequence, from the
 * group-type enumeration through the content records to the components and segments.
 */
#include "level/LevelTypes.h"

#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "level/LevelTester.h"
#include "level/PoolManager.h"
#include "level/SegmentBase.h"
#include "level/SegmentCacheController.h"
#include "level/SegmentSpawner.h"
#include "level/StandardSegment.h"

namespace game {

void registerLevelTypes(engine::TypeRegistry& types) {
    // Each type after the ones its fields name.
    registerSegmentGroupType(types);
    // Follows the group-type enumeration; a type added to this list needs a place below the types
    // its own fields use.
    SegmentGroup::registerType(types);
    types.structure<SegmentGroupTypeSequence>("SegmentGroupTypeSequence")
        .field("sequence", &SegmentGroupTypeSequence::sequence);
    Difficulty::registerType(types);
    ArcadeZone::registerType(types);
    Challenge::registerType(types);
    OrderedSegmentGroup::registerType(types);
    TutorialTexts::registerType(types);
    SegmentGroupsInformation::registerType(types);
    LevelController::registerType(types);
    LevelTester::registerType(types);
    PoolManager::registerType(types);
    SegmentCacheController::registerType(types);
    SegmentSpawner::registerType(types);
    // The segment enumerations come ahead of SegmentBase and StandardSegment under the same order
    // rule.
    registerSegmentEnums(types);
    SegmentBase::registerType(types);
    StandardSegment::registerType(types);
}

}  // namespace game
