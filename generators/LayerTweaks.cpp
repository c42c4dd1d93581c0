/*
 * Turns a pair of layer tweak settings into a TweakChange and writes it into the unlocked notes of
 * a clip, and also moves clips from one swing and energy to another. applyTweak and reswingClip
 * each copy the clip data, transform each unlocked note in place and pass the copy to
 * keepIfUnchanged, so an edit that puts every value back where it was returns the original clip
 * object. tickLengthMap is built from the notes before any of them move and is keyed by their
 * original onset ticks, which is why the gate step in transformTweakedNotes runs before the nudge.
 */
#include "generators/LayerTweaks.h"

#include "plugin/LayerParams.h"
#include "plugin/MusicalTime.h"
#include "plugin/SongSettings.h"

#include <algorithm>
#include <cmath>

namespace qv::editor {

namespace {

constexpr double kRatioEpsilon = 1e-12;
constexpr double kSwingEpsilon = 1e-9;

// A new clip from edited data, or the original when the edit changed nothing
// (normalisation may have put everything back in its old place).
Clip keepIfUnchanged(const Clip& original, ClipData edited)
{
    // Clips are compared by their contents: equal contents give back the original clip, so an edit
    // that changes nothing keeps the clip's identity.
    Clip result = makeClip(std::move(edited));
    return *result == *original ? original : result;
}

// A time within 1e-9 beat of a whole tick snaps onto it, so removing offsets
// gives back the exact tick positions the notes were composed on.
double snapToTick(double beats)
{
    // The time is rounded to the nearest tick, and the rounded value is kept only if it lies
    // within 1e-9 beat; larger deviations are returned untouched.
    const double t = std::round(beats * kTicksPerBeat) / kTicksPerBeat;
    return std::abs(beats - t) < 1e-9 ? t : beats;
}

double reswing(double beat, double step, double oldSwing, double newSwing)
{
    // The swing is first taken out at the old amount, then put back at the new amount, both on the
    // same step.
    return applySwing(removeSwing(beat, step, oldSwing), step, newSwing);
}

} // namespace

int64_t tweakTick(double beats)
{
    constexpr double kLimit = 4611686018427387904.0; // 2^62
    // Rounding happens before the clamp, so a value just beyond the limit still lands exactly on
    // ±2^62.
    const double x = std::round(beats * kTicksPerBeat);
    // NaN compares unequal to itself; it maps to tick 0 instead of reaching the cast, which is
    // undefined for NaN.
    if (!(x == x))
        return 0;
    return static_cast<int64_t>(std::clamp(x, -kLimit, kLimit));
}

TickLengthMap tickLengthMap(const std::vector<NoteEvent>& notes, double clipLength)
{
    std::vector<int64_t> onsets;
    onsets.reserve(notes.size());
    // Locked notes count as onsets too, so a lengthened note is still limited by a locked
    // neighbour.
    for (const NoteEvent& n : notes)
        onsets.push_back(tweakTick(n.start));
    // Sorting and deduplicating make notes that share a tick (a chord) one entry, whose gap
    // reaches the next distinct onset.
    std::sort(onsets.begin(), onsets.end());
    onsets.erase(std::unique(onsets.begin(), onsets.end()), onsets.end());

    TickLengthMap map;
    for (size_t i = 0; i < onsets.size(); ++i) {
        const double t = static_cast<double>(onsets[i]) / kTicksPerBeat;
        const double next =
            i + 1 < onsets.size() ? static_cast<double>(onsets[i + 1]) / kTicksPerBeat : clipLength;
        // Onsets are ascending, so each insert goes at the end of the map. Example: onsets at
        // beats 0 and 1 in a 4-beat clip give gaps of 1 and 3. An onset past the clip end would
        // give a negative distance, which is raised to kMinNoteBeats.
        map.emplace_hint(map.end(), onsets[i], std::max(next - t, kMinNoteBeats));
    }
    return map;
}

TweakChange tweakChange(const LayerTweak& oldTweak, const LayerTweak& newTweak)
{
    // Both tweaks are sanitised before any difference is taken, so out-of-range settings are
    // compared in their sanitised form.
    const LayerTweak o = oldTweak.sanitized();
    const LayerTweak n = newTweak.sanitized();
    TweakChange c;
    c.levelDelta = n.level - o.level;
    // These are ratios, not differences: dynamics going from 1.0 to 1.5 and back multiplies the
    // spread by 1.5 and then by 2/3, which restores it.
    c.dynRatio = n.dynamics / o.dynamics;
    c.gateRatio = n.gate / o.gate;
    // Each nudge unit is a quarter beat: a move from 0 to 2 shifts the notes by 0.5 beat.
    c.nudgeBeats = (n.nudge - o.nudge) * 0.25;
    c.transposeDelta = n.transpose - o.transpose;
    c.level = c.levelDelta != 0;
    // Floating-point ratios use a tolerance so that rounding noise in a round trip does not count
    // as a change; the integer deltas need none.
    c.dynamics = std::abs(c.dynRatio - 1.0) > kRatioEpsilon;
    c.gate = std::abs(c.gateRatio - 1.0) > kRatioEpsilon;
    c.nudge = std::abs(c.nudgeBeats) > kRatioEpsilon;
    c.transpose = c.transposeDelta != 0;
    return c;
}

void transformTweakedNotes(NoteEvent& note, const TweakChange& change, double meanVelocity,
                           const TickLengthMap& gaps, double clipLength)
{
    if (change.level || change.dynamics) {
        // Dynamics scales each velocity's distance from the mean, and level is added on top.
        // Example: mean 80, velocity 100, ratio 1.5 and level +5 give 80 + 30 + 5 = 115 before
        // clampVelocity.
        const double v = change.dynamics
                             ? (note.velocity - meanVelocity) * change.dynRatio + meanVelocity
                             : static_cast<double>(note.velocity);
        note.velocity = clampVelocity(change.levelDelta + v);
    }
    if (change.gate) {
        double len = note.length * change.gateRatio;
        // Only lengthening is limited; shortening just scales the length.
        if (change.gateRatio > 1.0) {
            // The gap is looked up by the note's start tick before the nudge below moves it,
            // matching the keys that tickLengthMap built from the unmoved notes.
            const auto it = gaps.find(tweakTick(note.start));
            // The cap is 1.5 times the gap to the next onset, but never less than the current
            // length. Example: length 0.25, gap 0.5 and ratio 4 give 1.0, which is capped to
            // max(0.25, 0.75) = 0.75.
            if (it != gaps.end())
                len = std::min(len, std::max(note.length, 1.5 * it->second));
        }
        note.length = std::max(len, kMinNoteBeats);
    }
    if (change.nudge) {
        // The new start is wrapped into the clip, and the length is then cut so that the note ends
        // no later than the clip end.
        const double s = wrapPeriod(note.start + change.nudgeBeats, clipLength);
        note.start = s;
        note.length = std::max(std::min(note.length, clipLength - s), kMinNoteBeats);
    }
    // The transposed pitch is clamped to 0..127, so a note stopped at an edge does not come back
    // on the reverse move.
    if (change.transpose)
        note.pitch = std::clamp(note.pitch + change.transposeDelta, 0, 127);
}

Clip applyTweak(const Clip& clip, const LayerTweak& oldTweak, const LayerTweak& newTweak)
{
    const TweakChange change = tweakChange(oldTweak, newTweak);
    const ClipData& src = clip.data();
    // Locked clips, clips without notes and tweaks that change nothing all get the same clip
    // object back.
    if (src.locked || src.notes.empty() || !change.any())
        return clip;

    double sum = 0.0;
    int count = 0;
    for (const NoteEvent& n : src.notes) {
        if (!n.locked) {
            sum += n.velocity;
            ++count;
        }
    }
    // The mean covers only unlocked notes, the ones that dynamics moves; when every note is
    // locked, the loop below transforms nothing and the 0 is never read.
    const double mean = count > 0 ? sum / count : 0.0;
    // The gap map is built only when the gate changes, since transformTweakedNotes reads it only
    // then.
    const TickLengthMap gaps = change.gate ? tickLengthMap(src.notes, src.length) : TickLengthMap{};

    ClipData data = src;
    for (NoteEvent& n : data.notes)
        if (!n.locked)
            transformTweakedNotes(n, change, mean, gaps, data.length);
    return keepIfUnchanged(clip, std::move(data));
}

double reswingStep(LayerId layer, const builder::LayerParams& params, bool poolReady)
{
    switch (layer) {
    // A step of 0 makes reswingClip leave the timing alone; it is used where the layer applies its
    // own swing.
    case LayerId::Bass: return params.bass.swing ? 0.0 : 0.25;
    case LayerId::Chords: return 0.5;
    case LayerId::Arp: {
        if (params.arp.swing)
            return 0.0;
        // With the pool ready or no rate chosen, the arp is re-swung on a quarter-beat step.
        if (poolReady || !params.arp.rate)
            return 0.25;
        const gen::ArpRate& rate = *params.arp.rate;
        if (rate.modifier != gen::RateModifier::None)
            return 0.0;
        // Only plain rates with denominator 8, 16 or 32 get a step from noteValueBeats; rates with
        // a modifier or another denominator keep their timing.
        if (rate.denominator == 8 || rate.denominator == 16 || rate.denominator == 32)
            return noteValueBeats(rate.denominator, gen::RateModifier::None);
        return 0.0;
    }
    case LayerId::Melody: return 0.0; // the melody swings in its post-processing
    }
    return 0.0;
}

OptionalLayerClips shiftEnergyAndSwing(const OptionalLayerClips& clips, const SongSettings& settings,
                                       const builder::LayerParams& layerParams, bool poolReady,
                                       double newEnergy, double newSwing, const LayerFlags& skip)
{
    OptionalLayerClips out = clips;
    // A NaN energy makes the shift NaN, which reswingClip reads as no change.
    const double velocityShift =
        (std::clamp(newEnergy, 0.0, 1.0) - std::clamp(settings.energy, 0.0, 1.0)) * 20.0;
    for (int i = 0; i < kNumLayers; ++i) {
        // Layers without a clip, and layers marked in skip, keep their clip object unchanged.
        if (!out[i] || skip[i])
            continue;
        const auto layer = static_cast<LayerId>(i);
        out[i] = reswingClip(*out[i], reswingStep(layer, layerParams, poolReady), settings.swing,
                             newSwing, velocityShift);
    }
    return out;
}

Clip reswingClip(const Clip& clip, double step, double oldSwing, double newSwing, double velocityShift)
{
    const double o = std::clamp(oldSwing, kMinSwing, kMaxSwing);
    const double n = std::clamp(newSwing, kMinSwing, kMaxSwing);
    // Timing changes only for a positive step and for a swing difference above 1e-9, taken after
    // both swings are clamped.
    const bool swing = step > 0.0 && std::abs(o - n) > kSwingEpsilon;
    const bool velocity = std::abs(velocityShift) > kSwingEpsilon;
    const ClipData& src = clip.data();
    if (src.locked || src.notes.empty() || (!swing && !velocity))
        return clip;

    ClipData data = src;
    for (NoteEvent& note : data.notes) {
        if (note.locked)
            continue;
        if (swing) {
            const double s = reswing(note.start, step, o, n);
            // The end is re-swung separately from the start so that the length follows the new
            // grid; the 1e-6 floor keeps a collapsed note from reaching zero length.
            const double e = reswing(note.start + note.length, step, o, n);
            note.start = s;
            note.length = std::max(e - s, 1e-6);
        }
        if (velocity)
            note.velocity = clampVelocity(note.velocity + velocityShift);
    }
    if (swing) {
        // Pitch bends and controller points move with the same mapping as the notes, so they stay
        // aligned with them.
        for (BendPoint& b : data.bends)
            b.time = reswing(b.time, step, o, n);
        for (CcPoint& c : data.ccs)
            c.time = reswing(c.time, step, o, n);
    }
    return keepIfUnchanged(clip, std::move(data));
}

NoteEvent clearHumanizeOffsets(const NoteEvent& note)
{
    // A note with no offsets is returned as it is, with no snapping.
    if (note.startOffset == 0 && note.shift == 0 && note.endOffset == 0 && note.velocityOffset == 0)
        return note;
    NoteEvent n = note;
    // The nominal values are snapped to ticks, which drops the floating-point residue left by
    // adding and removing offsets.
    n.start = snapToTick(nominalStart(note));
    n.length = snapToTick(nominalLength(note));
    n.velocity = nominalVelocity(note);
    n.startOffset = 0;
    n.shift = 0;
    n.endOffset = 0;
    n.velocityOffset = 0;
    return n;
}

bool notesEqual(const std::vector<NoteEvent>& a, const std::vector<NoteEvent>& b)
{
    if (a.size() != b.size())
        return false;
    // Pairs are compared by index, so the same notes in a different order compare unequal.
    for (size_t i = 0; i < a.size(); ++i) {
        const NoteEvent& x = a[i];
        const NoteEvent& y = b[i];
        if (x.start != y.start || x.length != y.length || x.velocity != y.velocity
            || x.startOffset != y.startOffset || x.shift != y.shift || x.endOffset != y.endOffset
            || x.velocityOffset != y.velocityOffset)
            return false;
    }
    return true;
}

} // namespace qv::editor
