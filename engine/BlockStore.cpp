#include "engine/BlockStore.h"

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// An idle block is poisoned: an object used after its end is still caught in the checked build.
#define QUORVEL_IDLE_BLOCK(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define QUORVEL_TAKEN_BLOCK(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define QUORVEL_IDLE_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#define QUORVEL_TAKEN_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace engine {

namespace {

thread_local bool storeGone = false;  // blocks freed in the thread's last moments go to the heap

// Idle blocks by size class (64-byte steps up to 4 KiB); each class keeps at most a few dozen, so a
// burst leaves no lasting hoard. Larger blocks go straight to the heap.
class BlockStoreOfThread {
public:
    static constexpr std::size_t STEP = 64;
    static constexpr std::size_t CLASSES = 64;
    static constexpr int KEPT = 64;

    BlockStoreOfThread() = default;
    BlockStoreOfThread(const BlockStoreOfThread&) = delete;
    BlockStoreOfThread& operator=(const BlockStoreOfThread&) = delete;
    ~BlockStoreOfThread() {
        storeGone = true;
        for (std::size_t cls = 0; cls < CLASSES; ++cls) {
            while (idle_[cls] != nullptr) {
                QUORVEL_TAKEN_BLOCK(idle_[cls], (cls + 1) * STEP);
                std::free(std::exchange(idle_[cls], idle_[cls]->next));
            }
        }
    }

    void* take(std::size_t size) {
        const std::size_t cls = classOf(size);
        if (cls < CLASSES && idle_[cls] != nullptr) {
            --kept_[cls];
            QUORVEL_TAKEN_BLOCK(idle_[cls], (cls + 1) * STEP);
            return std::exchange(idle_[cls], idle_[cls]->next);
        }
        void* block = std::malloc(cls < CLASSES ? (cls + 1) * STEP : size);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return block;
    }
    void give(void* block, std::size_t size) noexcept {
        const std::size_t cls = classOf(size);
        if (cls >= CLASSES || kept_[cls] >= KEPT) {
            std::free(block);
            return;
        }
        ++kept_[cls];
        idle_[cls] = new (block) Idle{idle_[cls]};
        QUORVEL_IDLE_BLOCK(block, (cls + 1) * STEP);
    }

private:
    struct Idle {
        Idle* next;
    };
    static std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / STEP; }
    Idle* idle_[CLASSES] = {};
    int kept_[CLASSES] = {};
};

BlockStoreOfThread& store() {
    thread_local BlockStoreOfThread mine;
    return mine;
}

}  // namespace

void* takeBlock(std::size_t size) {
    if (storeGone) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) {
            return block;
        }
        throw std::bad_alloc();
    }
    return store().take(size);
}

void giveBlock(void* block, std::size_t size) noexcept {
    if (storeGone) {
        std::free(block);
        return;
    }
    store().give(block, size);
}

}  // namespace engine
