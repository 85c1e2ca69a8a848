/*
 * Holds the display settings in one record shared by the whole process, which the static getters
 * read and the setters overwrite. Setters store what they are given, except that sample counts and
 * sizes are first raised to their minimum. There is no locking, so calls must stay on one thread.
 */
#include "engine/Screen.h"

namespace engine {

namespace {

struct Settings {
    Screen::Orientation orientation = Screen::Orientation::AutoRotation;
    bool landscapeLeft = true;
    bool landscapeRight = true;
    int sleepTimeout = Screen::SYSTEM_SETTING;
    int antiAliasing = 0;
    int width = 1080;
    int height = 1920;
};

// Built on the first call, so it is ready even for code running during static initialisation.
Settings& settings() {
    static Settings value;
    return value;
}

}  // namespace

Screen::Orientation Screen::orientation() {
    return settings().orientation;
}

void Screen::setOrientation(Orientation orientation) {
    settings().orientation = orientation;
}

bool Screen::autorotateToLandscapeLeft() {
    return settings().landscapeLeft;
}

void Screen::setAutorotateToLandscapeLeft(bool allowed) {
    settings().landscapeLeft = allowed;
}

bool Screen::autorotateToLandscapeRight() {
    return settings().landscapeRight;
}

void Screen::setAutorotateToLandscapeRight(bool allowed) {
    settings().landscapeRight = allowed;
}

int Screen::sleepTimeout() {
    return settings().sleepTimeout;
}

void Screen::setSleepTimeout(int timeout) {
    settings().sleepTimeout = timeout;
}

int Screen::antiAliasing() {
    return settings().antiAliasing;
}

void Screen::setAntiAliasing(int samples) {
    // Only negatives change: -4 becomes 0, while 1 stays 1.
    settings().antiAliasing = samples > 0 ? samples : 0;
}

void Screen::reset() {
    // The size returns to 1080 by 1920 too.
    settings() = Settings{};
}

int Screen::width() {
    return settings().width;
}

int Screen::height() {
    return settings().height;
}

void Screen::setSize(int width, int height) {
    // setSize(0, 720) stores 1 by 720.
    settings().width = width < 1 ? 1 : width;
    settings().height = height < 1 ? 1 : height;
}

}  // namespace engine
