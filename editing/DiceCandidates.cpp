/*
 * Rolls new versions of one layer's selected notes and judges them. makeCandidate copies the
 * context's targets and re-pitches them unless keepPitch is set: chord-tone windows for Chords, a
 * random walk for the other layers. It then re-times them unless the timing mode is Keep, and
 * trims their lengths. judgeCandidate rejects notes outside the pitch range, outside both the
 * scale and the chord, or duplicating a note. Otherwise it sets a good flag and a weighted score
 * from chord-tone ratio, leaps, interval size, anchor weights, shared onsets and triplets. Options
 * come from the context or from a static default set.
 */
#include "editing/DiceCandidates.h"

#include "generators/MelodySpice.h"
#include "plugin/Fnv1a.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv::engine {

namespace {

constexpr double kStartTolerance = 1e-6;     // equal starts
constexpr double kThird = 1.0 / 3.0;         // one sixteenth-triplet pair: a third of a beat
constexpr double kChordToneRatioStrict = 0.999999999; // Bass and Chords: every strong note a chord tone
constexpr double kChordToneRatioLoose = 0.5;          // Arp and Melody
constexpr double kMelodicStepChance = 0.65;  // small step (-2..+2) of the melodic walk
constexpr double kStrongChordToneChance = 0.7; // Arp and Melody; Bass always
constexpr double kCandidateStrongWeight = 0.6;        // grid weight of a strong position
constexpr double kWeakWeight = 0.5;          // below: a weak position
constexpr double kFlamWindow = 0.03125;      // a triplet this close to another layer's onset flams
constexpr int32_t kTripletTicks = 160;       // sixteenth-triplet grid

const DiceOptions& optionsOf(const RollContext& context)
{
    // A function-local static outlives every call, so the returned reference stays valid when the
    // context carries no options.
    static const DiceOptions kDefaults;
    return context.options != nullptr ? *context.options : kDefaults;
}

double barBeats(const DiceOptions& o)
{
    // A zero or negative bar length falls back to four beats, so the fmod calls that use it never
    // get a zero divisor.
    return o.beatsPerBar > 0.0 ? o.beatsPerBar : 4.0;
}

// Scales outside the table count as the first scale.
theory::ScaleId scaleOf(const DiceOptions& o)
{
    return o.scale < theory::kScaleCount ? o.scale : theory::ScaleId{theory::kScaleIonian};
}

uint16_t setAt(const std::vector<gen::ChordSpan>& spans, double t)
{
    const gen::ChordSpan* span = chordSpanAt(spans, t);
    return span != nullptr ? span->tones : uint16_t{0};
}

bool inSet(uint16_t set, int32_t pitch)
{
    // Tests bit pitchClass(pitch) of a 12-bit pitch-class set.
    return ((set >> pitchClass(pitch)) & 1u) != 0;
}

bool isStrong(double start, double bar)
{
    // Only the position within the bar counts: with 4-beat bars, a note at beat 5.0 is weighed as
    // beat 1.0.
    return gridWeight(std::fmod(start, bar)) >= kCandidateStrongWeight;
}

int32_t floorMod(int32_t a, int32_t m)
{
    // C++ % keeps the sign of a, so -5 % 160 is -5; adding m gives 155.
    const int32_t r = a % m;
    return r < 0 ? r + m : r;
}

bool isTripletNote(const NoteEvent& n)
{
    if (gen::isOnSixteenthGrid(n.start))
        return false;
    const int32_t r = floorMod(beatsToTicks(n.start), kTripletTicks);
    // A note off the sixteenth grid counts as a triplet when its tick count is within 2 ticks of a
    // 160-tick multiple, on either side.
    return r <= 2 || r >= kTripletTicks - 2;
}

bool startsBefore(const NoteEvent& a, const NoteEvent& b)
{
    // Starts are compared exactly. Equal starts break by pitch, and stable_sort keeps fully equal
    // notes in their input order.
    if (a.start != b.start)
        return a.start < b.start;
    return a.pitch < b.pitch;
}

void sortByStartThenPitch(std::vector<NoteEvent>& notes)
{
    std::stable_sort(notes.begin(), notes.end(), startsBefore);
}

double clampPart(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// Chords: each onset group takes n neighbouring chord tones near its old voicing.
void voiceChordGroups(std::vector<NoteEvent>& notes, const RollContext& c, const DiceOptions& o, Rng& rng)
{
    std::vector<int32_t> tones;
    size_t i = 0;
    while (i < notes.size()) {
        size_t end = i + 1;
        // A group runs while starts stay within 1e-6 of its first note. Notes with equal starts
        // that are not adjacent form separate groups.
        while (end < notes.size() && std::fabs(notes[end].start - notes[i].start) < kStartTolerance)
            ++end;
        const size_t n = end - i;
        const size_t first = i;
        i = end;

        const uint16_t set = setAt(o.chordSpans, notes[first].start);
        if (set == 0)
            continue;
        tones.clear();
        for (int32_t p = c.lowPitch; p <= c.highPitch; ++p)
            if (inSet(set, p))
                tones.push_back(p);
        // A group needs n chord tones in range. With fewer, or with no chord at its start, its
        // pitches stay as they are.
        if (tones.size() < n)
            continue;

        int32_t lowest = notes[first].pitch;
        for (size_t k = first; k < end; ++k)
            lowest = std::min(lowest, notes[k].pitch);
        const auto last = static_cast<int32_t>(tones.size() - n);
        int32_t w = 0;
        // Picks the window of n consecutive tones whose lowest tone is nearest the group's lowest
        // old pitch; on ties the lower window stays. Example: tones 60, 64, 67, 72 with n = 2 and
        // lowest 66 gives last = 2 and distances 6, 2, 1. So w = 2 and the group becomes 67, 72.
        for (int32_t k = 1; k <= last; ++k)
            if (std::abs(tones[size_t(k)] - lowest) < std::abs(tones[size_t(w)] - lowest))
                w = k;
        // Moves the window by a random -1, 0 or +1 tone, clamped so all n tones stay inside the
        // list.
        w = std::clamp(w + static_cast<int32_t>(rng.below(3)) - 1, 0, last);
        for (size_t k = 0; k < n; ++k)
            notes[first + k].pitch = tones[size_t(w) + k];
    }
}

// Bass, Arp and Melody: a walk of small and wide steps, chord tones on strong
// positions, scale tones elsewhere.
void walkMelodically(std::vector<NoteEvent>& notes, const RollContext& c, const DiceOptions& o, Rng& rng)
{
    if (notes.empty())
        return;
    const bool bass = c.layer == LayerId::Bass;
    const theory::ScaleId scale = scaleOf(o);
    const double bar = barBeats(o);
    // The walk continues from the kept note before the selection when there is one, else from the
    // first target's own pitch.
    int32_t cur = c.hasPrev ? c.prevPitch : notes.front().pitch;
    for (NoteEvent& n : notes) {
        int32_t step = 0;
        // Most steps are small (-2..+2). The rest are wide: up to 5 semitones either way for Bass,
        // up to 4 otherwise.
        if (rng.uniform() < kMelodicStepChance)
            step = static_cast<int32_t>(rng.below(5)) - 2;
        else if (bass)
            step = static_cast<int32_t>(rng.below(11)) - 5;
        else
            step = static_cast<int32_t>(rng.below(9)) - 4;
        int32_t p = std::clamp(cur + step, c.lowPitch, c.highPitch);

        const gen::ChordSpan* span = chordSpanAt(o.chordSpans, n.start);
        if (span != nullptr && span->tones != 0 && isStrong(n.start, bar)) {
            const double u = rng.uniform();
            // Bass always takes a chord tone on a strong position, the other layers only on a draw
            // below 0.7. The draw happens for Bass too, so the random sequence does not depend on
            // the layer.
            if (bass || u < kStrongChordToneChance) {
                const int32_t t = nearestChordTone(*span, p, c.lowPitch, c.highPitch, -1);
                if (t >= 0) {
                    // continue skips the scale snap, so a chord tone stands even when it lies
                    // outside the scale.
                    n.pitch = cur = t;
                    continue;
                }
            }
        }
        if (!theory::isInScale(p, o.key, scale))
            p = theory::snapToScale(p, o.key, scale, theory::kSnapNearest);
        // The snap may step outside the range, hence the clamp after it.
        n.pitch = cur = std::clamp(p, c.lowPitch, c.highPitch);
    }
}

void retime(std::vector<NoteEvent>& notes, const RollContext& c, const DiceOptions& o, Rng& rng)
{
    const bool swing = o.mode == RollTiming::Swing;
    const double bar = barBeats(o);
    std::vector<size_t> weak;
    for (size_t i = 0; i < notes.size(); ++i) {
        NoteEvent& n = notes[i];
        // Starts are quantised to the nearest quarter beat: 1.13 becomes 1.25.
        double s = std::round(n.start * 4.0) / 4.0;
        if (swing)
            s = applySwing(s, 0.25, o.swingPercent);
        // A start that quantising or swing would push below zero or onto the clip end keeps its
        // old value.
        if (s < 0.0 || s >= c.clipLength - kBeatEpsilon)
            s = n.start;
        // Lengths are quantised, with a sixteenth as the minimum, only when not swinging.
        if (!swing)
            n.length = std::max(std::round(n.length * 4.0) / 4.0, 0.25);
        n.start = s;
        if (gridWeight(std::fmod(s, bar)) < kWeakWeight)
            weak.push_back(i);
    }

    if (o.mode == RollTiming::TripletMix && !weak.empty()) {
        const auto w = static_cast<uint32_t>(weak.size());
        // At most half the triplet budget (at least one) and no more than the weak notes: a budget
        // of 5 with 3 weak notes gives min(2, 3) = 2.
        const uint32_t k = std::min<uint32_t>(static_cast<uint32_t>(std::max(1, o.tripletBudget / 2)), w);
        for (uint32_t i = 0; i < k; ++i) {
            // Partial Fisher–Yates shuffle: each step swaps a random unvisited weak note into slot
            // i, so the k notes picked are distinct.
            const uint32_t j = i + rng.below(w - i);
            std::swap(weak[i], weak[j]);
            NoteEvent& n = notes[weak[i]];
            const double f = std::round(n.start / kThird) * kThird;
            const int32_t r = floorMod(beatsToTicks(f), kTicksPerSixteenth);
            // The start is rounded to the nearest third of a beat. It is only taken when it stays
            // in the clip and lies at least 3 ticks from the sixteenth grid; otherwise the note
            // keeps its straight start.
            if (f >= 0.0 && f < c.clipLength - kBeatEpsilon && r >= 3 && r <= kTicksPerSixteenth - 3) {
                n.start = f;
                n.length = std::max(std::round(n.length / kThird) * kThird, kThird);
            }
        }
    }
    // Re-timing can change the order, and later steps scan the notes by start.
    sortByStartThenPitch(notes);
}

// Lengths end at the clip end and, except for chords, before the next onset.
void cutLengths(std::vector<NoteEvent>& notes, const RollContext& c)
{
    const bool chords = c.layer == LayerId::Chords;
    for (size_t i = 0; i < notes.size(); ++i) {
        NoteEvent& n = notes[i];
        // A note starting at or past the clip end is cut to kMinNoteBeats rather than to a
        // negative length.
        n.length = std::min(n.length, std::max(c.clipLength - n.start, kMinNoteBeats));
        if (!chords) {
            // A sentinel past the clip end means no later onset was found, and only the clip-end
            // cut applies.
            double t = c.clipLength + 1.0;
            for (const NoteEvent& k : c.kept)
                if (k.start > n.start + kBeatEpsilon)
                    t = std::min(t, k.start);
            // The candidate's own scan stops at the first later start, so it finds the next onset
            // only when the notes are sorted by start, as retime leaves them.
            for (size_t j = i + 1; j < notes.size(); ++j) {
                if (notes[j].start > n.start + kBeatEpsilon) {
                    t = std::min(t, notes[j].start);
                    break;
                }
            }
            if (t <= c.clipLength)
                n.length = std::min(n.length, std::max(t - n.start, kMinNoteBeats));
        }
        n.generated = true;
    }
}

bool isValid(const std::vector<NoteEvent>& cand, const RollContext& c, const DiceOptions& o)
{
    const uint16_t scaleSet = theory::scaleMask(o.key, scaleOf(o));
    for (size_t i = 0; i < cand.size(); ++i) {
        const NoteEvent& n = cand[i];
        // A note passes when it is in the scale or in the chord at its start, so chord tones
        // outside the scale are allowed.
        if (!inSet(scaleSet, n.pitch) && !inSet(setAt(o.chordSpans, n.start), n.pitch))
            return false;
        if (n.pitch < c.lowPitch || n.pitch > c.highPitch)
            return false;
        // A duplicate has the same pitch and a start within 1e-6, either among later candidate
        // notes or among the kept notes.
        const auto same = [&n](const NoteEvent& m) {
            return m.pitch == n.pitch && std::fabs(m.start - n.start) <= kStartTolerance;
        };
        if (std::any_of(cand.begin() + std::ptrdiff_t(i) + 1, cand.end(), same) ||
            std::any_of(c.kept.begin(), c.kept.end(), same))
            return false;
    }
    return true;
}

bool clashesWithAny(const NoteEvent& n, const std::vector<NoteEvent>& notes)
{
    return std::any_of(notes.begin(), notes.end(), [&n](const NoteEvent& m) {
        return notesOverlap(n, m) && isSemitoneClash(n.pitch, m.pitch);
    });
}

struct TripletTally {
    int32_t ok = 0;
    int32_t bad = 0;
};

// Each triplet note of the candidate: within the window's budget, clear of
// other layers' nearby onsets, and resolving onto an on-grid (chord) tone.
TripletTally tallyTriplets(const std::vector<NoteEvent>& cand, const std::vector<NoteEvent>& combined,
                           const RollContext& c, const DiceOptions& o)
{
    TripletTally tally;
    // The triplet budget applies per four-bar window; trunc numbers the windows, so in 4/4 a start
    // at beat 17 falls in window 1.
    const double window = 4.0 * barBeats(o);
    const auto windowOf = [window](double start) { return std::trunc(start / window); };
    const int32_t budget = std::max(0, o.tripletBudget);
    for (const NoteEvent& n : cand) {
        if (!isTripletNote(n))
            continue;
        const double win = windowOf(n.start);
        // The count covers the kept and candidate notes in the window, n included, so a budget of
        // 2 allows two triplets there.
        const auto inWindow = std::count_if(combined.begin(), combined.end(), [&](const NoteEvent& m) {
            return isTripletNote(m) && windowOf(m.start) == win;
        });
        bool ok = inWindow <= budget;
        // Another layer's note starting less than 1/32 beat away, but not at the same start, makes
        // the triplet a flam and rejects it.
        if (ok && std::any_of(c.others.begin(), c.others.end(), [&n](const NoteEvent& m) {
                const double d = std::fabs(m.start - n.start);
                return d > kStartTolerance && d < kFlamWindow;
            }))
            ok = false;
        if (ok) {
            // combined is sorted, so the first later start is the next onset. It must lie on the
            // sixteenth grid and be a chord tone where a chord covers it. A triplet with nothing
            // after it is bad.
            const auto next = std::find_if(combined.begin(), combined.end(), [&n](const NoteEvent& m) {
                return m.start > n.start + kBeatEpsilon;
            });
            if (next == combined.end() || !gen::isOnSixteenthGrid(next->start))
                ok = false;
            else {
                const uint16_t set = setAt(o.chordSpans, next->start);
                if (set != 0 && !inSet(set, next->pitch))
                    ok = false;
            }
        }
        ++(ok ? tally.ok : tally.bad);
    }
    return tally;
}

} // namespace

uint64_t hashNotes(const std::vector<NoteEvent>& notes)
{
    // FNV-1a over tick-rounded start, pitch and tick-rounded length in list order. Velocity and
    // sub-tick differences do not change the hash, but the order does.
    uint64_t h = kFnvOffset;
    for (const NoteEvent& n : notes) {
        h = fnv1aInt64(h, beatsToTicks(n.start));
        h = fnv1aInt64(h, n.pitch);
        h = fnv1aInt64(h, beatsToTicks(n.length));
    }
    return h;
}

const gen::ChordSpan* chordSpanAt(const std::vector<gen::ChordSpan>& spans, double t)
{
    for (const gen::ChordSpan& s : spans)
        if (s.start - kBeatEpsilon <= t && t < s.end - kBeatEpsilon)
            return &s;
    return nullptr;
}

int32_t nearestChordTone(const gen::ChordSpan& span, int32_t pitch, int32_t low, int32_t high, int32_t direction)
{
    // The scan never leaves the MIDI range 0..127, whatever low and high are.
    const int32_t lo = std::max(low, 0);
    const int32_t hi = std::min(high, 127);
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t p = lo; p <= hi; ++p) {
        if (!inSet(span.tones, p))
            continue;
        const int64_t d = std::llabs(int64_t(p) - pitch);
        // Ascending scan: a later pitch at the same distance is the higher one.
        if (best < 0 || d < bestDistance || (d == bestDistance && direction >= 0)) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

bool notesOverlap(const NoteEvent& a, const NoteEvent& b)
{
    // Notes must share more than kBeatEpsilon. A note ending where the next starts does not
    // overlap it.
    return a.start < b.start + b.length - kBeatEpsilon && b.start < a.start + a.length - kBeatEpsilon;
}

bool isSemitoneClash(int32_t pitchA, int32_t pitchB)
{
    const int32_t d = std::abs(pitchA - pitchB);
    // Distances of 1, 11 and 13 clash: minor second, major seventh and minor ninth. 23 is excluded
    // by the d <= 13 bound.
    return d <= 13 && (d % 12 == 1 || d % 12 == 11);
}

std::vector<NoteEvent> makeCandidate(const RollContext& context, Rng& rng)
{
    const DiceOptions& o = optionsOf(context);
    std::vector<NoteEvent> notes = context.targets;
    if (!o.keepPitch) {
        if (context.layer == LayerId::Chords)
            voiceChordGroups(notes, context, o, rng);
        else
            walkMelodically(notes, context, o, rng);
    }
    if (o.mode != RollTiming::Keep)
        retime(notes, context, o, rng);
    cutLengths(notes, context);
    return notes;
}

CandidateVerdict judgeCandidate(const std::vector<NoteEvent>& candidate, const RollContext& context)
{
    const DiceOptions& o = optionsOf(context);
    const RollContext& c = context;
    // An invalid candidate gets a default-constructed verdict.
    if (!isValid(candidate, c, o))
        return {};

    const LayerId layer = c.layer;
    const bool chords = layer == LayerId::Chords;
    const double bar = barBeats(o);

    // Chord tones on strong positions.
    int32_t count = 0;
    int32_t tones = 0;
    for (const NoteEvent& n : candidate) {
        const uint16_t set = setAt(o.chordSpans, n.start);
        if (set == 0 || !isStrong(n.start, bar))
            continue;
        ++count;
        if (inSet(set, n.pitch))
            ++tones;
    }
    // With no strong position under a chord, the ratio counts as perfect.
    const double ratio = count > 0 ? double(tones) / double(count) : 1.0;
    const double threshold = layer == LayerId::Bass || chords ? kChordToneRatioStrict : kChordToneRatioLoose;
    // The ratio only rules with at least two counted notes. For Bass and Chords, 3 of 4 chord
    // tones (0.75) fails; the other layers need 0.5.
    bool good = !(count >= 2 && ratio < threshold);

    // Semitone clashes with what sounds around the candidate.
    if (good)
        for (const NoteEvent& n : candidate)
            if (clashesWithAny(n, c.others) || clashesWithAny(n, c.kept)) {
                good = false;
                break;
            }

    // Distance to the kept neighbours.
    double leapSum = 0.0;
    int32_t leapCount = 0;
    // Leaps to the kept neighbours are ignored for Chords. A leap over an octave clears good, but
    // the candidate is still scored.
    if (!chords && !candidate.empty()) {
        if (c.hasPrev) {
            const int32_t d = std::abs(candidate.front().pitch - c.prevPitch);
            leapSum += d;
            leapCount = 1;
            if (d > 12)
                good = false;
        }
        if (c.hasNext) {
            const int32_t d = std::abs(candidate.back().pitch - c.nextPitch);
            leapSum += d;
            leapCount += 1;
            if (d > 12)
                good = false;
        }
    }

    std::vector<NoteEvent> combined;
    combined.reserve(c.kept.size() + candidate.size());
    combined.insert(combined.end(), c.kept.begin(), c.kept.end());
    combined.insert(combined.end(), candidate.begin(), candidate.end());
    sortByStartThenPitch(combined);

    const TripletTally triplets = tallyTriplets(candidate, combined, c, o);
    if (triplets.bad > 0)
        good = false;
    const bool tripletFit = triplets.ok > 0 && triplets.bad == 0;

    // The accept callback can only veto, never turn a bad candidate good.
    if (o.accept)
        good = good && o.accept(combined);

    // Score: a weighted mean of the parts that apply.
    double f = 0.0;
    double e = 0.0;
    // Each part adds weight × part. The total is divided by the sum of the weights present, so
    // parts that do not apply neither add nor subtract.
    const auto add = [&f, &e](double part, double weight) {
        f += weight * part;
        e += weight;
    };
    if (count > 0)
        add(clampPart(ratio), 0.25);
    if (leapCount > 0)
        add(clampPart(1.0 - leapSum / leapCount / 12.0), 0.15);
    if (!chords && candidate.size() >= 2) {
        double sum = 0.0;
        for (size_t i = 1; i < candidate.size(); ++i)
            sum += std::abs(candidate[i].pitch - candidate[i - 1].pitch);
        const double mean = sum / double(candidate.size() - 1);
        const double target = layer == LayerId::Melody ? 2.5 : layer == LayerId::Arp ? 3.0 : 4.0;
        // The mean interval is scored against the layer's target (Melody 2.5, Arp 3, others 4).
        // Missing the target by 3 gives 0.5.
        add(clampPart(1.0 - std::fabs(mean - target) / 6.0), 0.2);
    }
    if (!candidate.empty() && c.anchor != nullptr && !c.anchor->beatPitchWeights.empty()) {
        const auto& rows = c.anchor->beatPitchWeights;
        int32_t counted = 0;
        int32_t fits = 0;
        for (const NoteEvent& n : candidate) {
            // The anchor row is picked by the whole beat of the start; the epsilon puts 2.9999999
            // in beat 3.
            const double b = std::max(0.0, std::floor(n.start + kBeatEpsilon));
            if (!(b < double(rows.size())))
                continue;
            const auto& row = rows[size_t(b)];
            double sum = 0.0;
            for (double w : row)
                sum += w;
            if (!(sum > 0.0))
                continue;
            ++counted;
            const auto pc = size_t(pitchClass(n.pitch));
            // A note fits when its pitch class has weight, or when neither neighbouring semitone
            // has any.
            if (row[pc] > 0.0 || (row[(pc + 1) % 12] <= 0.0 && row[(pc + 11) % 12] <= 0.0))
                ++fits;
        }
        if (counted > 0)
            add(clampPart(double(fits) / double(counted)), 0.15);
    }
    if (!candidate.empty() && !c.others.empty()) {
        const auto together = std::count_if(candidate.begin(), candidate.end(), [&c](const NoteEvent& n) {
            return std::any_of(c.others.begin(), c.others.end(), [&n](const NoteEvent& m) {
                return std::fabs(m.start - n.start) <= kStartTolerance;
            });
        });
        const double share = double(together) / double(candidate.size());
        // The share is the fraction of candidate notes starting with another layer's note. Between
        // 0.25 and 0.65 it scores 1; beyond, it loses 2 per unit of distance, so share 0.9 and
        // share 0 both give 0.5.
        const double part = share >= 0.25 && share <= 0.65
                                ? 1.0
                                : clampPart(1.0 - 2.0 * std::min(std::fabs(share - 0.65), std::fabs(share - 0.25)));
        add(part, 0.15);
    }

    // With no part present the score is a neutral 50.
    double score = e > 0.0 ? 100.0 * f / e : 50.0;
    if (tripletFit)
        score += 4.0 * std::min(triplets.ok, 2);
    if (o.score) {
        const double h = o.score(combined);
        // The external score is clamped to 0..100 (NaN counts as 0) and averaged half and half
        // with the internal score.
        score = 0.5 * (std::isnan(h) ? 0.0 : std::clamp(h, 0.0, 100.0)) + 0.5 * score;
    }
    return {true, good, score, tripletFit};
}

} // namespace qv::engine
