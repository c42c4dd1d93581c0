/*
 * Post-processes a finished melody clip in a fixed order: octave jumps, a counter line taken from
 * the jumped melody, ornaments, vibrato bends, then the counter notes are appended and eighth-note
 * swing is applied to everything. makeMelodyPostContext derives the key root, a valid scale and a
 * melody-layer seed from the song settings, and keeps the bass clip only when it has notes. Each
 * step draws from its own Rng, seeded from the context seed and the step number, so switching one
 * step on or off leaves the other steps' draws unchanged. Each helper returns a new clip, or the
 * clip passed in when it is locked, empty or nothing changes.
 */
#include "generators/MelodyPost.h"

#include "generators/ClipCopy.h"
#include "generators/MelodyOrnaments.h"
#include "plugin/LayerId.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv::gen {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Swing moves eighth notes.
constexpr double kSwingStep = 0.5;

theory::ScaleId validScale(theory::ScaleId scale)
{
    // An out-of-range id falls back to Ionian, so every later scale walk gets a usable scale.
    return scale < theory::kScaleCount ? scale : theory::ScaleId{theory::kScaleIonian};
}

// The stream of one post step: the steps are numbered 1 to 4.
Rng stepRng(uint64_t seed, uint64_t step)
{
    return Rng(hash3(seed, kTagMp, step));
}

// The pitch `degrees` scale steps below the nearest scale pitch at or below
// `pitch`; -1 when the walk falls below 0.
int32_t scaleStepsBelow(int32_t pitch, int32_t keyRoot, theory::ScaleId scale, int32_t degrees)
{
    // makeCounterLine calls this with 2 degrees for the third below and 5 for the sixth below.
    const int32_t p = theory::moveByScaleSteps(pitch, keyRoot, scale, -degrees);
    return p < 0 ? -1 : p;
}

// Pitch classes of the unmuted bass notes sounding at a beat.
uint16_t bassClassesAt(const std::optional<Clip>& bass, double beat)
{
    uint16_t mask = 0;
    if (!bass)
        return mask;
    // The epsilon makes a bass note that starts exactly on the beat count and one that ends
    // exactly on it not count; the break assumes bass notes are sorted by start.
    const double t = beat + kBeatEpsilon;
    for (const NoteEvent& b : (*bass)->notes) {
        if (b.start > t)
            break;
        if (!b.muted && t < b.start + b.length)
            mask |= static_cast<uint16_t>(1u << pitchClass(b.pitch));
    }
    return mask;
}

// A bend value rounded half away from zero into 0..16383; NaN gives the centre.
int32_t postBendValue(double value)
{
    if (std::isnan(value))
        return 8192;
    return static_cast<int32_t>(std::clamp(std::round(value), 0.0, 16383.0));
}

// Eighth-note swing of every unlocked note and of every bend and controller point.
Clip swingEighths(const Clip& clip, double swing)
{
    ClipData d = clip.data();
    for (NoteEvent& n : d.notes) {
        if (n.locked)
            continue;
        const double start = applySwing(n.start, kSwingStep, swing);
        // The end is swung on its own and the length rebuilt from it, so the note ends at its
        // swung end instead of keeping its old length.
        n.length = applySwing(n.start + n.length, kSwingStep, swing) - start;
        n.start = start;
    }
    for (BendPoint& b : d.bends)
        b.time = applySwing(b.time, kSwingStep, swing);
    for (CcPoint& c : d.ccs)
        c.time = applySwing(c.time, kSwingStep, swing);
    return makeClip(std::move(d));
}

} // namespace

MelodyPostContext makeMelodyPostContext(const SongSettings& settings, const Clip* bassClip)
{
    MelodyPostContext ctx;
    ctx.keyRoot = pitchClass(settings.key);
    ctx.scale = validScale(settings.scale);
    // The melody's layer index both enters the hash and selects that layer's variation counter.
    constexpr auto melody = static_cast<size_t>(layerIndex(LayerId::Melody));
    ctx.seed = hash3(settings.seed, melody, settings.variation[melody]);
    // A bass clip without notes stays unset, so bassClassesAt reports no pitch classes and no
    // counter note is rejected for a bass clash.
    if (bassClip != nullptr && bassClip->noteCount() > 0)
        ctx.bassClip = *bassClip;
    return ctx;
}

Clip postProcessMelody(const Clip& melody, const MelodyPostParams& params,
                       const MelodyPostContext& context)
{
    // No new clip is made here: the very clip passed in comes back.
    if (melody->locked || melody->notes.empty() || !params.anyActive())
        return melody;
    const theory::ScaleId scale = validScale(context.scale);
    Clip work = melody;

    if (params.octaveJumpChance > 0.0) {
        OctaveJumpParams jumps;
        // The chance is capped at 1.
        jumps.chance = std::min(params.octaveJumpChance, 1.0);
        Rng rng = stepRng(context.seed, 1);
        work = applyOctaveJumps(work, jumps, rng).clip;
    }

    // The counter line follows the octave jumps but gets no ornaments or vibrato.
    std::vector<NoteEvent> counterNotes;
    if (params.counter) {
        CounterParams counter;
        counter.interval = params.counterInterval;
        counter.bassClip = context.bassClip;
        Rng rng = stepRng(context.seed, 2);
        // The counter is built after the jumps but before ornaments, so ornament notes never get
        // counter notes of their own.
        counterNotes = makeCounterLine(work, context.keyRoot, scale, counter, rng).clip->notes;
    }

    if (params.ornamentAmount > 0.0
        && (params.grace || params.slide || params.trill || params.mordent)) {
        Rng rng = stepRng(context.seed, 3);
        work = addOrnaments(work, context.keyRoot, scale, ornamentParamsFrom(params), rng).clip;
    }

    if (params.vibratoAmount > 0.0) {
        VibratoParams vibrato;
        vibrato.chance = std::min(params.vibratoAmount, 1.0);
        Rng rng = stepRng(context.seed, 4);
        work = addVibratoBends(work, vibrato, rng);
    }

    // Counter notes are appended after vibrato so they get no vibrato bends, but before swing so
    // they swing with the melody.
    if (!counterNotes.empty())
        work = appendNotes(work, counterNotes);

    if (params.swingActive() && !work->locked && !work->notes.empty())
        work = swingEighths(work, params.swing);
    return work;
}

OctaveJumpResult applyOctaveJumps(const Clip& clip, const OctaveJumpParams& params, Rng& rng)
{
    // The input clip and zero jumps are returned unless at least one segment moves.
    OctaveJumpResult result{clip, 0};
    const ClipData& src = clip.data();
    const double seg = params.segmentBeats;
    if (src.locked || src.notes.empty() || !(seg > 0.0))
        return result;
    // The epsilon keeps an exact multiple from rounding up: length 16 with segments of 4 gives 4
    // segments. With fewer than 3 there is no segment between the first and the last, so nothing
    // can move.
    const double segments = std::ceil(src.length / seg - 1e-9);
    if (!(segments >= 3.0))
        return result;

    // Notes are sorted by start, so each segment's members are one run of the
    // list; segments without members draw nothing and need no visit.
    const auto& notes = src.notes;
    const size_t count = notes.size();
    std::vector<NoteEvent> out;
    for (size_t i = 0; i < count;) {
        const double start = notes[i].start;
        // Nudging the start by kBeatEpsilon puts a note a hair before a boundary into the later
        // segment; the two corrections recheck the guess against both boundaries with the same
        // tolerance.
        double e = std::floor((start + kBeatEpsilon) / seg);
        if (e > 0.0 && start < e * seg - kBeatEpsilon)
            e -= 1.0;
        else if (start >= (e + 1.0) * seg - kBeatEpsilon)
            e += 1.0;
        // The last segment has index segments - 1; with 4 segments, e = 3 stops the scan.
        if (e > segments - 2.0)
            break; // this and every later note lie in the last segment or beyond
        const double end = (e + 1.0) * seg - kBeatEpsilon;
        size_t j = i + 1;
        while (j < count && notes[j].start < end)
            ++j;
        const size_t first = i;
        i = j;
        // i has already moved past the run, so skipping segment 0 still advances the scan.
        if (e < 1.0)
            continue; // the first segment never moves

        int32_t lowest = 127;
        int32_t highest = 0;
        bool locked = false;
        for (size_t k = first; k < j; ++k) {
            locked = locked || notes[k].locked;
            lowest = std::min(lowest, notes[k].pitch);
            highest = std::max(highest, notes[k].pitch);
        }
        // A single locked note keeps the whole segment in place, and because of the short-circuit
        // such a segment draws no random number.
        if (locked || !rng.chance(params.chance))
            continue;
        // The preferred direction is tried first, then the opposite one; a shift must keep the
        // whole segment inside low..high and 0..127. When both fail, the draw has still been
        // spent.
        const int32_t shifts[2] = {params.upFirst ? 12 : -12, params.upFirst ? -12 : 12};
        for (const int32_t v : shifts) {
            if (lowest + v < params.low || highest + v > params.high || lowest + v < 0
                || highest + v > 127)
                continue;
            // The note list is copied only on the first jump.
            if (out.empty())
                out = notes;
            for (size_t k = first; k < j; ++k)
                out[k].pitch += v;
            ++result.jumps;
            break;
        }
    }
    if (result.jumps > 0)
        result.clip = replaceNotes(clip, std::move(out));
    return result;
}

CounterResult makeCounterLine(const Clip& clip, int32_t keyRoot, theory::ScaleId scale,
                              const CounterParams& params, Rng& rng)
{
    CounterResult result;
    scale = validScale(scale);

    // One lead note per onset: its highest unmuted, non-ghost note.
    std::vector<const NoteEvent*> leads;
    leads.reserve(clip.noteCount());
    for (const NoteEvent& n : clip->notes) {
        if (n.muted || n.ghost)
            continue;
        // Notes within kBeatEpsilon of the current lead's start share its onset, which relies on
        // notes sorted by start; the highest of them becomes the lead.
        if (!leads.empty() && std::abs(n.start - leads.back()->start) <= kBeatEpsilon) {
            if (n.pitch > leads.back()->pitch)
                leads.back() = &n;
        } else {
            leads.push_back(&n);
        }
    }

    // Contrary mode both turns on contrary motion and draws third or sixth per note.
    const bool contraryOn = params.contrary || params.interval == CounterInterval::Contrary;
    const bool drawsInterval =
        params.interval == CounterInterval::Mixed || params.interval == CounterInterval::Contrary;
    std::vector<NoteEvent> placed;
    placed.reserve(leads.size());
    int32_t prevLead = -1;
    int32_t prevCounter = -1;
    for (const NoteEvent* lead : leads) {
        const int32_t P = lead->pitch;
        const int32_t third = scaleStepsBelow(P, keyRoot, scale, 2);
        const int32_t sixth = scaleStepsBelow(P, keyRoot, scale, 5);
        bool useSixth = params.interval == CounterInterval::Sixths;
        if (drawsInterval)
            useSixth = rng.chance(params.sixthChance);
        int32_t W = useSixth ? sixth : third;

        const uint16_t bass = bassClassesAt(params.bassClip, lead->start);
        const auto fits = [&](int32_t x) {
            // A candidate must lie below the lead, at or above params.lowest, and a semitone away
            // from no sounding bass class; for example, 64 is rejected while a bass note of pitch
            // class 5 sounds.
            if (x < params.lowest || x < 0 || x >= P)
                return false;
            const uint16_t semitoneAway =
                static_cast<uint16_t>((1u << pitchClass(x - 1)) | (1u << pitchClass(x + 1)));
            return (bass & semitoneAway) == 0;
        };

        // Once a counter note exists and the lead moves, the counter must move the other way; of
        // the allowed candidates the one nearer the previous counter note wins, and a tie goes to
        // the third.
        if (contraryOn && prevCounter >= 0 && P != prevLead) {
            const bool down = P > prevLead;
            const auto moves = [&](int32_t x) {
                return fits(x) && (down ? x < prevCounter : x > prevCounter);
            };
            const bool thirdOk = moves(third);
            const bool sixthOk = moves(sixth);
            if (thirdOk
                && (!sixthOk || std::abs(third - prevCounter) <= std::abs(sixth - prevCounter))) {
                W = third;
                useSixth = false;
            } else if (sixthOk) {
                W = sixth;
                useSixth = true;
            }
        }

        // prevLead advances even for a skipped lead, while prevCounter keeps the last placed note.
        prevLead = P;
        // If the chosen interval fails, the other one is tried; when neither fits, the lead gets
        // no counter note.
        if (!fits(W)) {
            W = useSixth ? third : sixth;
            useSixth = !useSixth;
            if (!fits(W)) {
                ++result.skipped;
                continue;
            }
        }

        // The percentage is applied in 64 bits, then clamped to 1..127: velocity 100 at 80 percent
        // gives 80.
        const int64_t velocity = int64_t{lead->velocity} * params.velocityPct / 100;
        NoteEvent n = addedNote(*lead, lead->start, lead->length, W,
                                static_cast<int32_t>(std::clamp<int64_t>(velocity, 1, 127)));
        // A positive channel overrides the lead's and is capped at 16.
        if (params.channel > 0)
            n.channel = std::min(params.channel, 16);
        placed.push_back(n);
        ++result.placed;
        if (useSixth)
            ++result.sixths;
        prevCounter = W;
    }

    // The result holds only the counter notes, with the melody's length and no bends.
    ClipData d;
    d.length = clip->length;
    d.notes = std::move(placed);
    result.clip = makeClip(std::move(d));
    return result;
}

Clip addVibratoBends(const Clip& clip, const VibratoParams& params, Rng& rng)
{
    const ClipData& src = clip.data();
    if (src.locked || src.notes.empty() || !(params.rate > 0.0) || !(params.bendRange > 0.0))
        return clip;

    // Written so that a NaN delay starts the vibrato at the note's start.
    const double delay = params.delay > 0.0 ? std::min(params.delay, 0.9) : 0.0;
    // One point per quarter cycle: a rate of 2 gives a point every 0.125.
    const double step = 1.0 / (params.rate * 4.0);
    const auto& notes = src.notes;
    const size_t count = notes.size();
    std::vector<BendPoint> added;
    // The latest end among the notes before the current one.
    double endBefore = -1.0;
    for (size_t i = 0; i < count; ++i) {
        const NoteEvent& n = notes[i];
        const double start = n.start;
        const double end = n.start + n.length;
        // endBefore also counts skipped notes, so any note starting inside an earlier note's span
        // gets no vibrato.
        const bool overlappedBefore = endBefore > start + kBeatEpsilon;
        endBefore = std::max(endBefore, end);
        if (n.locked || n.muted || n.ghost || n.length < params.minLength - kBeatEpsilon || overlappedBefore)
            continue;
        bool overlapped = false;
        for (size_t j = i + 1; j < count && notes[j].start < end - kBeatEpsilon; ++j)
            overlapped = overlapped || notes[j].start + notes[j].length > start + kBeatEpsilon;
        // The random draw comes last, so notes already ruled out draw nothing.
        if (overlapped || hasBendPointIn(src.bends, start - kBeatEpsilon, end + kBeatEpsilon)
            || !rng.chance(params.chance))
            continue;

        const double t0 = start + delay * n.length;
        bool any = false;
        // maxPoints - 1 wave points at most, leaving the last point for the return to centre at
        // the note's end.
        for (int32_t j = 0; j < params.maxPoints - 1; ++j) {
            const double t = t0 + j * step;
            if (t >= end - 1e-6)
                break;
            // The sine steps through 0, peak, 0, trough while the depth ramps over the first four
            // points; with depth / bendRange = 0.5, j = 1 gives 8192 + 0.25 × 0.5 × 8192 = 9216
            // and j = 3 gives 8192 − 0.75 × 0.5 × 8192 = 5120.
            const double value = 8192.0
                                 + std::sin(j * kTwoPi * 0.25) * std::min(j * 0.25, 1.0) * params.depth
                                       / params.bendRange * 8192.0;
            added.push_back(BendPoint{t, postBendValue(value), n.channel});
            any = true;
        }
        // The closing centre point is added only when the note got at least one wave point.
        if (any)
            added.push_back(BendPoint{end, 8192, n.channel});
    }
    if (added.empty())
        return clip;
    return appendBends(clip, added);
}

} // namespace qv::gen
