#pragma once
// SegmentGroup: a group of interchangeable segment templates, by resource name. It deals them one at a
// time in a shuffled order that repeats until the next Init, and keeps the next template loaded ahead in
// the background (with its pools filled), so that picking a segment never waits for a load in the normal
// case. Loads and the preload routine run on the level controller (LevelController::Instance()).
//
// Templates are shared, read-only content, so the group is not written into the template: a pick carries
// the template together with the group it came from, and the spawner hands the group to the segment it
// builds (SegmentBase::SegmentGroup).

#include "engine/RoutineHandle.h"
#include "level/SegmentGroupType.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class ContentReader;
class Routine;
class Template;
class TypeRegistry;
}  // namespace engine

namespace game {

class SegmentGroup;

using SegmentTemplate = std::shared_ptr<const engine::Template>;

// The next segment to spawn and the group it belongs to (never null for a template from a group).
struct SegmentPick {
    SegmentTemplate segment;
    SegmentGroup* group = nullptr;
    explicit operator bool() const { return segment != nullptr; }
};

class SegmentGroup {
public:
    SegmentGroup() = default;
    explicit SegmentGroup(game::SegmentGroupType type) : segmentGroupType_(type) {}
    // A copy takes the names, the label and the type: the run-time state (shuffle, preload) is the group's
    // own.
    SegmentGroup(const SegmentGroup& other)
        : path(other.path), segmentNames(other.segmentNames), segmentGroupType_(other.segmentGroupType_) {}
    SegmentGroup& operator=(const SegmentGroup& other);
    virtual ~SegmentGroup();

    /* LEVEL DATA */
    std::string path;                       // a label, used only in warnings
    std::vector<std::string> segmentNames;  // the templates' resource names

    [[nodiscard]] const std::string& Path() const { return path; }
    [[nodiscard]] const std::vector<std::string>& SegmentNames() const { return segmentNames; }
    void SetSegmentNames(std::vector<std::string> names) { segmentNames = std::move(names); }
    [[nodiscard]] game::SegmentGroupType SegmentGroupType() const { return segmentGroupType_; }
    void SetSegmentGroupType(game::SegmentGroupType type) { segmentGroupType_ = type; }

    /* DEALING */
    // Sets the type, forgets the shuffle and the preloaded template and starts a background preload when
    // the group has names. A preload already running is not stopped.
    virtual void Init(game::SegmentGroupType segmentGroupType);
    // The template to spawn next, loaded at once (with warnings) when the preload has not delivered it.
    SegmentPick GetSegment();
    // The preloaded template's pools, filled ahead of its use.
    void RecreatePoolsForPreloadedSegment();
    void PreloadNextSegment();
    void PreloadNextSegmentAsync();
    // The next name of the shuffled order (see the .cpp for the order).
    std::string GetNextSegmentName();
    static SegmentTemplate LoadSegment(const std::string& segmentName);

    [[nodiscard]] bool hasPreloadedSegment() const { return preloadedSegment_ != nullptr; }
    [[nodiscard]] bool isPreloading() const { return preloadHandle_.valid(); }

    static void registerType(engine::TypeRegistry& types);
    // The rule of a group's data, checked by the record that holds it (with the reader at the group): each
    // name is a template the library has, and a group in use has at least one.
    static void checkNames(const SegmentGroup& group, engine::ContentReader& reader, bool inUse);

private:
    engine::Routine PreloadRoutine();
    void stopPreload();

    engine::RoutineHandle preloadHandle_;
    bool preloadFinished_ = false;  // set by the routine as it ends
    int currentSegmentIndex_ = 0;   // walks downwards
    SegmentTemplate preloadedSegment_;
    std::vector<std::string> segmentNamesShuffled_;
    game::SegmentGroupType segmentGroupType_ = game::SegmentGroupType::Collect;
};

}  // namespace game
