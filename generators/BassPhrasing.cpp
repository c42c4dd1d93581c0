/*
 * Turns a plan's step list into a clip. phraseBassSteps first orders and merges the steps, then
 * adds ghost notes, then moves pitches, then writes timed notes, trims overlaps and adds bend
 * points. The ghost chances and velocity jitter share the plan's generator in that order. The
 * movement pass draws from its own generator, seeded from the song seed, the Bass layer and its
 * variation counter. Ghosts and movement read neighbouring steps by index, so the list must
 * already be sorted, which the merge provides.
 */
#include "generators/BassPhrasing.h"

#include "generators/LayerGenHelpers.h"
#include "plugin/MusicalTime.h"
#include "plugin/ParamRange.h"
#include "theory/Scales.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace qv::gen {
namespace {

// Rounding slack when a note of exactly the shortest length is measured.
constexpr double kPhrasingLengthSlack = 1e-12;
// Middle of the 14-bit bend range 0..16383, which means no bend; every glide ends on it.
constexpr int32_t kPhrasingBendCentre = 8192;

// A probability-like parameter held to 0..1; NaN is 0.
double unitOrZero(double v)
{
    // A comparison with NaN is false, so NaN falls through to 0.
    return v > 0.0 ? std::min(v, 1.0) : 0.0;
}

void sortByStart(std::vector<BassStep>& steps)
{
    // A stable sort keeps steps with equal starts in their original order, so the merge keeps the
    // first one listed.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const BassStep& a, const BassStep& b) { return a.start < b.start; });
}

// A pitch of class c in low..high near x: of the hits x + k, x - k for
// k = 0..12 the one found last, i.e. the farther octave neighbour when both
// lie in range; -1 when there is none.
int32_t classPitch(int32_t c, int32_t x, const BassRegister& reg)
{
    // With reg 36..67, c = 0 and x = 50, 48 is found at k = 2 and 60 at k = 10, so 60 is returned.
    // When x is itself of class c, x - 12 wins if it is in range, then x + 12, then x.
    int32_t found = -1;
    for (int32_t k = 0; k <= 12; ++k)
        for (int32_t p : {x + k, x - k})
            if (p >= reg.low && p <= reg.high && pitchClass(p) == c)
                found = p;
    return found;
}

// A bend value round half away from zero, held to 0..16383.
int32_t phrasingBendValue(double v)
{
    return static_cast<int32_t>(std::clamp(std::round(v), 0.0, 16383.0));
}

double bendRange(double semitones)
{
    // NaN gives 1 semitone; otherwise the range is held to 1..48.
    return std::isnan(semitones) ? 1.0 : std::clamp(semitones, 1.0, 48.0);
}

// Index of the last span starting at or before t (within 1e-9); spans in
// time order are searched by bisection, others scanned. -1 for none.
ptrdiff_t spanAt(const std::vector<BassSpan>& spans, bool ordered, double t)
{
    if (ordered) {
        // Returns the first span starting after t + epsilon; the one before it is the answer, and
        // that gives -1 when t precedes every span.
        const auto it = std::upper_bound(spans.begin(), spans.end(), t + kBeatEpsilon,
                                         [](double v, const BassSpan& s) { return v < s.start; });
        return (it - spans.begin()) - 1;
    }
    // Unordered spans are scanned from the back, so this returns the highest index that qualifies.
    for (size_t i = spans.size(); i-- > 0;)
        if (spans[i].start <= t + kBeatEpsilon)
            return static_cast<ptrdiff_t>(i);
    return -1;
}

} // namespace

bool isOddSixteenth(double beats)
{
    const double x = 4.0 * beats;
    const double r = std::round(x);
    // For example, 0.25 beats gives 1 (odd, true), 0.5 gives 2 (false) and 1.75 gives 7 (true).
    // The abs lets negative times work.
    return std::abs(x - r) <= 1e-6 && std::fmod(std::abs(r), 2.0) == 1.0;
}

void mergeBassSteps(std::vector<BassStep>& steps)
{
    sortByStart(steps);
    size_t kept = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        // The comparison is against the last kept step, so a chain of close starts collapses onto
        // the first.
        if (kept > 0 && std::abs(steps[i].start - steps[kept - 1].start) <= kBeatEpsilon)
            continue;
        steps[kept++] = steps[i];
    }
    steps.resize(kept);
}

void addBassGhosts(std::vector<BassStep>& steps, const BassStepPlan& plan, double ghostProb, Rng& rng)
{
    const double p = unitOrZero(ghostProb);
    const BassStylePreset& style = bassStylePreset(plan.style);
    // Ghosts apply only to non-pool, non-Walking, non-sustain, non-legato styles with at least two
    // steps.
    if (!(p > 0.0) || plan.usePool || plan.style == BassStyle::Walking || style.sustain != 0 ||
        style.legato != 0 || steps.size() < 2)
        return;
    // n is fixed here, so appended ghosts are never used as anchors for further ghosts.
    const size_t n = steps.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        // A copy, because push_back may reallocate steps and leave a reference dangling.
        const BassStep a = steps[i];
        const double next = steps[i + 1].start;
        if (next - a.start < 0.499999999)
            continue;
        const double room = std::min(next, a.spanEnd);
        const double first = a.start + 0.25;
        const double last = next - 0.25;
        // A ghost repeats the anchor's pitch at velocity factor 0.55 with an eighth-beat length.
        auto ghost = [&](double t) { steps.push_back({t, a.spanEnd, a.pitch, 0.55, true, 0.125}); };
        // Needs a short anchor (at most a sixteenth). With a at 1.0: first = 1.25, which is odd,
        // so the ghost needs room of at least 1.375. Short-circuiting means rng.chance is drawn
        // only when the earlier tests pass.
        if (a.length > 0.0 && a.length <= 0.250000001 && isOddSixteenth(first)
            && room + kBeatEpsilon >= first + 0.125 && rng.chance(p))
            ghost(first);
        // With a at 1.0 and next at 2.0: last = 1.75, which lies after first and is odd, so it
        // needs room of at least 1.875.
        if (last > first + kBeatEpsilon && last >= a.start + 0.5 - kBeatEpsilon && isOddSixteenth(last) &&
            room + kBeatEpsilon >= last + 0.125 && rng.chance(p))
            ghost(last);
    }
    // Ghosts were appended at the end and must be merged into start order.
    if (steps.size() > n)
        sortByStart(steps);
}

void moveBassSteps(std::vector<BassStep>& steps, const BassStepPlan& plan, const SongSettings& settings,
                   double movement)
{
    const double m = unitOrZero(movement);
    if (!(m > 0.0) || bassStylePreset(plan.style).sustain != 0 || steps.empty())
        return;
    const uint32_t counter = settings.variation[static_cast<size_t>(layerIndex(LayerId::Bass))];
    // A stream of its own, so movement draws never shift the plan's generator.
    Rng rng(hashCombine(hash3(settings.seed, static_cast<uint64_t>(LayerId::Bass), counter), kTagMove));
    const std::vector<BassSpan>& spans = plan.spans;
    // Bisection in spanAt is valid only on spans sorted by start.
    const bool ordered = std::is_sorted(spans.begin(), spans.end(),
                                        [](const BassSpan& a, const BassSpan& b) { return a.start < b.start; });
    const BassRegister& reg = plan.reg;
    const int32_t key = pitchClass(settings.key);
    const theory::ScaleId scale =
        settings.scale < theory::kScaleCount ? settings.scale : theory::ScaleId{theory::kScaleIonian};
    auto inScale = [&](int32_t pitch) { return theory::isInScale(pitch, key, scale); };
    auto inRange = [&](int32_t pitch) { return pitch >= reg.low && pitch <= reg.high; };

    for (size_t i = 0; i < steps.size(); ++i) {
        BassStep& step = steps[i];
        const ptrdiff_t si = spanAt(spans, ordered, step.start);
        // Both draws are made before any skip, so every step consumes exactly two.
        const double u1 = rng.uniform();
        const double u2 = rng.uniform();
        if (si < 0)
            continue;
        const BassSpan& span = spans[static_cast<size_t>(si)];
        // Steps on a span's start never move, which keeps chord downbeats. Otherwise a step moves
        // with probability m.
        if (span.start + kBeatEpsilon > step.start || u1 >= m)
            continue;
        const auto nextIndex = static_cast<size_t>(si) + 1;
        const BassSpan* next = nextIndex < spans.size() ? &spans[nextIndex] : nullptr;
        // The step is the last one before the next span, and that span changes the bass.
        const bool beforeChange = next != nullptr && next->bass != span.bass &&
                                  (i + 1 == steps.size() || steps[i + 1].start >= next->start - kBeatEpsilon);
        std::array<int32_t, 8> cands{};
        uint32_t count = 0;
        const int32_t pitch = step.pitch;
        if (beforeChange) {
            // Candidates lead into the next bass: half-steps are always allowed, whole steps only
            // when in the scale.
            const int32_t t = classPitch(next->bass, pitch, reg);
            if (t < 0)
                continue;
            for (int32_t c : {t - 2, t - 1, t + 1, t + 2})
                if (inRange(c) && (std::abs(c - t) == 1 || inScale(c)))
                    cands[count++] = c;
        } else {
            // Chord tones near the current pitch. A -1 result fails inRange, since the register
            // keeps low at or above 0.
            const int32_t root = classPitch(span.bass, pitch, reg);
            const int32_t fifth = classPitch(span.fifth, pitch, reg);
            auto tone = [&](int32_t c) {
                if (inRange(c) && c != pitch)
                    cands[count++] = c;
            };
            tone(root);
            tone(fifth);
            if (root >= 0) {
                tone(root + 12);
                tone(root - 12);
            }
            for (int32_t c : {pitch - 2, pitch - 1, pitch + 1, pitch + 2})
                if (inRange(c) && inScale(c))
                    cands[count++] = c;
        }
        if (count > 0)
            step.pitch = cands[static_cast<size_t>(std::floor(u2 * count))];
    }
}

std::vector<BassNote> writeBassNotes(const std::vector<BassStep>& steps, const BassStepPlan& plan,
                                     const SongSettings& settings, const BassGenParams& params, Rng& rng)
{
    const BassStylePreset& style = bassStylePreset(plan.style);
    const double clipLen = plan.loop.length;
    // A gate of 0 or less takes the style's gate.
    const double gate = params.gatePct > 0.0 ? params.gatePct : style.gatePct;
    const double swingRaw = params.swing.value_or(settings.swing);
    const double swing = std::isnan(swingRaw) ? kMinSwing : std::clamp(swingRaw, kMinSwing, kMaxSwing);
    const double velShift = energyVelocityShift(settings.energy);
    const int32_t jitter = std::clamp(params.velocityJitter, 0, 20);

    std::vector<BassNote> notes;
    notes.reserve(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const BassStep& step = steps[i];
        // A note may last up to the next step (or the clip end). Non-legato styles also stop at
        // the span end.
        double limit = i + 1 < steps.size() ? steps[i + 1].start : clipLen;
        if (style.legato == 0)
            limit = std::min(limit, step.spanEnd);
        const double avail = limit - step.start;
        // Also rejects NaN. A skipped step draws no jitter.
        if (!(avail >= kBeatEpsilon))
            continue;
        const double base = step.length > 0.0 ? step.length : style.noteLength;
        // With base 0.5, avail 1 and gate 80, the length is 0.4 beats. It never exceeds avail and
        // never falls below kMinNoteBeats unless avail is smaller.
        NoteSpan span{step.start, std::min(avail, std::max(kMinNoteBeats, std::min(base, avail) * gate / 100.0))};
        if (swingApplies(swing) && step.swing)
            span = swingSpan(span.start, span.length, 0.25, swing);
        const int32_t r =
            jitter < 1 ? 0 : static_cast<int32_t>(rng.below(static_cast<uint32_t>(2 * jitter + 1))) - jitter;
        const int32_t velocity = clampVelocity(params.velocity * step.velocityFactor + velShift + r);
        notes.push_back({span.start, std::min(clipLen, span.start + span.length), step.pitch, velocity});
    }
    // Swing can move starts, so the notes are re-sorted.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const BassNote& a, const BassNote& b) { return a.start < b.start; });
    return notes;
}

std::vector<NoteEvent> cleanBassNotes(const std::vector<BassNote>& notes, double clipLen, int32_t channel)
{
    const int32_t ch = kChannelRange.clamp(channel);
    std::vector<NoteEvent> out;
    out.reserve(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        const BassNote& n = notes[i];
        if (n.start >= clipLen - kBeatEpsilon)
            continue;
        double end = n.end;
        if (i + 1 < notes.size()) {
            const BassNote& next = notes[i + 1];
            // Before the same pitch the note ends kRepeatGap early so the repeat retriggers.
            end = std::min(end, next.pitch == n.pitch ? next.start - kRepeatGap : next.start);
        }
        // The slack lets a note of exactly kMinNoteBeats survive rounding.
        if (end - n.start < kMinNoteBeats - kPhrasingLengthSlack)
            continue;
        NoteEvent e;
        e.start = n.start;
        e.length = end - n.start;
        e.pitch = kNoteRange.clamp(n.pitch);
        e.velocity = n.velocity;
        e.channel = ch;
        e.generated = true;
        out.push_back(e);
    }
    return out;
}

void addGlideBends(std::vector<BendPoint>& bends, const std::vector<NoteEvent>& notes, double glideBeats,
                   double rangeSemitones, int32_t channel)
{
    const double range = bendRange(rangeSemitones);
    const int32_t ch = kChannelRange.clamp(channel);
    for (size_t i = 1; i < notes.size(); ++i) {
        const NoteEvent& p = notes[i - 1];
        const NoteEvent& c = notes[i];
        const int32_t diff = p.pitch - c.pitch;
        // Skips a repeated pitch, a leap beyond the bend range, or a gap over a sixteenth. diff is
        // previous minus current, so the bend starts at the old pitch.
        if (diff == 0 || std::abs(diff) > range || c.start - (p.start + p.length) > 0.250000001)
            continue;
        // Limited to 90% of the note and to 4 beats.
        const double dur = std::min({glideBeats, 0.9 * c.length, 4.0});
        if (!(dur >= 1.0 / 240.0))
            continue;
        // About one point per 20 ticks at 960 per beat, held to 2..12. A dur of 0.25 gives 12
        // points; 0.1 gives 5.
        const auto steps = static_cast<int32_t>(std::clamp(std::lround(dur * 960.0 / 20.0), 2L, 12L));
        int32_t previous = -1;
        for (int32_t k = 0; k <= steps; ++k) {
            const double x = static_cast<double>(k) / steps;
            const int32_t value =
                k == steps ? kPhrasingBendCentre
                           : phrasingBendValue((1.0 - (3.0 - 2.0 * x) * (x * x)) * diff / range * 8192.0 + 8192.0);
            // Repeated values are not written; the final point is always the exact centre.
            if (value != previous)
                bends.push_back({c.start + x * dur, value, ch});
            previous = value;
        }
    }
}

void addDetuneWobble(std::vector<BendPoint>& bends, double clipLen, double beatsPerBar, double detuneCents,
                     double rangeSemitones, int32_t channel)
{
    const double range = bendRange(rangeSemitones);
    const int32_t ch = kChannelRange.clamp(channel);
    const double depth = std::clamp(detuneCents, 0.0, 100.0) / 100.0;
    // 4 beats gives 4 / 2 = 2 beats; 3 beats gives lround(1.5) = 2, so 1.5; 1 beat gives 1.
    const double period = beatsPerBar / static_cast<double>(std::max(1L, std::lround(beatsPerBar * 0.5)));
    int32_t previous = -1;
    for (int64_t k = 0;; ++k) {
        const double t = static_cast<double>(k) * 0.25;
        if (!(t < clipLen - kBeatEpsilon))
            break;
        const int32_t value =
            phrasingBendValue(std::sin(2.0 * std::numbers::pi * t / period) * depth / range * 8192.0 + 8192.0);
        if (value != previous)
            bends.push_back({t, value, ch});
        previous = value;
    }
}

Clip phraseBassSteps(const SongSettings& settings, const BassGenParams& params, BassStepPlan& plan)
{
    const BassStylePreset& style = bassStylePreset(plan.style);
    const bool sustain = style.sustain != 0;
    std::vector<BassStep>& steps = plan.steps;
    // The order is fixed: sorting precedes ghosts and movement, ghosts can then be moved, and
    // jitter draws follow the ghost draws on plan.rng.
    mergeBassSteps(steps);
    addBassGhosts(steps, plan, params.ghostProb, plan.rng);
    moveBassSteps(steps, plan, settings, params.movement);
    const std::vector<BassNote> notes = writeBassNotes(steps, plan, settings, params, plan.rng);

    ClipData data;
    data.length = plan.loop.length;
    data.notes = cleanBassNotes(notes, plan.loop.length, params.channel);

    const bool slide = params.slide.value_or(style.slide != 0);
    const double glideMs = params.glideMs >= 0.0 ? params.glideMs : style.glideMs;
    if (slide && !sustain && glideMs > 0.0)
        addGlideBends(data.bends, data.notes, glideMs / 1000.0 * clampTempo(settings.tempo) / 60.0,
                      params.bendRangeSemitones, params.channel);
    // Wobble applies only to sustain styles that produced at least one note.
    if (sustain && params.detuneCents > 0.0 && !data.notes.empty())
        addDetuneWobble(data.bends, plan.loop.length, plan.loop.beatsPerBar, params.detuneCents,
                        params.bendRangeSemitones, params.channel);
    return makeClip(std::move(data));
}

} // namespace qv::gen
