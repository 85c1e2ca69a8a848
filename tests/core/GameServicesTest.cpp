// The game core's services for the screens: presence by page with each page's side effect, the resume
// that publishes again, leaderboards per platform, the sound setting, the share sheet's anchor and what
// needs start-up to have completed.

#include "core/GCore.h"
#include "engine/Screen.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/Misc.h"
#include "services/bridge/NComm.h"
#include "services/bridge/Social.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/GameServiceBackend.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using core::GCore;
using services::GameLib;
using services::NComm;
using testing_support::CoreFixture;
using testing_support::GameServiceBackend;
using Pages = GCore::Pages;

namespace {

// Runs the game core against a game service whose store lives in the test, then reads back what
// the core sent. Tests start the core signed in or signed out, call it as a screen would, and
// compare the recorded presences, scores and share requests with what is expected. The helpers
// read the current bridge, so what was sent before a restart is no longer in view. Tests that
// restart the core check what was committed to the progress storage.
class GameServicesTest : public CoreFixture {
protected:
    GameServicesTest() {
        // Every backend made, also the one after a restart, works on the same `service` map, so
        // reported achievements survive the core that reported them.
        makeBackend = [this] { return std::make_unique<GameServiceBackend>(service); };
    }
    GCore& startSignedIn() {
        GCore& game = startCore();
        handOverRecords(game);
        // Tries to sign in up to three times and stops as soon as it has worked. A failure is
        // reported without ending the test, so later checks may fail as a result of it.
        for (int attempt = 0; attempt < 3 && !game.isLoggedInGameServices(); ++attempt) {
            game.gamesServicesLogin();
            settle([&] { return game.isLoggedInGameServices(); }, 5);
        }
        EXPECT_TRUE(game.isLoggedInGameServices());
        return game;
    }
    [[nodiscard]] std::vector<std::string> presences() const {
        std::vector<std::string> found;
        // Goes through the whole record of the current bridge, in the order sent, so back() is the
        // latest presence and size() the number published since the start.
        for (const auto& m :
             testing_support::sentOf(bridge->sent, NComm::COMP_GAME_LIB, GameLib::SET_PRESENCE)) {
            found.push_back(m.data->at("p").asString());
        }
        return found;
    }
    // (board, score) of every score sent to the game service.
    [[nodiscard]] std::vector<std::pair<std::string, std::int32_t>> scores() const {
        std::vector<std::pair<std::string, std::int32_t>> found;
        for (const auto& m :
             testing_support::sentOf(bridge->sent, NComm::COMP_GAME_LIB, GameLib::SET_SCORE)) {
            // The two halves travel separately: the board id in the data map, the score in the
            // first argument of the message.
            found.emplace_back(m.data->at("l").asString(), m.arg1);
        }
        return found;
    }

    std::map<std::string, std::int32_t> service;
};

// Turns an expected exception into a string that can be compared. If nothing is thrown, the marker
// text fails the comparison with a readable message. Exceptions not derived from std::exception
// pass through.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace

TEST_F(GameServicesTest, EveryPagePublishesItsPresenceWhenSignedIn) {
    GCore& game = startSignedIn();
    const std::pair<Pages, const char*> pages[] = {
        {Pages::Main, "main"},
        {Pages::Hangar, "hangar"},
        {Pages::Settings, "settings"},
        {Pages::GameOver, "gameover"},
        {Pages::Achievements, "achievements"},
        {Pages::Leaderboard, "leaderboard"},
        {Pages::Gameplay, "gameplay"},
        {Pages::Pause, "pause"},
        {Pages::Artifacts, "artifacts"},
        {Pages::Arcade, "arcade"},
        {Pages::Challenges, "challenges"},
    };
    // The extra "info" text is kept with the page, but the presence sent is the page's own name
    // alone.
    for (const auto& [page, presence] : pages) {
        game.setPage(page, "info");
        EXPECT_EQ(presences().back(), presence);
        EXPECT_EQ(game.getCurrentPage(), page);
        EXPECT_EQ(game.getCurrentPageInfo(), "info");
    }
    // Counted before the failing calls, so the check after them shows that a rejected page
    // publishes nothing.
    const std::size_t published = presences().size();
    // The casts make page numbers that setPage doesn't know. It must reject them before it changes
    // the current page, which is why Challenges is still current afterwards.
    EXPECT_EQ(messageOf([&] { game.setPage(static_cast<Pages>(2)); }), "Unknown page: 2");
    EXPECT_EQ(messageOf([&] { game.setPage(static_cast<Pages>(12)); }), "Unknown page: 12");
    EXPECT_EQ(game.getCurrentPage(), Pages::Challenges) << "an unknown page changes nothing";
    EXPECT_EQ(presences().size(), published);

    // The app coming back publishes the page again.
    game.setPage(Pages::Pause);
    game.setActiveState(false);
    game.setActiveState(true);
    // Two more than before: one from setting the pause page and one from becoming active again.
    // Going inactive adds none.
    EXPECT_EQ(presences().size(), published + 2);
    EXPECT_EQ(presences().back(), "pause");
}

TEST_F(GameServicesTest, SignedOutNoPresenceIsSentAndTheFirstActivityChangeOfTheFacadeIsHandled) {
    GCore& game = startCore();
    handOverRecords(game);
    // The rest of the test means something only while signed out, so it stops here if the core
    // signed itself in.
    ASSERT_FALSE(game.isLoggedInGameServices());
    EXPECT_TRUE(game.isActive()) << "active from the facade's constructor on";
    game.setPage(Pages::Gameplay);
    game.setActiveState(true);  // no change: nothing runs again
    EXPECT_TRUE(presences().empty());
    // A real change this time, away and back, so the resume handling does run. It still sends
    // nothing, because presence needs a signed-in player.
    game.setActiveState(false);
    game.setActiveState(true);
    EXPECT_TRUE(presences().empty()) << "signed out";
}

TEST_F(GameServicesTest, PagesMarkWhatTheyShowAsSeen) {
    GCore& game = startCore();
    handOverRecords(game);

    // 600 orbs are enough to make a ship available that the player hasn't seen, and still below
    // the 3000 of the arcade, which the next step relies on.
    game.addOrbs(600, true);
    ASSERT_NE(game.getUnseenShip(), nullptr);
    game.setPage(Pages::Hangar);
    EXPECT_EQ(game.getUnseenShip(), nullptr) << "the hangar shows every available ship";

    game.setPage(Pages::Arcade);
    // Opening the arcade too early must not store the mark. Otherwise the arcade would not show as
    // new once it is reached.
    EXPECT_FALSE(progress().get("ais", false)) << "below 3000 orbs the arcade counts as seen already";
    // The total is now 3600, past the 3000 limit, so the arcade turns unseen until its page is
    // opened again.
    game.addOrbs(3000, true);
    EXPECT_FALSE(game.arcadeSeen());
    game.setPage(Pages::Arcade);
    EXPECT_TRUE(game.arcadeSeen());

    game.setPage(Pages::Artifacts);
    EXPECT_TRUE(game.getArtifactsManager().artifactsSectionSeen());

    // The second argument is the seen flag: ch01 is new, ch02 is not, and one unseen challenge is
    // enough for hasNewChallenge. Opening the page turns ch01 to true and leaves ch02 as it was.
    game.challengeUnlocked("ch01", false);
    game.challengeUnlocked("ch02", true);
    EXPECT_TRUE(game.hasNewChallenge());
    game.setPage(Pages::Challenges);
    EXPECT_FALSE(game.hasNewChallenge());
    EXPECT_EQ(game.getUnlockedChallenges(), (engine::Map{{"ch01", true}, {"ch02", true}}));

    // The new core reads the marks from storage, so a page that only changed them in memory would
    // fail here.
    GCore& again = restartCore();
    EXPECT_TRUE(again.getArtifactsManager().artifactsSectionSeen());
    EXPECT_TRUE(again.arcadeSeen());
    EXPECT_FALSE(again.hasNewChallenge()) << "each page committed what it marked";
}

TEST_F(GameServicesTest, LeaderboardIdsComeFromThePlatformsTable) {
    using P = NComm::Platform;
    // The third-party platform is told apart by its store variant. With this one it has a row in
    // the table; with 0 it is rejected, as the last check shows.
    const std::int32_t facebookStore = services::Misc::PLATFORM_VARIANT_FACEBOOK;
    struct Case {
        P platform;
        std::int32_t store;
        std::array<const char*, 3> ids;  // main, arcade, mini-game
    };
    const Case cases[] = {
        {P::iOS, 0, {"grp.quorvel.orbs", "grp.quorvel.arcade", "grp.quorvel.minigame"}},
        {P::OSX, 0, {"grp.quorvel.orbs", "grp.quorvel.arcade", "grp.quorvel.minigame"}},
        {P::Android, 0, {"CgkIq9r1EPvZhWfZ5e", "CgkIq9rsavyL0dgpaq", "CgkIq9rOkM5s2K0ksf"}},
        {P::WSA, 0, {"", "", ""}},
        {P::ThirdParty, facebookStore, {"", "", ""}},
        {P::Tizen, 0, {"quorvel_orbs", "quorvel_arcade", "quorvel_minigame"}},
        {P::Other, 0, {"quorvel_orbs", "quorvel_arcade", "quorvel_minigame"}},
    };
    for (const Case& c : cases) {
        // Adds the platform's number to a failure message, since all rows share the same three
        // checks.
        SCOPED_TRACE(static_cast<int>(c.platform));
        EXPECT_EQ(GCore::leaderboardIdOf(c.platform, c.store, "main"), c.ids[0]);
        EXPECT_EQ(GCore::leaderboardIdOf(c.platform, c.store, "arcade"), c.ids[1]);
        EXPECT_EQ(GCore::leaderboardIdOf(c.platform, c.store, "minigame"), c.ids[2]);
    }
    // An unsupported store throws and names the platform, so a missing table can't go unnoticed as
    // a board that takes no scores.
    EXPECT_EQ(messageOf([] { GCore::leaderboardIdOf(NComm::Platform::ThirdParty, 0, "main"); }),
              "Platform not implemented: ThirdParty");
}

TEST_F(GameServicesTest, EachBoardHearsItsScores) {
    GCore& game = startSignedIn();
    // Adding orbs is enough to report to the main board. No call for sending the score is needed.
    game.addOrbs(40, true);
    game.onGameStartedArcade();
    game.onGameEndedArcade(700, nullptr);
    game.onGameStartedArcade();
    // 300 is below the 700 of the run before and is still sent, so the core doesn't filter by best
    // score.
    game.onGameEndedArcade(300, nullptr);
    game.submitMiniGameScore(12);
    std::vector<std::string> shown;
    // Takes the leaderboard requests instead of a screen. The board id has to reach it before the
    // show call returns, as the list is checked right after.
    game.setShowScoresAchievementsCallback([&](const std::string& board) { shown.push_back(board); }, [] {});
    EXPECT_EQ(scores(), (std::vector<std::pair<std::string, std::int32_t>>{{"quorvel_orbs", 40},
                                                                           {"quorvel_arcade", 700},
                                                                           {"quorvel_arcade", 300},
                                                                           {"quorvel_minigame", 12}}))
        << "every arcade score, a best or not";
    game.showMiniGameLeaderboard();
    game.showMainLeaderboard();
    game.showArcadeLeaderboard();
    EXPECT_EQ(shown, (std::vector<std::string>{"quorvel_minigame", "quorvel_orbs", "quorvel_arcade"}))
        << "the desktop shows the game's own leaderboard screen";
}

TEST_F(GameServicesTest, WhatNeedsStartUpFailsBeforeIt) {
    // Only the backend is set up and initCore is never called, so the core exists but hasn't
    // started.
    bridge = &useLocalBackend();
    GCore& game = GCore::get();
    const std::function<void()> calls[] = {
        [&] { game.showMainLeaderboard(); },
        [&] { game.showArcadeLeaderboard(); },
        [&] { game.showMiniGameLeaderboard(); },
        [&] { game.toggleSound(); },
        [&] { game.share(); },
    };
    // Each call must throw the same message, so a screen that opens too early fails clearly
    // instead of working on storage that isn't loaded.
    for (const auto& call : calls) {
        EXPECT_EQ(messageOf(call), "Core not initialized");
    }
}

TEST_F(GameServicesTest, TheSoundSettingTogglesCommitsAndTellsItsCallback) {
    GCore& game = startCore();
    std::vector<bool> heard;
    game.setSoundCallback([&](bool on) { heard.push_back(on); });
    // Registering already reports the current state, so a listener doesn't have to ask for it.
    // Later toggles add one report each.
    EXPECT_EQ(heard, std::vector<bool>{true}) << "the state at once";
    game.toggleSound();
    EXPECT_FALSE(game.getSoundState());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(progress().get("snd-t", engine::Value()).isNull()) << "a timed value";
    // Sound is on by default, so finding it off in the new core proves that the toggle was
    // committed. The listener belonged to the old core and isn't registered again.
    GCore& again = restartCore();
    EXPECT_FALSE(again.getSoundState());
    again.toggleSound();
    EXPECT_TRUE(again.getSoundState());
}

TEST_F(GameServicesTest, TheShareSheetIsAnchoredPerPlatform) {
    using P = NComm::Platform;
    struct Case {
        P platform;
        std::int32_t width;
        std::int32_t height;
        std::array<std::int32_t, 6> anchor;
    };
    // The odd desktop size pins the rounding of the centre: 1441 / 2 gives 720, rounded down, and
    // 901 / 2 gives 451, rounded up. Android and the other platforms get zeros whatever the size.
    const Case cases[] = {
        {P::iOS, 1125, 2436, {600, 622, 770, 625, 116, 116}},  // a tall phone
        {P::iOS, 1536, 2048, {450, 468, 577, 468, 88, 88}},    // a tablet, 0.75
        {P::OSX, 1441, 901, {720, 451, 720, 451, 0, 0}},      {P::Android, 1080, 1920, {0, 0, 0, 0, 0, 0}},
        {P::Other, 1080, 1920, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GCore::shareAnchor(c.platform, c.width, c.height), c.anchor)
            << static_cast<int>(c.platform);
    }
    // The ratio is width over height: 540 / 960 = 0.5625.
    engine::Screen::setSize(540, 960);
    EXPECT_FLOAT_EQ(GCore::getScreenRatio(), 0.5625F);
    GCore& game = startCore();
    game.share();
    const auto shared =
        testing_support::sentOf(bridge->sent, NComm::COMP_SOCIAL, services::Social::SOCIAL_SHARE);
    ASSERT_EQ(shared.size(), 1u) << "the local backend takes the request and shows nothing";
    EXPECT_EQ(shared.back().data->at("ti").asString(), "Check out Quorvel");
    // The platform the tests run on has no anchor, but all six keys must still be in the request,
    // each holding 0.
    for (const char* key : {"ox", "oy", "oxl", "oyl", "ow", "oh"}) {
        EXPECT_EQ(shared.back().data->at(key).asInt32(), 0) << key;
    }
}
