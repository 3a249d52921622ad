/*
 * Replaces the global new and delete so that each allocation through them is counted by its
 * malloc_usable_size. The counts go into a running total and a high-water mark, which the three
 * exported functions read and reset.
 */
#include "bench/linux/HeapTracker.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<size_t> InUse{0};
std::atomic<size_t> Peak{0};

void* Allocate(size_t Size) {
    void* Block = std::malloc(Size ? Size : 1);
    if (!Block)
        throw std::bad_alloc();
    size_t Now = InUse += malloc_usable_size(Block);
    size_t Seen = Peak.load();
    // Concurrent allocations must never lower the peak. A failed exchange reloads Seen, and the
    // loop retries only while Now is still higher.
    while (Now > Seen && !Peak.compare_exchange_weak(Seen, Now)) {
    }
    return Block;
}

void Release(void* Block) {
    if (!Block)
        return;
    InUse -= malloc_usable_size(Block);
    std::free(Block);
}

} // namespace

size_t HeapInUse() {
    return InUse;
}
void ResetHeapPeak() {
    Peak = InUse.load();
}
size_t HeapPeak() {
    return Peak;
}

void* operator new(size_t Size) {
    return Allocate(Size);
}
void* operator new[](size_t Size) {
    return Allocate(Size);
}
void operator delete(void* Block) noexcept {
    Release(Block);
}
void operator delete[](void* Block) noexcept {
    Release(Block);
}
void operator delete(void* Block, size_t) noexcept {
    Release(Block);
}
void operator delete[](void* Block, size_t) noexcept {
    Release(Block);
}
