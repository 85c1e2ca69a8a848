#include "level/SegmentGroup.h"

#include "engine/ContentLibrary.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "run/Extensions.h"

namespace game {

SegmentGroup& SegmentGroup::operator=(const SegmentGroup& other) {
    if (this != &other) {
        stopPreload();
        path = other.path;
        segmentNames = other.segmentNames;
        segmentGroupType_ = other.segmentGroupType_;
        preloadedSegment_.reset();
        segmentNamesShuffled_.clear();
        currentSegmentIndex_ = 0;
    }
    return *this;
}

SegmentGroup::~SegmentGroup() {
    stopPreload();
}

void SegmentGroup::Init(game::SegmentGroupType segmentGroupType) {
    segmentGroupType_ = segmentGroupType;
    segmentNamesShuffled_.clear();
    preloadedSegment_.reset();
    if (!segmentNames.empty()) {
        PreloadNextSegmentAsync();
    }
}

SegmentPick SegmentGroup::GetSegment() {
    if (preloadedSegment_ == nullptr) {
        engine::Log::warning("No loaded segment available at path: {}", path);
        if (preloadHandle_.valid()) {
            engine::Log::warning("Async segment load took too much time at path: {}", path);
            stopPreload();  // the name it had taken is skipped
        }
        PreloadNextSegment();
    }
    SegmentPick pick{std::move(preloadedSegment_), this};
    preloadedSegment_.reset();
    PreloadNextSegmentAsync();
    return pick;
}

void SegmentGroup::RecreatePoolsForPreloadedSegment() {
    if (preloadedSegment_ != nullptr) {
        if (LevelController* level = LevelController::Instance()) {
            level->CreatePools(*preloadedSegment_);
        }
    }
}

void SegmentGroup::PreloadNextSegment() {
    if (preloadedSegment_ != nullptr) {
        engine::Log::warning("Segment is already loaded and have not been used at path: {}", path);
        return;
    }
    preloadedSegment_ = LoadSegment(GetNextSegmentName());
}

void SegmentGroup::PreloadNextSegmentAsync() {
    if (preloadedSegment_ != nullptr) {
        engine::Log::warning("Segment is already loaded and have not been used at path: {}", path);
        return;
    }
    if (preloadHandle_.valid()) {
        engine::Log::warning("Loading multiple segments async at the same time at path: {}", path);
        return;
    }
    LevelController* level = LevelController::Instance();
    if (level == nullptr) {
        return;  // no host for the routine: the next GetSegment loads at once
    }
    preloadFinished_ = false;
    const engine::RoutineHandle handle = level->startRoutine(PreloadRoutine());
    if (!preloadFinished_) {  // one that ended inside the start leaves nothing to remember
        preloadHandle_ = handle;
    }
}

// The shuffled order: when the list is empty, all names are copied and shuffled in place
// (Extensions::Shuffle: for i from 0 to n - 2 swap item i with the item at a uniform index in [i, n)),
// and the position is set to the last index. Each call returns the name at the position and moves it
// down by one, wrapping below 0 to the last index. So the group deals one shuffled order from its end
// and then repeats exactly that order; only Init (which empties the list) draws a new one.
std::string SegmentGroup::GetNextSegmentName() {
    if (segmentNames.empty()) {  // the level data keeps every group in use filled; this one is not
        engine::Log::error("No segment names at path: {}", path);
        return {};
    }
    if (segmentNamesShuffled_.empty()) {
        segmentNamesShuffled_ = segmentNames;
        Extensions::Shuffle(segmentNamesShuffled_);
        currentSegmentIndex_ = static_cast<int>(segmentNamesShuffled_.size()) - 1;
    }
    std::string name = segmentNamesShuffled_[static_cast<std::size_t>(currentSegmentIndex_)];
    if (--currentSegmentIndex_ < 0) {
        currentSegmentIndex_ = static_cast<int>(segmentNamesShuffled_.size()) - 1;
    }
    return name;
}

SegmentTemplate SegmentGroup::LoadSegment(const std::string& segmentName) {
    if (segmentName.empty()) {
        return nullptr;
    }
    LevelController* level = LevelController::Instance();
    engine::ContentLibrary& library = level != nullptr ? level->Library() : engine::ContentLibrary::global();
    try {
        return library.loadTemplate(segmentName);
    } catch (const engine::LoadError& e) {
        engine::Log::error("Segment {} cannot be loaded: {}", segmentName, e.what());
        return nullptr;
    }
}

engine::Routine SegmentGroup::PreloadRoutine() {
    const std::string name = GetNextSegmentName();
    LevelController* level = LevelController::Instance();
    const std::shared_ptr<engine::ContentLibrary::Request> request = level->Library().loadTemplateAsync(name);
    while (!request->isDone()) {
        co_await engine::WaitFrame{};
    }
    preloadedSegment_ = request->asTemplate();
    if (preloadedSegment_ == nullptr) {
        engine::Log::warning("Preloaded segment is null: {} at path: {}", name, path);
    } else if (LevelController* host = LevelController::Instance()) {
        host->CreatePools(*preloadedSegment_);
    }
    preloadHandle_ = {};
    preloadFinished_ = true;
}

void SegmentGroup::stopPreload() {
    if (preloadHandle_.valid()) {
        if (LevelController* level = LevelController::Instance()) {
            level->stopRoutine(preloadHandle_);
        }
        preloadHandle_ = {};
    }
}

void SegmentGroup::checkNames(const SegmentGroup& group, engine::ContentReader& reader, bool inUse) {
    const auto step = reader.at("segmentNames");
    if (inUse && group.segmentNames.empty()) {
        reader.fail("a segment group needs at least one template name");
    }
    for (std::size_t i = 0; i < group.segmentNames.size(); ++i) {
        const auto at = reader.at(i);
        if (reader.library() != nullptr && !reader.library()->hasResource(group.segmentNames[i])) {
            reader.fail("no segment template '" + group.segmentNames[i] + "'");
        }
    }
}

void SegmentGroup::registerType(engine::TypeRegistry& types) {
    types.structure<SegmentGroup>("SegmentGroup")
        .field("path", &SegmentGroup::path)
        .field("segmentNames", &SegmentGroup::segmentNames);
}

}  // namespace game
