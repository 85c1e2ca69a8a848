#pragma once
// RingQueue: a first-in-first-out queue on one growing buffer. Taking from the front and adding at the
// back reuse the buffer's slots, so a queue that keeps about the same length (a trail's points, a
// beam's) allocates nothing once it has reached that length; std::deque frees and allocates blocks as
// its ends move.

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RingQueue {
public:
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t size() const { return size_; }
    void clear() { head_ = size_ = 0; }

    void push_back(T value) {
        if (size_ == slots_.size()) {
            grow();
        }
        slots_[slot(size_)] = std::move(value);
        ++size_;
    }
    void pop_front() {
        head_ = slot(1);
        --size_;
    }
    [[nodiscard]] T& front() { return slots_[head_]; }
    [[nodiscard]] const T& front() const { return slots_[head_]; }
    [[nodiscard]] T& back() { return slots_[slot(size_ - 1)]; }
    [[nodiscard]] const T& back() const { return slots_[slot(size_ - 1)]; }
    // Oldest first.
    [[nodiscard]] const T& operator[](std::size_t index) const { return slots_[slot(index)]; }
    [[nodiscard]] const T& at(std::size_t index) const {
        if (index >= size_) {
            throw std::out_of_range("RingQueue index out of range");
        }
        return (*this)[index];
    }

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
