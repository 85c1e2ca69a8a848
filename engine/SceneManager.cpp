#include "engine/SceneManager.h"

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

// Advances the manager's background loads once per frame, from a hidden object that survives loads.
class ScenePoller final : public Component {
public:
    SceneManager* manager = nullptr;
    void update() override {
        if (manager != nullptr) {
            manager->poll();
        }
    }
};

std::vector<WeakObject> buildRoots(const SceneData& data) {
    std::vector<WeakObject> roots;
    for (const auto& object : data.objects) {
        roots.emplace_back(object->instantiate());
    }
    return roots;
}

}  // namespace

SceneManager* SceneManager::current_ = nullptr;

SceneManager::SceneManager(Engine& engine, ContentLibrary& library) : engine_(engine), library_(library) {
    if (current_ != nullptr) {
        throw std::logic_error("a SceneManager exists already");
    }
    current_ = this;
}

SceneManager::~SceneManager() {
    if (Engine::tryCurrent() == &engine_) {
        if (GameObject* poller = poller_.get()) {
            poller->getComponent<ScenePoller>()->manager = nullptr;
            GameObject::destroy(*poller);
        }
    }
    current_ = nullptr;
}

SceneManager* SceneManager::current() {
    return current_;
}

float SceneManager::Load::progress() const {
    if (done_) {
        return 1.0f;
    }
    return parsed_ && parsed_->isDone() ? 0.9f : 0.0f;
}

void SceneManager::loadScene(const std::string& name, LoadSceneMode mode) {
    if (library_.hasScene(name)) {
        build(library_.loadScene(name), mode);
        return;
    }
    if (contentScenes_.contains(name)) {
        // Its builder is still registered with the engine, but its archive is gone: build nothing stale.
        throw std::invalid_argument("Scene " + name + " is in no loaded archive any more");
    }
    if (mode == LoadSceneMode::Additive) {
        throw std::invalid_argument("no content scene " + name + " to load additively");
    }
    engine_.loadScene(name);  // a scene built in code
}

void SceneManager::build(const std::shared_ptr<const SceneData>& data, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Additive) {
        loaded_.push_back({data->name, data, buildRoots(*data)});
        return;
    }
    // Through the engine, so that a load asked for inside a frame waits for its end and the destruction
    // of what does not survive works as for scenes built in code. The builder stays registered: the
    // engine can load the scene again by name.
    contentScenes_.insert(data->name);
    engine_.registerScene(data->name, [data] {
        buildRoots(*data);
        if (SceneManager* manager = SceneManager::current()) {
            manager->prune();  // the additive scenes' objects were destroyed with the rest
            manager->single_ = data;
        }
    });
    engine_.loadScene(data->name);
}

std::shared_ptr<SceneManager::Load> SceneManager::loadSceneAsync(const std::string& name,
                                                                 LoadSceneMode mode) {
    auto load = std::make_shared<Load>();
    load->name_ = name;
    load->mode_ = mode;
    if (library_.hasScene(name)) {
        load->parsed_ = library_.parseSceneAsync(name);
    } else {
        load->parsed_ = BackgroundResult<Value>::ready(Value());  // a scene built in code
    }
    pending_.push_back(load);
    ensurePoller();
    return load;
}

bool SceneManager::unloadScene(const std::string& name) {
    prune();
    const auto found = std::find_if(loaded_.begin(), loaded_.end(),
                                    [&](const Loaded& loaded) { return loaded.name == name; });
    if (found == loaded_.end()) {
        return false;
    }
    for (const WeakObject& root : found->roots) {
        if (GameObject* object = root.get()) {
            GameObject::destroy(*object);
        }
    }
    loaded_.erase(found);
    return true;
}

void SceneManager::prune() {
    for (Loaded& loaded : loaded_) {
        std::erase_if(loaded.roots, [](const WeakObject& root) { return root.gone(); });
    }
    std::erase_if(loaded_, [](const Loaded& loaded) { return loaded.roots.empty(); });
}

std::vector<std::string> SceneManager::loadedScenes() const {
    std::vector<std::string> names;
    if (!engine_.sceneName().empty()) {
        names.push_back(engine_.sceneName());
    }
    for (const Loaded& loaded : loaded_) {
        const bool alive = std::any_of(loaded.roots.begin(), loaded.roots.end(),
                                       [](const WeakObject& root) { return !root.gone(); });
        if (alive) {
            names.push_back(loaded.name);
        }
    }
    return names;
}

bool SceneManager::isLoaded(std::string_view name) const {
    const std::vector<std::string> names = loadedScenes();
    return std::find(names.begin(), names.end(), name) != names.end();
}

const SceneSettings* SceneManager::settings(std::string_view name) const {
    if (single_ && single_->name == name && engine_.sceneName() == name) {
        return &single_->settings;
    }
    for (const Loaded& loaded : loaded_) {
        if (loaded.name == name) {
            return &loaded.data->settings;
        }
    }
    return nullptr;
}

void SceneManager::ensurePoller() {
    if (!poller_.gone()) {
        return;
    }
    GameObject& object = GameObject::create("SceneManager");
    object.setHidden(true);
    GameObject::dontDestroyOnLoad(object);
    object.addComponent<ScenePoller>().manager = this;
    poller_ = WeakObject(object);
}

void SceneManager::poll() {
    // A copy: building a scene may start further loads. Scenes activate in the order they were asked for,
    // whichever file is read first: a single load asked before an additive one must not wipe it out.
    const std::vector<std::shared_ptr<Load>> loads = pending_;
    for (const std::shared_ptr<Load>& load : loads) {
        if (!load->parsed_->isDone() || !load->allowSceneActivation) {
            break;
        }
        std::erase(pending_, load);
        load->done_ = true;
        try {
            if (!load->parsed_->value()) {
                load->error_ = load->parsed_->error();
            } else if (load->parsed_->value()->isNull()) {
                loadScene(load->name_, load->mode_);
            } else {
                build(library_.readScene(load->name_, *load->parsed_->value()), load->mode_);
            }
        } catch (const std::exception& e) {
            load->error_ = e.what();
        }
        if (!load->error_.empty()) {
            Log::error("Loading scene '{}' failed: {}", load->name_, load->error_);
        } else if (load->mode_ == LoadSceneMode::Single) {
            break;  // it replaces the world at the end of this frame; what follows builds on top of it
        }
    }
}

}  // namespace engine
