/*
 * Follows one stroke from press to release and reports it if it passes as a swipe. update() polls
 * the touches, then the mouse, and calls begin() and end(); end() judges the stroke against the
 * start position and time that begin() stored.
 */
#include "engine/SwipeDetector.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

#include <SDL_mouse.h>

#include <cmath>

namespace engine {

void SwipeDetector::registerType(TypeRegistry& types) {
    types.component<SwipeDetector>("SwipeDetector")
        .field("minDistance", &SwipeDetector::minDistance)
        .field("maxSeconds", &SwipeDetector::maxSeconds)
        .field("minSlope", &SwipeDetector::minSlope);
}

void SwipeDetector::begin(glm::vec2 at, std::int64_t finger) {
    tracking_ = true;
    finger_ = finger;
    start_ = at;
    startTime_ = Time::unscaledTime();
}

void SwipeDetector::end(glm::vec2 at) {
    tracking_ = false;
    const glm::vec2 travel = at - start_;
    const float width = static_cast<float>(Screen::width() > 0 ? Screen::width() : 1);
    const bool quick = Time::unscaledTime() - startTime_ <= static_cast<double>(maxSeconds);
    // With the defaults and a screen width of 1000, a stroke must travel 120 sideways, and then at
    // most 80 vertically.
    const bool far = std::abs(travel.x) >= minDistance * width;
    const bool sideways = std::abs(travel.x) >= minSlope * std::abs(travel.y);
    if (quick && far && sideways && onSwipe) {
        onSwipe(travel.x > 0.0f ? 1.0f : -1.0f);
    }
}

void SwipeDetector::update() {
    const Input& input = gameObject().engine().input();
    for (const Touch& touch : input.touches()) {
        if (!tracking_ && touch.phase == Touch::Phase::Began) {
            begin(touch.position, touch.fingerId);
        } else if (tracking_ && touch.fingerId == finger_ && touch.phase == Touch::Phase::Ended) {
            end(touch.position);
        }
    }
    // Read after the touches, so a finger that has just begun a stroke keeps the mouse button from
    // starting another.
    if (!tracking_ && input.mouseButtonPressed(SDL_BUTTON_LEFT)) {
        begin(input.mousePosition(), -1);
    } else if (tracking_ && finger_ == -1 && !input.mouseButtonHeld(SDL_BUTTON_LEFT)) {
        end(input.mousePosition());
    }
}

}  // namespace engine
