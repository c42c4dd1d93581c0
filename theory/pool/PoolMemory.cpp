#include "theory/pool/PoolMemory.h"

#include "theory/pool/PoolPlatform.h"

namespace qv::pool {
namespace {

bool isLarge(size_t bytes)
{
    return bytes >= kLargePage;
}

size_t roundedUp(size_t bytes)
{
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

void* allocatePoolMemory(size_t bytes)
{
    if (!isLarge(bytes))
        return ::operator new(bytes);
    if (bytes > std::numeric_limits<size_t>::max() - kLargePage)
        throw std::bad_alloc();
    const size_t size = roundedUp(bytes);
    void* memory = ::operator new(size, std::align_val_t(kLargePage));
    // Only a hint: without large pages the memory works the same.
    platform::adviseLargePages(memory, size);
    return memory;
}

void freePoolMemory(void* memory, size_t bytes) noexcept
{
    if (memory == nullptr)
        return;
    if (isLarge(bytes))
        ::operator delete(memory, std::align_val_t(kLargePage));
    else
        ::operator delete(memory);
}

} // namespace qv::pool
