// The UI toolkit: rectangle layout, canvases drawn in sorting order, groups, masks, pointer hits that
// respect blocking, and navigation of the selection by keyboard and controller.

#include "UiFixture.h"

#include "engine/Camera.h"
#include "engine/CanvasScaler.h"
#include "engine/Graphics.h"
#include "engine/Label.h"
#include "engine/LayoutGroup.h"
#include "engine/ScrollRect.h"

namespace {

using engine::Colour;
using engine::GameObject;
using engine::RectTransform;
using testing_support::UiFixture;

class CanvasTest : public UiFixture {
protected:
    // A masked 200 x 100 scroll view at (100, 100) whose content is a column that grows with its rows,
    // at its top at first.
    engine::ScrollRect& scrollList(engine::Canvas& root) {
        GameObject& viewObject = panel(root.transform(), "View", {100, 100}, {200, 100}, Colour{0, 0, 0, 1});
        viewObject.addComponent<engine::RectMask>();
        auto& view = viewObject.addComponent<engine::ScrollRect>();
        GameObject& contentObject = GameObject::create("Content");
        contentObject.transform().setParent(&viewObject.transform(), false);
        auto& content = contentObject.addComponent<RectTransform>();
        content.setAnchors({0, 1}, {1, 1});
        content.setPivot({0.5f, 1});
        content.setSizeDelta({0, 0});
        contentObject.addComponent<engine::LayoutGroup>().expandCross = true;
        contentObject.addComponent<engine::ContentSizeFitter>();
        view.content = testing_support::refTo(content);
        return view;
    }
};

bool isColour(SDL_Color c, int r, int g, int b) {
    return std::abs(c.r - r) < 8 && std::abs(c.g - g) < 8 && std::abs(c.b - b) < 8;
}

TEST_F(CanvasTest, AnchorsPivotSizeAndOffsetsPlaceTheRectangle) {
    engine::Canvas& root = canvas("Canvas");
    GameObject& element = GameObject::create("Element");
    element.transform().setParent(&root.transform(), false);
    RectTransform& rect = element.addComponent<RectTransform>();
    struct Case {
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        engine::WorldRect expected;  // canvas units, bottom left origin
    };
    const Case cases[] = {
        // A fixed box at the centre.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {150, 125, 250, 175}},
        // Pinned to the top right by its own top right corner, 10 in.
        {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {40, 20}, {350, 270, 390, 290}},
        // Stretched across the bottom, 20 high, 5 in from each side.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-10, 20}, {5, 0, 395, 20}},
        // Stretched over the whole screen.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        rect.setAnchors(c.anchorMin, c.anchorMax);
        rect.setPivot(c.pivot);
        rect.setAnchoredPosition(c.position);
        rect.setSizeDelta(c.sizeDelta);
        root.ensureLayout();
        const engine::WorldRect r = rect.canvasRect();
        EXPECT_NEAR(r.minX, c.expected.minX, 1e-3f);
        EXPECT_NEAR(r.minY, c.expected.minY, 1e-3f);
        EXPECT_NEAR(r.maxX, c.expected.maxX, 1e-3f);
        EXPECT_NEAR(r.maxY, c.expected.maxY, 1e-3f);
    }
    // Offsets move the corners from the anchor box: 10 in from every side of the screen.
    rect.stretch();
    rect.setOffsetMin({10, 10});
    rect.setOffsetMax({-10, -10});
    root.ensureLayout();
    EXPECT_EQ(rect.size(), glm::vec2(380, 280));
    EXPECT_NEAR(rect.canvasRect().minX, 10.0f, 1e-3f);
    EXPECT_NEAR(rect.canvasRect().maxY, 290.0f, 1e-3f);
}

TEST_F(CanvasTest, AnUnchangedScreenIsNotLaidOutAgain) {
    engine::Canvas& root = canvas("Canvas");
    GameObject& box = panel(root.transform(), "Box", {0, 0}, {10, 10});
    driver.step(3);
    const auto after = root.layoutCount();
    driver.step(5);
    EXPECT_EQ(root.layoutCount(), after);                       // drawn five times, laid out none
    box.getComponent<RectTransform>()->setSizeDelta({20, 10});  // a rectangle's change
    driver.step();
    EXPECT_EQ(root.layoutCount(), after + 1);
    box.setActive(false);  // a change of what is shown
    driver.step();
    EXPECT_EQ(root.layoutCount(), after + 2);
    engine::Screen::setSize(800, 600);  // a new screen size
    root.ensureLayout();
    EXPECT_EQ(root.layoutCount(), after + 3);
    // A destroyed element leaves the drawing list (drawn after it is gone, it would be read freed).
    GameObject& gone = panel(root.transform(), "Gone", {0, 0}, {50, 50});
    driver.step();
    EXPECT_EQ(engine::Canvas::raycast({10, 295}), &gone);
    GameObject::destroy(gone);
    driver.step(2);
    EXPECT_EQ(engine::Canvas::raycast({10, 295}), nullptr);
}

TEST_F(CanvasTest, TheScalerSetsCanvasUnitsAndAColumnStacksItsChildren) {
    engine::Canvas& root = canvas("Canvas");
    auto& scaler = root.gameObject().addComponent<engine::CanvasScaler>();
    scaler.referenceResolution = {800, 600};  // the screen is half that: a unit is half a pixel
    GameObject& column = GameObject::create("Column");
    column.transform().setParent(&root.transform(), false);
    auto& rect = column.addComponent<RectTransform>();
    rect.setSizeDelta({200, 0});
    auto& group = column.addComponent<engine::LayoutGroup>();
    group.spacing = 10;
    group.paddingTop = 5;
    group.paddingBottom = 5;
    column.addComponent<engine::ContentSizeFitter>();
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(panel(column.transform(), "Row", {0, 0}, {100, 40}).getComponent<RectTransform>());
    }
    root.ensureLayout();
    EXPECT_EQ(root.size(), glm::vec2(800, 600));
    EXPECT_EQ(rect.size(), glm::vec2(200, 3 * 40 + 2 * 10 + 10));  // fitted to its rows
    // Top to bottom, centred across: the column is centred on the canvas (400, 300).
    const float top = 300.0f + rect.size().y * 0.5f;
    for (int i = 0; i < 3; ++i) {
        const engine::WorldRect r = rows[static_cast<std::size_t>(i)]->canvasRect();
        EXPECT_NEAR(r.maxY, top - 5.0f - static_cast<float>(i) * 50.0f, 1e-3f) << i;
        EXPECT_NEAR(r.minX, 350.0f, 1e-3f);
    }
}

TEST_F(CanvasTest, CanvasesDrawInSortingOrderWithGroupsAndMasks) {
    engine::Canvas& over = canvas("Over", 5);
    engine::Canvas& under = canvas("Under", 0);
    panel(under.transform(), "Red", {0, 0}, {200, 300}, Colour{1, 0, 0, 1});
    panel(over.transform(), "Blue", {100, 0}, {200, 300}, Colour{0, 0, 1, 1});
    // Half the green panel is outside its mask and is not drawn.
    GameObject& mask = panel(under.transform(), "Mask", {300, 0}, {50, 300}, Colour{0, 0, 0, 0});
    mask.addComponent<engine::RectMask>();
    panel(mask.transform(), "Green", {0, 0}, {100, 300}, Colour{0, 1, 0, 1});
    // A half-transparent group over white on black.
    GameObject& faded = panel(under.transform(), "Faded", {0, 250}, {50, 50}, Colour::white());
    faded.addComponent<engine::CanvasGroup>().setAlpha(0.5f);
    // A bar half full.
    GameObject& bar = panel(under.transform(), "Bar", {0, 100}, {100, 20}, Colour::white());
    auto& barImage = *bar.getComponent<engine::CanvasImage>();
    barImage.setType(engine::CanvasImage::Type::Filled);
    barImage.setFillAmount(0.5f);
    driver.step();

    EXPECT_TRUE(isColour(at(50, 150), 255, 0, 0));
    EXPECT_TRUE(isColour(at(150, 150), 0, 0, 255));  // the later sorting order lies on top
    EXPECT_TRUE(isColour(at(325, 150), 0, 255, 0));
    EXPECT_FALSE(isColour(at(375, 150), 0, 255, 0));    // cut by the mask
    EXPECT_TRUE(isColour(at(25, 25), 255, 128, 128));   // white at half over red
    EXPECT_TRUE(isColour(at(25, 190), 255, 255, 255));  // the bar's filled half (y 180..200 on screen)
    EXPECT_TRUE(isColour(at(75, 190), 255, 0, 0));      // and its empty half shows what is under it
}

TEST_F(CanvasTest, PointerHitsTakeTheTopElementAndOverlaysBlockWhatIsUnder) {
    engine::Canvas& screen = canvas("Screen", 0);
    engine::Button& play = button(screen.transform(), "Play", {100, 100}, {100, 50});
    int clicks = 0;
    play.addListener([&clicks] { ++clicks; });
    click(150, 175);  // screen y 175 is canvas y 125
    EXPECT_EQ(clicks, 1);

    engine::Canvas& popup = canvas("Popup", 10);
    GameObject& overlay = panel(popup.transform(), "Overlay", {0, 0}, {400, 300}, Colour{0, 0, 0, 0.5f});
    click(150, 175);
    EXPECT_EQ(clicks, 1);  // the overlay took it
    EXPECT_EQ(engine::Canvas::raycast({150, 175}), &overlay);

    // An overlay that lets the pointer through, or whose hit tester is off, blocks nothing.
    auto& group = overlay.addComponent<engine::CanvasGroup>();
    group.setBlocksRaycasts(false);
    click(150, 175);
    EXPECT_EQ(clicks, 2);
    group.setBlocksRaycasts(true);
    popup.gameObject().addComponent<engine::GraphicRaycaster>().setEnabled(false);
    click(150, 175);
    EXPECT_EQ(clicks, 3);

    // A group that is not interactable: the button neither takes the click nor passes it on.
    screen.gameObject().addComponent<engine::CanvasGroup>().setInteractable(false);
    click(150, 175);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(play.currentState(), engine::SelectionState::Disabled);
    // A click off the button does nothing.
    screen.gameObject().getComponent<engine::CanvasGroup>()->setInteractable(true);
    click(20, 20);
    EXPECT_EQ(clicks, 3);
}

TEST_F(CanvasTest, KeyboardAndControllerMoveTheSelectionAcrossAGridAndSubmitIt) {
    engine::Canvas& screen = canvas("Screen");
    // Three columns, two rows.
    std::vector<engine::Button*> grid;
    std::vector<std::string> pressed;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const std::string name = "B" + std::to_string(row) + std::to_string(column);
            engine::Button& b = button(
                screen.transform(), name,
                {40.0f + 120.0f * static_cast<float>(column), 200.0f - 100.0f * static_cast<float>(row)});
            b.addListener([&pressed, name] { pressed.push_back(name); });
            grid.push_back(&b);
        }
    }
    const auto selected = [this] {
        return events->selectedObject() ? events->selectedObject()->name() : std::string("none");
    };
    events->setSelectedObject(&grid[0]->gameObject());
    EXPECT_EQ(grid[0]->currentState(), engine::SelectionState::Selected);
    key("Right");
    EXPECT_EQ(selected(), "B01");
    EXPECT_EQ(grid[0]->currentState(), engine::SelectionState::Normal);
    key("Right");
    key("Right");  // nothing further right: stays
    EXPECT_EQ(selected(), "B02");
    key("Down");
    EXPECT_EQ(selected(), "B12");
    pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(selected(), "B11");
    // A disabled control is passed over: the nearest to the left is then up there.
    grid[3]->setInteractable(false);
    key("Left");
    EXPECT_EQ(selected(), "B00");
    // Explicit navigation takes the named control (nothing lies above the top row).
    grid[0]->navigation = engine::Selectable::NavigationMode::Explicit;
    grid[0]->selectOnUp.component = engine::WeakComponent<engine::Selectable>(grid[2]);
    key("Up");
    EXPECT_EQ(selected(), "B02");
    key("Return");
    pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pressed, (std::vector<std::string>{"B02", "B02"}));
}

}  // namespace

namespace {

// A label on an element of its own under parent, sized by its text.
engine::Label& fittedLabel(engine::Transform& parent, const std::string& text, bool fitWidth = true) {
    GameObject& object = GameObject::create("Text");
    object.transform().setParent(&parent, false);
    object.addComponent<RectTransform>().setSizeDelta({120, 10});
    auto& label = object.addComponent<engine::Label>();
    label.setFontSize(20.0f);
    label.setText(text);
    auto& fitter = object.addComponent<engine::ContentSizeFitter>();
    fitter.fitWidth = fitWidth;
    fitter.fitHeight = true;
    return label;
}

TEST_F(CanvasTest, AFitterSizesAnElementByItsTextAndFollowsTheTextsChanges) {
    engine::Canvas& root = canvas("Canvas");
    engine::Label& label = fittedLabel(root.transform(), "Play");
    auto* rect = label.gameObject().getComponent<RectTransform>();
    root.ensureLayout();
    const glm::vec2 play = label.preferredSize(1.0f);
    EXPECT_GT(play.x, 20.0f);
    EXPECT_EQ(rect->size(), play);
    EXPECT_EQ(label.boxSize(), play);
    driver.step();
    EXPECT_EQ(label.drawnTextSize().x, play.x);  // drawn in its box on one line
    // A longer text lays the canvas out again and widens the element.
    const auto layouts = root.layoutCount();
    label.setText("Play the daily challenge");
    driver.step();
    EXPECT_EQ(root.layoutCount(), layouts + 1);
    EXPECT_GT(rect->size().x, play.x * 3.0f);
    EXPECT_EQ(label.drawnTextSize().y, play.y);
    // Fitted in height only, it wraps at its own width.
    engine::Label& wrapped = fittedLabel(root.transform(), "one two three four five six", false);
    root.ensureLayout();
    const glm::vec2 size = wrapped.gameObject().getComponent<RectTransform>()->size();
    EXPECT_EQ(size.x, 120.0f);
    EXPECT_GT(size.y, play.y * 1.5f);

    // In a row, fitted labels take their text's width, side by side with the spacing between them.
    GameObject& row = GameObject::create("Row");
    row.transform().setParent(&root.transform(), false);
    row.addComponent<RectTransform>().setSizeDelta({400, 40});
    auto& group = row.addComponent<engine::LayoutGroup>();
    group.direction = engine::LayoutGroup::Direction::Horizontal;
    group.spacing = 10;
    engine::Label& first = fittedLabel(row.transform(), "Settings");
    engine::Label& second = fittedLabel(row.transform(), "Hangar");
    driver.step();
    const engine::WorldRect a = first.gameObject().getComponent<RectTransform>()->canvasRect();
    const engine::WorldRect b = second.gameObject().getComponent<RectTransform>()->canvasRect();
    EXPECT_NEAR(a.maxX - a.minX, first.preferredSize(1.0f).x, 1e-3f);
    EXPECT_NEAR(b.minX - a.maxX, 10.0f, 1e-3f);
    EXPECT_NEAR(b.maxX - b.minX, second.preferredSize(1.0f).x, 1e-3f);
}

TEST_F(CanvasTest, ALabelAddedToALaidOutElementIsDrawnByTheCanvasAtOnce) {
    engine::Canvas& root = canvas("Canvas");
    GameObject& box = panel(root.transform(), "Box", {0, 0}, {400, 300}, Colour{0, 0, 0, 1});
    driver.step(2);
    auto& label = box.addComponent<engine::Label>();
    label.setFontSize(60.0f);
    label.setText("III");
    label.setColor(Colour{1, 1, 1, 1});
    driver.step();
    EXPECT_TRUE(label.drawnByCanvas());
    EXPECT_EQ(label.boxSize(), glm::vec2(400, 300));
    // White strokes at the middle of the screen, in the canvas's box, in this very frame.
    int white = 0;
    for (int x = 150; x < 250; ++x) {
        white += isColour(at(x, 150), 255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(white, 3);
}

TEST_F(CanvasTest, SliceBordersGivenBeforeOrAfterTheirPictureStayWithIt) {
    engine::Canvas& root = canvas("Canvas");
    auto* image = panel(root.transform(), "Panel", {0, 0}, {100, 100}).getComponent<engine::CanvasImage>();
    const engine::SliceBorder border{12, 8, 12, 16};
    image->setSpriteBorder(border);
    image->setSpritePath(std::string(QUORVEL_CONTENT_DIR) + "/art/ui_button.svg");
    EXPECT_EQ(image->sprite().border, glm::vec4(12, 8, 12, 16));
    image->setSpritePath(std::string(QUORVEL_CONTENT_DIR) + "/art/ui_button.svg");
    EXPECT_EQ(image->spriteBorder().top, 16.0f);

    // Stretched to a size and place between pixels, the nine patches still meet without a seam: every
    // pixel along the middle of the pill shows its dark blue fill (#10183A), none the background.
    image->setSpritePath(std::string(QUORVEL_CONTENT_DIR) + "/art/ui/button.svg");
    image->setSpriteBorder({40, 38, 40, 38});
    image->setType(engine::CanvasImage::Type::Sliced);
    auto* rect = image->gameObject().getComponent<RectTransform>();
    rect->setAnchoredPosition({10.7f, 100.3f});
    rect->setSizeDelta({301.6f, 110.6f});
    driver.step();
    for (int x = 20; x < 300; ++x) {
        const SDL_Color c = at(x, 145);
        ASSERT_TRUE(isColour(c, 0x10, 0x18, 0x3A))
            << x << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST_F(CanvasTest, AScrolledListMovesWithoutALayoutAndDrawsOnlyTheRowsInItsView) {
    engine::Canvas& root = canvas("Canvas");
    engine::ScrollRect& view = scrollList(root);
    RectTransform& content = *view.content.get();
    GameObject& contentObject = content.gameObject();
    // 200 rows of 50, each its own shade of red: row i has red 50 + i.
    constexpr int kRows = 200;
    for (int i = 0; i < kRows; ++i) {
        panel(contentObject.transform(), "Row" + std::to_string(i), {0, 0}, {200, 50},
              Colour{static_cast<float>(50 + i) / 255.0f, 0, 0, 1});
    }
    driver.step(2);
    const auto layouts = root.layoutCount();
    // The view and the two rows it shows; the other 198 are left out.
    EXPECT_LE(target->graphics().lastFrame().vertices, 4u * 4u);
    const auto rowAt = [this](int screenY) { return at(200, screenY).r - 50; };
    EXPECT_EQ(rowAt(110), 0);
    EXPECT_EQ(rowAt(190), 1);

    // Scrolled by 2.7 rows and then to the end: the rows in view are drawn where they now stand, and the
    // pointer finds them there, with no layout of the list.
    view.scrollBy({0, 135});
    driver.step();
    EXPECT_EQ(rowAt(110), 2);  // canvas y 190: 10 below the view's top, 145 into the list
    EXPECT_EQ(rowAt(195), 4);
    EXPECT_EQ(engine::Canvas::raycast({200, 110}), GameObject::find("Row2"));
    view.setVerticalNormalizedPosition(0.0f);
    driver.step();
    EXPECT_EQ(rowAt(195), kRows - 1);
    EXPECT_LE(target->graphics().lastFrame().vertices, 4u * 4u);
    EXPECT_EQ(root.layoutCount(), layouts);
    // A moved list still takes a layout for a change of its own: a new row is stacked after the others.
    panel(contentObject.transform(), "Last", {0, 0}, {200, 50}, Colour{0, 1, 0, 1});
    driver.step();
    EXPECT_EQ(root.layoutCount(), layouts + 1);
    view.setVerticalNormalizedPosition(0.0f);
    driver.step();
    EXPECT_EQ(at(200, 195).g, 255);
    EXPECT_EQ(rowAt(110), kRows - 1);
    // An element that a layout group places is not moved by its own position: the group keeps it.
    GameObject::find("Row0")->getComponent<RectTransform>()->setAnchoredPosition({0, -500});
    view.setVerticalNormalizedPosition(1.0f);
    driver.step();
    EXPECT_EQ(rowAt(110), 0);
}

TEST_F(CanvasTest, AScrollViewMovesItsContentByPositionWheelAndDragWithinItsEnds) {
    engine::Canvas& root = canvas("Canvas");
    engine::ScrollRect& view = scrollList(root);
    RectTransform& content = *view.content.get();
    GameObject& contentObject = content.gameObject();
    // Ten 50-high rows in a 100-high view: 400 units to scroll through.
    std::vector<engine::Button*> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(&button(contentObject.transform(), "Row" + std::to_string(i), {0, 0}, {200, 50}));
    }
    EXPECT_EQ(view.contentSize(), glm::vec2(200, 500));
    EXPECT_EQ(view.viewportSize(), glm::vec2(200, 100));
    // At the top at first: the first row fills the view's top half.
    EXPECT_FLOAT_EQ(view.verticalNormalizedPosition(), 1.0f);
    view.setVerticalNormalizedPosition(0.5f);
    root.ensureLayout();
    EXPECT_NEAR(content.canvasRect().maxY, 200.0f + 200.0f, 1e-3f);
    view.setVerticalNormalizedPosition(0.0f);
    root.ensureLayout();
    EXPECT_NEAR(content.canvasRect().minY, 100.0f, 1e-3f);
    view.setVerticalNormalizedPosition(2.0f);  // held at the end
    EXPECT_FLOAT_EQ(view.verticalNormalizedPosition(), 1.0f);
    view.scrollBy({0, -30});  // down is past the top end
    EXPECT_FLOAT_EQ(view.verticalNormalizedPosition(), 1.0f);
    view.scrollBy({0, 100});
    EXPECT_NEAR(view.verticalNormalizedPosition(), 0.75f, 1e-4f);

    // Dragging the list up by 80 pixels moves the content with it and clicks nothing.
    view.setVerticalNormalizedPosition(1.0f);
    int clicks = 0;
    for (engine::Button* b : rows) {
        b->addListener([&clicks] { ++clicks; });
    }
    const auto mouse = [this](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.xrel = 1;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        send(e);
        driver.step();
    };
    mouse(SDL_MOUSEMOTION, 200, 180);  // over the second row (screen y is from the top)
    mouse(SDL_MOUSEBUTTONDOWN, 200, 180);
    mouse(SDL_MOUSEMOTION, 200, 150);
    mouse(SDL_MOUSEMOTION, 200, 100);
    mouse(SDL_MOUSEBUTTONUP, 200, 100);
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(view.verticalNormalizedPosition(), 1.0f - 80.0f / 400.0f, 1e-4f);
    EXPECT_FALSE(view.dragging());
    // A press that does not move is a click.
    click(200, 180);
    EXPECT_EQ(clicks, 1);
    // The wheel turned towards the user shows what lies lower.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1.0f;
    send(wheel);
    driver.step();
    EXPECT_NEAR(view.verticalNormalizedPosition(), 1.0f - (80.0f + view.scrollSensitivity) / 400.0f, 1e-4f);
    // A click quicker than a frame (down and up between two frames) still clicks.
    SDL_Event quick{};
    quick.type = SDL_MOUSEBUTTONDOWN;
    quick.button.button = SDL_BUTTON_LEFT;
    quick.button.x = 200;
    quick.button.y = 180;
    send(quick);
    quick.type = SDL_MOUSEBUTTONUP;
    send(quick);
    driver.step();
    EXPECT_EQ(clicks, 2);
    // The mask cuts the rows below the view: the screen under it shows the background.
    EXPECT_GT(at(200, 150).r, 200);
    EXPECT_LT(at(200, 210).r, 50);
}

TEST_F(CanvasTest, AnOpaqueElementOverTheWholeScreenLeavesOutWhatLiesUnderIt) {
    struct Case {
        const char* name;
        float alpha;     // the covering panel's
        glm::vec2 size;  // the covering panel's
        bool masked;     // inside a RectMask
        bool covers;
    };
    const std::vector<Case> cases{
        {"opaque over the screen", 1.0f, {400, 300}, false, true},
        {"nearly opaque", 0.99f, {400, 300}, false, false},
        {"a pixel short of the screen", 1.0f, {399, 300}, false, false},
        {"cut by a mask", 1.0f, {400, 300}, true, false},
    };
    auto& cameraObject = GameObject::create("Camera");
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.setOrthographicSize(5.0f);
    camera.setBackgroundColor(Colour{1, 0, 0, 1});
    engine::Canvas& under = canvas("Under", 0);
    panel(under.transform(), "Green", {0, 0}, {100, 300}, Colour{0, 1, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Canvas& cover = canvas("Cover", 5);
        engine::Transform* parent = &cover.transform();
        if (c.masked) {
            GameObject& mask = panel(cover.transform(), "Mask", {0, 0}, {400, 300}, Colour{0, 0, 0, 0});
            mask.addComponent<engine::RectMask>();
            parent = &mask.transform();
        }
        panel(*parent, "Black", {0, 0}, c.size, Colour{0, 0, 0, c.alpha});
        // Drawn after the cover, so it shows.
        panel(cover.transform(), "Logo", {200, 100}, {50, 50}, Colour::white());
        driver.step();

        const engine::Graphics::FrameStats& stats = target->graphics().lastFrame();
        EXPECT_EQ(stats.clears, c.covers ? 0 : 1);
        EXPECT_EQ(stats.cameras, c.covers ? 0 : 1);
        EXPECT_TRUE(isColour(at(225, 175), 255, 255, 255));
        if (c.covers) {
            EXPECT_TRUE(isColour(at(50, 150), 0, 0, 0));
            EXPECT_TRUE(isColour(at(300, 150), 0, 0, 0));
        } else if (c.alpha < 1.0f) {
            EXPECT_TRUE(isColour(at(50, 150), 3, 3, 3));  // a hundredth of the green and red under it
        } else if (c.size.x < 400) {
            EXPECT_TRUE(isColour(at(399, 150), 255, 0, 0));  // the camera's red beside it
        }
        GameObject::destroy(cover.gameObject());
        driver.step();
    }
}

}  // namespace
