#include "theory/pool/PoolMemory.h"

#include "theory/pool/PoolPlatform.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qv::pool {
namespace {

constexpr size_t kSmallPage = 4096;
// Freed blocks kept for the next parse, at most this much in all.
constexpr size_t kMaxSpareBytes = size_t(64) << 20;

bool isLarge(size_t bytes)
{
    return bytes >= kLargePage;
}

size_t roundedUp(size_t bytes, size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

struct Arena;

struct Block {
    void* memory = nullptr;
    size_t capacity = 0; // mapped (or allocated) bytes
    bool mapped = false; // from platform::mapAligned, else from aligned operator new
    Arena* arena = nullptr; // a part of this arena's block, else a block of its own
};

// One block that a batch's requests are carved from, in the order given.
struct Arena {
    Block block;
    std::vector<size_t> sizes; // the requests it was made for, in order
    size_t next = 0;           // the next of them
    size_t used = 0;           // bytes carved
    size_t parts = 0;          // parts handed out and not yet given back
    bool open = true;          // its batch still lives
};

constexpr size_t kPartAlignment = 64;

// The batch of the calling thread.
thread_local Arena* currentArena = nullptr;

// The large blocks handed out and the freed ones kept: a parse after another
// (a reload) takes the pages the last one touched instead of fresh ones the
// system must clear, while an index never holds more than its own size
// rounded to small pages.
class LargeBlocks {
public:
    void* take(size_t bytes)
    {
        if (Arena* arena = currentArena; arena != nullptr && arena->next < arena->sizes.size()
                                         && arena->sizes[arena->next] == bytes) {
            std::lock_guard<std::mutex> lock(mutex_);
            Block part{static_cast<int8_t*>(arena->block.memory) + arena->used, bytes, false, arena};
            live_.push_back(part);
            arena->used += roundedUp(bytes, kPartAlignment);
            ++arena->next;
            ++arena->parts;
            return part.memory;
        }
        return takeBlock(bytes).memory;
    }

    // Opens a batch on this thread: one block for all the large sizes.
    void openBatch(const std::vector<size_t>& sizes)
    {
        auto arena = std::make_unique<Arena>();
        size_t total = 0;
        for (size_t size : sizes) {
            if (!isLarge(size))
                continue; // plain allocations
            arena->sizes.push_back(size);
            total += roundedUp(size, kPartAlignment);
        }
        if (arena->sizes.empty())
            return;
        // Whole large pages: the one partly used page costs less than the
        // small-page faults of its tail.
        total = roundedUp(total, kLargePage);
        arena->block = takeBlock(total);
        std::lock_guard<std::mutex> lock(mutex_);
        // The arena's own block leaves the live list: its parts stand for it.
        live_.erase(std::find_if(live_.begin(), live_.end(),
                                 [&](const Block& b) { return b.memory == arena->block.memory; }));
        currentArena = arena.get();
        arenas_.push_back(std::move(arena));
    }

    void closeBatch() noexcept
    {
        Arena* arena = std::exchange(currentArena, nullptr);
        if (arena == nullptr)
            return;
        std::unique_lock<std::mutex> lock(mutex_);
        arena->open = false;
        if (arena->parts == 0)
            retire(arena, lock);
    }

    void give(void* memory) noexcept
    {
        std::vector<Block> released;
        std::unique_lock<std::mutex> lock(mutex_);
        const auto it = std::find_if(live_.begin(), live_.end(), [&](const Block& b) { return b.memory == memory; });
        if (it == live_.end())
            return;
        const Block block = *it;
        live_.erase(it);
        if (block.arena != nullptr) {
            // The arena's block goes once its batch is over and its last part is back.
            Arena* arena = block.arena;
            if (--arena->parts == 0 && !arena->open)
                retire(arena, lock);
            return;
        }
        keep(block, released);
        lock.unlock();
        for (const Block& b : released)
            release(b);
    }

    size_t mappedBytes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t total = spareBytes_;
        for (const Block& b : live_)
            if (b.arena == nullptr)
                total += b.capacity;
        for (const auto& a : arenas_)
            total += a->block.capacity;
        return total;
    }

private:
    Block takeBlock(size_t bytes)
    {
        const size_t size = roundedUp(bytes, kSmallPage);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The smallest kept block that holds the request, if no more than a large page bigger.
            auto best = spare_.end();
            for (auto it = spare_.begin(); it != spare_.end(); ++it)
                if (it->capacity >= size && it->capacity - size <= kLargePage
                    && (best == spare_.end() || it->capacity < best->capacity))
                    best = it;
            if (best != spare_.end()) {
                const Block block = *best;
                spareBytes_ -= block.capacity;
                spare_.erase(best);
                live_.push_back(block);
                return block;
            }
        }
        Block block{platform::mapAligned(size, kLargePage), size, true};
        if (block.memory == nullptr)
            block = {::operator new(size, std::align_val_t(kLargePage)), size, false};
        // Only a hint: without large pages the memory works the same.
        platform::adviseLargePages(block.memory, size);
        try {
            std::lock_guard<std::mutex> lock(mutex_);
            live_.push_back(block);
        } catch (...) {
            release(block);
            throw;
        }
        return block;
    }

    // Called with mutex_ held (by `lock`, released here for the unmapping).
    void retire(Arena* arena, std::unique_lock<std::mutex>& lock) noexcept
    {
        std::vector<Block> released;
        const Block block = arena->block;
        arenas_.erase(std::find_if(arenas_.begin(), arenas_.end(),
                                   [&](const std::unique_ptr<Arena>& a) { return a.get() == arena; }));
        keep(block, released);
        lock.unlock();
        for (const Block& b : released)
            release(b);
    }

    // Called with mutex_ held: the block joins the kept ones unless it is
    // larger than all that may be kept; the oldest go first.
    void keep(const Block& block, std::vector<Block>& released)
    {
        if (block.capacity <= kMaxSpareBytes) {
            spare_.push_back(block);
            spareBytes_ += block.capacity;
        } else {
            released.push_back(block);
        }
        while (spareBytes_ > kMaxSpareBytes) {
            released.push_back(spare_.front());
            spareBytes_ -= spare_.front().capacity;
            spare_.erase(spare_.begin());
        }
    }

    static void release(const Block& b) noexcept
    {
        if (b.mapped)
            platform::unmap(b.memory, b.capacity);
        else
            ::operator delete(b.memory, std::align_val_t(kLargePage));
    }

    std::mutex mutex_;
    std::vector<Block> live_;
    std::vector<Block> spare_; // oldest first
    size_t spareBytes_ = 0;
    std::vector<std::unique_ptr<Arena>> arenas_; // with parts out or a batch open
};

// Never destroyed: indexes held by other static objects may free their
// memory after this file's statics are gone.
LargeBlocks& largeBlocks()
{
    static LargeBlocks* blocks = new LargeBlocks();
    return *blocks;
}

} // namespace

void* allocatePoolMemory(size_t bytes)
{
    if (!isLarge(bytes))
        return ::operator new(bytes);
    if (bytes > std::numeric_limits<size_t>::max() - kLargePage)
        throw std::bad_alloc();
    return largeBlocks().take(bytes);
}

void freePoolMemory(void* memory, size_t bytes) noexcept
{
    if (memory == nullptr)
        return;
    if (isLarge(bytes))
        largeBlocks().give(memory);
    else
        ::operator delete(memory);
}

size_t mappedPoolMemory()
{
    return largeBlocks().mappedBytes();
}

PoolMemoryBatch::PoolMemoryBatch(const std::vector<size_t>& sizes)
{
    if (currentArena != nullptr || sizes.empty())
        return;
    largeBlocks().openBatch(sizes);
    open_ = true;
}

PoolMemoryBatch::~PoolMemoryBatch()
{
    if (open_)
        largeBlocks().closeBatch();
}

} // namespace qv::pool
