// The achievements: the bar of earned ones, a row per achievement with secret ones hidden until earned,
// the share tap on earned rows, trophy pictures known, unknown, secret, broken and from an earlier
// opening, the way out for a signed-out player, and the local backend's sample list.

#include "MenuFixture.h"

#include "engine/Crypto.h"
#include "services/bridge/Other.h"
#include "ui/AchievementsRowHelper.h"
#include "ui/AchievementsUIHelper.h"
#include "ui/TweenButton.h"

namespace {

using game::AchievementsRowHelper;
using game::AchievementsUIHelper;
using services::Achievement;
using State = AchievementsUIHelper::State;
using testing_support::MenuFixture;

// The encoded bytes of an image that is 20 pixels wide once decoded, a width the picture test uses
// to tell it from the placeholder.
std::string picture() {
    return engine::crypto::base64Decode(services::Other::getTestAvatar());
}

// In scripted mode the fixture stands between the helper and its backend: requests for
// achievements are only stored, so each test decides when, in what order and with what data they
// are answered. A test calls open() once, then enter() for each opening.
class AchievementsScreenTest : public MenuFixture {
protected:
    // The hooks go in after the screen is built and before enter(), because opening the screen is
    // what asks for the list. With scripted false the helper keeps its own sources and both
    // vectors stay empty.
    void open(bool scripted = true) {
        openGameplay();
        achievementsScreen = &buildScreen<game::UIScreenAchievements>("ui/achievements_screen");
        screens->Screens.AchievementsScreen = achievementsScreen;
        helper = achievementsScreen->achievementsHelper.get();
        if (scripted) {
            // Reads the member at call time, so a test may still change signedIn between open()
            // and enter().
            helper->signedIn = [this] { return signedIn; };
            helper->achievementsSource = [this](services::BaseCore::AchievementsListCB list,
                                                services::BaseCore::AchievementImageCB image) {
                // Appended rather than replaced: back() belongs to the latest opening, while
                // callbacks of earlier openings can still be called.
                lists.push_back(std::move(list));
                images.push_back(std::move(image));
            };
        }
    }
    void enter() {
        screens->OpenScreen(achievementsScreen, {}, true);
        driver.step(2);
    }
    // The first earned entries get 100, the next one 99 and the rest 0, so the boundary just below
    // earned is covered. catalogue(3, 1) gives a0 100, a1 99 and a2 0; with earned equal to total
    // there is no 99.
    static std::vector<Achievement> catalogue(int total, int earned) {
        std::vector<Achievement> out;
        for (int i = 0; i < total; ++i) {
            Achievement a("a" + std::to_string(i), i < earned ? 100 : (i == earned ? 99 : 0));
            a.name = "Name " + std::to_string(i);
            a.description = "Does " + std::to_string(i);
            out.push_back(a);
        }
        return out;
    }

    game::UIScreenAchievements* achievementsScreen = nullptr;
    AchievementsUIHelper* helper = nullptr;
    bool signedIn = true;
    std::vector<services::BaseCore::AchievementsListCB> lists;
    std::vector<services::BaseCore::AchievementImageCB> images;
};

TEST_F(AchievementsScreenTest, TheBarFillsWithTheEarnedShareOnTapAndSecretsStayHidden) {
    open();
    enter();
    EXPECT_EQ(helper->state(), State::Loading);
    std::vector<Achievement> all = catalogue(22, 5);  // the sixth at 99: not earned
    all[10].isSecret = true;
    // Some progress, but short of earned, so the row must still hide its name and description.
    all[10].setProgress(40);
    lists.back()(std::nullopt, all);
    EXPECT_EQ(helper->state(), State::None);
    ASSERT_EQ(helper->Rows().size(), 22u);
    EXPECT_EQ(helper->SharesOffered(), 5);
    driver.step(40);  // the half-second fill
    // The share counts earned rows, 5 of 22 or about 0.227. Averaging the progress instead would
    // give 639 / 2200, about 0.290, and fail.
    EXPECT_NEAR(helper->progressBarFillImage.get()->fillAmount(), 5.0f / 22.0f, 1e-4f);
    EXPECT_TRUE(helper->RowFor("a4")->Unlocked());
    EXPECT_FALSE(helper->RowFor("a5")->Unlocked());
    AchievementsRowHelper& secret = *helper->RowFor("a10");
    EXPECT_EQ(secret.titleLabel.get()->text(), "Secret Achievement");
    EXPECT_EQ(secret.bodyLabel.get()->text(), "Keep playing to unlock");
    EXPECT_EQ(helper->RowFor("a3")->titleLabel.get()->text(), "Name 3");

    // Pictures: a known earned one shows, an unknown id and a hidden secret's are dropped, a broken one
    // leaves the placeholder trophy.
    const engine::Sprite placeholder = helper->RowFor("a1")->trophyImage.get()->sprite();
    images.back()("a0", picture());
    images.back()("nobody", picture());
    images.back()("a10", picture());
    images.back()("a1", std::string("not a picture"));
    // Only a0 is due to change, so it is the one to wait for; art is checked for null before its
    // width is read.
    ASSERT_TRUE(settle(
        [this] {
            return helper->RowFor("a0")->trophyImage.get()->sprite().art != nullptr &&
                   helper->RowFor("a0")->trophyImage.get()->sprite().art->width() == 20;
        },
        120));
    // The rejected pictures give no sign to wait for, so these extra frames leave time for one
    // wrongly accepted to appear.
    driver.step(30);
    EXPECT_EQ(helper->RowFor("a10")->trophyImage.get()->sprite().art, placeholder.art);
    EXPECT_EQ(helper->RowFor("a1")->trophyImage.get()->sprite().art, placeholder.art);
    EXPECT_EQ(helper->RowFor("a0")->trophyImage.get()->colour(), helper->RowFor("a0")->maskColor);
}

TEST_F(AchievementsScreenTest, ReopeningRebuildsTheListAndTheEarlierOpeningsRepliesNeverArrive) {
    open();
    enter();
    lists.back()(std::nullopt, catalogue(3, 1));
    ASSERT_EQ(helper->Rows().size(), 3u);
    // Copies, because the next opening adds to the vectors and back() then means the new request.
    auto oldImages = images.back();
    auto oldList = lists.back();
    screens->CloseScreen(achievementsScreen, false);
    enter();
    EXPECT_EQ(helper->state(), State::Loading);
    driver.step(2);
    EXPECT_TRUE(helper->Rows().empty());
    // Delivered while the new request is still unanswered: if accepted, this list would add four
    // rows.
    oldList(std::nullopt, catalogue(4, 0));
    oldImages("a0", picture());
    EXPECT_TRUE(helper->Rows().empty());
    // An empty list is a valid reply, not an error, and the bar must read 0 although there is no
    // total to divide by.
    lists.back()(std::nullopt, std::vector<Achievement>{});
    EXPECT_TRUE(helper->Rows().empty());
    EXPECT_EQ(helper->state(), State::None);
    EXPECT_FLOAT_EQ(helper->progressBarFillImage.get()->fillAmount(), 0.0f);
    // A reply without a list is an error.
    screens->CloseScreen(achievementsScreen, false);
    enter();
    lists.back()(std::nullopt, std::nullopt);
    EXPECT_EQ(helper->state(), State::Error);
}

TEST_F(AchievementsScreenTest, ASignedOutPlayerIsToldSoAndGivenTheWayBack) {
    open();
    signedIn = false;
    enter();
    // Nothing is requested for a signed-out player, so this state is reached without any reply.
    EXPECT_TRUE(lists.empty());
    EXPECT_EQ(helper->state(), State::SignedOut);
    driver.step(60);
    achievementsScreen->PerformBack();
    driver.step(60);
    EXPECT_TRUE(screens->IsScreenOnTop(settings));
}

TEST_F(AchievementsScreenTest, TheLocalBackendsSampleAchievementsFillTheScreen) {
    open(false);
    gcore->gamesServicesLogin();
    // Login finishes some frames after the call, and entering earlier would open the screen for a
    // player not yet logged in.
    ASSERT_TRUE(settle([this] { return gcore->isLoggedInGameServices(); }, 300));
    // The local backend fails the first load with pictures on purpose: the error state, then the list.
    enter();
    ASSERT_TRUE(settle([this] { return helper->state() != State::Loading; }, 300));
    EXPECT_EQ(helper->state(), State::Error);
    screens->CloseScreen(achievementsScreen, false);
    // Entering again starts a second load, which is the one that succeeds.
    enter();
    ASSERT_TRUE(settle([this] { return helper->state() != State::Loading; }, 300));
    EXPECT_EQ(helper->state(), State::None);
    EXPECT_FALSE(helper->Rows().empty());
    // An assertion, since the next line dereferences the row.
    ASSERT_NE(helper->RowFor("id2"), nullptr);
    EXPECT_EQ(helper->RowFor("id2")->titleLabel.get()->text(), "Completed");
}

}  // namespace
