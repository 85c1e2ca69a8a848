#pragma once
// SceneManager: scenes by name, from content (scene files in the mounted asset archives) or from code
// (builders given to Engine::registerScene, which keep working). One SceneManager runs beside one Engine;
// it polls its background loads from a hidden object that survives loads.
//
// - loadScene(name) / Single: destroys every object that does not survive loads (the additive scenes'
//   objects too), then builds the scene. Inside a frame this happens at the end of the frame.
// - Additive: builds the scene's objects next to what is there; unloadScene destroys them again.
// - loadSceneAsync: the file is read and parsed on a worker thread; progress rises to 0.9 and stops
//   just below it (0.9 exactly) while allowSceneActivation is false; once allowed, the scene is built on
//   the main thread and the load is done (progress 1). A load that fails is done with its error and
//   builds nothing. Loads activate in the order they were asked for: one held back holds those after it.

#include "engine/ContentLibrary.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WeakHandle.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    class Load {
    public:
        [[nodiscard]] const std::string& sceneName() const { return name_; }
        // 0 to 0.9 while reading, held at 0.9 until activation is allowed, 1 when done.
        [[nodiscard]] float progress() const;
        [[nodiscard]] bool isDone() const { return done_; }
        // Empty unless the load failed.
        [[nodiscard]] const std::string& error() const { return error_; }
        bool allowSceneActivation = true;

    private:
        friend class SceneManager;
        std::string name_;
        LoadSceneMode mode_ = LoadSceneMode::Single;
        std::shared_ptr<BackgroundResult<Value>> parsed_;
        bool unload_ = false;
        bool done_ = false;
        std::string error_;
    };

    SceneManager(Engine& engine, ContentLibrary& library);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The manager beside the current engine, or nullptr.
    static SceneManager* current();

    // Throws std::invalid_argument for a scene that is neither in content nor registered in code, and
    // LoadError for a scene file that does not build. Additive is for content scenes.
    void loadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<Load> loadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the objects an additive load built (at the end of the frame, as GameObject::destroy).
    // False when no such scene is loaded.
    bool unloadScene(const std::string& name);

    // The single scene first, then the additive ones in load order.
    [[nodiscard]] std::vector<std::string> loadedScenes() const;
    [[nodiscard]] bool isLoaded(std::string_view name) const;
    // The settings of a loaded content scene, or nullptr (code scenes have none).
    [[nodiscard]] const SceneSettings* settings(std::string_view name) const;

    // Called once per frame by the manager's hidden object.
    void poll();

private:
    struct Loaded {
        std::string name;
        std::shared_ptr<const SceneData> data;  // nullptr for a code-built scene
        std::vector<WeakObject> roots;
    };

    void build(const std::shared_ptr<const SceneData>& data, LoadSceneMode mode);
    void ensurePoller();
    // Forgets additive scenes whose objects are all gone.
    void prune();

    Engine& engine_;
    ContentLibrary& library_;
    std::vector<Loaded> loaded_;               // the additive scenes
    std::shared_ptr<const SceneData> single_;  // the last content scene loaded as the single scene
    std::vector<std::shared_ptr<Load>> pending_;
    std::set<std::string, std::less<>> contentScenes_;  // registered with the engine by a single load
    WeakObject poller_;
    static SceneManager* current_;
};

}  // namespace engine
