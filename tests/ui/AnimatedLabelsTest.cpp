// The small widgets the screens put on their labels and images: the number count with its scale pulse on
// game time, the wall-clock countdown, the flashing image, the fading world text, the palette-tinted
// popup background and the term accessors.

#include "engine/UiFixture.h"

#include "engine/ContentAssets.h"
#include "engine/Label.h"
#include "engine/Terms.h"
#include "engine/Time.h"
#include "engine/WallClock.h"
#include "run/EventsController.h"
#include "run/InterpolationCurve.h"
#include "ui/ImageFlasher.h"
#include "ui/PopupBackgroundColorSetter.h"
#include "ui/RectTransformExtensions.h"
#include "ui/RichTextFader.h"
#include "ui/ScriptLocalization.h"
#include "ui/UINumberAnimator.h"
#include "ui/UITimeCounterAnimator.h"
#include "world/Background.h"

#include <chrono>
#include <memory>

namespace {

using engine::GameObject;
using namespace std::chrono_literals;

// The tests build their widgets under one canvas and drive them by hand: the driver steps frames,
// engine::Time scales game time, and engine::WallClock is pinned to chosen moments. The last two
// are static, so the destructor puts them back; it runs even when a failed ASSERT has left the
// test body early, and without it a stopped clock would leak into the next test.
class AnimatedLabelsTest : public testing_support::UiFixture {
protected:
    AnimatedLabelsTest() { root = &canvas("Canvas"); }
    ~AnimatedLabelsTest() override {
        engine::Time::setTimeScale(1.0f);
        engine::WallClock::setFixed(std::nullopt);
    }

    // A number label made while its object is inactive, so that its creation sees the fields.
    game::UINumberAnimator& numberLabel(int defaultAmount, const std::string& format = "{0}") {
        GameObject& object = GameObject::create("Number");
        object.transform().setParent(&root->transform(), false);
        object.setActive(false);
        object.addComponent<engine::RectTransform>().setSizeDelta({200, 40});
        // The member is replaced at every call, so labelScale() and the text checks look at the
        // number made last.
        label = &object.addComponent<engine::Label>();
        auto& animator = object.addComponent<game::UINumberAnimator>();
        animator.defaultAmount = defaultAmount;
        animator.textFormat = format;
        animator.text = testing_support::refTo(*label);
        auto curve = std::make_shared<game::SimpleAnimationCurve>();
        // Linear from 1.4 down to 1.0: a scale above 1 means the pulse is running, and exactly 1
        // means it has ended at the normal size.
        curve->animationCurve = engine::Curve::linear(0.0f, 1.4f, 1.0f, 1.0f);
        animator.simpleAnimationCurve = curve;
        object.setActive(true);
        return animator;
    }
    [[nodiscard]] float labelScale() const { return label->transform().localScale().x; }

    engine::Canvas* root = nullptr;
    engine::Label* label = nullptr;
};

TEST_F(AnimatedLabelsTest, ANumberCountsToItsTargetOverHalfASecondOfGameTimeWithAScalePulse) {
    game::UINumberAnimator& number = numberLabel(100, "{0:N0}");
    EXPECT_EQ(label->text(), "100");
    number.SetAmount(150);
    EXPECT_EQ(number.GetAmount(), 150);
    // Every frame moves by the count's progress of the distance still to go: slow first, then faster.
    std::vector<int> shown{number.currentAmount()};
    // The cap of 60 entries, about twice the expected number, makes a count that does not end fail
    // the size check below instead of looping forever.
    while (number.isCounting() && shown.size() < 60) {
        driver.step();
        shown.push_back(number.currentAmount());
        if (shown.size() == 15) {
            EXPECT_GT(labelScale(), 1.0f);  // pulsing
            EXPECT_EQ(label->text(), std::to_string(number.currentAmount()));
        }
    }
    EXPECT_LT(shown.front() - 100, 3);
    EXPECT_LT(shown[1] - shown[0], shown[4] - shown[3]);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_LT(shown[8], 150);
    // Half a second at 60 frames a second, ending in the first frame after it.
    EXPECT_GE(shown.size(), 30u);
    EXPECT_LE(shown.size(), 33u);
    EXPECT_EQ(number.currentAmount(), 150);
    EXPECT_EQ(label->text(), "150");
    EXPECT_FLOAT_EQ(labelScale(), 1.0f);

    // The amount it already shows still counts, with its pulse.
    number.SetAmount(150);
    // Five frames are about 0.08 seconds, well inside the count; the 0.5 seconds after them carry
    // it past its end.
    driver.step(5);
    EXPECT_TRUE(number.isCounting());
    EXPECT_GT(labelScale(), 1.0f);
    driver.runFor(0.5);
    EXPECT_FALSE(number.isCounting());

    // Grouped by the shared number format.
    number.Init(1500);
    EXPECT_EQ(label->text(), "1,500");
    EXPECT_FALSE(number.isCounting());
}

TEST_F(AnimatedLabelsTest, ACountAskedForDuringACountHeadsForTheRightAmount) {
    struct Case {
        const char* name;
        bool byDifference;  // AddAmount(50) or SetAmount(target)
        int second;
        int expected;
    };
    // AddAmount adds to the target, not to the amount on show: with the count at, say, 110 on its
    // way to 150, adding 50 gives 200 and not 160. SetAmount drops the old target; 90 lies below
    // the start, so that count has to turn round and go down.
    for (const Case& c : {Case{"by difference", true, 50, 200}, Case{"by target", false, 120, 120},
                          Case{"by target below", false, 90, 90}}) {
        SCOPED_TRACE(c.name);
        game::UINumberAnimator& number = numberLabel(100);
        number.SetAmount(150);
        driver.runFor(0.1);
        const int midway = number.currentAmount();
        // Both bounds are needed for the case to mean anything: at 100 the first count has not
        // moved, at 150 it is over.
        ASSERT_GT(midway, 100);
        ASSERT_LT(midway, 150);
        if (c.byDifference) {
            number.AddAmount(c.second);
        } else {
            number.SetAmount(c.second);
        }
        // GetAmount() gives the target as soon as it is set, while currentAmount() is what the
        // count has reached.
        EXPECT_EQ(number.GetAmount(), c.expected);
        driver.runFor(0.6);
        EXPECT_EQ(number.currentAmount(), c.expected);
        EXPECT_EQ(label->text(), std::to_string(c.expected));
        // The label member still points into the destroyed object until numberLabel() sets it
        // again in the next round, so nothing may read it in between.
        GameObject::destroy(number.gameObject());
        driver.step();
    }
}

TEST_F(AnimatedLabelsTest, AnInactiveOrDisabledOrFrozenCountKeepsItsTarget) {
    game::UINumberAnimator& number = numberLabel(0);
    EXPECT_EQ(label->text(), "0");

    // Inactive: shown at once.
    number.gameObject().setActive(false);
    number.SetAmount(150);
    EXPECT_EQ(number.currentAmount(), 150);
    EXPECT_EQ(label->text(), "150");
    number.gameObject().setActive(true);

    // The game's time stopped: the count stands still.
    engine::Time::setTimeScale(0.0f);
    driver.step();
    number.SetAmount(300);
    const int frozen = number.currentAmount();
    // Twice the length of a count, so a count on real time would have ended at 300.
    driver.runFor(1.0);
    EXPECT_EQ(number.currentAmount(), frozen);
    EXPECT_TRUE(number.isCounting());
    engine::Time::setTimeScale(1.0f);
    // 0.3 of the 0.5 seconds: the count has moved but is still running when the number is disabled
    // below.
    driver.runFor(0.3);
    EXPECT_GT(number.currentAmount(), frozen);

    // Disabled halfway: the target becomes its amount, at its normal size.
    number.setEnabled(false);
    EXPECT_FALSE(number.isCounting());
    EXPECT_EQ(number.currentAmount(), 300);
    EXPECT_EQ(number.GetAmount(), 300);
    EXPECT_FLOAT_EQ(labelScale(), 1.0f);
    driver.runFor(0.5);
    EXPECT_EQ(number.currentAmount(), 300);
}

TEST_F(AnimatedLabelsTest, ACountdownShowsMinutesAndSecondsAndHoursFromAnHourOnAndFinishesOnce) {
    struct Case {
        std::chrono::milliseconds span;
        const char* text;
    };
    // Parts of a second are cut off, so 999 ms reads 00:00; a negative span is shown as zero;
    // hours are not folded into days, so 25h + 1min gives 25:01:00.
    for (const Case& c :
         {Case{65s, "01:05"}, Case{59min + 59s, "59:59"}, Case{1h, "1:00:00"}, Case{1h + 5s, "1:00:05"},
          Case{25h + 1min, "25:01:00"}, Case{-3s, "00:00"}, Case{999ms, "00:00"}}) {
        std::string out;
        game::UITimeCounterAnimator::FormatSpan(c.span, out);
        EXPECT_EQ(out, c.text) << c.span.count() << " ms";
    }

    // With the clock pinned, time passes for the counter only when the test moves it, however many
    // frames are stepped.
    engine::WallClock::setFixed(engine::WallClock::TimePoint{} + 1000h);
    GameObject& object = GameObject::create("Counter");
    object.transform().setParent(&root->transform(), false);
    auto& text = object.addComponent<engine::Label>();
    auto& counter = object.addComponent<game::UITimeCounterAnimator>();
    counter.targetText = testing_support::refTo(text);
    struct Finishes {
        void finished() { ++count; }
        int count = 0;
    } finishes;
    counter.OnFinishEvent.add(&finishes, &Finishes::finished);

    // The end is fixed here, at 1000h + 1h + 5s on the pinned clock, and not by StartCountdown():
    // started 10 seconds later, the counter shows 1:00:05 less 10 seconds, 59:55.
    counter.SetTimeValue(1h + 5s);
    EXPECT_EQ(text.text(), "1:00:05");
    // Not running until started.
    engine::WallClock::setFixed(engine::WallClock::TimePoint{} + 1000h + 10s);
    driver.step();
    EXPECT_EQ(text.text(), "1:00:05");
    counter.StartCountdown();
    EXPECT_TRUE(counter.IsRunning());
    driver.step();
    EXPECT_EQ(text.text(), "59:55");
    engine::WallClock::setFixed(engine::WallClock::TimePoint{} + 1001h + 4s);
    driver.step();
    EXPECT_EQ(text.text(), "00:01");
    EXPECT_EQ(finishes.count, 0);
    engine::WallClock::setFixed(engine::WallClock::TimePoint{} + 1001h + 7s);
    driver.step(5);
    EXPECT_EQ(finishes.count, 1);
    EXPECT_FALSE(counter.IsRunning());
    EXPECT_EQ(text.text(), "00:00");

    // Stopped and started again, it runs from where it was told.
    counter.SetTimeValue(10s);
    counter.StartCountdown();
    counter.StopCountdown();
    // The new end is 1001h + 17s, ten seconds after the clock's 1001h + 7s. Moving 3 seconds past
    // it shows that a stopped counter neither redraws nor fires.
    engine::WallClock::setFixed(engine::WallClock::TimePoint{} + 1001h + 20s);
    driver.step();
    EXPECT_EQ(text.text(), "00:10");
    EXPECT_EQ(finishes.count, 1);
    // finishes is a local and is gone before the fixture tears down the counter, so it must be
    // taken off the event first.
    counter.OnFinishEvent.remove(&finishes, &Finishes::finished);
}

TEST_F(AnimatedLabelsTest, AFlashingImageFlashesOnRealTimeAndHidesAtItsNextDarkPoint) {
    GameObject& object = GameObject::create("Flash");
    object.transform().setParent(&root->transform(), false);
    object.setActive(false);
    object.addComponent<engine::RectTransform>().setSizeDelta({20, 20});
    auto& image = object.addComponent<engine::CanvasImage>();
    auto& flasher = object.addComponent<game::ImageFlasher>();
    flasher.flashDuration = 0.5f;
    object.setActive(true);
    EXPECT_FLOAT_EQ(image.colour().a, 0.0f);

    // The game paused: the flash goes on.
    engine::Time::setTimeScale(0.0f);
    // flashDuration is the time from dark to full, so a whole cycle takes 1 second: 0.25 is
    // halfway up, 0.75 halfway down, 1.25 halfway up again.
    driver.runFor(0.25);
    EXPECT_NEAR(image.colour().a, 0.5f, 0.05f);
    driver.runFor(0.5);  // past the top, on the way down
    EXPECT_NEAR(image.colour().a, 0.5f, 0.05f);
    driver.runFor(0.5);  // rising again
    EXPECT_NEAR(image.colour().a, 0.5f, 0.05f);

    // Asked to hide while rising: it goes on to the top and down, and hides once dark.
    flasher.SetDisableWhenInvisible(true);
    // From 1.25 to 1.75 seconds the flash passes its top at 1.5 and is halfway down; the dark
    // point at 2.0 falls inside the next half second, and there the object goes inactive.
    driver.runFor(0.5);
    EXPECT_TRUE(object.activeSelf());
    EXPECT_GT(image.colour().a, 0.3f);
    driver.runFor(0.5);
    EXPECT_FALSE(object.activeSelf());

    // Shown again, it flashes from dark and forgets the request.
    object.setActive(true);
    EXPECT_FALSE(flasher.DisableWhenInvisible());
    EXPECT_FLOAT_EQ(image.colour().a, 0.0f);
    // 1.1 seconds cross the dark point at 1.0, where a request left over would have hidden the
    // object.
    driver.runFor(1.1);
    EXPECT_TRUE(object.activeSelf());
}

TEST_F(AnimatedLabelsTest, TheWorldTextFadesOutWhenTheRunEndsAndShowsAgainWhenPlayBegins) {
    GameObject& object = GameObject::create("Sign");
    auto& text = object.addComponent<engine::Label>();
    object.addComponent<game::RichTextFader>();
    game::EventsController::TriggerOnGameStateUpdated(game::GameState::Gameplay, game::GameState::GameOver);
    driver.runFor(1.0);
    EXPECT_GT(text.color().a, 0.0f);
    EXPECT_LT(text.color().a, 1.0f);
    driver.runFor(1.1);
    EXPECT_FLOAT_EQ(text.color().a, 0.0f);
    // Leaving GameOver is not enough to bring the text back; entering Gameplay is what does it.
    game::EventsController::TriggerOnGameStateUpdated(game::GameState::GameOver,
                                                      game::GameState::AutoScrolling);
    driver.step(2);
    EXPECT_FLOAT_EQ(text.color().a, 0.0f);
    game::EventsController::TriggerOnGameStateUpdated(game::GameState::AutoScrolling,
                                                      game::GameState::Gameplay);
    driver.step(2);
    EXPECT_FLOAT_EQ(text.color().a, 1.0f);
}

TEST_F(AnimatedLabelsTest, APopupBackgroundIsItsOwnColourTimesThePalettesGridEnergyColour) {
    auto palette = std::make_shared<engine::Palette>();
    palette->colours["playerGridEnergyColor"] = engine::Colour{0.2f, 0.4f, 0.6f, 1.0f};
    GameObject& backgroundObject = GameObject::create("Background");
    backgroundObject.setActive(false);
    backgroundObject.addComponent<game::Background>().campaignColorSets = {palette};
    // The background goes live before the popup, as the setter tints its image while the popup
    // turns active, with no frame in between.
    backgroundObject.setActive(true);

    GameObject& popup = GameObject::create("Popup");
    popup.setActive(false);
    auto& image = popup.addComponent<engine::CanvasImage>();
    auto& setter = popup.addComponent<game::PopupBackgroundColorSetter>();
    // White passes the palette's colour through unchanged, 1.0 x 0.2 = 0.2 for red, and the alpha
    // comes out as 0.5 x 1.0 = 0.5.
    setter.ownColor = engine::Colour{1.0f, 1.0f, 1.0f, 0.5f};
    setter.backgroundImage = testing_support::refTo(image);
    popup.setActive(true);
    EXPECT_FLOAT_EQ(image.colour().r, 0.2f);
    EXPECT_FLOAT_EQ(image.colour().g, 0.4f);
    EXPECT_FLOAT_EQ(image.colour().b, 0.6f);
    EXPECT_FLOAT_EQ(image.colour().a, 0.5f);
}

TEST_F(AnimatedLabelsTest, TheTermAccessorsReadTheCurrentLanguageAndTheWidthIsTheSizeDeltas) {
    engine::Terms& terms = engine::Terms::global();
    terms.addTable("en", engine::Value(engine::Map{{"unlocked", "Unlocked"}}), "en.json");
    terms.addTable("de", engine::Value(engine::Map{{"unlocked", "Freigeschaltet"}}), "de.json");
    ASSERT_TRUE(terms.setLanguage("de"));
    EXPECT_EQ(game::ScriptLocalization::unlocked(), "Freigeschaltet");
    EXPECT_EQ(game::ScriptLocalization::arcade_best_score(), "arcade_best_score");  // in no table
    ASSERT_TRUE(terms.setLanguage("en"));
    // The same accessor gives a new string after the switch, so it follows the language at each
    // call; a term without an entry comes back as its own key.
    EXPECT_EQ(game::ScriptLocalization::unlocked(), "Unlocked");

    GameObject& object = GameObject::create("Page");
    object.transform().setParent(&root->transform(), false);
    auto& rect = object.addComponent<engine::RectTransform>();
    rect.setSizeDelta({320, 80});
    EXPECT_FLOAT_EQ(game::RectTransformExtensions::GetWidth(rect), 320.0f);
}

}  // namespace
