#pragma once
// Counts the program's heap allocations, for benchmarks that check a warm
// routine allocates nothing. Replaces the global operator new and delete, so
// include it from exactly one source file of a benchmark program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace qv::bench {

inline std::atomic<long> gAllocations{0};

inline long allocationCount()
{
    return gAllocations.load(std::memory_order_relaxed);
}

} // namespace qv::bench

void* operator new(std::size_t size)
{
    qv::bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
