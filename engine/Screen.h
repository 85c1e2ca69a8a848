#pragma once
// Screen: the display settings a program asks of the device: orientation, automatic rotation, how soon
// the screen may dim and sleep, and the anti-aliasing samples of the drawing. The desktop window keeps its
// own shape; the settings are held for the device drivers that apply them. Main thread only.

namespace engine {

class Screen {
public:
    enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

    // sleepTimeout values other than a number of seconds.
    static constexpr int NEVER_SLEEP = -1;
    static constexpr int SYSTEM_SETTING = -2;

    static Orientation orientation();
    static void setOrientation(Orientation orientation);
    // Which landscape orientations automatic rotation may turn to.
    static bool autorotateToLandscapeLeft();
    static void setAutorotateToLandscapeLeft(bool allowed);
    static bool autorotateToLandscapeRight();
    static void setAutorotateToLandscapeRight(bool allowed);
    // Seconds of idleness before the screen sleeps, NEVER_SLEEP or SYSTEM_SETTING (the start value).
    static int sleepTimeout();
    static void setSleepTimeout(int timeout);
    // Anti-aliasing samples per pixel asked for; 0 (the start value) or 1 for none, negatives taken as 0.
    static int antiAliasing();
    static void setAntiAliasing(int samples);
    // The drawn picture's size in pixels.
    static int width();
    static int height();
    // Sizes below 1 are taken as 1.
    static void setSize(int width, int height);

    // Back to the start values (tests).
    static void reset();
};

}  // namespace engine
