// The hangar: a tile per ship of the catalogue with its unlock texts, tier stars, click actions and
// sounds, the ship picked for the next run, the newly available ship, the rewarded-ad unlock with its one
// pending ad, and the controller navigation between the tiles and the back button.

#include "MenuFixture.h"

#include "core/Ship.h"
#include "ui/HangarTile.h"
#include "ui/NavigationController.h"
#include "ui/TweenButton.h"
#include "ui/UIPlayer.h"

namespace {

using game::HangarTile;
using game::TweenButton;
using testing_support::MenuFixture;
using Sound = TweenButton::TweenButtonSound;

// A test opens the gameplay scene with open(), where a callback can change the core before the
// scene exists, then shows the hangar with enter() and looks tiles up by ship id. The hangar
// member is the screen under test, and tile() and enter() follow it when a test builds another.
class HangarScreenTest : public MenuFixture {
protected:
    void open(const std::function<void(core::GCore&)>& beforeScene = {}) {
        openGameplay(game::GameMode::Campaign, beforeScene);
        makeAnalytics();
        hangar = &buildScreen<game::UIHangarScreen>("ui/hangar_screen");
        screens->Screens.HangarScreen = hangar;
    }
    HangarTile& tile(const std::string& shipId) const {
        for (HangarTile* t : hangar->hangarTiles()) {
            if (t->ShipId() == shipId) {
                return *t;
            }
        }
        throw std::out_of_range(shipId);
    }
    void enter(const std::any& data = {}) {
        screens->OpenScreen(hangar, data, true);
        driver.step(60);
    }
    // Names the one group that ShownBehaviour() reports; "none" means that the tile has no
    // condition or mark to show, as for a ship that is available but not in use.
    static std::string groupOf(const HangarTile& t) {
        const engine::CanvasGroup* shown = t.ShownBehaviour();
        return shown != nullptr ? shown->gameObject().name() : "none";
    }

    game::UIHangarScreen* hangar = nullptr;
};

TEST_F(HangarScreenTest, OpensOnTheShipInUseWhichRefusesAClickAndEveryLockedShipSaysHowItUnlocks) {
    open();
    ASSERT_EQ(hangar->hangarTiles().size(), records().ships.size());
    enter();
    HangarTile& current = tile("ze01");
    EXPECT_EQ(groupOf(current), "Selected");
    EXPECT_EQ(current.TileButton()->OnClickSound(), Sound::Fault);
    EXPECT_EQ(hangar->SelectedAvailableHangarTile(), &current);
    // Entering selects the ship in use again; it did not change.
    EXPECT_EQ(sentEvents("ship_changed"), 0);
    EXPECT_EQ(sentEvents("hangar_opened"), 1);

    struct Case {
        const char* ship;
        const char* group;
        const char* text;  // the orb goal's text
        std::vector<float> starAlphas;
    };
    // Lit stars have alpha 1.0 and the others 0.2, so {1.0, 1.0, 0.2} reads as two stars of three.
    // Both kinds keep the tint of a locked ship.
    for (const Case& c : std::vector<Case>{{"ze02", "OrbsGoal", "500 <sprite=0>", {1.0f, 0.2f, 0.2f}},
                                           {"ze03", "OrbsGoal", "1,500 <sprite=0>", {1.0f, 1.0f, 0.2f}},
                                           {"ze04", "OrbsGoal", "12,000 <sprite=0>", {1.0f, 1.0f, 1.0f}},
                                           {"ze05", "OrbsGoal", "30,000 <sprite=0>", {1.0f, 1.0f, 1.0f}}}) {
        SCOPED_TRACE(c.ship);
        HangarTile& t = tile(c.ship);
        EXPECT_EQ(groupOf(t), c.group);
        EXPECT_EQ(t.orbsGoalText.get()->text(), c.text);
        EXPECT_EQ(t.TileButton()->OnClickSound(), Sound::Fault);
        ASSERT_EQ(t.starImages.size(), c.starAlphas.size());
        for (std::size_t i = 0; i < c.starAlphas.size(); ++i) {
            EXPECT_FLOAT_EQ(t.starImages[i].get()->colour().a, c.starAlphas[i]) << "star " << i;
            EXPECT_FLOAT_EQ(t.starImages[i].get()->colour().r, t.unavailableStarColor.r);
        }
        ASSERT_NE(t.Preview(), nullptr);
        EXPECT_EQ(t.Preview()->coreColor(), t.unavailableShipCoreColor);
    }
    // A locked ship's click says why in the footer and changes nothing.
    tile("ze03").TileButton()->press();
    EXPECT_EQ(hangar->footerText.get()->text(), "Not enough orbs yet. Keep flying!");
    EXPECT_EQ(controller->CurrentShipId(), "ze01");
    EXPECT_EQ(groupOf(tile("ze03")), "OrbsGoal");
    // The footer is empty again at the next entry.
    screens->CloseScreen(hangar, false);
    enter();
    EXPECT_EQ(hangar->footerText.get()->text(), "");
}

TEST_F(HangarScreenTest, PickingAnotherShipFliesItAndCountsOneChange) {
    // 600 orbs cover the 500 of ze02 but not the 1,500 of ze03, so of the orb goals listed in the
    // test above just the first is met.
    open([](core::GCore& game) { game.addOrbs(600, true); });
    enter();
    HangarTile& picked = tile("ze02");
    EXPECT_EQ(groupOf(picked), "none");
    EXPECT_EQ(picked.TileButton()->OnClickSound(), Sound::Click);
    EXPECT_EQ(picked.Preview()->coreColor(), background->ColorSet().PlayerCoreColor());
    picked.TileButton()->press();
    // The scene's controller and the core each hold the id of the ship in use, and a pick has to
    // reach both.
    EXPECT_EQ(controller->CurrentShipId(), "ze02");
    EXPECT_EQ(gcore->getCurrentShip(), "ze02");
    EXPECT_EQ(groupOf(picked), "Selected");
    EXPECT_EQ(groupOf(tile("ze01")), "none");  // the ship before is available again
    EXPECT_EQ(sentEvents("ship_changed"), 1);
    driver.step(2);
    ASSERT_NE(game::Player::Instance(), nullptr);
    EXPECT_EQ(game::Player::Instance()->gameObject().name().find("ze02") != std::string::npos, true)
        << game::Player::Instance()->gameObject().name();
    // Reopening lands on the picked ship, without another change.
    screens->CloseScreen(hangar, false);
    enter();
    EXPECT_EQ(hangar->SelectedAvailableHangarTile(), &picked);
    EXPECT_EQ(sentEvents("ship_changed"), 1);
}

TEST_F(HangarScreenTest, ANewlyAvailableShipOpensLockedAndTurnsAvailableAfterTheEntry) {
    open([](core::GCore& game) { game.addOrbs(600, true); });
    // std::any keeps the exact type it is given, const included, so this pointer type is part of
    // what the screen has to expect.
    const core::Ship* unseen = gcore->getShipById("ze02");
    // Opened without enter(), since the locked look has to be checked before the frames run: the
    // goal is already met, 600 orbs against 500, yet the tile first shows it.
    screens->OpenScreen(hangar, unseen, true);
    HangarTile& fresh = tile("ze02");
    EXPECT_EQ(groupOf(fresh), "OrbsGoal");
    EXPECT_EQ(fresh.TileButton()->colours.normalColour, fresh.unavailableTileColors.normalColour);
    driver.step(120);  // the entry, then half a second of colour
    EXPECT_EQ(groupOf(fresh), "none");
    EXPECT_EQ(fresh.TileButton()->colours.normalColour, fresh.availableTileColors.normalColour);
    EXPECT_EQ(fresh.Preview()->coreColor(), background->ColorSet().PlayerCoreColor());
    EXPECT_EQ(controller->CurrentShipId(), "ze01");  // seen, not picked
}

TEST_F(HangarScreenTest, AnAdsShipUnlocksOneAdAtATimeWithOnePendingAdThatExitCancels) {
    open();
    core::Ship& ship = *gcore->getShipById("ka01");
    core::Ship::Completion pending;
    int cancelled = 0;
    ship.rewardAdsAvailable = true;
    // Keeps the completion instead of showing an ad, so the test decides when the ad ends and
    // whether it was watched. Both callbacks hold references to locals of this test and must not
    // be called after it.
    ship.showRewardCB = [&pending](core::Ship::Completion done) { pending = std::move(done); };
    ship.cancelRewardCB = [&cancelled] { ++cancelled; };
    core::Ship& friends = *gcore->getShipById("fb01");
    friends.fbRequestsAvailable = true;
    enter();
    HangarTile& ads = tile("ka01");
    EXPECT_EQ(groupOf(ads), "Ads");
    EXPECT_EQ(ads.adsCountText.get()->text(), "3X");
    EXPECT_EQ(ads.TileButton()->OnClickSound(), Sound::Click);

    ads.TileButton()->press();
    ASSERT_TRUE(pending);
    EXPECT_EQ(groupOf(ads), "Preloader");
    EXPECT_EQ(hangar->HangarTileHasRewardRequestRunning(), &ads);
    EXPECT_FALSE(hangar->isInteractable());
    // Another ad or friend request waits for this one.
    tile("fb01").OnClickFacebookSendRequests();
    EXPECT_FALSE(screens->IsScreenOpen(popup));
    // 70 frames are about 1.17 seconds. The input comes back although the ad is still pending, so
    // the lock and the pending ad are separate states.
    driver.step(70);  // the input lock's second
    EXPECT_TRUE(hangar->isInteractable());

    // std::exchange empties pending before the completion is called, so the next press has to
    // store a new one for the test to go on.
    std::exchange(pending, {})(true);
    EXPECT_EQ(ads.adsCountText.get()->text(), "2X");
    EXPECT_EQ(groupOf(ads), "Ads");
    EXPECT_EQ(hangar->HangarTileHasRewardRequestRunning(), nullptr);
    EXPECT_EQ(sentEvents("ship_ad_show"), 1);
    ads.TileButton()->press();
    std::exchange(pending, {})(false);  // not watched
    EXPECT_EQ(groupOf(ads), "Ads");
    EXPECT_EQ(ads.adsCountText.get()->text(), "2X");

    // Leaving while an ad is pending cancels it; the next entry shows the ad count again.
    ads.TileButton()->press();
    screens->CloseScreen(hangar, false);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(hangar->HangarTileHasRewardRequestRunning(), nullptr);
    pending = {};
    enter();
    EXPECT_EQ(groupOf(ads), "Ads");

    // Of the three ads started so far one was watched, one was not and one was cancelled, so two
    // are still needed: 2X, 1X, then available.
    for (int watched = 0; watched < 2; ++watched) {
        ads.TileButton()->press();
        std::exchange(pending, {})(true);
    }
    EXPECT_TRUE(ship.isAvailable());
    EXPECT_EQ(groupOf(ads), "none");  // available, not picked
    EXPECT_EQ(controller->CurrentShipId(), "ze01");
    EXPECT_EQ(hangar->footerText.get()->text(), "");
}

TEST_F(HangarScreenTest, AShipTheCoreDoesNotKnowAndASingleShipLeaveTheHangarWorking) {
    open();
    // A copy of a real record under an id the core has no ship for, so the tile has its data but
    // no ship state behind it.
    core::SpacecraftData stray = records().ships.front();
    stray.id = "zz99";
    controller->spacecraftsData = {records().ships.front(), stray};
    // A new screen picks up the changed ship list; the one built by open() has tiles for the full
    // catalogue.
    hangar = &buildScreen<game::UIHangarScreen>("ui/hangar_screen");
    screens->Screens.HangarScreen = hangar;
    enter();
    HangarTile& unknown = tile("zz99");
    EXPECT_EQ(groupOf(unknown), "none");
    // The sound is what tells this tile from an available one, as both show no group.
    EXPECT_EQ(unknown.TileButton()->OnClickSound(), Sound::Fault);
    unknown.TileButton()->press();
    EXPECT_EQ(controller->CurrentShipId(), "ze01");
    screens->CloseScreen(hangar, false);

    controller->spacecraftsData = {records().ships.front()};
    hangar = &buildScreen<game::UIHangarScreen>("ui/hangar_screen");
    screens->Screens.HangarScreen = hangar;
    enter();
    ASSERT_EQ(hangar->hangarTiles().size(), 1u);
    TweenButton& only = *hangar->hangarTiles().front()->TileButton();
    // With one tile there is no neighbour to the right, and the link stays empty instead of
    // leading back to the tile itself.
    EXPECT_EQ(only.selectOnUp.get(), hangar->backButton.get());
    EXPECT_EQ(only.selectOnRight.get(), nullptr);
}

TEST_F(HangarScreenTest, BackLeadsToTheTileThePlayerCameFromAndReturnsToTheHub) {
    open();
    enter();
    const auto& tiles = hangar->hangarTiles();
    TweenButton& back = *hangar->backButton.get();
    EXPECT_EQ(tiles[0]->TileButton()->selectOnRight.get(), tiles[1]->TileButton());
    // Fired by hand with the old and the new selection, tile 2 and the back button; down and right
    // from the button then lead to the tile that was left.
    game::NavigationController::OnSelectedObjectChanged.fire(&tiles[2]->TileButton()->gameObject(),
                                                             &back.gameObject());
    EXPECT_EQ(back.selectOnDown.get(), tiles[2]->TileButton());
    EXPECT_EQ(back.selectOnRight.get(), tiles[2]->TileButton());

    hangar->PerformBack();
    driver.step(60);
    EXPECT_TRUE(screens->IsScreenOnTop(gameOver));
    EXPECT_FALSE(screens->IsScreenOpen(hangar));
}

}  // namespace
