// The MIDI scheduler on the audio thread, 512-sample blocks at 48 kHz (a
// block lasts 10.7 ms):
// - a dense 16-bar loop (four layers, 1,000 notes, bends and controllers)
//   played block after block;
// - the note-on stress block: 256 note-ons while 128 notes sound;
// - the onsets of four 32-note chords in one block, each ending the last.
// Worst blocks are timed one by one from the same state; the label gives the
// median, the 99th percentile and the real-time share.

#include "bench/BlockShare.h"
#include "tests/support/NoteFixtures.h"
#include "plugin/ClipModel.h"
#include "plugin/MidiScheduler.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using namespace qv;
using namespace qv::engine;
using namespace qv::bench;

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

// The scheduler with the block's event buffer.
struct Rig {
    MidiScheduler sched;
    std::array<MidiEvent, kBlockEventCapacity> buffer{};
    ClipData clip;

    explicit Rig(ClipData c) : clip(std::move(c)) { sched.clip = &clip; }

    // One block as block processing renders it: the segment, then the sort.
    int32_t render(double start, double end)
    {
        BlockEvents ev(buffer.data(), kBlockEventCapacity);
        sched.renderSegment(ev, {{kBpm, kRate}, start, end, 0.0, kBlock});
        sortMidiEvents(ev.added());
        benchmark::DoNotOptimize(buffer.data());
        return ev.count;
    }

    // Starts over and plays up to `beat` in one go, which leaves the notes
    // sounding there pending.
    void playUpTo(double beat)
    {
        sched.reset();
        render(0.0, beat);
    }
};

void BM_RenderBlock(benchmark::State& state)
{
    const double bpm = static_cast<double>(state.range(0));
    auto rig = std::make_unique<Rig>(denseLoop());
    std::array<MidiEvent, kBlockEventCapacity>& buffer = rig->buffer;
    const double blockBeats = kBlockSeconds * bpm / 60.0;
    long block = 0;
    long events = 0;
    RunClock clock;
    clock.start();
    for (auto _ : state) {
        BlockEvents ev(buffer.data(), kBlockEventCapacity);
        const double start = block * blockBeats;
        rig->sched.renderSegment(ev, {{bpm, kRate}, start, start + blockBeats, 0.0, kBlock});
        sortMidiEvents(ev.added());
        benchmark::DoNotOptimize(buffer.data());
        events += ev.count;
        ++block;
    }
    clock.stop(state, kBlockSeconds);
    state.counters["events/block"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(block));
}
BENCHMARK(BM_RenderBlock)->Arg(120)->Arg(300);

// Times the block from beat 1 of the clip, each time from the state that
// playing up to beat 1 leaves.
void runWorstBlock(benchmark::State& state, ClipData clip)
{
    clip.normalize();
    auto rig = std::make_unique<Rig>(std::move(clip));
    WorstBlockClock clock(kBlockSeconds);
    int32_t events = 0;
    for (auto _ : state) {
        rig->playUpTo(1.0);
        clock.time(state, [&] { events = rig->render(1.0, 1.0 + kBlockBeats); });
    }
    clock.report(state);
    state.counters["events/block"] = events;
}

// 128 long notes start at beat 0 (eight pitches on each of the 16 channels);
// the block from beat 1 holds 256 note-ons of other pitches, spread over it.
void BM_NoteOnStressBlock(benchmark::State& state)
{
    ClipData c;
    c.length = 8.0;
    for (int i = 0; i < 128; ++i)
        c.notes.push_back(qv::test::note(0.0, 4.0, 20 + i / 16, 1 + i % 16));
    for (int i = 0; i < 256; ++i)
        c.notes.push_back(qv::test::note(1.0 + i * kBlockBeats / 256.0, 1.0, 40 + i / 16, 1 + i % 16));
    runWorstBlock(state, std::move(c));
}
BENCHMARK(BM_NoteOnStressBlock)->UseManualTime();

// Chords of 32 notes (eight pitches on each of four channels) a quarter of a
// block apart, each lasting until the next: the block from beat 1 ends the
// chord sounding there and plays four more.
void BM_ChordOnsetsBlock(benchmark::State& state)
{
    const double step = kBlockBeats / 4.0;
    ClipData c;
    c.length = 4.0;
    for (int k = -1; k < 4; ++k)
        for (int j = 0; j < 32; ++j)
            c.notes.push_back(qv::test::note(1.0 + k * step, step, 48 + j / 4 + 3 * (k + 1), 1 + j % 4));
    runWorstBlock(state, std::move(c));
}
BENCHMARK(BM_ChordOnsetsBlock)->UseManualTime();

} // namespace
