#pragma once
// Memory for the large arrays of a parsed pattern pool: the entry lists and
// the degree store, tens of megabytes written once and kept for the life of
// the process. A large request gets a block of its own, rounded up to whole
// small pages only and starting on a large page, and the system is asked to
// back it with large pages where it can (Linux transparent huge pages); the
// first touch of a fresh process then faults in few large pages instead of
// thousands of small ones. Freed large blocks are kept (up to 64 MiB) for
// the next parse, which so finds its pages touched already. Elsewhere the
// hint is skipped and the blocks come from aligned allocations. Small
// requests are plain allocations.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace qv::pool {

inline constexpr size_t kLargePage = size_t(2) << 20;

// At least `bytes` of memory aligned for any object; throws std::bad_alloc.
void* allocatePoolMemory(size_t bytes);
// Frees memory from allocatePoolMemory(bytes), with the same `bytes`.
void freePoolMemory(void* memory, size_t bytes) noexcept;

// The bytes of the large blocks in use and kept for reuse.
size_t mappedPoolMemory();

// While one lives, the large requests of its thread that come in the order
// and with the sizes given share one block of whole large pages (each part
// on a 64-byte boundary), so that they share its large pages and leave one
// partly used page in all; other requests go their usual way. The block goes back once
// the batch is over and every part was freed.
class PoolMemoryBatch {
public:
    explicit PoolMemoryBatch(const std::vector<size_t>& sizes);
    ~PoolMemoryBatch();
    PoolMemoryBatch(const PoolMemoryBatch&) = delete;
    PoolMemoryBatch& operator=(const PoolMemoryBatch&) = delete;

private:
    bool open_ = false;
};

template <typename T>
struct PoolAllocator {
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocatePoolMemory(count * sizeof(T)));
    }
    void deallocate(T* memory, size_t count) noexcept { freePoolMemory(memory, count * sizeof(T)); }

    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A block of pool memory, owned; moves hand it over.
class PoolBuffer {
public:
    explicit PoolBuffer(size_t bytes) : data_(static_cast<int8_t*>(allocatePoolMemory(bytes))), size_(bytes) {}
    PoolBuffer(PoolBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    PoolBuffer& operator=(PoolBuffer&& other) noexcept
    {
        if (this != &other) {
            freePoolMemory(data_, size_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~PoolBuffer() { freePoolMemory(data_, size_); }

    int8_t* data() const noexcept { return data_; }
    size_t size() const noexcept { return size_; }

private:
    int8_t* data_;
    size_t size_;
};

} // namespace qv::pool
