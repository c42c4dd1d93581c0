// The scheduler runs on the audio thread, where no allocation may happen. This
// program replaces the global allocation functions with counting ones and
// drives every scheduler path between two readings of the counter.

#include "plugin/ClipModel.h"
#include "tests/plugin/alloc/CountingAllocator.h"
#include "plugin/MidiScheduler.h"

#include <gtest/gtest.h>

#include <array>
#include <semaphore>
#include <thread>
#include <vector>

namespace qv::engine {
namespace {

using test::AllocationWindow;
using test::denseClip;

std::vector<int>* kept = nullptr;

// Another thread allocating while the window is open is not counted; the
// window's own thread is.
TEST(SchedulerAllocation, CounterSeesOnlyItsOwnThread)
{
    std::binary_semaphore go{0};
    std::binary_semaphore done{0};
    std::vector<int>* others = nullptr;
    std::thread other([&] {
        go.acquire();
        others = new std::vector<int>(100);
        done.release();
    });
    long beforeOwn = -1;
    long seen = 0;
    {
        AllocationWindow window;
        go.release();
        done.acquire();
        beforeOwn = window.count();
        kept = new std::vector<int>(100);
        seen = window.count();
    }
    other.join();
    delete others;
    delete kept;
    ASSERT_NE(others, nullptr);
    EXPECT_EQ(beforeOwn, 0);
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
