// The scheduler runs on the audio thread, where no allocation may happen. This
// program replaces the global allocation functions with counting ones and
// drives every scheduler path between two readings of the counter.

#include "plugin/ClipModel.h"
#include "plugin/MidiScheduler.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size, std::size_t align = 0)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    if (align > alignof(std::max_align_t))
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    return std::malloc(size);
}

void* allocateOrThrow(std::size_t size, std::size_t align = 0)
{
    if (void* p = allocate(size, align))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t n)
{
    return allocateOrThrow(n);
}
void* operator new[](std::size_t n)
{
    return allocateOrThrow(n);
}
void* operator new(std::size_t n, std::align_val_t a)
{
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace qv::engine {
namespace {

// Counts the allocations made while it is alive.
class AllocationWindow {
public:
    AllocationWindow()
    {
        allocations.store(0);
        counting.store(true);
    }
    ~AllocationWindow() { counting.store(false); }
    long count() const { return allocations.load(); }
};

// A dense loop that reaches every path: more sounding notes than the store
// holds, notes outliving the loop (retriggers), bends and controllers.
ClipData denseClip()
{
    ClipData c;
    c.length = 4.0;
    for (int i = 0; i < 700; ++i) {
        NoteEvent n;
        n.start = (i % 64) / 16.0;
        n.length = (i % 7 == 0) ? 0.3 : 6.0;
        n.pitch = 24 + (i / 16) % 100;
        n.channel = 1 + i % 16;
        n.muted = (i % 50 == 0);
        c.notes.push_back(n);
    }
    for (int i = 0; i < 64; ++i) {
        c.bends.push_back({i / 16.0, 8192 + i * 64, 1 + i % 4});
        c.ccs.push_back({i / 16.0, 1 + i % 3, i, 1 + i % 4});
    }
    c.normalize();
    return c;
}

std::vector<int>* kept = nullptr;

TEST(SchedulerAllocation, CounterSeesAllocations)
{
    long seen = 0;
    {
        AllocationWindow window;
        kept = new std::vector<int>(100);
        seen = window.count();
    }
    delete kept;
    EXPECT_GE(seen, 2);
}

TEST(SchedulerAllocation, AudioThreadPathsNeverAllocate)
{
    const ClipData clip = denseClip();
    MidiScheduler sched;
    sched.clip = &clip;
    std::array<MidiEvent, kBlockEventCapacity> buffer{};
    int dropped = 0;
    int overflow = 0;
    int released = 0;
    long seen = 0;
    {
        AllocationWindow window;
        for (int block = 0; block < 2000; ++block) {
            const double start = block * 512 / 48000.0 * 2.0;
            const BlockSegment seg{{120.0, 48000.0}, start, start + 512 / 48000.0 * 2.0, 0.0, 512};
            // Every tenth block gets a small list so that events overflow.
            BlockEvents ev(buffer.data(), block % 10 == 0 ? 4 : kBlockEventCapacity);
            sched.renderSegment(ev, seg);
            sched.flushNoteOffs(ev, seg, seg.end, true);
            if (block % 500 == 499)
                sched.releaseAll(ev, 0, false);
            sortMidiEvents(ev.added());
            overflow += ev.overflow;
        }
        BlockEvents small(buffer.data(), 4);
        sched.releaseAll(small, 0, true);
        BlockEvents ev(buffer.data(), kBlockEventCapacity);
        sched.releaseAll(ev, 0, true);
        sortMidiEvents(ev.added());
        released = small.count + ev.count;
        dropped = sched.droppedNotes;
        seen = window.count();
    }
    EXPECT_EQ(seen, 0);
    // The run did reach the paths it is meant to cover.
    EXPECT_GT(dropped, 0);
    EXPECT_GT(overflow, 0);
    EXPECT_GT(released, 4);
}

} // namespace
} // namespace qv::engine
