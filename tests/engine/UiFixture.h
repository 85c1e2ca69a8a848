/*
 * Gives each test its own engine and driver and turns simple calls into the SDL events that a
 * player's input would cause. Events go through send into the engine's input, and the helpers step
 * the driver after each one, so that press and release fall in separate frames: key and pad take
 * two frames, click takes three. Tests build their elements first, then send input and look at the
 * components or at the drawn pixels.
 */
#pragma once
// A headless engine with the game's UI actions, a 400 x 300 screen drawn into a surface, an event system,
// and small builders for canvases, panels and buttons (canvas units are pixels unless a scaler is added).

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/CanvasImage.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Input.h"
#include "engine/ObjectRef.h"
#include "engine/OffscreenTarget.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

#include <SDL_events.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// A content reference set from code.
template <class T>
engine::ComponentRef<T> refTo(T& component) {
    engine::ComponentRef<T> ref;
    ref.component = engine::WeakComponent<T>(component);
    return ref;
}

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        // Screen is set through static calls, so it is reset first in case an earlier test changed
        // it.
        engine::Screen::reset();
        target = &driver.enableDrawing(400, 300);
        engine::Screen::setSize(400, 300);
        engine.input().setActionMap(
            engine::ActionMap::load(std::string(QUORVEL_CONTENT_DIR) + "/input/ActionMap.json"));
        events = &engine::GameObject::create("EventSystem").addComponent<engine::EventSystem>();
    }

    engine::Canvas& canvas(const std::string& name, int sortingOrder = 0) {
        engine::GameObject& object = engine::GameObject::create(name);
        object.addComponent<engine::RectTransform>();
        engine::Canvas& c = object.addComponent<engine::Canvas>();
        c.setSortingOrder(sortingOrder);
        return c;
    }
    // An element with an image of one colour: a box of size at (x, y) from the parent's bottom left.
    engine::GameObject& panel(engine::Transform& parent, const std::string& name, glm::vec2 at,
                              glm::vec2 size, engine::Colour colour = engine::Colour::white()) {
        engine::GameObject& object = engine::GameObject::create(name);
        object.transform().setParent(&parent, false);
        auto& rect = object.addComponent<engine::RectTransform>();
        // With anchors and pivot at the bottom left, the anchored position is the box's lower left
        // corner and the size delta is its size. On a canvas, a box at (10, 20) of (60, 40) spans
        // x 10 to 70 and y 20 to 60. Clicks count from the top, so with a height of 300 its middle
        // is click(40, 260).
        rect.setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.setPivot({0.0f, 0.0f});
        rect.setAnchoredPosition(at);
        rect.setSizeDelta(size);
        object.addComponent<engine::CanvasImage>().setColour(colour);
        return object;
    }
    template <class B = engine::Button>
    B& button(engine::Transform& parent, const std::string& name, glm::vec2 at,
              glm::vec2 size = {60.0f, 40.0f}) {
        engine::GameObject& object = panel(parent, name, at, size);
        B& b = object.addComponent<B>();
        // Without a fade a new state's colour need not build up over several frames before a test
        // reads a pixel.
        b.colours.fadeDuration = 0.0f;
        return b;
    }

    void send(const SDL_Event& e) { engine.input().handle(e); }
    void key(const char* name) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        // SDL returns SDL_SCANCODE_UNKNOWN for a name it does not know, so a misspelt key raises
        // no error here.
        e.key.keysym.scancode = SDL_GetScancodeFromName(name);
        send(e);
        driver.step();
        e.type = SDL_KEYUP;
        send(e);
        driver.step();
    }
    void pad(SDL_GameControllerButton which) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = static_cast<Uint8>(which);
        e.cbutton.which = 3;
        send(e);
        driver.step();
        e.type = SDL_CONTROLLERBUTTONUP;
        send(e);
        driver.step();
    }
    // A left click at a screen pixel (from the top left).
    void click(int x, int y) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = x;
        move.motion.y = y;
        move.motion.xrel = 1;
        send(move);
        // The pointer gets a frame of its own at the new place before the button goes down.
        driver.step();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        send(e);
        driver.step();
        e.type = SDL_MOUSEBUTTONUP;
        send(e);
        driver.step();
    }

    [[nodiscard]] SDL_Color at(int x, int y) const { return target->pixel(x, y); }

    // Must stay above driver, which is built from it; members are destroyed in reverse order, so
    // the driver goes first. target and events are plain pointers that the fixture never deletes.
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    engine::OffscreenTarget* target = nullptr;
    engine::EventSystem* events = nullptr;
};

}  // namespace testing_support
