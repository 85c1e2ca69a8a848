#pragma once
// The engine: owns every GameObject and the routines, and runs one frame at a time (the game-loop
// pattern; a driver calls frame with the time that passed). One Engine exists at a time and is
// "current" from its construction to its destruction. Everything but postMessage is main-thread only.
//
// Frame order, fixed:
//   1. posted messages, then OS events (the event hook)
//   2. physics: the fixed steps with their contacts (PhysicsWorld), then the physics hook
//   3. start for the components that became active and enabled since, then update
//   4. routines
//   5. lateUpdate
// (in steps 3 and 5, the component types given an ExecutionOrder run in its stated sequence)
//   6. draw (the draw hook), then the sound's clock (Audio)
//   7. end-of-frame routines
//   8. deferred destruction, the end of the input frame, then a scene load asked for during the frame
// Frames do not nest: calling frame from inside one throws std::logic_error.

#include "engine/ObjectId.h"
#include "engine/RoutineHandle.h"
#include "engine/RoutineScheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Audio;
class Input;
class PhysicsWorld;

class Engine {
public:
    // Makes itself current and resets Time. Throws std::logic_error when another Engine exists.
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Destroys every object (onDisable, onDestroy), then stops being current.
    ~Engine();

    static Engine& current();  // throws std::logic_error when there is none
    static Engine* tryCurrent();

    /* FRAME */
    void frame(double realDeltaSeconds);
    [[nodiscard]] bool inFrame() const { return inFrame_; }
    // Hooks the drivers and later subsystems fill; each may be empty. Exceptions from them are logged.
    void setEventHook(std::function<void()> hook) { eventHook_ = std::move(hook); }
    void setPhysicsHook(std::function<void()> hook) { physicsHook_ = std::move(hook); }
    void setDrawHook(std::function<void()> hook) { drawHook_ = std::move(hook); }

    /* SUBSYSTEMS (made at the first call, torn down after the objects) */
    [[nodiscard]] PhysicsWorld& physics();
    // Devices and actions: the driver hands it the OS events at the event step; forgotten at the end.
    [[nodiscard]] Input& input();
    // Sound: silent until the driver gives it a device; its clock runs on unscaled time, after drawing.
    [[nodiscard]] Audio& audio();

    /* MESSAGES AND NOTIFICATIONS */
    // Any thread: delivers method(argument) to the active object named objectName at the next frame's
    // message step (sendMessage). A missing object or an unhandled message is logged and dropped.
    void postMessage(std::string objectName, std::string method, std::string argument);
    // Application notifications to every component of every active object.
    void notifyPause(bool paused);
    void notifyFocus(bool focused);
    void notifyQuit();
    void requestQuit() { quitRequested_ = true; }
    [[nodiscard]] bool quitRequested() const { return quitRequested_; }

    /* SCENES */
    // A builder creates the scene's objects. Registering a name again replaces its builder.
    void registerScene(std::string name, std::function<void()> build);
    // Destroys every object that does not survive loads, then runs the builder. Called from plain code
    // between frames it acts at once and passes on the builder's exceptions; called during a frame or from
    // an engine callback it acts at the end of the (next) frame, the last request winning. Throws
    // std::invalid_argument for a name never registered and std::logic_error from inside a builder.
    void loadScene(const std::string& name);
    [[nodiscard]] const std::string& sceneName() const { return sceneName_; }

    /* OBJECTS */
    // The object while it lives (also while marked for destruction), else nullptr.
    [[nodiscard]] GameObject* resolve(ObjectId id) const;
    // Gives a live object the id a new object would get: ids and handles kept from before no longer
    // find it. For an object a pool hands out again, so that what held it in its last use lets go.
    void renewId(GameObject& object);
    // Live objects in creation order. Creating objects appends to it: a caller that creates objects while
    // walking it walks by index or walks a copy.
    [[nodiscard]] const std::vector<GameObject*>& objects() const { return objects_; }
    [[nodiscard]] std::size_t objectCount() const { return objects_.size(); }

    /* ROUTINES */
    [[nodiscard]] RoutineScheduler& routines() { return routines_; }
    [[nodiscard]] bool isRoutineRunning(RoutineHandle handle) const { return routines_.isRunning(handle); }

private:
    friend class GameObject;
    friend class Component;
    friend class RoutineScheduler;

    // Engine callbacks on the call stack (component callbacks, routine bodies, messages). A scene load
    // asked for under one waits for the end of the frame, so no object is freed while its code runs.
    static inline int callbackDepth_ = 0;
    struct CallbackScope {
        CallbackScope() noexcept { ++callbackDepth_; }
        ~CallbackScope() { --callbackDepth_; }
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;
    };

    struct ObjectSlot {
        std::unique_ptr<GameObject> object;
        std::uint32_t generation = 0;
    };
    struct PostedMessage {
        std::string objectName;
        std::string method;
        std::string argument;
    };
    struct StartEntry {
        ObjectId object;
        Component* component;
    };

    GameObject& createObject(std::string name);
    void markForDestruction(GameObject& object);
    void queueStart(Component& component);

    void deliverPostedMessages();
    void runStarts();
    void refreshWalk();
    void runUpdates(bool late);
    void runHook(const std::function<void()>& hook, const char* name);
    template <class F>
    void notifyAll(const char* callback, F&& call);
    // Tears down what is marked, in rounds, until nothing is left (or a round limit is reached).
    void destroyMarked();
    void destroyMarkedWith(std::vector<ObjectId>& round, std::vector<GameObject*>& roots,
                           std::vector<GameObject*>& doomed);
    void tearDown(std::vector<GameObject*>& roots, std::vector<GameObject*>& doomed);
    void performLoad(const std::string& name);

    static Engine* current_;

    // Declared before the objects: freed after them, so a component can still reach its subsystem.
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Audio> audio_;

    std::vector<ObjectSlot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<GameObject*> objects_;
    // Every component but the Transforms, in the order of the update walk; stale once objects or
    // components came or went.
    struct WalkEntry {
        GameObject* object;
        Component* component;
    };
    std::vector<WalkEntry> walk_;
    bool walkStale_ = true;
    // The walk's sort: entries as met, and their places (sorting places by order, then place, keeps
    // the order stable without the buffer a stable sort allocates).
    std::vector<WalkEntry> walkMet_;
    std::vector<std::uint32_t> walkPlaces_;
    std::vector<ObjectId> marked_;
    // The destruction step's lists, kept between frames (a destruction inside one uses lists of its own).
    std::vector<ObjectId> markedRound_;
    std::vector<GameObject*> doomedRoots_;
    std::vector<GameObject*> doomed_;
    bool destroying_ = false;
    // Live objects marked by destroy: while there are none, no object needs its parents searched.
    std::size_t markedAlive_ = 0;
    std::vector<StartEntry> startQueue_;
    std::vector<StartEntry> startRound_;  // the starts being run
    std::size_t orderedComponents_ = 0;   // live components whose type has a non-zero ExecutionOrder
    RoutineScheduler routines_;

    std::mutex postedMutex_;
    std::vector<PostedMessage> posted_;

    std::function<void()> eventHook_;
    std::function<void()> physicsHook_;
    std::function<void()> drawHook_;

    std::map<std::string, std::function<void()>, std::less<>> scenes_;
    std::optional<std::string> pendingScene_;
    std::string sceneName_;

    bool inFrame_ = false;
    bool building_ = false;
    bool shuttingDown_ = false;
    bool quitRequested_ = false;
};

}  // namespace engine
