#pragma once
// UITimeCounterAnimator: a countdown label to a moment on the wall clock (the lives refill, the power-up
// rewards), written as minutes and seconds ("04:59"); a span of an hour or more also shows its hours
// ("1:00:05"), and a span that has passed reads "00:00". It runs from StartCountdown until it reaches zero,
// then fires OnFinishEvent once and stops.
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/WallClock.h"
#include "run/Event.h"

#include <chrono>
#include <string>

namespace engine {
class Label;
class TypeRegistry;
}  // namespace engine

namespace game {

class UITimeCounterAnimator : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    using TimeSpan = std::chrono::milliseconds;
    using OnFinish = Event<>;

    static constexpr const char* TEXT_FORMAT = "{0:mm\\:ss}";

    /* CONTENT */
    engine::ComponentRef<engine::Label> targetText;

    [[nodiscard]] engine::Label* TargetText() const;
    OnFinish OnFinishEvent;
    [[nodiscard]] bool IsRunning() const { return isRunning_; }

    // The countdown ends span from now; the label shows span. It runs only after StartCountdown.
    void SetTimeValue(TimeSpan span);
    template <class Rep, class Period>
    void SetTimeValue(std::chrono::duration<Rep, Period> span) {
        SetTimeValue(std::chrono::round<TimeSpan>(span));
    }
    void StartCountdown() { isRunning_ = true; }
    void StopCountdown() { isRunning_ = false; }
    // Forgets the moment and stops.
    void Reset();
    [[nodiscard]] const std::string& shownText() const { return written_; }

    // "mm:ss", or "h:mm:ss" from an hour on; a negative span reads "00:00".
    static void FormatSpan(TimeSpan span, std::string& out);

    void update() override;

private:
    void show(TimeSpan span);

    bool isRunning_ = false;
    engine::WallClock::TimePoint targetGlobalTime_ = engine::WallClock::TimePoint::min();
    std::string written_;
};

}  // namespace game
