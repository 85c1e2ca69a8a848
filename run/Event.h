#pragma once
// Event: a typed multicast event (the observer pattern). A listener is an object together with one of its
// member functions; the event keeps its listeners in the order they were added and knows a listener by that
// pair, so remove(object, &T::method) takes out the registration add(object, &T::method) made.
//
// Firing takes the listener list as it is when the firing begins and calls every entry of it, in order:
// a listener added or removed meanwhile (even one removing itself) counts from the next firing. The list is
// shared copy-on-write, so a firing costs no copy; add and remove change it in place unless a firing holds
// it, and neither allocates beyond the list's own growth (pooled objects subscribe each time they come
// back). Listeners must be removed
// before their object is freed; scene objects are, since the engine frees destroyed objects only at the end
// of the frame, after every firing of it has returned. Main thread only.

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <typeindex>
#include <vector>

namespace game {

template <class... Args>
class Event {
public:
    template <class T>
    void add(T* object, void (T::*method)(Args...)) {
        writable().push_back({object, keyOf(method), std::type_index(typeid(T)), &thunk<T>});
    }
    // Takes out the latest registration of the pair; nothing when there is none.
    template <class T>
    void remove(T* object, void (T::*method)(Args...)) {
        if (!listeners_) {
            return;
        }
        const MethodKey key = keyOf(method);
        const std::type_index type(typeid(T));
        for (std::size_t i = listeners_->size(); i-- > 0;) {
            const Listener& l = (*listeners_)[i];
            if (l.object == object && l.type == type && l.method == key) {
                List& list = writable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    template <class T>
    [[nodiscard]] bool contains(const T* object, void (T::*method)(Args...)) const {
        if (!listeners_) {
            return false;
        }
        const MethodKey key = keyOf(method);
        for (const Listener& l : *listeners_) {
            if (l.object == object && l.type == std::type_index(typeid(T)) && l.method == key) {
                return true;
            }
        }
        return false;
    }

    void fire(Args... args) const {
        const std::shared_ptr<const List> snapshot = listeners_;
        if (!snapshot) {
            return;
        }
        for (const Listener& l : *snapshot) {
            l.call(l.object, l.method, args...);
        }
    }

    [[nodiscard]] std::size_t listenerCount() const { return listeners_ ? listeners_->size() : 0; }
    void clear() { listeners_.reset(); }

private:
    // A member-function pointer's bytes: the identity of the method (compared only within one class).
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
    template <class M>
    static MethodKey keyOf(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey), "member pointer larger than expected");
        MethodKey key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    // Calls the method its key names on the object, as the class it was registered with.
    template <class T>
    static void thunk(const void* object, const MethodKey& key, Args... args) {
        void (T::*method)(Args...) = nullptr;
        std::memcpy(&method, key.data(), sizeof(method));
        (static_cast<T*>(const_cast<void*>(object))->*method)(args...);
    }

    struct Listener {
        const void* object;
        MethodKey method;
        std::type_index type;
        void (*call)(const void*, const MethodKey&, Args...);
    };
    using List = std::vector<Listener>;

    // The list to change: the current one when no firing holds it, else a fresh copy.
    List& writable() {
        if (!listeners_) {
            listeners_ = std::make_shared<List>();
        } else if (listeners_.use_count() > 1) {
            listeners_ = std::make_shared<List>(*listeners_);
        }
        return *listeners_;
    }

    std::shared_ptr<List> listeners_;
};

}  // namespace game
