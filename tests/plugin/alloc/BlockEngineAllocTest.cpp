// Block processing runs on the audio thread, where no allocation may happen.
// This program replaces the global allocation functions with counting ones
// and drives every path of a prepared block engine between two readings of
// the counter: playing with host loops and jumps, stops, the own clock with
// machine control, setup messages, overflowing event lists, audition notes
// and a re-prepare with notes still sounding.

#include "plugin/BlockEngine.h"
#include "plugin/ClipModel.h"
#include "tests/plugin/alloc/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::engine {
namespace {

using test::AllocationWindow;
using test::denseClip;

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
