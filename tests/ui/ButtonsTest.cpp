// The button variants and lists: the sound button's two looks, the resizer that fits a button's
// graphics to its text, the button that swaps its texts for a waiting indicator, and the list that
// scrolls a selected button into view.

#include "engine/UiFixture.h"

#include "engine/Label.h"
#include "engine/LayoutGroup.h"
#include "engine/ScrollRect.h"
#include "engine/Time.h"
#include "ui/ScrollView.h"
#include "ui/SoundTweenButton.h"
#include "ui/TweenButton.h"
#include "ui/UIButtonResizer.h"
#include "ui/UIButtonWithPreloader.h"
#include "ui/UIScreenBase.h"
#include "ui/UIScreenManager.h"

#include <memory>

namespace {

using engine::GameObject;
using engine::RectTransform;
using testing_support::UiFixture;

std::string art(const char* name) {
    return std::string(QUORVEL_CONTENT_DIR) + "/art/" + name;
}

class PlainScreen : public game::UIScreenTweened {};

class ButtonsTest : public UiFixture {
protected:
    ButtonsTest() { root = &canvas("Canvas"); }
    ~ButtonsTest() override { engine::Time::setTimeScale(1.0f); }

    GameObject& element(engine::Transform& parent, const std::string& name, glm::vec2 size) {
        GameObject& object = GameObject::create(name);
        object.transform().setParent(&parent, false);
        object.addComponent<RectTransform>().setSizeDelta(size);
        return object;
    }

    engine::Canvas* root = nullptr;
};

TEST_F(ButtonsTest, TheSoundButtonShowsTheSoundStateInItsColoursAndOverlay) {
    auto& sound = button<game::SoundTweenButton>(root->transform(), "Sound", {10, 10}, {80, 80});
    GameObject& icon = element(sound.transform(), "Icon", {10, 10});
    auto& image = icon.addComponent<engine::CanvasImage>();
    sound.buttonImage = testing_support::refTo(image);
    sound.soundColors.normalColour = engine::Colour::fromRgb(0x7DF9FF);
    sound.muteColors.normalColour = engine::Colour::fromRgb(0x606070);
    sound.soundColors.fadeDuration = sound.muteColors.fadeDuration = 0.0f;
    sound.setActiveOverlayPath(art("shield.svg"));
    sound.setMuteOverlayPath(art("life.svg"));

    sound.SetSoundEnabled(false);
    EXPECT_EQ(sound.colours.normalColour, sound.muteColors.normalColour);
    EXPECT_EQ(sound.gameObject().getComponent<engine::CanvasImage>()->colour(),
              sound.muteColors.normalColour);
    EXPECT_EQ(image.sprite().art, sound.muteOverlayImage.art);
    const glm::vec4 mute = sound.muteOverlayImage.rect();
    EXPECT_EQ(icon.getComponent<RectTransform>()->sizeDelta(), glm::vec2(mute.z, mute.w));

    sound.SetSoundEnabled(true);
    EXPECT_EQ(sound.gameObject().getComponent<engine::CanvasImage>()->colour(),
              sound.soundColors.normalColour);
    EXPECT_EQ(image.sprite().art, sound.activeOverlayImage.art);
}

// A button whose label sits on the resizer, with a background graphic made 120 wide.
TEST_F(ButtonsTest, TheResizerWidensTheGraphicsToTheTextPlusMarginsOneFrameLater) {
    GameObject& buttonObject = element(root->transform(), "Button", {120, 50});
    GameObject& backgroundObject = element(buttonObject.transform(), "Background", {120, 50});
    GameObject& textObject = element(buttonObject.transform(), "Text", {100, 40});
    auto& label = textObject.addComponent<engine::Label>();
    label.setFontSize(20.0f);
    label.setText("Go");
    textObject.setActive(false);
    auto& resizer = textObject.addComponent<game::UIButtonResizer>();
    resizer.graphicRects = {testing_support::refTo(*backgroundObject.getComponent<RectTransform>())};
    resizer.graphicMargins = {20.0f};
    textObject.setActive(true);  // its creation step: the sizes noted, a fitter added
    RectTransform& background = *backgroundObject.getComponent<RectTransform>();
    ASSERT_EQ(resizer.graphicOriginalSizes(), std::vector<glm::vec2>{glm::vec2(120, 50)});
    auto* fitter = textObject.getComponent<engine::ContentSizeFitter>();
    ASSERT_NE(fitter, nullptr);

    // A long text: the graphic grows to the text's width and 20 on each side, after one frame.
    label.setText("Collect every orb");
    resizer.UpdateButtonSize();
    EXPECT_EQ(background.sizeDelta().x, 120.0f);
    driver.step(2);
    const float text = label.preferredSize(1.0f).x;
    ASSERT_GT(text, 100.0f);
    EXPECT_NEAR(background.sizeDelta().x, text + 40.0f, 1e-3f);
    EXPECT_EQ(background.sizeDelta().y, 50.0f);

    // The measured width against the one the graphic was made with: 100 + 2 x 20 = 140; 50 + 40 < 120.
    fitter->setEnabled(false);
    struct Case {
        float textWidth, expected;
    };
    for (const Case c : {Case{100, 140}, Case{50, 120}}) {
        textObject.getComponent<RectTransform>()->setSizeDelta({c.textWidth, 40});
        resizer.UpdateButtonSize();
        driver.step(2);
        EXPECT_FLOAT_EQ(background.sizeDelta().x, c.expected) << c.textWidth;
    }

    // Asked while hidden, it resizes once shown again.
    textObject.getComponent<RectTransform>()->setSizeDelta({200, 40});
    textObject.setActive(false);
    resizer.UpdateButtonSize();
    driver.step(3);
    EXPECT_FLOAT_EQ(background.sizeDelta().x, 120.0f);
    textObject.setActive(true);
    driver.step(2);
    EXPECT_FLOAT_EQ(background.sizeDelta().x, 240.0f);
}

TEST_F(ButtonsTest, TheAdButtonSwapsItsTextsForTheIndicatorWithTheScreensTiming) {
    auto info = std::make_shared<game::ScreenTweenAnimationInfo>();
    info->showDurationPerItem = 0.4f;
    info->hideDurationPerItem = 0.2f;
    info->hiddenAlpha = 0.1f;
    GameObject& screenObject = element(root->transform(), "Screen", {400, 300});
    auto& screen = screenObject.addComponent<PlainScreen>();
    screen.tweenAnimationInfo = info;
    auto& ad = button<game::TweenButton>(screenObject.transform(), "Ad", {10, 10}, {200, 60});
    auto& withPreloader = ad.gameObject().addComponent<game::UIButtonWithPreloader>();
    const auto group = [&](const char* name) -> engine::CanvasGroup& {
        return element(ad.transform(), name, {50, 20}).addComponent<engine::CanvasGroup>();
    };
    engine::CanvasGroup& spinner = group("Preloader");
    engine::CanvasGroup& description = group("Description");
    engine::CanvasGroup& reward = group("Reward");
    withPreloader.preloader = testing_support::refTo(spinner);
    withPreloader.description = testing_support::refTo(description);
    withPreloader.reward = testing_support::refTo(reward);
    description.setAlpha(0.3f);

    withPreloader.Init();
    EXPECT_TRUE(ad.interactable());
    EXPECT_FALSE(spinner.gameObject().activeSelf());
    EXPECT_EQ(description.alpha(), 1.0f);
    EXPECT_EQ(withPreloader.button(), &ad);  // its own button when none is named

    // Waiting, also while the game is paused: the indicator fades in, the texts fade out.
    engine::Time::setTimeScale(0.0f);
    withPreloader.ActivatePreloader(screen, true);
    EXPECT_FALSE(ad.interactable());
    EXPECT_TRUE(spinner.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(spinner.alpha(), 0.1f);
    EXPECT_FLOAT_EQ(reward.alpha(), 1.0f);
    driver.runFor(0.1);
    EXPECT_GT(spinner.alpha(), 0.1f);
    EXPECT_LT(reward.alpha(), 1.0f);
    driver.runFor(0.4);
    EXPECT_FLOAT_EQ(spinner.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(description.alpha(), 0.1f);

    // Ready again before the indicator has faded in: its fade is replaced, and it goes once faded out.
    withPreloader.ActivatePreloader(screen, true);
    driver.runFor(0.1);
    withPreloader.ActivatePreloader(screen, false);
    EXPECT_TRUE(ad.interactable());
    EXPECT_FLOAT_EQ(spinner.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(description.alpha(), 0.1f);
    driver.runFor(0.1);
    EXPECT_TRUE(spinner.gameObject().activeSelf());
    EXPECT_LT(spinner.alpha(), 1.0f);
    driver.runFor(0.4);
    EXPECT_FALSE(spinner.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(description.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(reward.alpha(), 1.0f);
}

// A horizontal list in a 150-wide scroll view: paddings 10, spacing 5, items 110 wide.
TEST_F(ButtonsTest, AListAddsUpItsLengthAndCentresAnItemWithinItsEnds) {
    GameObject& viewObject = element(root->transform(), "View", {150, 60});
    auto& view = viewObject.addComponent<engine::ScrollRect>();
    view.horizontal = true;
    view.vertical = false;
    GameObject& content = element(viewObject.transform(), "Content", {0, 60});
    auto& contentRect = *content.getComponent<RectTransform>();
    contentRect.setAnchors({0, 0}, {0, 1});
    contentRect.setPivot({0, 0.5f});
    auto& group = content.addComponent<engine::LayoutGroup>();
    group.direction = engine::LayoutGroup::Direction::Horizontal;
    group.paddingLeft = 10;
    group.paddingRight = 10;
    group.spacing = 5;
    auto& fitter = content.addComponent<engine::ContentSizeFitter>();
    fitter.fitWidth = true;
    fitter.fitHeight = false;
    view.content = testing_support::refTo(contentRect);
    auto& list = viewObject.addComponent<game::ScrollView>();
    list.horizontalLayoutGroup = testing_support::refTo(group);
    std::vector<game::TweenButton*> items;
    viewObject.setActive(false);  // filled while its screen is closed: nothing laid out yet
    for (int i = 0; i < 3; ++i) {
        // Made elsewhere and moved into the list.
        items.push_back(
            &button<game::TweenButton>(root->transform(), "Item" + std::to_string(i), {0, 0}, {110, 60}));
        list.AddButton(*items.back(), true);
        EXPECT_EQ(items.back()->ScrollView(), &list);
        EXPECT_EQ(items.back()->ScrollViewIndex(), i);
    }
    viewObject.setActive(true);
    EXPECT_EQ(items[2]->transform().parent(), &content.transform());
    EXPECT_FLOAT_EQ(list.totalSize(), 360.0f);
    EXPECT_EQ(view.contentSize().x, 360.0f);
    // (125 + 55 - 75) / (360 - 150)
    EXPECT_EQ(list.ScrollFocus(1, true, 0.5f), nullptr);
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 0.5f, 1e-4f);
    list.ScrollFocus(2, true, 0.5f);  // held at the end
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 1.0f, 1e-4f);
    // A tween over game time.
    engine::TweenPtr scroll = list.ScrollFocus(0, false, 0.5f);
    ASSERT_NE(scroll, nullptr);
    driver.runFor(0.25);
    const float midway = view.horizontalNormalizedPosition();
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 0.5f);  // out-cubic: more than half the way in half the time
    driver.runFor(0.3);
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 0.0f, 1e-4f);

    // Measured anew after clearing: the paddings and one spacing count once.
    list.ClearTweenButtons();
    EXPECT_TRUE(list.TweenButtons().empty());
    list.AddButton(*items[0], false);
    list.AddButton(*items[1], false);
    EXPECT_FLOAT_EQ(list.totalSize(), 245.0f);
    // A list no longer than its view has nothing to scroll.
    viewObject.getComponent<RectTransform>()->setSizeDelta({300, 60});
    EXPECT_EQ(list.ScrollFocus(1, false, 0.5f), nullptr);
    EXPECT_FLOAT_EQ(view.horizontalNormalizedPosition(), 0.0f);

    // With a controller, selecting a button of the list scrolls to it; with the mouse it does not.
    viewObject.getComponent<RectTransform>()->setSizeDelta({150, 60});
    list.AddButton(*items[2], false);
    view.setHorizontalNormalizedPosition(0.0f);
    click(5, 5);
    events->setSelectedObject(&items[2]->gameObject());
    driver.runFor(0.6);
    EXPECT_FLOAT_EQ(view.horizontalNormalizedPosition(), 0.0f);
    events->setSelectedObject(nullptr);
    pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    events->setSelectedObject(&items[2]->gameObject());
    driver.runFor(0.25);
    EXPECT_GT(view.horizontalNormalizedPosition(), 0.5f);
    EXPECT_LT(view.horizontalNormalizedPosition(), 1.0f);
    driver.runFor(0.3);
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 1.0f, 1e-4f);

    // A button destroyed before the list is cleared (a list being rebuilt) is passed over.
    GameObject::destroy(items[0]->gameObject());
    driver.step();
    EXPECT_EQ(list.TweenButtons().size(), 2u);
    list.ScrollFocus(2, true, 0.5f);
}

TEST(NumberFormatInfoTest, TheScreensShareOneNumberFormat) {
    const engine::NumberFormat& f = game::UIScreenManager::NUMBER_FORMAT_INFO;
    EXPECT_EQ(f.format("{0}", {std::int64_t{1234567}}), "1234567");
    EXPECT_EQ(f.format("{0:N0}", {std::int64_t{-1234567}}), "-1,234,567");
    EXPECT_EQ(f.fixed(0.5, 1, true), "0.5");
}

}  // namespace
