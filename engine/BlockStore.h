#pragma once
// BlockStore: recycled heap blocks for objects made and dropped all the time (routine frames, the ship's
// states, dash positions, tweens). A dropped block waits, by size class, for the next object of its
// size: once a run is under way they come and go without touching the heap. Each object is still built
// new in its block; only the memory is reused. Per thread; a class keeps a bounded number idle.
//
//   auto state = engine::makeRecycled<IdlePlayerState>();

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace engine {

// A block of at least size bytes, aligned as malloc aligns.
void* takeBlock(std::size_t size);
// Back to the store (size as taken).
void giveBlock(void* block, std::size_t size) noexcept;

// An allocator on the store, for std::allocate_shared and containers.
template <class T>
struct Recycled {
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t), "the store's blocks are malloc-aligned");

    Recycled() = default;
    template <class U>
    Recycled(const Recycled<U>&) noexcept {}  // NOLINT: converting, as allocators are

    T* allocate(std::size_t n) { return static_cast<T*>(takeBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { giveBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Recycled<U>&) const noexcept {
        return true;
    }
};

// std::make_shared with the object and its count in one recycled block.
template <class T, class... Args>
std::shared_ptr<T> makeRecycled(Args&&... args) {
    return std::allocate_shared<T>(Recycled<T>{}, std::forward<Args>(args)...);
}

}  // namespace engine
