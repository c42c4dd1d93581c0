// Pitch choice of the melody: one 8-bar line of eighth notes (64 calls) over
// a four-chord progression with a bass clip to keep clear of, and the harmony
// setup of that context.

#include "generators/MelodyContext.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace qv;
using namespace qv::gen::detail;

// Eight bars with a half-beat note on each of the four beats, 32 notes in all. The third beat
// (beat == 2) lies 7 semitones above the bar's root, so bar 1 plays 45, 45, 52, 45.
Clip bassLine()
{
    ClipData d;
    d.length = 32.0;
    const int roots[] = {36, 45, 41, 43};
    for (int bar = 0; bar < 8; ++bar)
        for (int beat = 0; beat < 4; ++beat) {
            NoteEvent n;
            n.start = bar * 4.0 + beat;
            n.length = 0.5;
            n.pitch = roots[bar % 4] + (beat == 2 ? 7 : 0);
            d.notes.push_back(n);
        }
    return makeClip(std::move(d));
}

// Keeps the pitches from 67 to 96 that isInScale accepts with arguments 0 and Ionian. It then adds
// eight 4-beat chord spans cycling through the roots and types. setupHarmony runs only after the
// pitches and chords are filled in.
MelCtx context()
{
    MelCtx ctx;
    for (int p = 67; p <= 96; ++p)
        if (theory::isInScale(p, 0, theory::kScaleIonian))
            ctx.pitches.push_back(p);
    const int roots[] = {0, 9, 5, 7};
    const uint8_t types[] = {theory::kChordMajor, theory::kChordMinor, theory::kChordMajor7, theory::kChordDominant7};
    for (int bar = 0; bar < 8; ++bar) {
        MelChordSpan s;
        s.start = bar * 4.0;
        s.end = s.start + 4.0;
        s.rootPc = roots[bar % 4];
        s.chordType = types[bar % 4];
        ctx.chords.push_back(s);
    }
    ctx.style = &gen::melodyStylePreset(gen::MelodyStyle::PopVocal);
    SongSettings settings;
    ctx.setupHarmony(settings, gen::MelodyHarmony{}, 67, 96);
    ctx.windowLow = 3;
    ctx.windowHigh = 12;
    return ctx;
}

void BM_PickPitchLine(benchmark::State& state)
{
    MelCtx ctx = context();
    const Clip bass = bassLine();
    ctx.referenceClip = &bass;
    uint64_t seed = 1;
    for (auto _ : state) {
        // ctx.rng points at this local rng, which is valid only during the current iteration.
        Rng rng(seed++);
        ctx.rng = &rng;
        // A fresh PickState per iteration makes each line start from nothing rather than
        // continuing the last.
        PickState st;
        int32_t sum = 0;
        for (int i = 0; i < 64; ++i) {
            // Sixty-four eighth notes cover t = 0 to 31.5 beats. The third argument is -1 for the
            // first 32 notes and 6 for the rest. The last argument swings between 2 and 10: at i =
            // 10, t = 5, it is 6 + 4·sin(1) ≈ 9.37.
            const double t = 0.5 * i;
            sum += ctx.pickPitch(st, t, 0.5, i >= 32 ? 6 : -1, 1.4, 6.0 + 4.0 * std::sin(t * 0.2));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_PickPitchLine);

void BM_SetupHarmony(benchmark::State& state)
{
    const MelCtx base = context();
    SongSettings settings;
    settings.key = 0;
    settings.scale = theory::kScaleAeolian; // G7 and E major borrow chord scales
    for (auto _ : state) {
        // The copy is made each iteration because setupHarmony changes the context. Chord 1 is set
        // to root 4, major, before every call.
        MelCtx ctx = base;
        ctx.chords[1].rootPc = 4;
        ctx.chords[1].chordType = theory::kChordMajor;
        ctx.setupHarmony(settings, gen::MelodyHarmony{}, 67, 96);
        benchmark::DoNotOptimize(ctx.pitches.data());
    }
}
BENCHMARK(BM_SetupHarmony);

} // namespace
