#pragma once
// The finishing passes of a melody, run on the planned notes (in time order)
// before they become a clip: bars with too many notes are thinned, the last
// note under a chord leads into the next chord, the middle and the end of the
// phrase get cadence notes, an optional tension note goes before the last
// note, runs of one pitch are broken, the last note is stretched, and notes
// are shortened or dropped until the melody has its share of rests.
// The chord-change, cadence and repeat passes are MelCtx members (declared in
// MelodyContext.h); finishMelody runs every pass in its order.

#include "generators/FastRounding.h"
#include "generators/MelodyContext.h"
#include "generators/MelodyResult.h"
#include "plugin/MelodyParams.h"
#include "plugin/Rng.h"

#include <cstdint>
#include <vector>

namespace qv::gen::detail {

// What the passes need to know of the melody beyond its context.
struct FinishSpec {
    int32_t bars = 1;
    double beatsPerBar = 4.0;
    double clipLength = 4.0; // beats, above 0
    double step = 0.25;      // the rhythm grid step in beats, above 0
    bool usePinned = false;  // a pinned pool rhythm gives the rhythm
    uint64_t base = 0;       // the melody's base seed
};

// floor(start / beatsPerBar + 1e-6).
inline int32_t noteBar(const MelNote& note, double beatsPerBar)
{
    return static_cast<int32_t>(floorFast(note.start / beatsPerBar + 1e-6));
}
// 3 on a strong beat, 2 on another whole beat, 1 elsewhere.
int32_t noteImportance(const MelCtx& ctx, const MelNote& note);

// The inner note (not the first or last, no tension flag, in the same bar as
// the note before it, and in `bar` unless bar < 0) of least importance, the
// later one on ties; -1 when there is none.
int32_t leastImportantNote(const MelCtx& ctx, const std::vector<MelNote>& notes, double beatsPerBar, int32_t bar);

// Drops the least important inner notes of every bar holding more than the
// budget's notes per bar.
void thinBars(const MelCtx& ctx, std::vector<MelNote>& notes, const FinishSpec& spec);

// With at least 3 notes, maybe turns the second-to-last note into a
// non-chord neighbour of the last one. Draws the chance from `main` when the
// tension note is on, then the amount from the 'TENS' stream of the base seed.
void placeTensionNote(const MelCtx& ctx, std::vector<MelNote>& notes, const MelodyGenParams& params,
                      const FinishSpec& spec, Rng& main);

// Stretches the last note towards the style's longest note when at least a
// quarter beat is left before the clip end.
void extendLastNote(const MelCtx& ctx, std::vector<MelNote>& notes, const FinishSpec& spec);

// The rest share to aim at: the parameters' (at most 0.95) when set, else
// the larger of the style's and the budget's.
double restTargetFor(const MelCtx& ctx, const MelodyGenParams& params);

// Halves the longest notes (down to one step), then drops inner notes of
// least importance, until the rest share reaches the target; at most 512
// changes. With a pinned rhythm only notes without the hold flag are
// shortened and nothing is dropped.
void enforceRests(const MelCtx& ctx, std::vector<MelNote>& notes, double restTarget, const FinishSpec& spec);

// Every pass in its order; returns the rest target. `main` is the run's main
// generator (the tension-note chance draws from it).
double finishMelody(const MelCtx& ctx, std::vector<MelNote>& notes, const MelodyGenParams& params,
                    const FinishSpec& spec, Rng& main);

} // namespace qv::gen::detail
