// Block processing runs on the audio thread, where no allocation may happen.
// This program replaces the global allocation functions with counting ones
// and drives every path of a prepared block engine between two readings of
// the counter: playing with host loops and jumps, stops, the own clock with
// machine control, setup messages, overflowing event lists, audition notes
// and a re-prepare with notes still sounding.

#include "plugin/BlockEngine.h"
#include "plugin/ClipModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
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

// Dense enough to fill the pending store and, at high tempo, the event list.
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
        c.notes.push_back(n);
    }
    for (int i = 0; i < 64; ++i) {
        c.bends.push_back({i / 16.0, 8192 + i * 64, 1 + i % 4});
        c.ccs.push_back({i / 16.0, 1 + i % 3, i, 1 + i % 4});
    }
    c.normalize();
    return c;
}

TEST(BlockEngineAllocation, CounterSeesAllocations)
{
    long seen = 0;
    {
        AllocationWindow window;
        auto kept = std::make_unique<std::vector<int>>(100);
        seen = window.count();
    }
    EXPECT_GE(seen, 2);
}

TEST(BlockEngineAllocation, PreparedEngineNeverAllocates)
{
    const ClipData clip = denseClip();
    std::vector<MidiEvent> setup;
    for (int i = 0; i < 24; ++i)
        setup.push_back({i, kOrderControl, static_cast<uint8_t>(0xB0 + i % 4), 101, 0});
    const ClipData other = clip;

    auto engine = std::make_unique<BlockEngine>();
    engine->prepare(48000.0);
    constexpr int32_t n = 512;
    long events = 0;
    int overflow = 0;
    int mmc = 0;
    long audition = 0;
    long seen = 0;
    {
        AllocationWindow window;
        double ppq = 0.0;
        for (int block = 0; block < 3000; ++block) {
            const int phase = block % 600;
            // Two loops taking turns, as after publications.
            const LoopView view{(block / 200) % 2 ? static_cast<const void*>(&other) : &clip,
                                (block / 200) % 2 ? &other : &clip, setup};
            HostPosition host;
            TransportSettings settings;
            settings.sendMmc = true;
            if (phase < 300) { // host playing, looping over 0..3 beats
                host.playing = true;
                host.ppq = ppq;
                host.bpm = phase < 100 ? 120.0 : 30000.0; // fast enough to overflow
                host.looping = true;
                host.loop = HostPosition::LoopPoints{0.0, 3.0};
                ppq += n / 48000.0 * *host.bpm / 60.0;
                if (ppq >= 3.0)
                    ppq -= 3.0;
                if (phase == 150)
                    ppq = 1.25; // a jump
            } else if (phase < 320) { // stopped
            } else if (phase < 500) { // own clock
                settings.playWhenStopped = true;
            }
            if (block % 7 == 0)
                for (int i = 0; i < 20; ++i)
                    engine->pushAudition({static_cast<uint8_t>(0x90 + i % 16),
                                          static_cast<uint8_t>(40 + i), 100, 300 * (i % 5)});
            if (block == 2500)
                engine->prepare(44100.0);
            const BlockOutput& out = engine->process(view, host, settings, n);
            events += static_cast<long>(out.events.size());
            audition += static_cast<long>(out.audition.size());
            overflow += out.overflow;
            mmc += out.mmc != MmcCommand::None ? 1 : 0;
        }
        seen = window.count();
    }
    EXPECT_EQ(seen, 0);
    // The run did reach the paths it is meant to cover.
    EXPECT_GT(events, 0);
    EXPECT_GT(overflow, 0);
    EXPECT_GT(engine->scheduler().droppedNotes, 0);
    EXPECT_GT(mmc, 4);
    EXPECT_GT(audition, 0);
}

} // namespace
} // namespace qv::engine
