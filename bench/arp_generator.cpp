// Cost of generating the Arp layer of an 8-bar 4/4 loop over a four-chord
// progression (I vi IV V in C, one bar each), as the composition engine pays
// it once per candidate: sixteenths over two octaves following the Chords
// clip with the bass floor, passing notes, octave jumps and jitter; a step
// pattern with ties and ratchets restarted every bar; and a pinned two-bar
// pool rhythm in Random (no repeat).

#include "generators/ArpGenerator.h"
#include "generators/BassGenerator.h"
#include "generators/ChordsGenerator.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/patterns/ArpPatternLibrary.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

// The loop's own Chords and Bass clips attached, as the loop builder does.
qv::gen::ArpGenParams attached(const qv::SongSettings& s, qv::gen::ArpGenParams arp)
{
    qv::gen::ChordGenParams chords;
    chords.bars = 8;
    qv::gen::BassGenParams bass;
    bass.bars = 8;
    bass.style = qv::gen::BassStyle::SyncopatedFunk;
    qv::builder::LayerParams project;
    project.arp = std::move(arp);
    return qv::gen::makeArpGenParams(&project, 8, qv::gen::generateChords(s, chords).clip,
                                     qv::gen::generateBass(s, bass).clip);
}

void run(benchmark::State& state, const qv::gen::ArpGenParams& arp)
{
    const qv::SongSettings settings = qv::test::fourChordLoop(56.0);
    const qv::gen::ArpGenParams params = attached(settings, arp);
    size_t notes = 0;
    for (auto _ : state) {
        qv::gen::ArpGenResult r = qv::gen::generateArp(settings, params);
        notes = r.clip.noteCount();
        benchmark::DoNotOptimize(r);
    }
    state.counters["notes"] = double(notes);
}

void BM_ArpSixteenthsFollowingChords(benchmark::State& state)
{
    qv::gen::ArpGenParams p;
    p.direction = qv::gen::ArpDirection::UpDown;
    p.rate = qv::gen::ArpRate{16, qv::gen::RateModifier::None};
    p.octaves = 2;
    p.velocityJitter = 4;
    p.passingProb = 0.3;
    p.octaveJumpProb = 0.2;
    p.skipProb = 0.1;
    run(state, p);
}

void BM_ArpPatternPerBar(benchmark::State& state)
{
    qv::gen::ArpGenParams p;
    p.direction = qv::gen::ArpDirection::Pattern;
    p.rate = qv::gen::ArpRate{16, qv::gen::RateModifier::None};
    p.patternOrder = qv::gen::ArpDirection::Converge;
    for (char letter : std::string_view("X.x-2xo-sx3lx-x."))
        p.pattern.push_back(qv::gen::decodeArpStep(letter));
    p.syncReset = qv::gen::ArpSyncReset::Bar;
    run(state, p);
}

void BM_ArpPoolRhythmRandom(benchmark::State& state)
{
    qv::gen::ArpGenParams p;
    p.direction = qv::gen::ArpDirection::RandomNoRepeat;
    p.poolRhythm = {{0x9249, 0x0001, 0x0200, 0x0040, 0x1000}, {0x4491, 0x0010, 0x0001, 0x0400, 0x0004}};
    run(state, p);
}

} // namespace

BENCHMARK(BM_ArpSixteenthsFollowingChords);
BENCHMARK(BM_ArpPatternPerBar);
BENCHMARK(BM_ArpPoolRhythmRandom);
