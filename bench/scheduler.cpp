// Cost of rendering one 512-sample block of a dense 16-bar loop at 48 kHz:
// four layers with 1,000 notes in all, plus bends and controllers, played
// block after block through the loop (the budget of such a block is 10.7 ms).

#include "tests/support/NoteFixtures.h"
#include "plugin/ClipModel.h"
#include "plugin/MidiScheduler.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using namespace qv;
using namespace qv::engine;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kLoopBeats = 64.0; // 16 bars of 4/4

// Merged loop on the default channels: Chords 1, Arp 2, Bass 3, Melody 4.
ClipData denseLoop()
{
    ClipData c;
    c.length = kLoopBeats;
    for (int i = 0; i < 64; ++i) // chords: a four-note chord on every beat
        for (int v = 0; v < 4; ++v)
            c.notes.push_back(qv::test::note(i, 0.95, 60 + v * 4 + i % 3, 1, 80));
    for (int i = 0; i < 128; ++i) // bass: eighths
        c.notes.push_back(qv::test::note(i * 0.5, 0.45, 36 + i % 7, 3, 100));
    for (int i = 0; i < 256; ++i) // arp: sixteenths
        c.notes.push_back(qv::test::note(i * 0.25, 0.2, 64 + (i * 5) % 12, 2, 70));
    for (int i = 0; i < 360; ++i) // melody: 360 notes spread over the loop
        c.notes.push_back(qv::test::note(i * kLoopBeats / 360.0, 0.3, 72 + (i * 7) % 12, 4, 90));
    for (int i = 0; i < 256; ++i)
        c.bends.push_back({i * 0.25, 8192 + (i % 16) * 256, 4});
    for (int i = 0; i < 64; ++i)
        c.ccs.push_back({i * 1.0, 1, (i * 9) % 128, 1 + i % 4});
    c.normalize();
    return c;
}

void BM_RenderBlock(benchmark::State& state)
{
    const double bpm = static_cast<double>(state.range(0));
    const ClipData clip = denseLoop();
    MidiScheduler sched;
    sched.clip = &clip;
    std::array<MidiEvent, kBlockEventCapacity> buffer{};
    const double blockBeats = kBlock / kRate * bpm / 60.0;
    long block = 0;
    long events = 0;
    for (auto _ : state) {
        BlockEvents ev(buffer.data(), kBlockEventCapacity);
        const double start = block * blockBeats;
        sched.renderSegment(ev, {{bpm, kRate}, start, start + blockBeats, 0.0, kBlock});
        sortMidiEvents(ev.added());
        benchmark::DoNotOptimize(buffer.data());
        events += ev.count;
        ++block;
    }
    state.counters["events/block"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(block));
}
BENCHMARK(BM_RenderBlock)->Arg(120)->Arg(300);

} // namespace
