#pragma once
// Building blocks shared by the chords, bass and arp generators: the loop a
// layer is written over (clip bars and repetitions of the progression), the
// chord occurrences in it, the step masks of a pinned pattern-pool rhythm,
// swing of a note span, the velocity shift from the energy macro and the strum
// of a chord's notes. Pure functions; only chordOccurrences, poolRhythmSteps
// and strumOrder allocate.

#include "plugin/ChordParams.h"
#include "plugin/MusicalTime.h"
#include "plugin/PoolBarMasks.h"
#include "plugin/SongSettings.h"
#include "theory/ChordTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {
class Rng;
}

namespace qv::pool {
struct PoolEntry;
}

namespace qv::gen {

// The song section in which the bass and arp generators write empty clips.
inline constexpr uint8_t kSectionBreak = 4;
static_assert(kSectionNames[kSectionBreak] == "Break");

// The bass and arp generators end a note this many beats before the next
// note of the same pitch.
inline constexpr double kRepeatGap = 1.0 / 480.0;

// The loop one layer is written over.
struct LayerLoop {
    double beatsPerBar = 4.0;
    double progressionBars = 0.0; // the largest start + length of the progression
    int32_t bars = 1;             // clip bars
    int32_t repetitions = 0;      // how often the progression is laid out; 0 without chords
    double length = 4.0;          // clip length in beats

    bool hasChords() const { return repetitions > 0; }
};

// The loop of a layer for the settings and the parameters' bar count
// (clamped to 0..256). Without a progression (or one of no length) the clip
// has max(bars, 1) bars and no repetitions. Otherwise a bar count of at least
// 1 is taken as it is and the progression repeats until it covers it; 0 takes
// the progression's own length, rounded up to whole bars, once.
LayerLoop layerLoop(const SongSettings& settings, int32_t bars);

// The progression's chords with absolute pitch classes: root (key + root)
// mod 12, slash bass (key + bass) mod 12 or -1; a type code past the table
// reads as Major.
std::vector<theory::ChordSpec> progressionChordSpecs(const SongSettings& settings);
// The same for one chord under a key.
theory::ChordSpec progressionChordSpec(int32_t key, const ProgressionChord& chord);

// One occurrence of a progression chord in the clip.
struct ChordOccurrence {
    double start = 0.0; // beats from the clip start
    double end = 0.0;   // cut at the clip end
    int32_t chord = 0;  // index into the progression
};

// Every chord of every repetition, repetition by repetition in progression
// order, leaving out those that start at or after the clip end.
std::vector<ChordOccurrence> chordOccurrences(const LayerLoop& loop, const std::vector<ProgressionChord>& progression);
// Calls fn(occurrence) for each of them in that order, without a list.
template <typename Fn>
void forEachChordOccurrence(const LayerLoop& loop, const std::vector<ProgressionChord>& progression, Fn&& fn)
{
    for (int32_t r = 0; r < loop.repetitions; ++r) {
        for (size_t w = 0; w < progression.size(); ++w) {
            const ProgressionChord& c = progression[w];
            const double start = (r * loop.progressionBars + c.startBar) * loop.beatsPerBar;
            if (!(start < loop.length - kBeatEpsilon))
                continue;
            const double end = std::min(loop.length, start + c.lengthBars * loop.beatsPerBar);
            fn(ChordOccurrence{start, end, static_cast<int32_t>(w)});
        }
    }
}

// Velocity offset that the layer generators add for the energy macro.
inline double energyVelocityShift(double energy)
{
    return (energy - 0.5) * 20.0;
}

// Swing percentages up to this are straight.
inline constexpr double kStraightSwingLimit = 50.000000001;

inline bool swingApplies(double swingPct)
{
    return swingPct > kStraightSwingLimit;
}

struct NoteSpan {
    double start = 0.0;
    double length = 0.0;
};

// A note's start and end moved by applySwing on the given swing step (0.5 for
// eighth-note swing, 0.25 for sixteenths).
NoteSpan swingSpan(double start, double length, double step, double swingPct);

// True when the bar has four beats and some bar of the pinned pool rhythm has
// an onset: only then do the generators follow its step masks.
bool poolStepsUsable(std::span<const PoolBarMasks> bars, double beatsPerBar);

// The first clamp(bars, 1, 8) per-bar masks of a pool entry, for a
// generator's runtime pool rhythm.
std::vector<PoolBarMasks> poolRhythmSteps(const pool::PoolEntry& entry);

// The masks the pool rhythm gives a clip bar: bar modulo the list's size.
// The list must not be empty.
const PoolBarMasks& poolMasksAt(std::span<const PoolBarMasks> masks, int64_t bar);

// Sixteenths from step `step` of clip bar `bar` to the next onset, looking
// forward over the clip's bars (wrapping after clipBars) for at most
// clipBars x 16 steps; that maximum when there is none.
int32_t poolOnsetDistance(std::span<const PoolBarMasks> masks, int64_t bar, int32_t step, int32_t clipBars);

// Calls onset(bar, step, time, masks) for every onset of a 4/4 pool rhythm
// whose time lies in [start, end) (within 1e-9) and in the first clipBars
// bars, in time order.
template <class OnOnset>
void forEachPoolOnset(std::span<const PoolBarMasks> masks, int32_t clipBars, double start, double end,
                      OnOnset&& onset)
{
    constexpr double kBar = 4.0;
    constexpr double kEps = 1e-9;
    if (masks.empty() || !(start < end))
        return;
    const double first = std::clamp(std::floor(start / kBar + kEps), 0.0, static_cast<double>(clipBars));
    for (auto bar = static_cast<int64_t>(first); bar < clipBars && bar * kBar < end - kEps; ++bar) {
        const PoolBarMasks& m = poolMasksAt(masks, bar);
        for (int32_t j = 0; j < 16; ++j) {
            if (!((m.onsets >> j) & 1u))
                continue;
            const double t = static_cast<double>(bar) * kBar + j / 4.0;
            if (t >= start - kEps && t < end - kEps)
                onset(bar, j, t, m);
        }
    }
}

// A strum time in beats: milliseconds clamped to 0..200 at the tempo.
double strumBeats(double strumMs, double tempo);

// The order in which the n notes of a voicing (low to high) start: Down
// reverses it, Random shuffles it with rng when strumBeats > 0 (drawing
// below(k) for k = n down to 2); Up, and Random without strum, keep it.
void strumOrder(std::vector<int32_t>& order, size_t n, ChordStrumDirection direction, double strumBeats, Rng& rng);

// How far after the hit the t-th note of n starts: the strum spreads the
// notes evenly over strumBeats; a single note starts on the hit.
inline double strumOffset(size_t t, size_t n, double strumBeats)
{
    return n < 2 ? 0.0 : static_cast<double>(t) * strumBeats / static_cast<double>(n - 1);
}

} // namespace qv::gen
