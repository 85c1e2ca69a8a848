#pragma once
// Critically damped smoothing toward a target: carries its velocity from call to call and never
// overshoots. The camera follows with it and pick-ups fly into the ship with it (no speed cap); the
// vector form can cap the speed (the mini-game's enemies glide at most maxSpeed units a second).

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <limits>

namespace game {

inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = dt > 0.0f ? (output - target) / dt : 0.0f;
    }
    return output;
}

// The same along the line to the target (one overshoot check for the whole vector). With a finite
// maxSpeed the distance it closes is that of at most maxSpeed x smoothTime, so it never moves faster.
inline glm::vec3 smoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                            float dt, float maxSpeed = std::numeric_limits<float>::infinity()) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 goal = target;
    glm::vec3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    if (const float length = glm::length(change); length > maxChange) {
        change *= maxChange / length;
    }
    target = current - change;
    const glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = target + (change + temp) * decay;
    if (glm::dot(goal - current, output - goal) > 0.0f) {
        output = goal;
        velocity = dt > 0.0f ? (output - goal) / dt : glm::vec3(0.0f);
    }
    return output;
}

}  // namespace game
