#pragma once
// ManyInOneSubSegmentInformation: how far a composite has come through the instances of one sub-segment
// template. The composite runs each template's per-obstacle interpolation across all its instances as if
// they were one long segment: an instance starts at the obstacles its earlier instances made, and counts
// the instances still to come at the template's average obstacle count.

namespace game {

class ManyInOneSubSegmentInformation {
public:
    ManyInOneSubSegmentInformation(int subSegmentInstancesCount, int minObstaclesCount, int maxObstaclesCount)
        : subSegmentInstancesLeftCount(subSegmentInstancesCount - 1),
          averageObstaclesCount((minObstaclesCount + maxObstaclesCount) / 2),
          expectedFutureObstaclesToInstantiateCount((subSegmentInstancesCount - 1) * averageObstaclesCount) {}

    [[nodiscard]] int GetObstacleIndexOffset() const { return previouslyInstantiatedObstaclesCount; }
    [[nodiscard]] int GetObstaclesCountOffset() const {
        return previouslyInstantiatedObstaclesCount + expectedFutureObstaclesToInstantiateCount;
    }
    // One more instance has been built with this many obstacles.
    void UpdateSubSegmentInformation(int instantiatedObstaclesCount) {
        --subSegmentInstancesLeftCount;
        previouslyInstantiatedObstaclesCount += instantiatedObstaclesCount;
        expectedFutureObstaclesToInstantiateCount = subSegmentInstancesLeftCount * averageObstaclesCount;
    }

    int subSegmentInstancesLeftCount = 0;
    int averageObstaclesCount = 0;
    int previouslyInstantiatedObstaclesCount = 0;
    int expectedFutureObstaclesToInstantiateCount = 0;
};

}  // namespace game
