// Lists in scroll views: a vertical list centres an item counted from its bottom end, a list that fits its
// viewport rests at its start, a paged list scrolls to each page that arrives, and the vertical controller
// scrolls just far enough to show a selected element.

#include "engine/UiFixture.h"

#include "engine/LayoutGroup.h"
#include "engine/ScrollRect.h"
#include "engine/Time.h"
#include "run/InputController.h"
#include "run/InterpolationCurve.h"
#include "ui/DynamicScrollView.h"
#include "ui/IDataFetcher.h"
#include "ui/TweenButton.h"
#include "ui/UIVerticalScrollViewController.h"

#include <memory>

namespace {

using engine::GameObject;
using engine::RectTransform;

class FakeFetcher : public engine::Component, public game::IDataFetcher {};

// A 150-tall vertical list of five 40-tall rows: paddings 10, spacing 5 (240 long in all).
class ScrollViewsTest : public testing_support::UiFixture {
protected:
    ScrollViewsTest() {
        root = &canvas("Canvas");
        viewObject = &GameObject::create("View");
        viewObject->transform().setParent(&root->transform(), false);
        viewObject->setActive(false);
        auto& viewRect = viewObject->addComponent<RectTransform>();
        viewRect.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        viewRect.setSizeDelta({120, 150});
        view = &viewObject->addComponent<engine::ScrollRect>();
        GameObject& content = GameObject::create("Content");
        content.transform().setParent(&viewObject->transform(), false);
        contentRect = &content.addComponent<RectTransform>();
        contentRect->setAnchors({0, 1}, {1, 1});
        contentRect->setPivot({0.5f, 1.0f});
        contentRect->setSizeDelta({0, 0});
        group = &content.addComponent<engine::LayoutGroup>();
        group->direction = engine::LayoutGroup::Direction::Vertical;
        group->paddingTop = 10;
        group->paddingBottom = 10;
        group->spacing = 5;
        auto& fitter = content.addComponent<engine::ContentSizeFitter>();
        fitter.fitHeight = true;
        view->content = testing_support::refTo(*contentRect);
    }
    ~ScrollViewsTest() override { engine::Time::setTimeScale(1.0f); }

    template <class List>
    List& list(int rows) {
        auto& l = viewObject->addComponent<List>();
        l.verticalLayoutGroup = testing_support::refTo(*group);
        for (int i = 0; i < rows; ++i) {
            auto& row =
                button<game::TweenButton>(root->transform(), "Row" + std::to_string(i), {0, 0}, {100, 40});
            l.AddButton(row, true);
        }
        return l;
    }

    engine::Canvas* root = nullptr;
    GameObject* viewObject = nullptr;
    engine::ScrollRect* view = nullptr;
    RectTransform* contentRect = nullptr;
    engine::LayoutGroup* group = nullptr;
};

TEST_F(ScrollViewsTest, AVerticalListCentresAnItemCountedFromItsBottomEndAndAListThatFitsRestsAtItsStart) {
    game::ScrollView& rows = list<game::ScrollView>(5);
    viewObject->setActive(true);
    EXPECT_FLOAT_EQ(rows.totalSize(), 240.0f);
    struct Case {
        int index;
        float position;
    };
    // Row 2 of 5 counts 2 rows from the bottom: (10 + 2 * 45 + 20 - 75) / (240 - 150).
    for (const Case& c : {Case{0, 1.0f}, Case{2, 0.5f}, Case{4, 0.0f}, Case{3, 0.0f}, Case{1, 1.0f}}) {
        rows.ScrollFocus(c.index, true, 0.0f);
        EXPECT_NEAR(view->verticalNormalizedPosition(), c.position, 1e-4f) << "row " << c.index;
    }

    // Three rows fit the viewport (10 + 3 * 40 + 2 * 5 + 10 = 150): no division by nothing, no scroll.
    rows.ClearTweenButtons();
    for (int i = 0; i < 3; ++i) {
        rows.AddButton(*GameObject::find("Row" + std::to_string(i))->getComponent<game::TweenButton>(),
                       false);
    }
    EXPECT_FLOAT_EQ(rows.totalSize(), 150.0f);
    EXPECT_EQ(rows.ScrollFocus(2, false, 0.5f), nullptr);
    const float position = view->verticalNormalizedPosition();
    EXPECT_TRUE(std::isfinite(position));
    EXPECT_FLOAT_EQ(position, 0.0f);
}

TEST_F(ScrollViewsTest, APagedListScrollsToTheFirstRowOfEachPageThatArrives) {
    GameObject& source = GameObject::create("Source");
    auto& fetcher = source.addComponent<FakeFetcher>();
    viewObject->setActive(false);
    auto& rows = viewObject->addComponent<game::DynamicScrollView>();
    rows.verticalLayoutGroup = testing_support::refTo(*group);
    rows.dataFetcherObject.object = engine::WeakObject(source);
    viewObject->setActive(true);
    for (int i = 0; i < 5; ++i) {
        rows.AddButton(
            button<game::TweenButton>(root->transform(), "Row" + std::to_string(i), {0, 0}, {100, 40}), true);
    }
    view->setVerticalNormalizedPosition(1.0f);
    fetcher.OnDataFetched.fire(2);
    driver.runFor(0.2);
    EXPECT_LT(view->verticalNormalizedPosition(), 1.0f);
    EXPECT_GT(view->verticalNormalizedPosition(), 0.5f);
    driver.runFor(0.4);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0.5f, 1e-4f);

    // Hidden, it no longer follows the source.
    viewObject->setActive(false);
    fetcher.OnDataFetched.fire(4);
    viewObject->setActive(true);
    driver.runFor(0.6);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0.5f, 1e-4f);
    EXPECT_EQ(fetcher.OnDataFetched.listenerCount(), 1u);
}

TEST_F(ScrollViewsTest, TheVerticalControllerScrollsJustFarEnoughToShowASelectedElement) {
    list<game::ScrollView>(5);
    auto& controller = viewObject->addComponent<game::UIVerticalScrollViewController>();
    controller.navigationPadding = 6.0f;
    auto curve = std::make_shared<game::SimpleAnimationCurve>();
    curve->animationCurve = engine::Curve::linear(0, 0, 1, 1);
    controller.interpolationCurve = curve;
    viewObject->setActive(true);
    EXPECT_EQ(controller.VerticalLayoutGroup(), group);
    view->setVerticalNormalizedPosition(1.0f);  // the top: rows 0 to 2 in view, row 3 half below
    driver.step();
    const auto rectOf = [](const char* name) {
        return GameObject::find(name)->getComponent<RectTransform>()->canvasRect();
    };
    const engine::WorldRect viewport = viewObject->getComponent<RectTransform>()->canvasRect();

    controller.ScrollToElement(1);  // in view: nothing
    EXPECT_FALSE(controller.isScrolling());
    controller.ScrollToElement(3);
    EXPECT_TRUE(controller.isScrolling());
    driver.runFor(0.1);
    EXPECT_LT(view->verticalNormalizedPosition(), 1.0f);
    driver.runFor(0.2);
    EXPECT_FALSE(controller.isScrolling());
    EXPECT_NEAR(rectOf("Row3").minY, viewport.minY + 6.0f, 0.01f);

    // To the last row and back up to the first: each ends the padding inside the viewport.
    controller.ScrollToElement(4);
    driver.runFor(0.3);
    EXPECT_NEAR(rectOf("Row4").minY, viewport.minY + 6.0f, 0.01f);
    controller.ScrollToElement(0);
    driver.runFor(0.3);
    EXPECT_NEAR(rectOf("Row0").maxY, viewport.maxY - 6.0f, 0.01f);

    // While the player scrolls the list with the mouse, a hovered row does not scroll it.
    GameObject::create("Input").addComponent<game::InputController>();
    click(200, 150);
    ASSERT_EQ(game::InputController::Instance()->inputType(), game::InputType::Mouse);
    view->setVerticalNormalizedPosition(0.4f);
    driver.step();
    view->setVerticalNormalizedPosition(0.3f);
    driver.step();
    controller.ScrollToElement(0);
    EXPECT_FALSE(controller.isScrolling());
}

}  // namespace
