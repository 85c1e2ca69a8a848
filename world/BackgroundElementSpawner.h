#pragma once
// BackgroundElementSpawner: the scene's source of free-standing background elements. It fills the view at
// its first frame, then, whenever the last element's top has come into the view, spawns one more above
// the view (at most one a frame), a random gap higher. Elements come from collections: a collection is
// never drawn more than collectionRepeatThreshold times in a row, and inside one a template comes again
// only after elementRepeatThreshold others were drawn. Elements are pooled and put themselves away below
// the view.

#include "engine/Component.h"
#include "engine/RingQueue.h"
#include "engine/Template.h"
#include "engine/WeakHandle.h"
#include "world/BackgroundElement.h"

#include <memory>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

struct BackgroundScrollingElementsCollection {
    // Templates whose root carries a BackgroundScrollingStandaloneElement.
    std::vector<std::shared_ptr<const engine::Template>> elementTemplates;
    int elementRepeatThreshold = 1;

    [[nodiscard]] const std::vector<std::shared_ptr<const engine::Template>>& ElementTemplates() const {
        return elementTemplates;
    }
    // Clamps the threshold to 0 .. templates - 1 and empties the held-back queue.
    void RuntimeInit();
    // A random template among those not held back; it is held back for the next threshold draws.
    std::shared_ptr<const engine::Template> GetRandomElement();

    // The held-back templates, oldest first.
    engine::RingQueue<std::shared_ptr<const engine::Template>> excludedElements;
};

class BackgroundElementSpawner : public engine::Component {
public:
    float minDistanceBetweenElements = 15.0f;
    float maxDistanceBetweenElements = 30.0f;
    float collectionRepeatThreshold = 2.0f;
    bool spawnElementsInsideScreen = true;
    std::vector<BackgroundScrollingElementsCollection> backgroundScrollingElementsCollections;

    static BackgroundElementSpawner* Instance() { return instance_; }

    void SpawnElementsInsideScreen();
    // A random element whose graphic's bottom lies the pending gap above relativePositionY.
    BackgroundScrollingStandaloneElement* SpawnRandomElement(float relativePositionY);
    BackgroundScrollingElementsCollection& GetRandomElementsCollection();
    // The camera position event's listener.
    void UpdateTilesCount(bool hasCameraPositionChanged);

    [[nodiscard]] BackgroundScrollingStandaloneElement* lastSpawnedElement() const {
        return lastSpawnedElement_.get();
    }
    [[nodiscard]] bool tilesHaveSelfScrollSpeed() const { return tilesHaveSelfScrollSpeed_; }
    [[nodiscard]] float distanceToNextSpawn() const { return distanceToNextSpawn_; }

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

private:
    static inline BackgroundElementSpawner* instance_ = nullptr;
    const BackgroundScrollingElementsCollection* lastElementsCollection_ = nullptr;
    int lastElementsCollectionSpawnCount_ = 0;
    float distanceToNextSpawn_ = 0.0f;
    engine::WeakComponent<BackgroundScrollingStandaloneElement> lastSpawnedElement_;
    bool tilesHaveSelfScrollSpeed_ = false;
};

}  // namespace game
