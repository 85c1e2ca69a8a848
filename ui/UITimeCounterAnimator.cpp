/*
 * Keeps the moment the countdown ends, not the time left: SetTimeValue adds the span to the wall
 * clock's now, and update subtracts now from that moment. Slow or skipped frames therefore add no
 * drift. Both go through show, which keeps the text in written_ even when there is no label.
 */
#include "ui/UITimeCounterAnimator.h"

#include "engine/Label.h"
#include "engine/TypeRegistry.h"

#include <array>
#include <cstdio>

namespace game {

engine::Label* UITimeCounterAnimator::TargetText() const {
    return targetText.get();
}

void UITimeCounterAnimator::FormatSpan(TimeSpan span, std::string& out) {
    // Part seconds are cut off, not rounded: 4999 ms reads "00:04", and the last 999 ms read
    // "00:00" while the countdown still runs.
    const long long totalSeconds = span.count() <= 0 ? 0 : span.count() / 1000;
    const long long hours = totalSeconds / 3600;
    const int minutes = static_cast<int>((totalSeconds / 60) % 60);
    const int seconds = static_cast<int>(totalSeconds % 60);
    std::array<char, 32> buffer{};
    const int n = hours > 0
                      ? std::snprintf(buffer.data(), buffer.size(), "%lld:%02d:%02d", hours, minutes, seconds)
                      : std::snprintf(buffer.data(), buffer.size(), "%02d:%02d", minutes, seconds);
    // snprintf returns a negative number on failure, which leaves the text empty.
    out.assign(buffer.data(), static_cast<std::size_t>(std::max(n, 0)));
}

void UITimeCounterAnimator::show(TimeSpan span) {
    FormatSpan(span, written_);
    if (engine::Label* label = targetText.get()) {
        label->setText(written_);
    }
}

void UITimeCounterAnimator::SetTimeValue(TimeSpan span) {
    targetGlobalTime_ = engine::WallClock::now() + span;
    show(span);
}

void UITimeCounterAnimator::Reset() {
    targetGlobalTime_ = engine::WallClock::TimePoint::min();
    isRunning_ = false;
}

void UITimeCounterAnimator::update() {
    if (!isRunning_) {
        return;
    }
    const TimeSpan remaining =
        std::chrono::duration_cast<TimeSpan>(targetGlobalTime_ - engine::WallClock::now());
    if (remaining.count() <= 0) {
        OnFinishEvent.fire();
        Reset();
    }
    show(remaining);
}

void UITimeCounterAnimator::registerType(engine::TypeRegistry& types) {
    types.component<UITimeCounterAnimator>("UITimeCounterAnimator")
        .field("targetText", &UITimeCounterAnimator::targetText);
}

}  // namespace game
