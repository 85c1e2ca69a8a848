#pragma once
// The scene's component of a service, or while there is none a silent object of the same type: made once on
// first use (prepare marks it as one), never attached to an object and never freed, so it outlives every
// caller. For services whose absence only means that nothing is seen or heard (sound, effects, analytics):
// their callers ask no questions. Main thread only, like the scene.

namespace engine {

template <class T, class Prepare>
T& instanceOrSilent(T* instance, Prepare prepare) {
    if (instance != nullptr) {
        return *instance;
    }
    static T* const silent = [&prepare] {
        T* made = new T();
        prepare(*made);
        return made;
    }();
    return *silent;
}

}  // namespace engine
