/*
 * Keeps decorative elements coming in above the view. Each spawn draws a collection, then a
 * template from it, takes an object from the pool and stacks it above a given height; both draws
 * limit repeats. The opening fill calls this in a loop, and afterwards each camera event adds at
 * most one element, once the last one spawned has come fully into view or is gone. The random gap
 * is drawn at the end of a spawn and used by the next, so spawns depend on their order.
 */
#include "world/BackgroundElementSpawner.h"

#include "engine/ContentReader.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/PoolManager.h"
#include "run/EventsController.h"

#include <algorithm>

namespace game {

/* COLLECTION */

void BackgroundScrollingElementsCollection::RuntimeInit() {
    // Anything held back goes back first, so a second initialisation loses no template.
    for (auto& held : excludedElements) {
        elementTemplates.push_back(std::move(held));
    }
    excludedElements.clear();
    const int count = static_cast<int>(elementTemplates.size());
    // Holding back at most count - 1 templates leaves one to draw: with three templates, a
    // threshold of 5 becomes 2. An empty list gives 0, not -1.
    elementRepeatThreshold = std::clamp(elementRepeatThreshold, 0, std::max(count - 1, 0));
}

// Moves the drawn template to a waiting queue, and the oldest one returns once the queue is longer
// than the threshold. With a threshold of 1, drawing A holds it back; drawing B next brings A
// back, so A can follow B but not itself. With 0 the template returns at once and may repeat.
std::shared_ptr<const engine::Template> BackgroundScrollingElementsCollection::GetRandomElement() {
    if (elementTemplates.empty()) {
        return nullptr;
    }
    const int i = engine::Random::game().range(0, static_cast<int>(elementTemplates.size()));
    const auto at = elementTemplates.begin() + i;
    // Copied before the erase, which makes the iterator invalid.
    std::shared_ptr<const engine::Template> chosen = *at;
    elementTemplates.erase(at);
    excludedElements.push_back(chosen);
    if (static_cast<int>(excludedElements.size()) > elementRepeatThreshold) {
        elementTemplates.push_back(std::move(excludedElements.front()));
        excludedElements.pop_front();
    }
    return chosen;
}

/* SPAWNER */

void BackgroundElementSpawner::awake() {
    instance_ = this;
    EventsController::OnCameraPositionUpdated.add(this, &BackgroundElementSpawner::UpdateTilesCount);
    for (auto& collection : backgroundScrollingElementsCollections) {
        collection.RuntimeInit();
        for (const auto& original : collection.elementTemplates) {
            if (original == nullptr) {
                continue;
            }
            // One copy of each template made now and put in the pool, read for its own motion: an element
            // that sinks by itself keeps the spawner spawning while the camera stands still.
            engine::GameObject& copy =
                PoolManager::Spawn(*original, original->root().position, original->root().rotation);
            if (const auto* element = copy.getComponent<BackgroundScrollingStandaloneElement>()) {
                // Once set it stays set, so one such template in any collection is enough. Only
                // the sign of the speed is read, not the direction: a negative speed sinks along
                // the default upward direction.
                tilesHaveSelfScrollSpeed_ = tilesHaveSelfScrollSpeed_ || element->SelfScrollSpeed() < 0.0f;
            }
            PoolManager::Despawn(copy);
        }
    }
}

void BackgroundElementSpawner::start() {
    if (spawnElementsInsideScreen) {
        SpawnElementsInsideScreen();
    } else {
        SpawnRandomElement(CameraView::Top());
    }
}

void BackgroundElementSpawner::onDestroy() {
    EventsController::OnCameraPositionUpdated.remove(this, &BackgroundElementSpawner::UpdateTilesCount);
    if (instance_ == this) {
        instance_ = nullptr;  // scenes are loaded again after the mini-game
    }
}

void BackgroundElementSpawner::SpawnElementsInsideScreen() {
    // Bounded, so elements of no height with no gap between them cannot hold the frame.
    constexpr int MAX_ELEMENTS = 64;
    float y = CameraView::Bottom() + engine::Random::game().range(0.0f, maxDistanceBetweenElements);
    for (int i = 0; i < MAX_ELEMENTS; ++i) {
        const BackgroundScrollingStandaloneElement* element = SpawnRandomElement(y);
        // Stops at the first element that reaches or passes the view's upper edge, as the space
        // below it is filled. It also stops when nothing could be spawned, since there is no
        // height to stack on.
        if (element == nullptr || !element->IsBelowScreenTop()) {
            return;
        }
        // The spawn adds its own random distance on top of this height. The gap between two
        // neighbours is therefore the maximum plus the new distance minus the previous one: with a
        // maximum of 3 and distances of 2 and then 1, it is 2.
        y += 2.0f * element->HalfHeight() + maxDistanceBetweenElements;
    }
}

// Returns nullptr when there is no collection, the drawn template is null or its object lacks the
// needed component; the last spawned element and the pending distance then stay unchanged.
BackgroundScrollingStandaloneElement* BackgroundElementSpawner::SpawnRandomElement(float relativePositionY) {
    if (backgroundScrollingElementsCollections.empty()) {
        return nullptr;
    }
    const std::shared_ptr<const engine::Template> original = GetRandomElementsCollection().GetRandomElement();
    if (original == nullptr) {
        return nullptr;
    }
    engine::GameObject& object =
        PoolManager::Spawn(*original, original->root().position, original->root().rotation);
    auto* element = object.getComponent<BackgroundScrollingStandaloneElement>();
    if (element == nullptr) {
        engine::Log::error("Background element template {} has no BackgroundScrollingStandaloneElement",
                           original->name());
        PoolManager::Despawn(object);
        return nullptr;
    }
    engine::Transform& placed = object.transform();
    // Both values are read before the change of parent, which rewrites them to keep the object's
    // place in the world. Afterwards the template's position is applied as an offset from the
    // spawner and its scale as a local scale under the new parent.
    const glm::vec3 p = placed.localPosition();
    const glm::vec3 s = placed.localScale();
    placed.setParent(&transform(), true);
    placed.setPosition(transform().position() + p);
    placed.setLocalScale(s);

    // Adding half the height puts the lower edge, not the centre, at the wanted place: with the
    // view's top at 10, a distance of 2 and a half height of 1.5, the centre is at 13.5 and the
    // lower edge at 12. This has to follow the parent and scale changes, as HalfHeight uses the
    // world scale.
    element->SetGfxInitialPositionY(distanceToNextSpawn_ + relativePositionY + element->HalfHeight());
    element->SetGfxInitialLocalPositionX(
        engine::Random::game().range(element->minOffsetPositionX, element->maxOffsetPositionX));
    lastSpawnedElement_ = element;
    // Drawn for the next spawn; this element was placed with the distance drawn before it.
    distanceToNextSpawn_ =
        engine::Random::game().range(minDistanceBetweenElements, maxDistanceBetweenElements);
    return element;
}

// Needs at least one collection, which SpawnRandomElement checks first. The last choice is
// remembered by address, so the list must not be changed while the spawner runs.
BackgroundScrollingElementsCollection& BackgroundElementSpawner::GetRandomElementsCollection() {
    auto& collections = backgroundScrollingElementsCollections;
    const int count = static_cast<int>(collections.size());
    while (true) {
        BackgroundScrollingElementsCollection& c =
            collections[static_cast<std::size_t>(engine::Random::game().range(0, count))];
        // With a single collection the repeat limit cannot be kept, and drawing again would never
        // end.
        if (count < 2) {
            return c;
        }
        if (&c != lastElementsCollection_) {
            lastElementsCollection_ = &c;
            lastElementsCollectionSpawnCount_ = 1;
            return c;
        }
        // The limit has been reached, so draw again until another collection comes up. A threshold
        // of 2 allows two in a row, and so does 1.5, because a count of 1 is still below it.
        if (static_cast<float>(lastElementsCollectionSpawnCount_) >= collectionRepeatThreshold) {
            continue;
        }
        ++lastElementsCollectionSpawnCount_;
        return c;
    }
}

void BackgroundElementSpawner::UpdateTilesCount(bool hasCameraPositionChanged) {
    // With the camera still and no element sinking by itself, no room can open above the last one.
    if (!hasCameraPositionChanged && !tilesHaveSelfScrollSpeed_) {
        return;
    }
    const BackgroundScrollingStandaloneElement* last = lastSpawnedElement_.get();
    // The last one gone (put away below the view) leaves room above as well.
    if (last == nullptr || !last->gameObject().activeInHierarchy() || last->IsBelowScreenTop()) {
        SpawnRandomElement(CameraView::Top());
    }
}

/* CONTENT */

void BackgroundElementSpawner::registerType(engine::TypeRegistry& types) {
    types.structure<BackgroundScrollingElementsCollection>("BackgroundScrollingElementsCollection")
        .field("elementTemplates", &BackgroundScrollingElementsCollection::elementTemplates)
        .field("elementRepeatThreshold", &BackgroundScrollingElementsCollection::elementRepeatThreshold)
        .check([](const BackgroundScrollingElementsCollection& collection, engine::ContentReader& reader) {
            const auto step = reader.at("elementTemplates");
            if (collection.elementTemplates.empty()) {
                reader.fail("a collection needs at least one template");
            }
            for (std::size_t i = 0; i < collection.elementTemplates.size(); ++i) {
                const auto& original = collection.elementTemplates[i];
                // Null templates and those not ready yet pass this check, so the tests in awake
                // and SpawnRandomElement still matter for them.
                if (original != nullptr && original->ready() &&
                    !templateRootHas(*original, {"BackgroundScrollingStandaloneElement"})) {
                    const auto entry = reader.at(i);
                    reader.fail("the template's root needs a BackgroundScrollingStandaloneElement");
                }
            }
        });
    types.component<BackgroundElementSpawner>("BackgroundElementSpawner")
        .field("minDistanceBetweenElements", &BackgroundElementSpawner::minDistanceBetweenElements)
        .field("maxDistanceBetweenElements", &BackgroundElementSpawner::maxDistanceBetweenElements)
        .field("collectionRepeatThreshold", &BackgroundElementSpawner::collectionRepeatThreshold)
        .field("spawnElementsInsideScreen", &BackgroundElementSpawner::spawnElementsInsideScreen)
        .field("backgroundScrollingElementsCollections",
               &BackgroundElementSpawner::backgroundScrollingElementsCollections);
}

}  // namespace game
