// The ship's reactions: what the animation controller hears along each dash, the dash-curve turn and its
// return, the spins' sides and targets, their guards and the loop sound, the shake and the tilt; and the
// burst effects played backwards at revive.

#include "ShipFixture.h"

#include "core/ScreenAspectChangeDetector.h"
#include "engine/Animator.h"
#include "engine/ParticleSystem.h"
#include "engine/Time.h"
#include "run/AudioManager.h"
#include "run/DashCurveRotateReactionAnimator.h"
#include "run/DefaultReactionAnimator.h"
#include "run/HeavySpacecraftReactionAnimator.h"
#include "run/ObjectOrientationRotator.h"
#include "run/SimulateParticleSystemRewind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using game::PlayerRotationState;
using game::ScreenSide;

// Counts the director's loop sound (the dodge spin's).
class LoopCountingAudio : public game::AudioManager {
public:
    // Replaces the base class's handling, so a loop is counted here and nothing else happens.
    void OnPlayerInLoop() override { ++loops; }
    int loops = 0;
};

std::shared_ptr<engine::AnimatorController> shipController() {
    using Type = engine::AnimatorController::ParameterType;
    auto controller = std::make_shared<engine::AnimatorController>();
    // The tests read these three back by name to see what the reactions wrote. All start at 0, so
    // a value other than 0 must have been set by a reaction.
    controller->parameters = {{"NormDashingAmount", Type::Float, 0.0f},
                              {"NormDashingDistance", Type::Float, 0.0f},
                              {"cRotation", Type::Float, 0.0f}};
    controller->states = {{"Idle", "", nullptr, 1.0f, {}}};
    return controller;
}

// The ship's visuals: the animator's object with its controller and the nested transforms it turns.
template <class Kind>
Kind& addVisuals(engine::GameObject& parent) {
    engine::GameObject& gfx = engine::GameObject::create("Gfx");
    // The object stays inactive while it is put together, so the reactions go live only after
    // their animator and transforms are assigned.
    gfx.setActive(false);
    gfx.transform().setParent(&parent.transform());
    auto& controller = gfx.addComponent<engine::Animator>();
    controller.setController(shipController());
    engine::Transform* at = &gfx.transform();
    std::vector<engine::GameObject*> nested;
    // Each object becomes the parent of the next: Gfx, Tilt, Shake, Spin, DashTurn. Every reaction
    // turns a transform of its own, and the rotations add up down the chain without overwriting
    // each other.
    for (const char* name : {"Tilt", "Shake", "Spin", "DashTurn"}) {
        engine::GameObject& child = engine::GameObject::create(name);
        child.transform().setParent(at);
        at = &child.transform();
        nested.push_back(&child);
    }
    Kind& reactions = gfx.addComponent<Kind>();
    reactions.animator.component = &controller;
    reactions.movementRotationTransform.object = nested[0];
    reactions.shakeRotationTransform.object = nested[1];
    reactions.spinRotationTransform.object = nested[2];
    // Decided at compile time, so a Kind that has no dashRotationTransform can still use this
    // template.
    if constexpr (std::is_same_v<Kind, game::DashCurveRotateReactionAnimator>) {
        reactions.dashRotationTransform.object = nested[3];
    }
    gfx.setActive(true);
    return reactions;
}

class DashReactionTest : public testing::Test, public testing_support::ShipFixture {
protected:
    // The base classes are constructed before the members, so the ship already exists when the
    // visuals are hung on it. The controller can only be fetched in the body, once the reactions
    // are built.
    DashReactionTest() : reactions(addVisuals<game::DashCurveRotateReactionAnimator>(ship->gameObject())) {
        controller = reactions.animator.get();
    }
    game::DashCurveRotateReactionAnimator& reactions;
    engine::Animator* controller = nullptr;
};

TEST_F(DashReactionTest, EachDashTellsTheControllerItsStretchAndTurnsTheShipAlongItThenBack) {
    restAt(0.0f, {idle(6.0f), idle(12.0f), idle(18.0f)});
    std::vector<float> turns;
    for (int dash = 0; dash < 2; ++dash) {
        // The side is read before the tap, because it is already settled for the coming dash. A
        // rotation above 0 goes with a coefficient of -1, anything else with 1.
        const float rotation = controller->getFloat("cRotation");
        const int coef = reactions.rotateCoef();
        EXPECT_EQ(coef, rotation > 0.0f ? -1 : 1) << "the turn follows the side the controller was told";
        tapAndStep();
        ASSERT_TRUE(ship->IsDashing());
        // Starts below any valid distance, so the first reading passes the check that it only
        // grows.
        float lastDistance = -1.0f;
        float amountSeen = 0.0f;
        float turned = 0.0f;
        framesUntil([&] {
            // A negative animation time means that no stretch is running, so such frames are left
            // out. After the dash it is back at -1.
            if (ship->IsDashing() && reactions.normalizedAnimationTime() >= 0.0f) {
                const float distance = controller->getFloat("NormDashingDistance");
                EXPECT_GE(distance, lastDistance - 1e-4f) << "the distance only grows along one dash";
                lastDistance = distance;
                amountSeen = std::max(amountSeen, controller->getFloat("NormDashingAmount"));
                EXPECT_FLOAT_EQ(reactions.normalizedAnimationTime(), distance);
                const float now = reactions.dashHeading() - reactions.initialDegrees();
                // Keeps the widest turn together with its sign. The size is checked against the
                // limit and the sign against the coefficient.
                if (std::abs(now) > std::abs(turned)) {
                    turned = now;
                }
            }
            return !ship->IsDashing();
        });
        EXPECT_GT(amountSeen, 0.5f);
        EXPECT_GT(lastDistance, 0.9f);
        EXPECT_FLOAT_EQ(controller->getFloat("NormDashingAmount"), 0.0f) << "the stretch ends with the dash";
        // Turned by up to the full 90 degrees in the dash's direction, then back to rest the short way.
        EXPECT_GT(std::abs(turned), 45.0f);
        EXPECT_LE(std::abs(turned), reactions.degrees + 1e-3f);
        EXPECT_EQ(turned > 0.0f ? 1 : -1, coef);
        EXPECT_EQ(reactions.normalizedAnimationTime(), -1.0f);
        // The return runs on after the dash has ended. The limit of 120 frames keeps a return that
        // never finishes from hanging the test.
        framesUntil([&] { return !reactions.isReturning(); }, 120);
        // The heading may come to rest at a whole turn instead of 0, and the remainder makes 0 and
        // 360 count as the same.
        EXPECT_NEAR(std::fmod(reactions.dashHeading() + 360.0f, 360.0f), 0.0f, 1e-3f);
        turns.push_back(turned);
        driver.step(10);
    }
    EXPECT_LT(turns[0] * turns[1], 0.0f) << "dashes alternate their turns";
}

TEST_F(DashReactionTest, ADeathTurnsTheNextDashTheOtherWay) {
    reactions.randomRotateDirection = false;
    const int before = reactions.rotateCoef();
    reactions.OnPlayerDeath();
    EXPECT_EQ(reactions.rotateCoef(), -before);
    // Keeping its direction, the ship turns on round to rest rather than back.
    reactions.ApplyStretchAmount(1.0f, 0.0f);
    // The second argument runs from 0 to 1 along the dash, so these two calls stand for a complete
    // one. A frame later the full turn is reached: with before = -1 and 90 degrees, the heading is
    // 90.
    reactions.ApplyStretchAmount(1.0f, 1.0f);
    driver.step();
    const float heading = reactions.dashHeading();
    EXPECT_NEAR(heading, static_cast<float>(-before) * reactions.degrees, 1e-3f);
    reactions.OnDashEnded();
    framesUntil([&] { return !reactions.isReturning(); }, 120);
    // With before = -1 the ship stands at 90 and turns on through another 270 degrees, so it rests
    // at 360 and not at 0.
    EXPECT_NEAR(reactions.dashHeading(), before < 0 ? 360.0f : 0.0f, 1e-3f);
}

class SpinTest : public testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;
    // The engine and driver are members, so they are ready before this body creates the first
    // objects.
    SpinTest() {
        testing_support::useGameTypes();
        audio = &engine::GameObject::create("Audio").addComponent<LoopCountingAudio>();
        root = &engine::GameObject::create("Ship");
    }
    ~SpinTest() override {
        // Goes through a copy of the list, since destroying objects can change the engine's own.
        // The frame after it runs while the engine and driver still exist, because members are
        // destroyed after this body.
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
    }
    void settle(game::ReactionAnimator& r) {
        // Gives up after 600 frames, ten seconds of game time. A spin that never ends then fails
        // the checks that follow instead of hanging the test.
        for (int i = 0; i < 600 && r.isSpinning(); ++i) {
            driver.step();
        }
    }
    engine::Engine engine;
    // Holds a reference to the engine, so it is declared after it and destroyed before it.
    engine::HeadlessDriver driver{engine, FRAME};
    LoopCountingAudio* audio = nullptr;
    engine::GameObject* root = nullptr;
};

TEST_F(SpinTest, FullSpinsAlternateSidesAndTurnThreeTimesTheirWay) {
    auto& r = addVisuals<game::DefaultReactionAnimator>(*root);
    auto* controller = r.animator.get();
    int completed = 0;
    std::vector<float> travelled;
    for (int spin = 0; spin < 4; ++spin) {
        const float from = r.spinHeading();
        // The callback runs once for each spin that finishes, which the count of 4 below confirms.
        r.TriggerFullSpin([&] { ++completed; });
        const ScreenSide side = r.previousSpinScreenSide();
        EXPECT_FLOAT_EQ(controller->getFloat("cRotation"), side == ScreenSide::Left ? 1.0f : -1.0f);
        EXPECT_EQ(r.rotationState(), PlayerRotationState::FullSpin);
        settle(r);
        // Travel is the final angle less the starting heading. The shortest cases lie at the edges
        // of the target rule: just under 90 on the left gives 1080 - 90 = 990, and just past 270
        // on the right gives -720 - 270 = -990.
        travelled.push_back(r.spinDegrees() - from);
        // Left turns positive, right negative, each by at least 990 degrees.
        EXPECT_GE(travelled.back() * (side == ScreenSide::Left ? 1.0f : -1.0f), 990.0f) << "spin " << spin;
    }
    EXPECT_EQ(completed, 4);
    // A product below zero means opposite signs, so this holds whichever side the first spin took.
    for (std::size_t i = 1; i < travelled.size(); ++i) {
        EXPECT_LT(travelled[i - 1] * travelled[i], 0.0f) << "two full spins in a row go to opposite sides";
    }
    // The targets by heading: a quarter turn already made adds a turn on the left; on the right a heading
    // past 270 shortens the spin by one turn, still to the right.
    using D = game::DefaultReactionAnimator;
    EXPECT_FLOAT_EQ(D::FullSpinTarget(ScreenSide::Left, 0.0f), 1080.0f);
    EXPECT_FLOAT_EQ(D::FullSpinTarget(ScreenSide::Left, 90.0f), 1440.0f);
    EXPECT_FLOAT_EQ(D::FullSpinTarget(ScreenSide::Right, 269.0f), -1080.0f);
    EXPECT_FLOAT_EQ(D::FullSpinTarget(ScreenSide::Right, 300.0f), -720.0f);
}

TEST_F(SpinTest, ADodgeSpinNeedsTheShipAtRestAndSoundsItsLoopOnlyWhenItTurns) {
    auto& r = addVisuals<game::DefaultReactionAnimator>(*root);
    // With this switch off both triggers are ignored: the state stays at rest and no loop is
    // sounded.
    r.enableCollisionAnimations = false;
    r.TriggerDodgeSpin();
    r.TriggerFullSpin();
    EXPECT_EQ(r.rotationState(), PlayerRotationState::NoRotation);
    EXPECT_EQ(audio->loops, 0);

    r.enableCollisionAnimations = true;
    r.TriggerFullSpin();
    r.TriggerDodgeSpin();  // refused during a full spin
    EXPECT_EQ(audio->loops, 0);
    settle(r);
    // Despite its name, this also brings the ship back from a full spin. Without it the ship would
    // not be at rest and the next dodge spin would be refused.
    r.ReturnFromDodgeSpin();
    settle(r);
    EXPECT_EQ(r.rotationState(), PlayerRotationState::NoRotation);
    // Headings above 180 are read as negative, so one that stops just short of a full turn, such
    // as 359.9995, still counts as close to 0.
    EXPECT_NEAR(r.spinHeading() > 180.0f ? r.spinHeading() - 360.0f : r.spinHeading(), 0.0f, 1e-3f);

    r.TriggerDodgeSpin();
    EXPECT_EQ(audio->loops, 1);
    r.TriggerDodgeSpin();  // refused during another dodge spin
    EXPECT_EQ(audio->loops, 1);
    settle(r);
    // A dodge spin is only a partial turn, 70 degrees to the side that was chosen, and it stays
    // there until it is brought back.
    const float expected = r.previousSpinScreenSide() == ScreenSide::Left ? 70.0f : -70.0f;
    EXPECT_NEAR(r.spinDegrees(), expected, 1e-3f);
    // The dash's end brings it back once no spin runs.
    game::EventsController::TriggerOnPlayerDashEnded();
    // No frame is run after the event, so the state has to change while the event is being
    // handled, not at the next update.
    EXPECT_EQ(r.rotationState(), PlayerRotationState::NoRotation);
}

TEST_F(SpinTest, AHeavyShipOnlyTurnsALittleAndSettlesBack) {
    auto& r = addVisuals<game::HeavySpacecraftReactionAnimator>(*root);
    r.TriggerFullSpin();
    settle(r);
    // The side is left open, so only the size is compared: 25 degrees here instead of three turns,
    // and 10 for the dodge spin below.
    EXPECT_NEAR(std::abs(r.spinDegrees()), 25.0f, 1e-3f);
    r.TriggerFullSpin();  // from a full spin: refused
    EXPECT_FALSE(r.isSpinning());
    // Needed before the dodge spin further down, which has to start from rest.
    r.ReturnFromDodgeSpin();
    settle(r);
    EXPECT_NEAR(r.spinDegrees(), 0.0f, 1e-3f);
    EXPECT_TRUE(r.TriggerDodgeSpinAbstract({}));
    settle(r);
    EXPECT_NEAR(std::abs(r.spinDegrees()), 10.0f, 1e-3f);
}

TEST_F(SpinTest, TheShakeRunsInsideGravityAndTheTiltFollowsSidewaysMotionButNotStoppedTime) {
    auto& r = addVisuals<game::DefaultReactionAnimator>(*root);
    engine::Transform& shake = r.shakeRotationTransform.get()->transform();
    engine::Transform& tilt = r.movementRotationTransform.get()->transform();
    r.StartShaking();
    driver.step(20);
    EXPECT_GT(std::abs(shake.localEulerAngles().y), 0.01f);
    r.StopShaking();
    driver.step(5);
    // Five frames after the stop the angle must be exactly 0, with no remainder of the last swing
    // left behind.
    EXPECT_FLOAT_EQ(shake.localEulerAngles().y, 0.0f);

    // Moving right tilts the ship toward negative angles, by a share of the way per frame.
    for (int i = 0; i < 30; ++i) {
        // The old position is kept because UpdateTilt works out the sideways motion from it and
        // the ship's present place. Each pass moves 0.05 to the right, which is 3 units per second
        // at 60 frames.
        const glm::vec3 before = root->transform().position();
        root->transform().setPosition(before + glm::vec3(0.05f, 0.0f, 0.0f));
        driver.step();
        r.UpdateTilt(before);
    }
    const float tilted = tilt.localEulerAngles().y;
    // Angles are read back between 0 and 360, so a tilt of -30 appears as 330 and is turned back
    // before comparing.
    EXPECT_LT(tilted > 180.0f ? tilted - 360.0f : tilted, -20.0f);
    engine::Time::setTimeScale(0.0f);
    driver.step(2);
    const glm::quat held = tilt.localRotation();
    // Passing a position one unit to the left stands for a move of 1 to the right, twenty times
    // the step used above. The rotation would visibly change if stopped time were ignored.
    r.UpdateTilt(root->transform().position() - glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(tilt.localRotation(), held) << "no tilt while game time stands";
    // The time scale is not part of the fixture, so it is put back for whatever runs next.
    engine::Time::setTimeScale(1.0f);
}

TEST_F(SpinTest, TheOrientationRotatorTurnsItsObjectForLandscape) {
    engine::GameObject& o = engine::GameObject::create("Panel");
    auto& rotator = o.addComponent<game::ObjectOrientationRotator>();
    EXPECT_FLOAT_EQ(o.transform().localEulerAngles().z, 0.0f);  // the test screen stands upright
    // The event is fired by hand, so the rotator is tested without any change to the screen
    // itself.
    core::ScreenAspectChangeDetector::OnOrientationChanged.fire(core::ScreenOrientation::Landscape);
    EXPECT_NEAR(o.transform().localEulerAngles().z, 90.0f, 1e-3f);
    rotator.setEnabled(false);
    core::ScreenAspectChangeDetector::OnOrientationChanged.fire(core::ScreenOrientation::Portrait);
    EXPECT_NEAR(o.transform().localEulerAngles().z, 90.0f, 1e-3f) << "disabled: not listening";
}

// A burst of 40 particles flying out at random, drawn again from the same seed when rewound.
class RewindTest : public SpinTest {
protected:
    RewindTest() {
        engine::GameObject& effect = engine::GameObject::create("Explosion");
        // Kept inactive until the system is configured and the rewind component is in place.
        effect.setActive(false);
        system = &effect.addComponent<engine::ParticleSystem>();
        system->duration = 1.0f;
        system->playOnAwake = false;
        system->emissionEnabled = true;
        // With no steady emission, every particle comes from the single burst at time 0. The count
        // can then only fall as lifetimes run out.
        system->rateOverTime = 0.0f;
        system->bursts = {{0.0f, engine::MinMax(40.0f), 1, 0.01f}};
        // Random speeds make each particle's position depend on the seed, so matching positions
        // show that the seed was really reused.
        system->startSpeed = engine::MinMax(1.0f, 4.0f);
        // The shortest life is 0.6 s, so half a second into the effect none of the burst has died
        // yet.
        system->startLifetime = engine::MinMax(0.6f, 1.0f);
        system->useAutoRandomSeed = true;
        rewind = &effect.addComponent<game::SimulateParticleSystemRewind>();
        effect.setActive(true);
    }
    std::vector<engine::Particle> particles() const {
        std::vector<engine::Particle> out;
        // The system fills the vector and returns how many particles it has. The size is set to
        // that number, so callers can rely on it as the count.
        out.resize(static_cast<std::size_t>(system->getParticles(out)));
        return out;
    }
    engine::ParticleSystem* system = nullptr;
    game::SimulateParticleSystemRewind* rewind = nullptr;
};

TEST_F(RewindTest, TheRewindShowsTheBurstAsItWasAndRunsItBackToEmpty) {
    rewind->Play(glm::vec3(1.0f, 2.0f, 0.0f));
    driver.step(30);  // half a second of the burst
    const std::vector<engine::Particle> seen = particles();
    // Makes sure that there is something to compare, as the loop below would pass on an empty
    // list.
    ASSERT_GT(seen.size(), 20u);
    // Read while the burst is still playing, because with automatic seeding another play may draw
    // a different one.
    const std::uint32_t seed = system->randomSeed;

    float duration = -1.0f;
    rewind->Rewind(glm::vec3(1.0f, 2.0f, 0.0f), 3.0f, duration);
    EXPECT_NEAR(duration, 0.5f, 1e-3f);
    // The first step shows the burst as it was when the rewind began: the same particles from the same seed.
    EXPECT_FALSE(system->useAutoRandomSeed);
    EXPECT_EQ(system->randomSeed, seed);
    const std::vector<engine::Particle> shown = particles();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(shown.size(), seen.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(glm::distance(shown[i].position, seen[i].position), 0.0f, 0.02f) << "particle " << i;
    }
    // Backwards: the particles close in, every step, until none is left after about duration / 3.
    float spread = 1e9f;
    int frames = 0;
    // The limit of 120 frames ends the loop if the rewind never empties the effect, and the frame
    // count below then fails.
    while (system->particleCount() > 0 && frames < 120) {
        float widest = 0.0f;
        for (const engine::Particle& p : particles()) {
            widest = std::max(widest, glm::length(glm::vec2(p.position)));
        }
        // Compared with the previous step and not with the start, so a single step outwards on the
        // way back is caught.
        EXPECT_LE(widest, spread + 1e-4f);
        spread = widest;
        driver.step();
        ++frames;
    }
    EXPECT_NEAR(frames, 10, 2);  // 0.5 s at three times the speed
    driver.step();
    EXPECT_TRUE(system->useAutoRandomSeed) << "the seed flags come back";
}

TEST_F(RewindTest, TheRewindIsCappedAtTheEffectsLengthAndHoldsWhileTimeStands) {
    float duration = -1.0f;
    driver.step(12);
    rewind->Rewind(glm::vec3(0.0f), 3.0f, duration);
    // Twelve frames have passed and one more is allowed for, so 13 frames are expected, give or
    // take two.
    EXPECT_NEAR(duration, 12.0 * FRAME + FRAME, 2.0 * FRAME) << "no Play: measured from time 0";
    // Thirteen frames at three times the speed are over in about five, so the first rewind is
    // finished before the effect is played again.
    driver.step(30);

    rewind->Play(glm::vec3(0.0f));
    // 150 frames are 2.5 s against a duration of 1 s, so the time since Play can't be used as it
    // is.
    driver.step(150);  // longer than the effect lasts
    rewind->Rewind(glm::vec3(0.0f), 3.0f, duration);
    EXPECT_FLOAT_EQ(duration, system->duration);
    // At the effect's very end every particle has outlived its life of at most 1 s. Three frames
    // at triple speed go back about 0.15 s, to where the longest-lived are visible again.
    driver.step(3);
    const int count = system->particleCount();
    ASSERT_GT(count, 0);
    const std::vector<engine::Particle> before = particles();
    engine::Time::setTimeScale(0.0f);
    // Twenty frames at triple speed would cover a whole second and empty the effect, so an
    // unchanged count shows that the rewind stood still.
    driver.step(20);
    const std::vector<engine::Particle> held = particles();
    ASSERT_EQ(held.size(), before.size());
    EXPECT_EQ(held.front().position, before.front().position) << "the rewind holds its frame";
    engine::Time::setTimeScale(1.0f);
}

}  // namespace
