// Toasts: each kind's queue shows its toasts one after another on game time and hides the toast when the
// queue is empty; a forced hide ends the stay of the toast on screen only; achievement toasts wait a
// limited time for their picture and always start from the same place.

#include "engine/UiFixture.h"

#include "engine/Label.h"
#include "engine/Time.h"
#include "services/bridge/GameLibTypes.h"
#include "ui/ToastController.h"
#include "ui/UIToastAchievements.h"
#include "ui/UIToastGeneric.h"

#include <optional>

namespace {

using engine::GameObject;

class ToastsTest : public testing_support::UiFixture {
protected:
    ToastsTest() {
        root = &canvas("Canvas");
        GameObject& generic = GameObject::create("Toast");
        generic.transform().setParent(&root->transform(), false);
        generic.setActive(false);
        generic.addComponent<engine::RectTransform>().setSizeDelta({300, 60});
        group = &generic.addComponent<engine::CanvasGroup>();
        message = &generic.addComponent<engine::Label>();
        toast = &generic.addComponent<game::UIToastGeneric>();
        toast->toastCanvasGroup = testing_support::refTo(*group);
        toast->messageText = testing_support::refTo(*message);

        GameObject& trophy = GameObject::create("AchievementToast");
        trophy.transform().setParent(&root->transform(), false);
        trophy.setActive(false);
        rect = &trophy.addComponent<engine::RectTransform>();
        rect->setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        rect->setPivot({0.5f, 1.0f});
        rect->setSizeDelta({300, 80});
        GameObject& picture = GameObject::create("Picture");
        picture.transform().setParent(&trophy.transform(), false);
        picture.addComponent<engine::RectTransform>().setSizeDelta({60, 60});
        image = &picture.addComponent<engine::CanvasImage>();
        GameObject& name = GameObject::create("Title");
        name.transform().setParent(&trophy.transform(), false);
        name.addComponent<engine::RectTransform>().setSizeDelta({200, 60});
        title = &name.addComponent<engine::Label>();
        achievements = &trophy.addComponent<game::UIToastAchievements>();
        achievements->image = testing_support::refTo(*image);
        achievements->title = testing_support::refTo(*title);
        achievements->pictureLoader = [this](const services::Achievement&,
                                             game::UIToastAchievements::PictureCallback cb) {
            pending.push_back(std::move(cb));
        };

        GameObject& controllerObject = GameObject::create("Toasts");
        controllerObject.setActive(false);
        controller = &controllerObject.addComponent<game::ToastController>();
        controller->toastGeneric = testing_support::refTo(*toast);
        controller->toastAchievements = testing_support::refTo(*achievements);
        controllerObject.setActive(true);
    }
    ~ToastsTest() override { engine::Time::setTimeScale(1.0f); }

    // What shows after seconds more: the message while the toast is up, "" once hidden.
    std::string after(double seconds) {
        driver.runFor(seconds);
        return toast->gameObject().activeSelf() ? message->text() : std::string();
    }
    static services::Achievement achievement(const std::string& name) {
        services::Achievement a("first_climb", 100);
        a.name = name;
        a.imgUrl = "https://example.invalid/trophy.png";
        return a;
    }

    engine::Canvas* root = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Label* message = nullptr;
    game::UIToastGeneric* toast = nullptr;
    engine::RectTransform* rect = nullptr;
    engine::CanvasImage* image = nullptr;
    engine::Label* title = nullptr;
    game::UIToastAchievements* achievements = nullptr;
    game::ToastController* controller = nullptr;
    std::vector<game::UIToastAchievements::PictureCallback> pending;
};

TEST_F(ToastsTest, ThreeTextToastsOfOneFrameShowOneAfterAnotherAndTheToastHidesAfterTheLast) {
    EXPECT_FALSE(toast->gameObject().activeSelf());
    EXPECT_EQ(game::ToastController::Instance(), controller);
    controller->OpenGenericToast("first");
    controller->OpenGenericToast("second");
    controller->OpenGenericToast("third");
    EXPECT_TRUE(toast->gameObject().activeSelf());
    // Each 0.5 s in, 2.5 s shown and 0.5 s out.
    EXPECT_EQ(after(0.25), "first");
    EXPECT_GT(group->alpha(), 0.3f);
    EXPECT_LT(group->alpha(), 0.7f);
    EXPECT_EQ(after(1.0), "first");
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(after(2.0), "first");  // 3.25 s: fading out
    EXPECT_LT(group->alpha(), 1.0f);
    EXPECT_EQ(after(0.5), "second");  // 3.75 s
    EXPECT_EQ(after(3.5), "third");   // 7.25 s
    EXPECT_EQ(after(3.2), "third");   // 10.45 s: its fade-out
    EXPECT_EQ(after(0.2), "");
    EXPECT_FALSE(toast->isShowing());

    // A toast asked for later starts the kind again.
    controller->OpenGenericToast("again", 0.0f);
    EXPECT_EQ(after(0.6), "again");  // a stay of 0: in and straight out
    EXPECT_LT(group->alpha(), 1.0f);
    EXPECT_EQ(after(0.5), "");
}

TEST_F(ToastsTest, AForcedHideEndsTheStayOfTheToastOnScreenOnlyAndAPausedGameHoldsTheToast) {
    game::UIToast::ToastDataPtr shown = controller->OpenGenericToast("shown", 10.0f);
    game::UIToast::ToastDataPtr queued = controller->OpenGenericToast("queued", 10.0f);
    driver.runFor(1.0);
    controller->ForceHideGenericToast(queued);  // waiting: nothing changes
    EXPECT_EQ(after(1.0), "shown");
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    controller->ForceHideGenericToast(shown);
    driver.step(2);
    EXPECT_LT(group->alpha(), 1.0f);  // fading out from the next frame on
    EXPECT_EQ(after(0.5), "queued");

    // Paused: the toast stays where it is and goes on afterwards.
    driver.runFor(0.2);
    engine::Time::setTimeScale(0.0f);
    driver.step();
    const float held = group->alpha();
    EXPECT_GT(held, 0.0f);
    EXPECT_LT(held, 1.0f);
    driver.runFor(5.0);
    EXPECT_FLOAT_EQ(group->alpha(), held);
    engine::Time::setTimeScale(1.0f);
    driver.runFor(0.5);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

TEST_F(ToastsTest, AnAchievementToastWaitsForItsPictureAtMostTenSecondsAndStartsFromTheSamePlaceEveryTime) {
    const glm::vec2 start(0.0f, 90.0f);  // one toast height plus 10 above where it was made
    const glm::vec2 rest(0.0f, -70.0f);
    // A 1 x 1 PNG.
    const std::string png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08"
        "\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xdf\xa0\xf0\x1f"
        "\x00\x06\xc0\x02\x9f\x10\x37\xd4\xe2\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        67);

    controller->OpenAchievementsToast(achievement("First climb"));
    controller->OpenAchievementsToast(achievement("<sprite=1> Hoarder"));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(title->text(), "First climb");
    // The picture does not come: the toast waits, out of sight.
    driver.runFor(9.5);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0.0f));
    driver.runFor(0.6);
    EXPECT_GT(rect->anchoredPosition().y, rest.y);
    EXPECT_LT(rect->anchoredPosition().y, start.y);
    driver.runFor(0.5);
    EXPECT_EQ(rect->anchoredPosition(), rest);
    driver.runFor(2.2);  // its stay
    EXPECT_EQ(rect->anchoredPosition(), rest);
    driver.runFor(0.6);
    EXPECT_GT(rect->anchoredPosition().y, rest.y);
    // A late picture changes only the sprite.
    pending[0](png);
    EXPECT_TRUE(image->sprite().valid());
    driver.runFor(0.4);

    // The second asked at once; its name shows its tag as written (drawn as text, not an icon).
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(title->text().find("<sprite=1>"), std::string::npos);
    EXPECT_NE(title->text().find("Hoarder"), std::string::npos);
    EXPECT_EQ(rect->anchoredPosition(), start);
    pending[1](std::nullopt);  // no picture: the previous one stays
    driver.step(2);
    EXPECT_LT(rect->anchoredPosition().y, start.y);
    driver.runFor(3.6);
    EXPECT_EQ(rect->anchoredPosition(), start);
    EXPECT_FALSE(achievements->gameObject().activeSelf());

    // The third starts where the second did, not one toast higher.
    controller->OpenAchievementsToast(achievement("Third"));
    pending.back()(std::nullopt);
    EXPECT_EQ(rect->anchoredPosition(), start);
    driver.runFor(0.6);
    EXPECT_EQ(rect->anchoredPosition(), rest);
}

TEST_F(ToastsTest, ASecondControllerRemovesItselfAndTheFirstStaysTheEntryPoint) {
    GameObject& second = GameObject::create("MoreToasts");
    second.addComponent<game::ToastController>();
    driver.step();
    EXPECT_EQ(game::ToastController::Instance(), controller);
    EXPECT_EQ(controller->OpenGenericToast("hello")->duration, game::UIToastGeneric::STAY_DURATION);
}

}  // namespace
