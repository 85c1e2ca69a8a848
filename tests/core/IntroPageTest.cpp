// An intro page plays its timeline once: a change of the window's shape places the pictures for the new
// shape and the page plays on from where it was, without typing its caption again or ending later.

#include "core/IntroPageController.h"
#include "core/ScreenAspectChangeDetector.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Label.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"

#include <gtest/gtest.h>

namespace {

class IntroPageTest : public ::testing::Test {
protected:
    IntroPageTest() {
        engine::Screen::reset();
        engine::Screen::setSize(720, 1280);
        engine::GameObject::create("Aspect").addComponent<core::ScreenAspectChangeDetector>();
        engine::GameObject& object = engine::GameObject::create("Page");
        object.setActive(false);
        page = &object.addComponent<core::IntroPageController>();
        page->artBackground.object = engine::WeakObject(art(object, "Back"));
        page->artForeground.object = engine::WeakObject(art(object, "Front"));
        engine::GameObject& caption = engine::GameObject::create("Caption");
        caption.transform().setParent(&object.transform(), false);
        caption.addComponent<engine::Label>().setText("ABCDEFGHIJ");
        page->pageText.object = engine::WeakObject(caption);
        page->bgrPortraitEndPosition = 0.0f;  // the background pans across the whole page time
        object.setActive(true);
        driver.step();
    }
    ~IntroPageTest() override { engine::Screen::reset(); }

    static engine::GameObject& art(engine::GameObject& page, const char* name) {
        engine::GameObject& object = engine::GameObject::create(name);
        object.transform().setParent(&page.transform(), false);
        object.addComponent<engine::SpriteRenderer>();
        return object;
    }

    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    core::IntroPageController* page = nullptr;
};

TEST_F(IntroPageTest, AResizedWindowPlaysThePageOnFromWhereItWas) {
    double nextPageAt = -1.0;
    double endedAt = -1.0;
    double clock = 0.0;
    page->PlayChoreography([&] { nextPageAt = clock; }, [&] { endedAt = clock; });
    const auto run = [&](double seconds) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            driver.step();
            clock += 1.0 / 60.0;
        }
    };
    run(3.1);  // the caption types from 2 s to 4 s: half of it is shown
    EXPECT_EQ(page->visibleText(), "ABCDE");
    // The window turns wide, then back: the caption stays as typed so far and the picture keeps panning.
    engine::Screen::setSize(1280, 720);
    run(0.4);
    EXPECT_EQ(page->visibleText(), "ABCDEFG");
    EXPECT_GT(page->artBackground.get()->getComponent<engine::SpriteRenderer>()->color().a, 0.9f);
    engine::Screen::setSize(720, 1280);
    run(0.6);
    EXPECT_EQ(page->visibleText(), "ABCDEFGHIJ");
    run(9.0);
    // The next page at 9 s and the end at 10 s, as without the resizes.
    EXPECT_NEAR(nextPageAt, 9.0, 0.05);
    EXPECT_NEAR(endedAt, 10.0, 0.05);
    EXPECT_FALSE(page->isPlaying());
}

}  // namespace
