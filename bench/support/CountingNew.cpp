/*
 * Replaces the global operators new and delete so that heap requests made through them are counted
 * before malloc or aligned_alloc serves them. The forms of new lead to the two countedAllocation
 * overloads, which add to the shared totals; the forms of delete only call free, which takes
 * blocks from either source. Nothing here lowers the totals, so a caller measures a stretch of
 * work by the difference of two readings.
 */
#include "CountingNew.h"

#include <cstdlib>
#include <new>

namespace allocations {
std::atomic<unsigned long long> count{0};
std::atomic<unsigned long long> bytes{0};
}  // namespace allocations

namespace {

void* countedAllocation(std::size_t size) {
    allocations::count.fetch_add(1, std::memory_order_relaxed);
    allocations::bytes.fetch_add(size, std::memory_order_relaxed);
    // malloc may return null for zero bytes, which would be taken for a failure here, so one byte
    // is requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* countedAllocation(std::size_t size, std::align_val_t alignment) {
    allocations::count.fetch_add(1, std::memory_order_relaxed);
    allocations::bytes.fetch_add(size, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
    // The size is rounded up to a multiple of the alignment: 100 bytes at 64 become 128, while the
    // total grows by 100.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return countedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return countedAllocation(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return countedAllocation(size, a);
}
// The request is counted even when it fails and null is returned.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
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
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
