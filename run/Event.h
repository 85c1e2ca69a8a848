#pragma once
// Event: a typed multicast event (the observer pattern). A listener is an object together with one of its
// member functions; the event keeps its listeners in the order they were added and knows a listener by that
// pair, so remove(object, &T::method) takes out the registration add(object, &T::method) made.
//
// Firing takes the listener list as it is when the firing begins and calls every entry of it, in order:
// a listener added or removed meanwhile (even one removing itself) counts from the next firing. The list is
// shared copy-on-write, so a firing costs no copy; only add and remove copy it. Listeners must be removed
// before their object is freed; scene objects are, since the engine frees destroyed objects only at the end
// of the frame, after every firing of it has returned. Main thread only.

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace game {

template <class... Args>
class Event {
public:
    template <class T>
    void add(T* object, void (T::*method)(Args...)) {
        auto next = copy();
        next->push_back({object, keyOf(method), std::type_index(typeid(T)),
                         [object, method](Args... args) { (object->*method)(args...); }});
        listeners_ = std::move(next);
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
                auto next = copy();
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                listeners_ = std::move(next);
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
            l.call(args...);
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

    struct Listener {
        const void* object;
        MethodKey method;
        std::type_index type;
        std::function<void(Args...)> call;
    };
    using List = std::vector<Listener>;

    std::shared_ptr<List> copy() const {
        return listeners_ ? std::make_shared<List>(*listeners_) : std::make_shared<List>();
    }

    std::shared_ptr<const List> listeners_;
};

}  // namespace game
