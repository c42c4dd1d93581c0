/*
 * Turns a drawn pitch-bend gesture into bend points, and spreads notes over MPE member channels.
 * appendBendCurve gets a segment count from curveSegments, samples n+1 evenly spaced progress
 * values, shapes each through shapedFraction and converts the semitones with
 * bendValueForSemitones. The caller's overflow flag is shared by every point and is only ever set.
 * assignMpeChannels works on a copy of the notes and keeps, per member channel, the beat until
 * which that channel is busy.
 */
#include "generators/BendShaping.h"

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qv::editor {

namespace {

constexpr int32_t kBendCentre = 8192;
constexpr int32_t kMaxCurveSegments = 256;

// Maps linear progress k in 0..1 to the fraction of the bend reached; unknown codes stay linear.
// For the stepped shape with 4 steps, k 0.74 gives floor(2.96)/4 = 0.5. The 1e-9 lifts an i/n that
// lands a hair under a step boundary onto that step.
double shapedFraction(double k, uint8_t shape, int32_t steps)
{
    switch (shape) {
    case kBendEaseIn: return shapeCurve(k, kCurveEaseIn);
    case kBendEaseOut: return shapeCurve(k, kCurveEaseOut);
    case kBendSteepEaseIn: return k * k * k * k;
    case kBendSmoothstep: return shapeCurve(k, kCurveSmooth);
    case kBendStepped: {
        // A step count below 1 counts as 1, so the bend holds its start until k reaches 1.
        const double s = std::max(steps, 1);
        return std::min(std::floor(k * s + 1e-9) / s, 1.0);
    }
    default: return k;
    }
}

// One segment per 10 ms of the span: 2 beats at 120 bpm is 2*60000/120 = 1000 ms, which gives 100
// segments. The stepped shape uses its step count so that each sample falls on a step.
int32_t curveSegments(double startBeat, double endBeat, uint8_t shape, int32_t steps, double tempo)
{
    if (shape == kBendStepped)
        return std::max(steps, 1);
    // Written so that a zero, negative or NaN tempo still gives 1..256.
    const double segments = std::ceil(std::max(0.0, endBeat - startBeat) * 60000.0 / tempo / 10.0);
    if (!(segments > 1.0))
        return 1;
    // Comparing before the cast keeps an infinite count (from a zero tempo) out of the integer
    // conversion.
    return segments >= kMaxCurveSegments ? kMaxCurveSegments : static_cast<int32_t>(segments);
}

} // namespace

// Maps -range..range linearly onto 0..16384 around 8192. With range 2, a bend of 1 semitone gives
// 1/2*8192+8192 = 12288, and +2 gives 16384, which is clamped to 16383.
int32_t bendValueForSemitones(double semitones, double range, bool& overflow)
{
    // A NaN range acts as the smallest one, a NaN bend as none.
    const double r = range > 0.01 ? range : 0.01;
    double s = std::isnan(semitones) ? 0.0 : semitones;
    if (std::abs(s) > r) {
        overflow = true;
        // copysign keeps the direction: with range 2, -3 becomes -2.
        s = std::copysign(r, s);
    }
    const double v = s / r * 8192 + 8192;
    if (!std::isfinite(v)) // an infinite range and bend
        return kBendCentre;
    return std::clamp(static_cast<int32_t>(std::round(v)), 0, 16383);
}

void appendBendCurve(std::vector<BendPoint>& bends, double startBeat, double endBeat,
                     double startSemitones, double endSemitones, uint8_t shape, int32_t steps,
                     double tempo, double range, int32_t channel, bool& overflow)
{
    const int32_t n = curveSegments(startBeat, endBeat, shape, steps, tempo);
    bends.reserve(bends.size() + static_cast<size_t>(n) + 1);
    // The loop runs to i == n, so both the start and the end values are written, giving n+1
    // points.
    for (int32_t i = 0; i <= n; ++i) {
        const double k = std::clamp(static_cast<double>(i) / n, 0.0, 1.0);
        const double f = shapedFraction(k, shape, steps);
        const double semitones = startSemitones + f * (endSemitones - startSemitones);
        BendPoint p;
        // Time advances evenly; the shape only bends the value.
        p.time = startBeat + k * (endBeat - startBeat);
        p.value = bendValueForSemitones(semitones, range, overflow);
        p.channel = channel;
        bends.push_back(p);
    }
}

MpeAssignment assignMpeChannels(const std::vector<NoteEvent>& notes,
                                const std::vector<int32_t>& memberChannels,
                                const std::vector<bool>& selection, double releaseBeats)
{
    MpeAssignment out;
    out.notes = notes;
    if (memberChannels.empty() || notes.empty())
        return out;

    std::vector<size_t> order(notes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable, so notes with the same start and pitch keep their given order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (notes[a].start != notes[b].start)
            return notes[a].start < notes[b].start;
        return notes[a].pitch < notes[b].pitch;
    });

    // -1e9 makes every channel free for any realistic note start.
    std::vector<double> busyUntil(memberChannels.size(), -1e9);
    for (size_t index : order) {
        // A selection shorter than the notes leaves the extra notes unselected. Unselected notes
        // keep their channel and occupy no member channel.
        const bool selected = selection.empty() || (index < selection.size() && selection[index]);
        if (!selected)
            continue;
        NoteEvent& note = out.notes[index];
        // Of the channels free at the note's start, the one idle longest.
        size_t best = busyUntil.size();
        for (size_t k = 0; k < busyUntil.size(); ++k)
            if (note.start + 1e-9 >= busyUntil[k] && (best == busyUntil.size() || busyUntil[k] < busyUntil[best]))
                best = k;
        if (best == busyUntil.size()) {
            // No channel is free, so the note takes the one that frees soonest (the lowest index
            // on ties) and is counted as shared.
            best = static_cast<size_t>(std::min_element(busyUntil.begin(), busyUntil.end()) - busyUntil.begin());
            ++out.sharedCount;
        }
        note.channel = clampMidiChannel(memberChannels[best]);
        // The max keeps a shared channel busy until the later of the two ends. Lengths below
        // kMinNoteBeats count as kMinNoteBeats.
        busyUntil[best] = std::max(busyUntil[best], note.start + std::max(note.length, kMinNoteBeats) + releaseBeats);
    }
    return out;
}

} // namespace qv::editor
