#pragma once
// SegmentCacheController: fills ahead, one object per frame, what a segment about to be spawned will need:
// idle copies of its obstacle visual in the pool and ready, inactive instances of its obstacle logic.
// Requests are served in the order they came; a request already met costs nothing. An obstacle its
// segment lets go of comes back here (ReleaseObstacle), reset to its template's state and with a new
// id, so that what held it in its last use lets go; kinds that cannot be reset are destroyed instead.
// Visuals come back through the pool. Segments of the kinds that can be reset come back the same way
// (ReleaseSegment) and serve the next GetSegmentInstance of their template; other kinds are destroyed.
//
// It also keeps one inactive prototype of each segment template it is asked about: the template's
// segment component read without spawning it (its pool sizes, its tuning for a collectable stretch).

#include "engine/Component.h"
#include "engine/RingQueue.h"
#include "engine/RoutineHandle.h"
#include "engine/Template.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace game {

class ObstacleBase;
class SegmentBase;

class SegmentCacheController : public engine::Component {
public:
    using TemplatePtr = std::shared_ptr<const engine::Template>;

    static void registerType(engine::TypeRegistry& types);
    // The controller, made on first use (a scene object "Segment Cache").
    static SegmentCacheController& Instance();
    [[nodiscard]] static SegmentCacheController* existing();

    void CacheObstacleGfxs(const TemplatePtr& obstacleGfxTemplate, int poolSize);
    void CacheObstacles(const TemplatePtr& obstacleTemplate, int poolSize);
    // The oldest ready instance, else a new copy at the origin. The caller parents and activates it.
    ObstacleBase& GetObstacleInstance(const TemplatePtr& obstacleTemplate);
    // Takes back an obstacle its segment is done with (its visual and pivot already gone): kept ready
    // for the next GetObstacleInstance of its template, or destroyed when it cannot be reused.
    static void ReleaseObstacle(ObstacleBase& obstacle);
    // Ready instances of a template (for tests and the benchmark).
    [[nodiscard]] int ReadyObstacleCount(const engine::Template& obstacleTemplate) const;

    // A ready segment of the template placed at position under parent and active, else a new copy
    // there. The caller calls Init.
    engine::GameObject& GetSegmentInstance(const TemplatePtr& segmentTemplate, glm::vec3 position,
                                           engine::Transform* parent);
    // Takes back a segment whose obstacles are all gone: kept for the next GetSegmentInstance of its
    // template, reset and with a new id, or destroyed when it cannot be reused.
    static void ReleaseSegment(SegmentBase& segment);
    [[nodiscard]] int ReadySegmentCount(const engine::Template& segmentTemplate) const;

    // The segment of a segment template as authored, from an inactive copy kept here (none when the
    // template has no segment component).
    SegmentBase* Prototype(const engine::Template& segmentTemplate);
    // Asks the template's segment for its pools (SegmentBase::CreatePools on the prototype).
    void CreatePools(const engine::Template& segmentTemplate);

    void awake() override;
    void onDestroy() override;

private:
    struct Request {
        TemplatePtr original;
        int size = 0;
    };
    engine::Routine FillGfxsRoutine();
    engine::Routine FillObstaclesRoutine();
    engine::Transform& holder(bool prototypes);
    // A released obstacle or segment made ready for its next use, under the inactive holder at a pose.
    void park(engine::Component& released, glm::vec3 position, glm::quat rotation, glm::vec3 scale);

    static inline SegmentCacheController* instance_ = nullptr;
    std::optional<engine::RoutineHandle> gfxRoutine_;
    engine::RingQueue<Request> gfxRequests_;
    std::optional<engine::RoutineHandle> obstacleRoutine_;
    engine::RingQueue<Request> obstacleRequests_;
    std::unordered_map<std::string, engine::RingQueue<ObstacleBase*>> readyObstacles_;
    std::unordered_map<std::string, engine::RingQueue<SegmentBase*>> readySegments_;
    std::unordered_map<std::string, SegmentBase*> prototypes_;
    engine::Transform* obstacleHolder_ = nullptr;
    engine::Transform* prototypeHolder_ = nullptr;
};

}  // namespace game
