/*
 * Shared helpers for the layer generators. layerLoop decides how many bars a clip has and how
 * often the progression repeats inside it. The occurrence walk and the chord-spec conversion work
 * from that loop. The pool-rhythm helpers read per-bar sixteenth masks that wrap over the clip,
 * and the strum helpers turn milliseconds into beats and fix the order in which a voicing's notes
 * start.
 */
#include "generators/LayerGenHelpers.h"

#include "generators/Critic.h"
#include "generators/LoopPlan.h"
#include "plugin/MusicalTime.h"
#include "plugin/ParamRange.h"
#include "plugin/Rng.h"
#include "theory/pool/PoolFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace qv::gen {
namespace {

// ceil(x - 1e-9) held to 1..cap. The caps are what sanitised settings can
// reach at most; they only bind for a record that skipped the sanitiser.
int32_t wholeCount(double x, int32_t cap)
{
    // Subtracting the epsilon stops a ratio that is whole up to rounding from counting one more: 8
    // / 4 gives 2, and 8 / 3 gives 3.
    return static_cast<int32_t>(std::clamp(std::ceil(x - kBeatEpsilon), 1.0, static_cast<double>(cap)));
}

} // namespace

LayerLoop layerLoop(const SongSettings& settings, int32_t bars)
{
    // The most bars a progression reaches (last start plus longest chord), and
    // the most repetitions of one (every chord at least 1/16 bar long).
    constexpr auto kMaxProgressionEnd = static_cast<int32_t>(kMaxProgressionBar + kMaxChordBars);
    constexpr auto kRepsPerBar = static_cast<int32_t>(1.0 / kMinChordBars);

    LayerLoop loop;
    loop.beatsPerBar = engine::barBeats({settings.numerator, settings.denominator});
    const int32_t wanted = kBarsRange.clamp(bars);
    const double progEnd = chordTimelineEnd(settings.progression);
    // The negated comparison also sends a NaN end down this branch, so a loop without chords keeps
    // repetitions at 0.
    if (settings.progression.empty() || !(progEnd > 0.0) || !std::isfinite(progEnd)) {
        loop.bars = std::max(wanted, 1);
    } else {
        loop.progressionBars = progEnd;
        if (wanted >= 1) {
            loop.bars = wanted;
            // For 8 bars over a 3-bar progression this gives 3 repetitions; the last one is cut at
            // the clip end.
            loop.repetitions = wholeCount(wanted / progEnd, wanted * kRepsPerBar);
        } else {
            // A bar count of 0 takes the progression's own length, so 2.5 bars becomes a 3-bar
            // clip.
            loop.bars = wholeCount(progEnd, kMaxProgressionEnd);
            loop.repetitions = 1;
        }
    }
    loop.length = loop.bars * loop.beatsPerBar;
    return loop;
}

theory::ChordSpec progressionChordSpec(int32_t key, const ProgressionChord& c)
{
    theory::ChordSpec spec;
    // pitchClass is applied to the chord root first and then to the sum, so a negative root still
    // gives a pitch class in 0..11.
    spec.root = pitchClass(key + pitchClass(c.root));
    spec.type = c.type < theory::kChordTypeCount ? c.type : theory::ChordType{theory::kChordMajor};
    spec.bass = c.bass >= 0 ? pitchClass(key + pitchClass(c.bass)) : -1;
    return spec;
}

std::vector<theory::ChordSpec> progressionChordSpecs(const SongSettings& settings)
{
    const int32_t key = pitchClass(settings.key);
    std::vector<theory::ChordSpec> specs;
    specs.reserve(settings.progression.size());
    for (const ProgressionChord& c : settings.progression)
        specs.push_back(progressionChordSpec(key, c));
    return specs;
}

std::vector<ChordOccurrence> chordOccurrences(const LayerLoop& loop, const std::vector<ProgressionChord>& progression)
{
    std::vector<ChordOccurrence> out;
    // The reserve is an upper bound, since occurrences starting at or after the clip end are
    // skipped.
    out.reserve(static_cast<size_t>(loop.repetitions) * progression.size());
    forEachChordOccurrence(loop, progression, [&out](const ChordOccurrence& o) { out.push_back(o); });
    return out;
}

NoteSpan swingSpan(double start, double length, double step, double swingPct)
{
    const double s = applySwing(start, step, swingPct);
    // Both ends are swung and the length is taken as their difference, so the note ends on its
    // swung position.
    return {s, applySwing(start + length, step, swingPct) - s};
}

bool poolStepsUsable(std::span<const PoolBarMasks> bars, double beatsPerBar)
{
    // Written as a negation so that a NaN bar length returns false.
    if (!(std::abs(beatsPerBar - 4.0) <= kBeatEpsilon))
        return false;
    return std::any_of(bars.begin(), bars.end(), [](const PoolBarMasks& m) { return m.onsets != 0; });
}

std::vector<PoolBarMasks> poolRhythmSteps(const pool::PoolEntry& entry)
{
    const int n = std::clamp(static_cast<int>(entry.bars), 1, pool::kMaxPoolBars);
    return {entry.masks.begin(), entry.masks.begin() + n};
}

const PoolBarMasks& poolMasksAt(std::span<const PoolBarMasks> masks, int64_t bar)
{
    const auto count = static_cast<int64_t>(masks.size());
    // The double modulo handles negative bars: bar -1 with three masks reads mask 2.
    return masks[static_cast<size_t>(((bar % count) + count) % count)];
}

int32_t poolOnsetDistance(std::span<const PoolBarMasks> masks, int64_t bar, int32_t step, int32_t clipBars)
{
    const int64_t wrap = std::max(clipBars, 1);
    const int64_t limit = wrap * 16;
    const int64_t from = bar * 16 + step;
    // This fast path needs a non-negative next step and no overflow when adding the limit;
    // otherwise the step-by-step loop below runs.
    if (from + 1 >= 0 && from < std::numeric_limits<int64_t>::max() - limit) {
        // Bar by bar from the step after: the first onset at or after a step is
        // the lowest set bit of the bar's onsets shifted down to it.
        int64_t sBar = ((from + 1) / 16) % wrap;
        int32_t sStep = static_cast<int32_t>((from + 1) % 16);
        for (int64_t d = 1; d < limit;) {
            const uint32_t rest = static_cast<uint32_t>(poolMasksAt(masks, sBar).onsets) >> sStep;
            if (rest != 0) {
                // From step 14 of bar 0, with an onset only at step 1 of bar 1: bar 0 has nothing
                // from step 15, d becomes 2, then the lowest set bit 1 gives 3.
                const int64_t at = d + std::countr_zero(rest);
                return static_cast<int32_t>(at < limit ? at : limit);
            }
            d += 16 - sStep;
            sStep = 0;
            sBar = sBar + 1 == wrap ? 0 : sBar + 1;
        }
        return static_cast<int32_t>(limit);
    }
    for (int64_t d = 1; d < limit; ++d) {
        const int64_t s = from + d;
        // Non-negative modulo for both bar and step, so negative positions wrap into the clip.
        const int64_t sBar = ((s / 16) % wrap + wrap) % wrap;
        const int64_t sStep = ((s % 16) + 16) % 16;
        if ((poolMasksAt(masks, sBar).onsets >> sStep) & 1u)
            return static_cast<int32_t>(d);
    }
    return static_cast<int32_t>(limit);
}

double strumBeats(double strumMs, double tempo)
{
    // NaN counts as 0 and infinities clamp to 0 or 200; 50 ms at 120 BPM is 0.1 beats.
    const double ms = std::isnan(strumMs) ? 0.0 : std::clamp(strumMs, 0.0, 200.0);
    return ms / 1000.0 * tempo / 60.0;
}

void strumOrder(std::vector<int32_t>& order, size_t n, ChordStrumDirection direction, double strumBeats, Rng& rng)
{
    order.resize(n);
    std::iota(order.begin(), order.end(), 0);
    if (direction == ChordStrumDirection::Down) {
        std::reverse(order.begin(), order.end());
    } else if (direction == ChordStrumDirection::Random && strumBeats > 0.0) {
        for (size_t k = n; k >= 2; --k)
            std::swap(order[k - 1], order[rng.below(static_cast<uint32_t>(k))]);
    }
}

} // namespace qv::gen
