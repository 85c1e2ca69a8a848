#pragma once
// Every heap allocation of the program counted, so that a frame benchmark can show what a warm frame
// allocates (bench::allocations() before and after). Including this file replaces the program's
// allocation functions: include it in one source file of a benchmark program only.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<std::int64_t> allocationCounter{0};

// Heap allocations made by the program so far.
inline std::int64_t allocations() {
    return allocationCounter.load(std::memory_order_relaxed);
}

}  // namespace bench

// g++ takes the replaced operators' malloc and free for a mismatch with new and delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    bench::allocationCounter.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
