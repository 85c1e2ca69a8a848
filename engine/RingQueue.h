#pragma once
// RingQueue: a first-in-first-out queue on one growing buffer. Taking from the front and adding at the
// back reuse the buffer's slots, so a queue that keeps about the same length (a trail's points, a
// beam's, the segments ahead of the ship) allocates nothing once it has reached that length; std::deque
// frees and allocates blocks as its ends move. A value taken out or cleared is released at once (its slot
// holds a default value), so a queue of owning handles keeps nothing alive.

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RingQueue {
    template <bool Const>
    class Iterator {
        using Queue = std::conditional_t<Const, const RingQueue, RingQueue>;

    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;

        Iterator() = default;
        Iterator(Queue* queue, std::size_t index) : queue_(queue), index_(index) {}
        // A mutable iterator passes for a constant one.
        operator Iterator<true>() const { return {queue_, index_}; }  // NOLINT(google-explicit-constructor)

        reference operator*() const { return queue_->slots_[queue_->slot(index_)]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        Iterator& operator++() { return *this += 1; }
        Iterator operator++(int) {
            Iterator was = *this;
            ++*this;
            return was;
        }
        Iterator& operator--() { return *this -= 1; }
        Iterator operator--(int) {
            Iterator was = *this;
            --*this;
            return was;
        }
        Iterator& operator+=(difference_type n) {
            index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

    private:
        Queue* queue_ = nullptr;
        std::size_t index_ = 0;  // from the front
    };

public:
    using value_type = T;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t size() const { return size_; }
    // Empties the queue and releases its values; the buffer stays for the next ones.
    void clear() {
        while (!empty()) {
            pop_front();
        }
        head_ = 0;
    }

    void push_back(T value) { emplace_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == slots_.size()) {
            grow();
        }
        T& placed = slots_[slot(size_)];
        placed = T(std::forward<Args>(args)...);
        ++size_;
        return placed;
    }
    void pop_front() {
        slots_[head_] = T();
        head_ = slot(1);
        --size_;
    }
    [[nodiscard]] T& front() { return slots_[head_]; }
    [[nodiscard]] const T& front() const { return slots_[head_]; }
    [[nodiscard]] T& back() { return slots_[slot(size_ - 1)]; }
    [[nodiscard]] const T& back() const { return slots_[slot(size_ - 1)]; }
    // Oldest first.
    [[nodiscard]] T& operator[](std::size_t index) { return slots_[slot(index)]; }
    [[nodiscard]] const T& operator[](std::size_t index) const { return slots_[slot(index)]; }
    [[nodiscard]] const T& at(std::size_t index) const {
        if (index >= size_) {
            throw std::out_of_range("RingQueue index out of range");
        }
        return (*this)[index];
    }

    [[nodiscard]] iterator begin() { return {this, 0}; }
    [[nodiscard]] iterator end() { return {this, size_}; }
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size_}; }
    [[nodiscard]] reverse_iterator rbegin() { return reverse_iterator(end()); }
    [[nodiscard]] reverse_iterator rend() { return reverse_iterator(begin()); }
    [[nodiscard]] const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    [[nodiscard]] const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

private:
    [[nodiscard]] std::size_t slot(std::size_t index) const { return (head_ + index) % slots_.size(); }
    // Doubles the buffer, the queue in order from its start.
    void grow() {
        std::vector<T> larger(slots_.empty() ? 16 : slots_.size() * 2);
        for (std::size_t i = 0; i < size_; ++i) {
            larger[i] = std::move(slots_[slot(i)]);
        }
        slots_ = std::move(larger);
        head_ = 0;
    }

    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace engine
