/*
 * Runs tweens and delayed calls on a headless engine and checks where they stand after a known
 * number of frames. A test starts them, steps the driver by tenths of a second and compares a
 * transform, a captured value or a counter with the figure worked out from the elapsed time.
 * Linear easing is set wherever a value part of the way is compared exactly, as it makes that
 * value the plain fraction of the way. The last tests do the same for calls that find their method
 * by the name it was registered under.
 */
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Invoke.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/epsilon.hpp>

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
namespace tween = engine::tween;

// Compares each component on its own; summed steps of 0.1f are not exact, so positions need this
// tolerance.
bool near(glm::vec3 a, glm::vec3 b, float epsilon = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, epsilon));
}

// A colour holder, as sprites and labels are.
class Tint final : public engine::Component {
public:
    engine::Colour colour() const { return colour_; }
    void setColour(engine::Colour colour) { colour_ = colour; }

private:
    engine::Colour colour_{1, 0, 0, 1};
};

// The members are built in this order and torn down in reverse: the driver refers to the engine,
// and the ship is created once both stand. The ship is held by reference only, so the fixture does
// not delete it.
class TweenTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::HeadlessDriver driver{engine, 0.1};  // ten frames a second: times are exact steps
    GameObject& ship = GameObject::create("Ship");
    engine::Transform& transform = ship.transform();
};

TEST_F(TweenTest, MoveStepsOnTheNextFramesAndCompletesOnce) {
    int completed = 0;
    tween::move(transform, {10, 0, 0}, 1.0f)->setEase(Ease::Linear).onComplete([&] { ++completed; });
    EXPECT_EQ(tween::activeCount(), 1u);
    driver.step();
    EXPECT_TRUE(near(transform.position(), {1, 0, 0}));
    driver.step(9);
    EXPECT_TRUE(near(transform.position(), {10, 0, 0}));
    EXPECT_EQ(completed, 1);
    // Frames beyond the end show that the callback does not fire again.
    driver.step(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tween::activeCount(), 0u);
}

TEST_F(TweenTest, RotateTakesTheShortWayAndRestartLoopsBeginAgain) {
    tween::rotate(transform, {0, 0, 90}, 1.0f)->setEase(Ease::Linear);
    driver.step(5);
    EXPECT_NEAR(transform.eulerAngles().z, 45.0f, 1e-2f);
    driver.step(5);
    EXPECT_NEAR(transform.eulerAngles().z, 90.0f, 1e-2f);
    tween::rotate(transform, {0, 0, -90}, 1.0f)->setEase(Ease::Linear);  // 180 degrees either way
    // The short way from 0 to 270 is 90 degrees backwards; the long way would stand at 135 after
    // half the time.
    tween::rotate(GameObject::create("Dial").transform(), {0, 0, 270}, 1.0f)->setEase(Ease::Linear);
    driver.step(5);
    EXPECT_NEAR(GameObject::find("Dial")->transform().eulerAngles().z, 315.0f, 1e-2f);  // -90 through -45

    // Starts at a value the tween cannot give, so a callback that never ran would fail the check.
    float value = -1;
    tween::value(0, 1, 1.0f, [&](float v) { value = v; })
        ->setEase(Ease::Linear)
        .setLoops(2, LoopType::Restart);
    driver.step(15);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
}

TEST_F(TweenTest, DelayYoyoLoopsAndEasing) {
    std::vector<float> seen;
    // The delay counts once, before the first loop: forwards from 0.5 to 1.5 s, backwards from 1.5
    // to 2.5 s. At 2.0 s the value is therefore 0.5 on its way down.
    tween::value(0, 1, 1.0f, [&](float v) { seen.push_back(v); })
        ->setEase(Ease::Linear)
        .setDelay(0.5f)
        .setLoops(2, LoopType::Yoyo);
    driver.step(4);
    EXPECT_TRUE(seen.empty());  // still in its delay
    driver.step(6);             // 1.0 s: half way through the first loop
    EXPECT_NEAR(seen.back(), 0.5f, 1e-4f);
    driver.step(5);
    EXPECT_NEAR(seen.back(), 1.0f, 1e-4f);
    driver.step(5);  // backwards in the second loop
    EXPECT_NEAR(seen.back(), 0.5f, 1e-4f);
    driver.step(5);
    EXPECT_NEAR(seen.back(), 0.0f, 1e-4f);
    driver.step();  // 25 steps of 0.1f fall a hair short of 2.5 s
    EXPECT_EQ(tween::activeCount(), 0u);

    float eased = -1;
    // InQuad squares the progress: half the time gives 0.5 * 0.5 = 0.25.
    tween::value(0, 1, 1.0f, [&](float v) { eased = v; })->setEase(Ease::InQuad);
    driver.step(5);
    EXPECT_NEAR(eased, 0.25f, 1e-4f);
}

TEST_F(TweenTest, SequencesPlaceTweensAndCallbacksOnOneTimeLine) {
    std::vector<std::string> calls;
    float value = 0;
    auto sequence = tween::sequence();
    // Move and scale share 0 to 1 s, and the interval moves the end to 1.5 s, where the appended
    // callback sits. The inserted value tween runs from 0.5 to 1.5 s and so adds no length. The
    // setters return a reference, hence shared_from_this to get back the pointer the sequence
    // takes.
    sequence->append(tween::moveLocal(transform, {2, 0, 0}, 1.0f)->setEase(Ease::Linear).shared_from_this())
        .join(tween::scale(transform, glm::vec3(3), 1.0f)->setEase(Ease::Linear).shared_from_this())
        .appendInterval(0.5f)
        .appendCallback([&] { calls.push_back("after interval"); })
        .insert(
            0.5f,
            tween::value(0, 4, 1.0f, [&](float v) { value = v; })->setEase(Ease::Linear).shared_from_this())
        .insertCallback(0.2f, [&] { calls.push_back("early"); });
    sequence->onComplete([&] { calls.push_back("done"); });
    EXPECT_EQ(tween::activeCount(), 1u);  // the placed tweens run inside it
    EXPECT_FLOAT_EQ(sequence->duration(), 1.5f);

    driver.step(5);
    EXPECT_TRUE(near(transform.localPosition(), {1, 0, 0}));
    EXPECT_TRUE(near(transform.localScale(), glm::vec3(2)));
    EXPECT_NEAR(value, 0.0f, 1e-4f);
    EXPECT_EQ(calls, std::vector<std::string>{"early"});
    // At 1.0 s the move is done while the inserted tween, begun at 0.5 s, is half way to 4.
    driver.step(5);
    EXPECT_TRUE(near(transform.localPosition(), {2, 0, 0}));
    EXPECT_NEAR(value, 2.0f, 1e-4f);
    driver.step(5);
    EXPECT_NEAR(value, 4.0f, 1e-4f);
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "after interval", "done"}));
    EXPECT_EQ(tween::activeCount(), 0u);
}

TEST_F(TweenTest, KilledByTargetOrIdCompletingOrNot) {
    GameObject& other = GameObject::create("Other");
    int completed = 0;
    tween::move(transform, {10, 0, 0}, 1.0f)->setLoops(-1).onComplete([&] { ++completed; });
    tween::scale(transform, glm::vec3(2), 1.0f);
    tween::move(other.transform(), {0, 10, 0}, 1.0f)->setId("lift");
    float value = 0;
    tween::value(0, 1, 1.0f, [&](float v) { value = v; })->setId("lift").setEase(Ease::Linear);
    driver.step(2);

    // Killing by object finds the tweens on its transform, here the move and the scale; true puts
    // them at their end values first and fires onComplete.
    EXPECT_EQ(tween::kill(ship, true), 2);
    EXPECT_TRUE(near(transform.position(), {10, 0, 0}));  // the endless move ends its loop
    EXPECT_TRUE(near(transform.localScale(), glm::vec3(2)));
    EXPECT_EQ(completed, 1);

    const glm::vec3 lifted = other.transform().position();
    // An id reaches across targets: one of these tweens moves another object, the other has no
    // target at all.
    EXPECT_EQ(tween::kill("lift"), 2);
    driver.step(3);
    EXPECT_EQ(other.transform().position(), lifted);  // not completed: left where it was
    // Two frames gave 0.2; had the tween lived on, three more would have made it 0.5.
    EXPECT_NEAR(value, 0.2f, 1e-4f);
    EXPECT_EQ(tween::activeCount(), 0u);
    EXPECT_EQ(tween::kill("lift"), 0);
}

TEST_F(TweenTest, ATweenOnADestroyedTargetStopsItself) {
    GameObject& doomed = GameObject::create("Doomed");
    int completed = 0;
    tween::move(doomed.transform(), {5, 0, 0}, 1.0f)->onComplete([&] { ++completed; });
    auto sequence = tween::sequence();
    sequence->append(tween::scale(doomed.transform(), glm::vec3(2), 1.0f));
    sequence->setTarget(doomed);
    driver.step(2);
    GameObject::destroy(doomed);
    // These 2 s outlast the 1 s tween, so if it were still running it would have completed and
    // been counted.
    driver.step(20);  // under the address sanitizer a touch of the freed transform would fail here
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tween::activeCount(), 0u);
}

TEST_F(TweenTest, ScaledTimeStandsStillAtZeroUnscaledRunsOn) {
    GameObject& hud = GameObject::create("Hud");
    tween::move(transform, {10, 0, 0}, 1.0f)->setEase(Ease::Linear);
    tween::move(hud.transform(), {10, 0, 0}, 1.0f)->setEase(Ease::Linear).setUnscaled();
    engine::Time::setTimeScale(0);
    // Both get the same five frames: the scaled tween gains no time, the unscaled one 0.5 s, half
    // its way to 10.
    driver.step(5);
    EXPECT_TRUE(near(transform.position(), {0, 0, 0}));
    EXPECT_TRUE(near(hud.transform().position(), {5, 0, 0}));
}

TEST_F(TweenTest, ShakesAndPunchesReturnToTheStartAndReplayFromTheSeed) {
    // Seeds the generator before the shake starts, so that its draws follow from the seed. The ten
    // frames cover the whole second, so one shake is over before the next call resets the
    // position.
    const auto shakeOnce = [&](std::uint64_t seed) {
        engine::Random::game().setSeed(seed);
        transform.setLocalPosition({1, 1, 0});
        tween::shakePosition(transform, 1.0f, {0.5f, 0.5f, 0}, 10, 90, true);
        std::vector<glm::vec3> path;
        for (int i = 0; i < 10; ++i) {
            driver.step();
            path.push_back(transform.localPosition());
        }
        return path;
    };
    const auto first = shakeOnce(5);
    EXPECT_EQ(first, shakeOnce(5));
    EXPECT_NE(first, shakeOnce(6));
    EXPECT_TRUE(near(first.back(), {1, 1, 0}));
    float furthest = 0;
    for (const glm::vec3& at : first) {
        furthest = std::max(furthest, glm::length(at - glm::vec3(1, 1, 0)));
        // The limit holds for the whole offset, not for each axis: 0.5 in both x and y would be
        // about 0.71 long.
        EXPECT_LE(glm::length(at - glm::vec3(1, 1, 0)), 0.5f + 1e-4f);
    }
    // Without this, a shake that never moved would pass the limit above.
    EXPECT_GT(furthest, 0.1f);

    transform.setLocalScale(glm::vec3(1));
    tween::punchScale(transform, glm::vec3(0.5f), 1.0f, 2, 0.5f);
    driver.step(3);  // a quarter of a whole swing in: pushed towards the punch
    EXPECT_GT(transform.localScale().x, 1.2f);
    driver.step(7);
    EXPECT_TRUE(near(transform.localScale(), glm::vec3(1)));
}

TEST_F(TweenTest, FadeAndColourDriveAColourHolder) {
    Tint& tint = ship.addComponent<Tint>();
    tween::fade(tint, 0.0f, 1.0f)->setEase(Ease::Linear);
    driver.step(5);
    EXPECT_NEAR(tint.colour().a, 0.5f, 1e-4f);
    EXPECT_EQ(tint.colour().r, 1.0f);  // a fade keeps the colour
    driver.step(5);
    // The fade has ended at alpha 0, and this tween starts from there, so alpha climbs back to 0.5
    // half way while red gives way to blue.
    tween::colour(tint, {0, 0, 1, 1}, 1.0f)->setEase(Ease::Linear);
    driver.step(5);
    EXPECT_NEAR(tint.colour().r, 0.5f, 1e-4f);
    EXPECT_NEAR(tint.colour().b, 0.5f, 1e-4f);
    EXPECT_NEAR(tint.colour().a, 0.5f, 1e-4f);
}

/* DELAYED CALLS BY NAME */

class Launcher final : public engine::Component {
public:
    int launches = 0;
    int landings = 0;
    void launch() { ++launches; }
    void land() { ++landings; }
    static void registerOnce() {
        // The registry is global and outlives a test, so the static local makes sure the type is
        // registered once however many tests ask.
        static const bool registered = (registerType(engine::TypeRegistry::global()), true);
        (void)registered;
    }
    static void registerType(engine::TypeRegistry& types) {
        // Calls go by these names, not the C++ ones: "Dock" runs land(), and "Land" is unknown.
        types.component<Launcher>("TestLauncher")
            .method("Launch", &Launcher::launch)
            .method("Dock", &Launcher::land);
    }
};

TEST_F(TweenTest, InvokeCallsAMethodByNameLaterAndCancels) {
    Launcher::registerOnce();
    Launcher& launcher = ship.addComponent<Launcher>();
    engine::Invoke::invoke(launcher, "Launch", 0.5f);
    EXPECT_TRUE(engine::Invoke::isInvoking(launcher, "Launch"));
    // The checks at 0.4 and 0.6 s stay clear of the due time, where rounding could decide the
    // frame.
    driver.step(4);
    EXPECT_EQ(launcher.launches, 0);
    driver.step(2);
    EXPECT_EQ(launcher.launches, 1);
    EXPECT_FALSE(engine::Invoke::isInvoking(launcher));

    engine::Invoke::invokeRepeating(launcher, "Launch", 0.15f, 0.2f);
    driver.step(7);  // at 0.15, 0.35 and 0.55 s; the next would be at 0.75
    // One call from the single invoke above plus three repeats.
    EXPECT_EQ(launcher.launches, 4);
    engine::Invoke::cancel(launcher, "Launch");
    EXPECT_FALSE(engine::Invoke::isInvoking(launcher, "Launch"));
    // Another second would have brought five more launches, from 0.75 to 1.55 s.
    driver.step(10);
    EXPECT_EQ(launcher.launches, 4);

    const testing_support::LogCapture log;
    // An unknown name is reported at once, when the call is asked for, and nothing is scheduled.
    engine::Invoke::invoke(launcher, "Land", 0.1f);
    EXPECT_EQ(log.count(engine::LogLevel::Error, "no method 'Land'"), 1);
    EXPECT_FALSE(engine::Invoke::isInvoking(launcher));
}

// Calls are kept apart by component and by method: cancelling one leaves the others running.
TEST_F(TweenTest, InvokeCancelsOnlyTheNamedComponentsAndMethodsCalls) {
    Launcher::registerOnce();
    Launcher& first = ship.addComponent<Launcher>();
    Launcher& second = GameObject::create("Second").addComponent<Launcher>();
    for (Launcher* launcher : {&first, &second}) {
        engine::Invoke::invokeRepeating(*launcher, "Launch", 0.05f, 0.1f);
        engine::Invoke::invoke(*launcher, "Dock", 0.25f);
    }
    // Cancelled before the first frame, so this component never launches, yet its dock still
    // comes.
    engine::Invoke::cancel(first, "Launch");
    EXPECT_FALSE(engine::Invoke::isInvoking(first, "Launch"));
    EXPECT_TRUE(engine::Invoke::isInvoking(first, "Dock"));
    EXPECT_TRUE(engine::Invoke::isInvoking(second, "Launch"));
    driver.step(3);  // 0.3 s: launches at 0.05, 0.15 and 0.25, the dock at 0.25
    EXPECT_EQ(first.launches, 0);
    EXPECT_EQ(first.landings, 1);
    EXPECT_EQ(second.launches, 3);
    EXPECT_EQ(second.landings, 1);
    // Without a method name, all calls of the component are dropped.
    engine::Invoke::cancel(second);
    EXPECT_FALSE(engine::Invoke::isInvoking(second));
    // Left running, the repeats at 0.35, 0.45 and 0.55 s would have made six launches.
    driver.step(3);
    EXPECT_EQ(second.launches, 3);
}

}  // namespace
