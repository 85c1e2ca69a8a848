// Pick-ups in a run: each pays once per spawn, the ship takes orbs with its pick-up radius and everything
// else with its spark ring, an orb flies into the ship on the smoothed frame time (so it holds still while
// the game is paused) and is absorbed once, arcade power-ups keep the arcade rules' counts, and the
// chain-dash score flies in from above the view.

#include "RunFixture.h"
#include "ShipFixture.h"

#include "engine/Art.h"
#include "engine/Template.h"
#include "run/CollectableArcadePowerUp.h"
#include "run/CollectableBehaviour.h"
#include "run/CollectableCurrency.h"
#include "run/CollectableOrbGfx.h"
#include "run/CollectablePowerUpGfx.h"
#include "run/PlayerShield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using core::CollectableType;

// Drives a started run on the game's own content and checks pick-ups through what they leave
// behind: the session's orb count, the audio call log, the arcade rules' counters and the graphics
// objects. A test places a pick-up beside the ship, collects it directly with TryToCollect, then
// steps the driver to let flights and fades play out. Time is counted in frames at 60 to the
// second, so step(30) is half a second.
class CollectablesTest : public testing_support::RunFixture {
protected:
    void SetUp() override {
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        openGameplay();
        startRun();
        behaviour = library.loadRecord<game::CollectableBehaviour>("collectables/behaviour");
    }
    // The content folder is static state of engine::Art and would outlast the test, so it is put
    // back for whichever test runs next in the process.
    void TearDown() override { engine::Art::setContentFolder("."); }
    // A pick-up of the game's content at a place relative to the ship.
    template <class T = game::CollectableCurrency>
    T& pickUp(const std::string& name, glm::vec2 offset) {
        // The offset is added to the ship's position at the moment of the call and leaves z alone;
        // a ship that moves later does not take the pick-up along.
        const glm::vec3 at = ship().transform().position() + glm::vec3(offset, 0.0f);
        engine::GameObject& object =
            library.loadTemplate("collectables/pickups/" + name)->instantiate(at, glm::quat(1, 0, 0, 0));
        // The component is dereferenced unchecked, so T has to be one the named template really
        // carries; arcade_power_up, for example, is asked for as CollectableArcadePowerUp.
        return *object.getComponent<T>();
    }
    // Read without the multiplier, so that one orb is worth exactly 1 and the tests can compare
    // with before + 1.
    [[nodiscard]] int sessionOrbs() const {
        return router->campaign().CurrentSessionOrbsCountWithoutMultiplier();
    }
    // Matches whole log entries, and the helper never clears the log, so the result is a total for
    // the test so far, not for the latest step.
    [[nodiscard]] long count(const std::string& call) const {
        return std::count(audio->calls.begin(), audio->calls.end(), call);
    }
    std::shared_ptr<const game::CollectableBehaviour> behaviour;
};

TEST_F(CollectablesTest, APickUpPaysOncePerSpawnAndItsGraphicsLeaveWithTheCollect) {
    game::CollectableCurrency& orb = pickUp("orb", {2.5f, 3.0f});
    driver.step();
    ASSERT_NE(orb.collectableCurrencyGfx(), nullptr) << "graphics made when it was enabled";
    // Held weakly because collecting cuts the graphics loose from the pick-up, which then returns
    // null for them; from there on this is the test's handle to the flying object.
    const engine::WeakObject gfx(orb.collectableCurrencyGfx());
    const int before = sessionOrbs();

    orb.TryToCollect();
    // The second call has to be a no-op: the count below is before + 1, not before + 2.
    orb.TryToCollect();
    EXPECT_EQ(sessionOrbs(), before + 1);
    EXPECT_TRUE(orb.isCollected());
    EXPECT_EQ(orb.collectableCurrencyGfx(), nullptr);
    ASSERT_NE(gfx.get(), nullptr);
    EXPECT_EQ(gfx.get()->transform().parent(), nullptr) << "the flight goes on without the pick-up";

    // The pool hands it out again: disabled, enabled and spawned.
    orb.gameObject().setActive(false);
    // Enabling is what makes new graphics and OnSpawn completes the reuse; after both, the
    // collected flag must be down again, or the next TryToCollect would pay nothing.
    orb.gameObject().setActive(true);
    orb.OnSpawn();
    EXPECT_FALSE(orb.isCollected());
    EXPECT_NE(orb.collectableCurrencyGfx(), nullptr);
    orb.TryToCollect();
    EXPECT_EQ(sessionOrbs(), before + 2);
}

TEST_F(CollectablesTest, AnOrbFliesIntoTheShipOnTheSmoothedFrameTimeAndIsAbsorbedOnce) {
    game::CollectableCurrency& orb = pickUp("orb", {2.5f, 3.0f});
    driver.step();
    const engine::WeakObject gfx(orb.collectableCurrencyGfx());
    const auto at = [&gfx] { return gfx.get()->transform().position(); };
    const auto distance = [&] { return glm::distance(at(), ship().PlayerCoreGfx().transform().position()); };

    controller->setIsGamePaused(true);
    driver.step(2);
    orb.TryToCollect();
    EXPECT_EQ(count("orb collected"), 1);
    // Taken after the collect, so the 20 paused frames that follow cover an orb already released
    // to fly; its position must stay exactly equal.
    const glm::vec3 held = at();
    driver.step(20);
    EXPECT_EQ(at(), held) << "no flight while the game is paused";
    controller->setIsGamePaused(false);

    const float start = distance();
    int frames = 0;
    float nearest = start;
    bool despawning = false;
    // The flight ends when the graphics are either destroyed or switched off, so both are tested,
    // the null check first. The limit of 240 frames ends the loop if the orb never arrives.
    while (gfx.get() != nullptr && gfx.get()->activeInHierarchy() && frames < 240) {
        if (!despawning) {
            // Measured before the flag is read, so the frame in which despawning first shows still
            // counts towards nearest. Later frames are left out, as the orb has by then been
            // absorbed.
            nearest = std::min(nearest, distance());
            despawning = gfx.get()->getComponent<game::CollectableOrbGfx>()->isBeingDespawned();
            EXPECT_EQ(count("orb absorbed"), despawning ? 1 : 0);
        }
        driver.step();
        ++frames;
    }
    EXPECT_TRUE(despawning);
    EXPECT_LE(nearest, game::CollectableOrbGfx::DESPAWN_DISTANCE);
    // At 60 frames to the second, 0.1 s is 6 frames; the upper limit of 120 allows two seconds for
    // the whole flight.
    EXPECT_GT(frames, 6) << "at least the 0.1 s before it may be absorbed";
    EXPECT_LT(frames, 120);
    // Counted again after the loop, because the check inside it stops once despawning is seen and
    // would miss a second sound during the despawn.
    EXPECT_EQ(count("orb absorbed"), 1);
}

TEST_F(CollectablesTest, AnOrbStillFlyingWhenTheRunEndsShrinksAwayWithoutTheAbsorbSound) {
    game::CollectableCurrency& orb = pickUp("orb", {3.0f, 6.0f});
    driver.step();
    const engine::WeakObject gfx(orb.collectableCurrencyGfx());
    orb.TryToCollect();
    driver.step();
    // One frame after the collect the orb is still inside its first 0.1 s, in which it may not be
    // absorbed, so the run is sure to end in mid-flight.
    ship().Die();
    ASSERT_EQ(controller->gameState(), game::GameState::GameOver);
    driver.step(30);
    EXPECT_TRUE(gfx.get() == nullptr || !gfx.get()->activeInHierarchy());
    EXPECT_EQ(count("orb absorbed"), 0);
    EXPECT_EQ(count("orb collected"), 1);
}

TEST_F(CollectablesTest, PowerUpGraphicsBurstAtTheShipAndGoWhenTheirFadeEnds) {
    game::CollectableCurrency& shield = pickUp("shield", {0.0f, -0.6f});  // already passed by the ship
    driver.step();
    engine::GameObject* gfx = shield.collectableCurrencyGfx();
    ASSERT_NE(gfx, nullptr);
    auto& graphics = *gfx->getComponent<game::CollectablePowerUpGfx>();
    const engine::WeakObject weak(gfx);
    shield.TryToCollect();
    // No frame is stepped between the collect and these checks: the flag, the burst and the end of
    // the idle sparkle all have to take effect within TryToCollect itself.
    EXPECT_TRUE(graphics.isCollected());
    EXPECT_TRUE(graphics.particleSys.get()->isPlaying()) << "the burst";
    EXPECT_FALSE(graphics.idleParticleSys.get()->isEmitting()) << "the idle sparkle stops";
    // Ten frames are a sixth of a second, well inside the fade, so the graphics must still exist
    // here. The 60 further frames below make 70 in all, past the full second.
    driver.step(10);
    ASSERT_NE(weak.get(), nullptr);
    EXPECT_NEAR(weak.get()->transform().position().y, ship().transform().position().y, 0.05f)
        << "graphics below the ship ride along with it (a frame behind)";
    EXPECT_GT(graphics.mainSpriteRenderer.get()->transform().localScale().x, 1.0f) << "the ring swells";
    EXPECT_LT(graphics.mainSpriteRenderer.get()->color().a, 1.0f) << "and fades";
    driver.step(60);
    EXPECT_TRUE(weak.get() == nullptr || !weak.get()->activeInHierarchy()) << "back to the pool after 1 s";
}

// An arcade power-up built in code, with the content's graphics.
game::CollectableArcadePowerUp& arcadePowerUp(
    const std::shared_ptr<const game::CollectableBehaviour>& behaviour, bool alwaysCollected) {
    engine::GameObject& object = engine::GameObject::create("PowerUp");
    // Kept inactive while the fields are filled in, so that enabling it at the end already finds
    // the kind, the behaviour and the flag set.
    object.setActive(false);
    auto& powerUp = object.addComponent<game::CollectableArcadePowerUp>();
    powerUp.collectableType = CollectableType::ArcadeScore;
    powerUp.collectableBehaviour = behaviour;
    powerUp.isAlwaysCollected = alwaysCollected;
    object.setActive(true);
    return powerUp;
}

TEST_F(CollectablesTest, ArcadeScorePickUpsRaiseTheirValueWhenTakenOrAtOnceWhenAlwaysCollected) {
    game::ArcadeModeBehaviour& rules = router->arcade();
    for (const bool always : {false, true}) {
        // Read afresh on each pass, since the rules carry over: the first pass leaves the value 3
        // higher, and the second starts from there.
        const int value = rules.CurrentScoreCollectableValue();
        const int presented = rules.PowerUpsCount;
        const int taken = rules.CollectedPowerUpsCount;
        game::CollectableArcadePowerUp& powerUp = arcadePowerUp(behaviour, always);
        powerUp.OnSpawn();
        // The pick-up keeps the value from before its own raise. With a starting value v, an
        // always collected one carries v although the rules already stand at v + 3.
        EXPECT_EQ(powerUp.scoreAmount, value) << always;
        EXPECT_EQ(rules.CurrentScoreCollectableValue(), always ? value + 3 : value) << always;
        EXPECT_EQ(rules.PowerUpsCount, always ? presented : presented + 1) << always;
        powerUp.TryToCollect();
        // Both kinds end at v + 3. The ordinary one gets there in this collect; the always
        // collected one got there in OnSpawn and must not add a second 3, nor does it move either
        // counter.
        EXPECT_EQ(rules.CurrentScoreCollectableValue(), value + 3) << always;
        EXPECT_EQ(rules.CollectedPowerUpsCount, always ? taken : taken + 1) << always;
    }
}

TEST_F(CollectablesTest, ADrawnPowerUpKeepsItsGraphicsForTheSameKindAndChangesThemForAnother) {
    game::CollectableArcadePowerUp& powerUp =
        pickUp<game::CollectableArcadePowerUp>("arcade_power_up", {3, 3});
    powerUp.OnSpawn();
    const CollectableType first = powerUp.CollectableType();
    const engine::GameObject* firstGfx = powerUp.collectableCurrencyGfx();
    ASSERT_NE(firstGfx, nullptr);
    bool changed = false;
    for (int spawn = 0; spawn < 8; ++spawn) {
        const CollectableType before = powerUp.CollectableType();
        // Remembered before the respawn and used for comparison alone, never dereferenced, since a
        // change of kind may have done away with the old graphics.
        const engine::GameObject* gfx = powerUp.collectableCurrencyGfx();
        powerUp.OnSpawn();
        if (powerUp.CollectableType() == before) {
            EXPECT_EQ(powerUp.collectableCurrencyGfx(), gfx);
        } else {
            changed = true;
            EXPECT_NE(powerUp.collectableCurrencyGfx(), gfx);
            EXPECT_EQ(powerUp.collectableCurrencyGfxTemplate(),
                      behaviour->GetCollectableGfxTemplate(powerUp.CollectableType()));
        }
    }
    // Without this the test could pass with the same kind drawn eight times and the branch for
    // changed graphics never run.
    EXPECT_TRUE(changed) << "the arcade cycle moved on from " << game::collectableTypeName(first);
}

TEST_F(CollectablesTest, KindsWithoutGraphicsAreRefused) {
    for (const CollectableType kind : {CollectableType::None, CollectableType::ArcadePowerUp}) {
        try {
            (void)behaviour->GetCollectableGfxTemplate(kind);
            // Reached when nothing was thrown. The try block is used in place of EXPECT_THROW
            // because the message, which must name the refused kind, is compared as well.
            ADD_FAILURE() << "no error for " << game::collectableTypeName(kind);
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Unknown CollectableType: ") + game::collectableTypeName(kind));
        }
    }
    EXPECT_THROW((void)behaviour->GetCollectableGfxTemplate(CollectableType::Artefact), std::invalid_argument)
        << "no next artefact";
}

TEST_F(CollectablesTest, TheChainDashScoreFliesInFromAboveTheViewAndGoesAtItsCollect) {
    engine::GameObject& object = library.loadTemplate("collectables/score_chain_dash")->instantiate();
    auto& score = *object.getComponent<game::CollectableArcadeScoreChainDash>();
    const int scoreBefore = router->arcade().ArcadeScore();
    score.OnSpawn();
    // The object was instantiated without a position, so it is OnSpawn that has to place it above
    // the view.
    EXPECT_GT(object.transform().position().y, camera->CameraTop());
    const auto distance = [&] {
        return glm::distance(object.transform().position(), ship().PlayerCoreGfx().transform().position());
    };
    const float start = distance();
    int frames = 0;
    // The loop may run to 300 frames although 180, three seconds, is the limit expected below; a
    // slow flight is thus reported as a failure and one that never arrives still ends.
    while (distance() > 0.2f && frames < 300) {
        driver.step();
        ++frames;
    }
    EXPECT_LT(frames, 180) << "it reached the ship from " << start;
    const engine::WeakObject weak(object);
    score.TryToCollect();
    // Being gone can take three forms: already freed, marked for destruction but still reachable,
    // or switched off. The null check comes first because the other two dereference the handle.
    EXPECT_TRUE(weak.get() == nullptr || weak.get()->destroyRequested() || !weak.get()->activeInHierarchy());
    // The starting score was read before OnSpawn, so spawn, flight and collect together may add
    // exactly one chain-dash value.
    EXPECT_EQ(router->arcade().ArcadeScore(),
              scoreBefore + game::ArcadeModeBehaviour::CHAIN_DASH_SCORE_VALUE);
}

/* THE SHIP'S GEAR */

struct ShieldEvents {
    void onShield(bool on) { events.push_back(on); }
    std::vector<bool> events;
};

TEST_F(CollectablesTest, TheShieldTakesOneHitAndIgnoresTheNextWhileItCollapses) {
    game::PlayerShield& shield = *ship().Shield();
    ShieldEvents log;
    // The event is given the address of a local, so the matching remove at the end has to run
    // before log goes out of scope. A fatal ASSERT in between would return early and skip it.
    game::EventsController::OnShield.add(&log, &ShieldEvents::onShield);
    shield.ActivateShield();
    driver.step(70);
    EXPECT_NEAR(shield.transform().localScale().x, 1.0f, 1e-3f) << "grown in";

    shield.DamageShield();
    driver.step(30);
    shield.DamageShield();  // half a second later: ignored
    EXPECT_TRUE(shield.IsActive());
    EXPECT_TRUE(shield.isCollapsing());
    // Seventy frames after the first hit, the 30 before the ignored one included, the shield must
    // be off. Its scale is checked 20 frames later still.
    driver.step(40);
    EXPECT_FALSE(shield.IsActive()) << "off once the shiver is over";
    driver.step(20);
    EXPECT_FLOAT_EQ(shield.transform().localScale().x, 0.0f);
    // One on and one off: the ignored hit must not send an event of its own.
    EXPECT_EQ(log.events, (std::vector<bool>{true, false}));

    // A shield picked up during a collapse stands up again.
    shield.ActivateShield();
    driver.step(10);
    shield.DamageShield();
    driver.step(20);
    shield.ActivateShield();
    EXPECT_FALSE(shield.isCollapsing());
    // Ninety frames reach well past the 70 after which the first collapse had switched the shield
    // off, so a collapse that was not really cancelled would show here.
    driver.step(90);
    EXPECT_TRUE(shield.IsActive());
    EXPECT_NEAR(shield.transform().localScale().x, 1.0f, 1e-3f);
    game::EventsController::OnShield.remove(&log, &ShieldEvents::onShield);
}

// The ship of the ship tests with its pick-up radius, and pick-ups of the game's content beside it.
class ShipPickUpTest : public ::testing::Test, public testing_support::ShipFixture {
protected:
    ShipPickUpTest() {
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
        engine::GameObject& radius = engine::GameObject::create("PickUps");
        // As a child of the ship the capsule travels with it, through a dash as well.
        radius.transform().setParent(&ship->transform(), false);
        ship->collectableCollider.component =
            &radius.addComponent<engine::Collider>(engine::ColliderShape::capsule({1.4f, 1.0f}), true);
    }
    ~ShipPickUpTest() override { engine::Art::setContentFolder("."); }
    game::CollectableCurrency& pickUp(const std::string& name, glm::vec2 offset) {
        const glm::vec3 at = ship->transform().position() + glm::vec3(offset, 0.0f);
        engine::GameObject& object =
            library.loadTemplate("collectables/pickups/" + name)->instantiate(at, glm::quat(1, 0, 0, 0));
        return *object.getComponent<game::CollectableCurrency>();
    }
    engine::ContentLibrary library{engine::TypeRegistry::global()};
};

TEST_F(ShipPickUpTest, OrbsAreTakenWithinThePickUpRadiusAndEverythingElseOnlyOnTheSparkRing) {
    restAt(0.0f, {idle(6.0f)});
    // Beside the ship: inside the pick-up capsule (half width 0.7), outside the spark ring (0.45).
    game::CollectableCurrency& shield = pickUp("shield", {0.95f, 0.0f});
    // The offset is to the orb's centre, 0.1 beyond the capsule's half width of 0.7, so it is the
    // orb's own extent that has to reach in.
    game::CollectableCurrency& orb = pickUp("orb", {-0.8f, 0.0f});
    driver.step(4);
    EXPECT_TRUE(orb.isCollected());
    EXPECT_FALSE(shield.isCollected());

    // Moving the same shield onto the ship shows that it could be collected all along and that
    // distance alone had kept it out.
    shield.transform().setPosition(shipAt());
    driver.step(3);
    EXPECT_TRUE(shield.isCollected());
}

TEST_F(ShipPickUpTest, APickUpCrossedBetweenTwoPhysicsStepsIsFoundByTheLineCast) {
    restAt(0.0f, {idle(12.0f)});
    // Halfway along the 12 unit dash, so the ship passes it in full flight and neither starts nor
    // stops on it.
    game::CollectableCurrency& shield = pickUp("shield", {0.0f, 6.0f});
    shield.transform().setLocalScale(glm::vec3(0.05f));  // a sliver the dash jumps over
    tapAndStep();
    // The dash has to end within 120 frames, otherwise the test stops here; the pick-up is checked
    // after the ship has gone the whole way past it.
    ASSERT_GT(framesUntil([&] { return !ship->IsDashing(); }, 120), 0);
    EXPECT_TRUE(shield.isCollected());
}

}  // namespace
