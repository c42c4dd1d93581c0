/*
 * Varies a loop by applying a few random note changes and keeping the best-scoring result.
 * varyLoop clears switched-off layers and scores the loop once. It then runs seeded attempts. Each
 * attempt copies the note lists of the layers allowed to change and calls mutateNote repeatedly;
 * mutateNote picks an eligible note and dispatches to the bass, chords, arp or melody change. The
 * attempt may then re-tune the melody, and it is rejected if it empties a layer, changes a share
 * of notes (counted by countChangedNotes) outside the band, or loses too much score. Each attempt
 * draws from its own Rng, seeded from the seeds and its index.
 */
#include "compose/Variation.h"

#include "compose/AnchorSnapshot.h"
#include "compose/ComposeRun.h"
#include "generators/GrooveGrid.h"
#include "generators/MelodyForm.h"
#include "generators/MelodyRetune.h"
#include "plugin/LayerParams.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "theory/Scales.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv::engine {

namespace {

// Tolerance in beats used when comparing note starts, ends and lengths.
constexpr double kVariationEps = 1e-6;
constexpr double kVariationSixteenth = 0.25;
constexpr double kDefaultMaxScoreDrop = 8.0;
constexpr uint8_t kDefaultFormPreset = 1; // AABA

// Bass: ghost notes sit quietly under the line, octave moves stay in the bass register.
constexpr int32_t kGhostVelocityDrop = 35;
constexpr int32_t kGhostVelocityLo = 20;
constexpr int32_t kGhostVelocityHi = 80;
// Just above half a beat, so a half-beat note whose length carries rounding error still counts as
// short enough to drop.
constexpr double kBassDropMaxLength = 0.500001;
constexpr int32_t kBassOctaveSplit = 43; // below: up an octave, else down
constexpr int32_t kBassLo = 28;
constexpr int32_t kBassHi = 55;
// Chords: a revoiced note stays in this range.
constexpr int32_t kChordsLo = 36;
constexpr int32_t kChordsHi = 96;
// Arp: accent step and velocity range, shortest note that splits.
constexpr int32_t kAccentStep = 18;
constexpr int32_t kAccentLo = 20;
constexpr int32_t kAccentHi = 127;
// Just below half a beat, so a half-beat note with rounding error can still be split into two
// quarter-beat halves.
constexpr double kVariationSplitMinLength = 0.499999;
// Melody: neighbour tones stay in this range.
constexpr int32_t kMelodyLo = 36;
constexpr int32_t kMelodyHi = 108;
// Melody neighbour-tone offsets in semitones; each of the kNeighbourDraws draws picks one of them,
// and repeats are allowed.
constexpr std::array<int32_t, 4> kNeighbourSteps{-2, -1, 1, 2};
constexpr int kNeighbourDraws = 4;

double noteEnd(const NoteEvent& n)
{
    return n.start + n.length;
}

// True when the beat lies within kVariationEps of an integer: 3.0000004 counts as on the beat,
// 3.25 does not.
bool onWholeBeat(double beat)
{
    return std::abs(beat - std::round(beat)) < kVariationEps;
}

bool startsTogether(const NoteEvent& a, double start)
{
    return std::abs(a.start - start) <= kVariationEps;
}

// A note may change only when unlocked, starting after the loop start and before the last beat; in
// a 16-beat loop a note at 14.75 qualifies and one at 15.0 does not.
bool eligible(const NoteEvent& n, double loopBeats)
{
    return !n.locked && n.start > kVariationEps && n.start < loopBeats - 1.0;
}

// Index of the k-th eligible note (k below the eligible count).
size_t eligibleAt(const std::vector<NoteEvent>& notes, double loopBeats, uint32_t k)
{
    // The post-decrement runs only for eligible notes, so k counts down through them; if k is not
    // below the eligible count the result is notes.size(), which mutateNote avoids by drawing
    // below the count.
    for (size_t i = 0; i < notes.size(); ++i)
        if (eligible(notes[i], loopBeats) && k-- == 0)
            return i;
    return notes.size();
}

// Variant 0 adds a ghost note, 1 removes the note, and any other value moves it an octave; the
// list stays untouched and false is returned when the chosen change does not fit.
bool mutateBass(std::vector<NoteEvent>& notes, size_t index, uint32_t v, double loopBeats, Rng& rng)
{
    NoteEvent& n = notes[index];
    if (v == 0) { // ghost note on a following sixteenth
        // Snaps the start down to its sixteenth and adds (rng.below(3) + 1) sixteenths: a note at
        // 2.3 with a draw of 1 gives 2.25 + 0.5 = 2.75.
        const double f = std::floor(n.start * 4.0) / 4.0 + double(rng.below(3) + 1) * kVariationSixteenth;
        // Skip -1 checks every note, the source note included, so a ghost is not placed while the
        // source is still sounding.
        if (f < kVariationEps || f + kVariationSixteenth > loopBeats - 1.0 || overlapsOtherNote(notes, f, kVariationSixteenth, -1))
            return false;
        NoteEvent ghost = n;
        ghost.start = f;
        ghost.length = kVariationSixteenth;
        // Velocity 100 gives a ghost at 65; velocity 40 gives 5, raised to the floor of 20.
        ghost.velocity = std::clamp(n.velocity - kGhostVelocityDrop, kGhostVelocityLo, kGhostVelocityHi);
        ghost.edited = false;
        ghost.locked = false;
        ghost.ghost = true;
        ghost.generated = true;
        // push_back may reallocate and invalidate n, so the ghost is fully built first and n is
        // not touched afterwards.
        notes.push_back(ghost);
        return true;
    }
    if (v == 1) { // drop a short off-beat note
        // Only notes up to half a beat that start off a whole beat can be dropped by this variant.
        if (n.length > kBassDropMaxLength || onWholeBeat(n.start))
            return false;
        notes.erase(notes.begin() + std::ptrdiff_t(index));
        return true;
    }
    // Below 43 goes up an octave, otherwise down: 40 becomes 52, 50 becomes 38, and a result
    // outside 28..55, such as 15 becoming 27, is refused.
    const int32_t pitch = n.pitch < kBassOctaveSplit ? n.pitch + 12 : n.pitch - 12;
    if (pitch < kBassLo || pitch > kBassHi)
        return false;
    n.pitch = pitch;
    return true;
}

// Variant 0 revoices the chord that starts with the picked note; variants 1 and 2 both move every
// unlocked note of that chord by a sixteenth.
bool mutateChords(std::vector<NoteEvent>& notes, size_t index, uint32_t v, double loopBeats, Rng& rng)
{
    const double start = notes[index].start;
    if (v == 0) { // revoice: the lowest note up an octave or the highest down one
        size_t lo = notes.size();
        size_t hi = notes.size();
        for (size_t i = 0; i < notes.size(); ++i) {
            if (notes[i].locked || !startsTogether(notes[i], start))
                continue;
            if (lo == notes.size() || notes[i].pitch < notes[lo].pitch)
                lo = i;
            if (hi == notes.size() || notes[i].pitch > notes[hi].pitch)
                hi = i;
        }
        // Refused when only one unlocked note starts there or all of them share a pitch, since
        // nothing would be revoiced.
        if (lo == hi || notes[lo].pitch == notes[hi].pitch)
            return false;
        const bool raiseLowest = rng.below(2) == 1;
        const size_t target = raiseLowest ? lo : hi;
        const int32_t pitch = notes[target].pitch + (raiseLowest ? 12 : -12);
        if (pitch < kChordsLo || pitch > kChordsHi)
            return false;
        // Locked notes count here too, so the revoiced note never doubles a pitch already starting
        // at that onset.
        for (const NoteEvent& other : notes)
            if (startsTogether(other, start) && other.pitch == pitch)
                return false;
        notes[target].pitch = pitch;
        return true;
    }
    // push the chord a sixteenth earlier or later
    const double d = rng.below(2) == 1 ? -kVariationSixteenth : kVariationSixteenth;
    // The bounds test uses the picked note's start and length; when it passes, every unlocked note
    // starting with it moves by d.
    if (start + d <= kVariationEps || start + d + notes[index].length > loopBeats - 1.0)
        return false;
    for (NoteEvent& other : notes)
        if (!other.locked && startsTogether(other, start))
            other.start += d;
    return true;
}

// Variant 0 deletes the picked note, 1 raises or lowers its velocity by 18 within 20..127, and any
// other value splits it in two.
bool mutateArp(std::vector<NoteEvent>& notes, size_t index, uint32_t v, Rng& rng)
{
    NoteEvent& n = notes[index];
    if (v == 0) {
        notes.erase(notes.begin() + std::ptrdiff_t(index));
        return true;
    }
    if (v == 1) { // accent up or down
        const int32_t step = rng.below(2) == 0 ? kAccentStep : -kAccentStep;
        const int32_t velocity = std::clamp(n.velocity + step, kAccentLo, kAccentHi);
        // Clamping can leave the velocity as it was, e.g. 127 raised by 18 stays 127, and that
        // counts as no change.
        if (velocity == n.velocity)
            return false;
        n.velocity = velocity;
        return true;
    }
    if (n.length < kVariationSplitMinLength) // split into two halves
        return false;
    // A one-beat note at 3.5 becomes two half-beat notes at 3.5 and 4.0; the copy is taken before
    // push_back, which may invalidate n.
    const double half = n.length / 2.0;
    n.length = half;
    NoteEvent second = n;
    second.start = n.start + half;
    second.edited = false;
    notes.push_back(second);
    return true;
}

// Variant 2 nudges the note by a sixteenth; variants 0 and 1 try a scale neighbour tone.
bool mutateMelody(std::vector<NoteEvent>& notes, size_t index, uint32_t v, double loopBeats,
                  const gen::LoopPlan& plan, Rng& rng)
{
    NoteEvent& n = notes[index];
    if (v == 2) { // nudge by a sixteenth
        const double f = rng.below(2) == 1 ? n.start - kVariationSixteenth : n.start + kVariationSixteenth;
        // Passing index as skip keeps the note from counting as overlapping its own old position.
        if (f <= kVariationEps || f + n.length > loopBeats - 1.0 || overlapsOtherNote(notes, f, n.length, int32_t(index)))
            return false;
        n.start = f;
        return true;
    }
    // neighbour tone of an off-beat note. All four steps are always drawn, so
    // the draws that follow do not depend on which step fits.
    if (onWholeBeat(n.start))
        return false;
    std::array<int32_t, kNeighbourDraws> steps{};
    for (int32_t& step : steps)
        step = kNeighbourSteps[rng.below(uint32_t(kNeighbourSteps.size()))];
    // Bit k is set when pitch class k is in the key's scale; a candidate is taken only when its
    // class bit is set.
    const uint16_t mask = theory::scaleMask(plan.keyRoot, plan.scale);
    // Draws are tried in order and the first fit wins: pitch 64 with draws -2, 1, … tries 62 first
    // and reaches 65 only if 62 is out of scale or range.
    for (const int32_t step : steps) {
        const int32_t p = n.pitch + step;
        if (p >= kMelodyLo && p <= kMelodyHi && ((mask >> pitchClass(p)) & 1u)) {
            n.pitch = p;
            return true;
        }
    }
    return false;
}

// Notes of `notes` (ordered by start) with no identical note in `other`
// (also ordered by start).
int32_t countUnmatched(const std::vector<NoteEvent>& notes, const std::vector<NoteEvent>& other)
{
    // Each note binary-searches other for the first start not before n.start - eps, then scans
    // starts up to n.start + eps for equal pitch and velocity and a length within eps; one note of
    // other may match several notes, so this is not a one-to-one pairing.
    int32_t unmatched = 0;
    for (const NoteEvent& n : notes) {
        auto it = std::lower_bound(other.begin(), other.end(), n.start - kVariationEps,
                                   [](const NoteEvent& o, double s) { return o.start < s; });
        bool found = false;
        for (; it != other.end() && it->start <= n.start + kVariationEps; ++it) {
            if (it->pitch == n.pitch && it->velocity == n.velocity && std::abs(it->length - n.length) <= kVariationEps) {
                found = true;
                break;
            }
        }
        unmatched += found ? 0 : 1;
    }
    return unmatched;
}

} // namespace

// Intervals are shrunk by eps, so a note ending at 1.5 and a candidate starting at 1.5 only touch
// and do not count as overlapping.
bool overlapsOtherNote(const std::vector<NoteEvent>& notes, double start, double length, int32_t skip)
{
    for (size_t i = 0; i < notes.size(); ++i) {
        if (int32_t(i) == skip)
            continue;
        if (notes[i].start < start + length - kVariationEps && start + kVariationEps < noteEnd(notes[i]))
            return true;
    }
    return false;
}

bool mutateNote(LayerId layer, std::vector<NoteEvent>& notes, double loopBeats, const gen::LoopPlan& plan, Rng& rng)
{
    // Eligibility is recounted on each call because earlier calls may have added or removed notes.
    uint32_t count = 0;
    for (const NoteEvent& n : notes)
        count += eligible(n, loopBeats) ? 1u : 0u;
    if (count == 0)
        return false;
    // The draw order is fixed: note, then variant, then any draws inside the layer change. An
    // attempt therefore replays identically from its seed.
    const size_t index = eligibleAt(notes, loopBeats, rng.below(count));
    const uint32_t v = rng.below(3);
    switch (layer) {
    case LayerId::Bass:
        return mutateBass(notes, index, v, loopBeats, rng);
    case LayerId::Chords:
        return mutateChords(notes, index, v, loopBeats, rng);
    case LayerId::Arp:
        return mutateArp(notes, index, v, rng);
    case LayerId::Melody:
        return mutateMelody(notes, index, v, loopBeats, plan, rng);
    }
    return false;
}

int32_t countChangedNotes(const std::vector<NoteEvent>& before, const std::vector<NoteEvent>& after)
{
    const int32_t u = countUnmatched(after, before) + countUnmatched(before, after);
    // A moved or altered note is unmatched once in each list (u = 2), counting 1; an added or
    // removed note gives u = 1, also counting 1.
    return (u + 1) / 2;
}

VariationResult varyLoop(const LoopLayers& layers, const gen::LoopPlan& plan, const SongSettings& settings,
                         const VariationOptions& options)
{
    VariationResult result;
    // Starts as the caller's loop, so when no attempt is accepted the input comes back unchanged.
    result.layers = layers;

    // Switched-off layers are emptied in working, so they neither score nor change; they are put
    // back from layers when an attempt is accepted.
    const std::array<bool, kNumLayers> offMask = settings.offMask(options.off);
    const LoopLayers working = clearMaskedLayers(layers, offMask);

    LayerPresence present{};
    for (int i = 0; i < kNumLayers; ++i)
        present[size_t(i)] = working.clips[size_t(i)].noteCount() > 0 ? 1 : 0;
    GrooveGrid grid = buildGrooveGrid(plan, present);
    const PhrasePlan phrase = buildPhrasePlan(plan, grid);
    grid.applyPhrasePlan(phrase);
    const TimeSignature ts{settings.numerator, settings.denominator};
    // Scored once on working; every attempt is measured against this total.
    result.scoreBefore = scoreLoop(working.clips, plan, grid, phrase, ts);
    result.scoreAfter = result.scoreBefore;

    std::array<bool, kNumLayers> varied{};
    uint32_t total = 0;
    for (int i = 0; i < kNumLayers; ++i) {
        const Clip& clip = working.clips[size_t(i)];
        // A layer varies only when it is not kept, not switched off, not empty and not locked,
        // and, if onlyLayer is set, only when it is that layer.
        varied[size_t(i)] = !options.keep[size_t(i)] && !offMask[size_t(i)] && clip.noteCount() > 0 &&
                            !clip->locked && (options.onlyLayer < 0 || options.onlyLayer == i);
        if (varied[size_t(i)])
            total += uint32_t(clip.noteCount());
    }
    // With nothing to vary, the result keeps varied false and scoreAfter equal to scoreBefore.
    if (total == 0)
        return result;

    const size_t melody = size_t(layerIndex(LayerId::Melody));
    const bool anyCurve = std::any_of(options.letterCurveLocked.begin(), options.letterCurveLocked.end(),
                                      [](bool b) { return b; });
    // The melody re-tune runs only when the melody varies, layer parameters are given and at least
    // one letter curve is locked.
    const bool retune = varied[melody] && options.layerParams != nullptr && anyCurve;
    std::string letters = options.letters;
    if (retune && letters.empty()) {
        const gen::MelodyGenParams& m = options.layerParams->melody;
        const uint8_t preset = m.formPreset ? uint8_t(*m.formPreset) : kDefaultFormPreset;
        letters = gen::formLettersToText(gen::formLettersFor(preset, m.formText));
    }

    const VariationBand& band = options.stronger ? kVariationStronger : kVariationNormal;
    const int32_t attempts = std::clamp(options.attempts, 1, kMaxVariationAttempts);
    const double maxDrop = std::isnan(options.maxScoreDrop) ? kDefaultMaxScoreDrop : options.maxScoreDrop;
    // Each attempt seeds its own Rng from this base and its index, so attempt a draws the same
    // numbers whatever the other attempts did.
    const uint64_t base = hashCombine(splitmix64(plan.seed ^ kTagVary), options.seed);
    const double n = double(total);

    double best = -1.0;
    std::array<std::vector<NoteEvent>, kNumLayers> lists;
    for (int32_t a = 0; a < attempts; ++a) {
        Rng rng(hashCombine(base, uint64_t(a)));
        // The target share is drawn inside the band: with the normal band 0.03..0.06, a uniform
        // draw of 0.5 gives 0.045, and 200 varied notes give lround(9.0) = 9 changes.
        const double aim = band.changeLow + rng.uniform() * (band.changeHigh - band.changeLow);
        const int32_t count = std::max<int32_t>(1, int32_t(std::lround(n * aim)));

        // Each attempt restarts from the unvaried notes.
        for (int i = 0; i < kNumLayers; ++i)
            if (varied[size_t(i)])
                lists[size_t(i)] = working.clips[size_t(i)]->notes;
        int32_t applied = 0;
        // Changes can be refused, so up to four tries per wanted change are made before giving up.
        for (int32_t tries = 0; tries < 4 * count && applied < count; ++tries) {
            // Picks a layer weighted by its original note count: with 10 varied bass notes and
            // then 20 chord notes, pick 15 passes bass (15 - 10 = 5) and lands on chords; since
            // pick is below total, the walk always stops at a varied layer.
            uint32_t pick = rng.below(total);
            size_t layer = 0;
            for (; layer < size_t(kNumLayers); ++layer) {
                if (!varied[layer])
                    continue;
                const auto notes = uint32_t(working.clips[layer].noteCount());
                if (pick < notes)
                    break;
                pick -= notes;
            }
            const Clip& clip = working.clips[layer];
            if (mutateNote(LayerId(layer), lists[layer], clip->length, plan, rng))
                ++applied;
        }
        if (applied == 0)
            continue;

        LoopLayers attempt = working;
        for (int i = 0; i < kNumLayers; ++i) {
            const Clip& clip = working.clips[size_t(i)];
            // Only lists that differ from the clip are written back; untouched layers keep their
            // clip.
            if (varied[size_t(i)] && lists[size_t(i)] != clip->notes)
                attempt.clips[size_t(i)] = replaceNotes(clip, std::move(lists[size_t(i)]));
        }
        // The re-tune reads this attempt's chords clip, so it follows any chord change made in the
        // attempt.
        if (retune)
            attempt.clips[melody] =
                gen::retuneMelodyToShapes(attempt.clips[melody], letters, options.letterCurveLocked,
                                          options.layerParams, settings,
                                          attempt.clips[size_t(layerIndex(LayerId::Chords))], std::max(plan.bars, 1));

        // A variation never takes a layer's last notes away.
        if (emptiesHeldLayer(working.clips, attempt.clips, varied))
            continue;

        // Counted after the re-tune, so re-tuned melody notes count toward the share.
        int32_t changed = 0;
        for (int i = 0; i < kNumLayers; ++i)
            if (varied[size_t(i)])
                changed += countChangedNotes(working.clips[size_t(i)]->notes, attempt.clips[size_t(i)]->notes);
        const double share = double(changed) / n;
        // A share outside the accept band rejects the attempt: 25 of 200 notes changed gives
        // 0.125, above the normal 0.10.
        if (changed == 0 || share < band.acceptLow || share > band.acceptHigh)
            continue;

        const LoopScore score = scoreLoop(attempt.clips, plan, grid, phrase, ts);
        if (result.scoreBefore.total - maxDrop > score.total)
            continue;
        // Strictly greater, so an earlier attempt wins a tie.
        if (score.total > best) {
            best = score.total;
            result.layers = attempt;
            // The attempt was built on working, where switched-off layers are empty; their
            // original clips are restored here.
            for (int i = 0; i < kNumLayers; ++i)
                if (offMask[size_t(i)])
                    result.layers.clips[size_t(i)] = layers.clips[size_t(i)];
            result.scoreAfter = score;
            result.share = share;
            result.varied = true;
            result.attempt = a;
        }
    }
    return result;
}

} // namespace qv::engine
