/*
 * Decorates single melody notes. addOrnaments walks the clip's notes in order and copies each into
 * a new list. For a note that qualifies, it works out which figures fit (grace, slide, mordent,
 * trill), draws one by weight and writes that figure's notes or bend points in place of the plain
 * note. Neighbour pitches come from the key's scale mask through neighbourInMask. A grace note may
 * shorten notes already written, and slide points are collected separately. The new notes and
 * bends replace the clip's only when at least one ornament was made. ornamentedBefore stops two
 * notes in a row from both being ornamented.
 */
#include "generators/MelodyOrnaments.h"

#include "generators/ClipCopy.h"
#include "plugin/MelodyPostParams.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::gen {

namespace {


// The figures in the order they are offered and picked, with their weights.
enum Figure : size_t { kGrace = 0, kSlide = 1, kMordent = 2, kTrill = 3, kFigureCount = 4 };
// With all four figures offered the weights add up to 12, so a grace is drawn 4 times in 12.
constexpr std::array<int32_t, kFigureCount> kFigureWeights{4, 3, 3, 2};

// Steps 1..span semitones and returns the first pitch whose class is in the mask. For example,
// pitch 60 with a C major mask, direction +1 and span 2: 61 is skipped and 62 is returned.
int32_t neighbourInMask(uint16_t mask, int32_t pitch, int32_t direction, int32_t span)
{
    for (int32_t i = 1; i <= span; ++i) {
        const int32_t p = pitch + direction * i;
        if (p < 0 || p > 127)
            return -1;
        if ((mask >> pitchClass(p)) & 1u)
            return p;
    }
    return -1;
}

} // namespace

OrnamentParams ornamentParamsFrom(const MelodyPostParams& post)
{
    OrnamentParams p;
    p.amount = clamp01(post.ornamentAmount);
    p.grace = post.grace;
    p.slide = post.slide;
    p.trill = post.trill;
    p.mordent = post.mordent;
    return p;
}

int32_t scaleNeighbour(int32_t pitch, int32_t direction, int32_t keyRoot, theory::ScaleId scale,
                       int32_t span)
{
    return neighbourInMask(theory::scaleMask(keyRoot, scale), pitch, direction, span);
}

OrnamentResult addOrnaments(const Clip& clip, int32_t keyRoot, theory::ScaleId scale,
                            const OrnamentParams& params, Rng& rng)
{
    OrnamentResult result;
    result.clip = clip;
    const ClipData& src = clip.data();
    // The negated test also returns early when the amount is NaN.
    if (src.locked || src.notes.empty() || !(params.amount > 0.0))
        return result;

    // Written so that a NaN length falls back to the shortest note too.
    const double g = params.graceLength > kMinNoteBeats ? params.graceLength : kMinNoteBeats;
    const uint16_t mask = theory::scaleMask(keyRoot, scale);
    const auto& notes = src.notes;
    const size_t count = notes.size();

    std::vector<NoteEvent> out;
    out.reserve(2 * count);
    std::vector<BendPoint> added;
    std::vector<size_t> graceCuts;
    bool ornamentedBefore = false;

    for (size_t i = 0; i < count; ++i) {
        const NoteEvent& note = notes[i];
        const double v = note.start;
        const double u = note.length;
        const int32_t P = note.pitch;
        const int32_t V = note.velocity;

        // Not part of a chord and not overlapping the next note.
        const bool isolated = (i == 0 || v - kBeatEpsilon > notes[i - 1].start)
                              && (i + 1 == count || notes[i + 1].start >= v + u - kBeatEpsilon);
        // The chance is drawn only when every other test passed.
        const bool eligible = !note.locked && !note.muted && !note.ghost && isolated
                              && u >= params.minLength - kBeatEpsilon && !ornamentedBefore
                              && rng.chance(params.amount);
        if (!eligible) {
            out.push_back(note);
            ornamentedBefore = false;
            continue;
        }

        const int32_t lower = neighbourInMask(mask, P, -1, params.neighbourSpan);
        const int32_t upper = neighbourInMask(mask, P, +1, params.neighbourSpan);

        std::array<bool, kFigureCount> offered{};

        // Grace: the notes already written must leave room for it before the note.
        graceCuts.clear();
        // A grace needs a scale neighbour on at least one side, and its slot v - g must not start
        // before beat 0 (within epsilon).
        bool grace = params.grace && (lower >= 0 || upper >= 0) && v - g >= -kBeatEpsilon;
        if (grace) {
            const double slot = v - g;
            for (size_t k = 0; k < out.size(); ++k) {
                const NoteEvent& e = out[k];
                if (e.start + e.length > slot + kBeatEpsilon && e.start < v - kBeatEpsilon) {
                    // A written note that overlaps the slot must start at least g before the slot,
                    // so that it is at least a grace long once cut. For example, with g = 0.125
                    // and v = 2 the slot starts at 1.875, and a note at 1.8 blocks the grace. A
                    // written note that starts at or after v blocks it too.
                    if (e.locked || slot - e.start < g - kBeatEpsilon) {
                        grace = false;
                        break;
                    }
                    graceCuts.push_back(k);
                } else if (e.start >= v - kBeatEpsilon) {
                    grace = false;
                    break;
                }
            }
        }
        offered[kGrace] = grace;

        // Slide: never onto a note that already starts a bend. The points added
        // so far are few; the clip's own are sorted by time.
        if (params.slide && params.bendSlides && params.bendRange >= 1.0
            && u >= 2.0 * params.slideTime - kBeatEpsilon) {
            const double lo = v - 1e-6 - kBeatEpsilon;
            const double hi = v + params.slideTime + kBeatEpsilon;
            offered[kSlide] = !hasBendPointIn(src.bends, lo, hi)
                              && std::none_of(added.begin(), added.end(), [&](const BendPoint& b) {
                                     return b.time >= lo && b.time <= hi;
                                 });
        }

        // The small tolerance lets a note of exactly half a beat qualify.
        offered[kMordent] = params.mordent && upper >= 0 && u >= 0.499999999;

        int32_t trillPairs = 0;
        if (params.trill && upper >= 0 && u >= 0.999999999) {
            // The number of trill pairs is floor(min(1, u/2) / 2g). For u = 1 and g = 0.125 this
            // gives 0.5 / 0.25 = 2 pairs. For u = 4 the cap gives 1 / 0.25 = 4 pairs.
            trillPairs = static_cast<int32_t>(std::floor(std::min(1.0, 0.5 * u) / (2.0 * g) + 1e-9));
            offered[kTrill] = trillPairs >= 2;
        }

        int32_t total = 0;
        for (size_t f = 0; f < kFigureCount; ++f)
            if (offered[f])
                total += kFigureWeights[f];
        if (total == 0) {
            out.push_back(note);
            ornamentedBefore = false;
            continue;
        }

        // The draw r lies in 0..total-1, and each offered weight is subtracted in turn. For
        // example, with grace and trill offered the total is 6, and r = 5 gives 1 after grace and
        // -1 after trill, so a trill is picked.
        auto r = static_cast<int32_t>(rng.below(static_cast<uint32_t>(total)));
        size_t figure = kGrace;
        for (size_t f = 0; f < kFigureCount; ++f) {
            if (!offered[f])
                continue;
            r -= kFigureWeights[f];
            if (r < 0) {
                figure = f;
                break;
            }
        }

        // Mordent and trill notes lose half the drop, and no velocity goes below 1.
        const int32_t softVelocity = std::max(V - params.velocityDrop / 2, 1);
        switch (figure) {
        case kGrace: {
            for (size_t k : graceCuts)
                out[k].length = (v - g) - out[k].start;
            // The lower neighbour is preferred. The upper one is used when there is no lower one,
            // or with a 0.25 chance, and that extra draw happens only when both exist.
            int32_t pitch = lower;
            if (lower < 0)
                pitch = upper;
            else if (upper >= 0 && 0.25 > rng.uniform())
                pitch = upper;
            out.push_back(addedNote(note, v - g, g, pitch, std::max(V - params.velocityDrop, 1)));
            out.push_back(note);
            ++result.graces;
            break;
        }
        case kSlide: {
            // The bend depth is 1 semitone with a 0.7 chance, else 2, capped at the whole
            // semitones of the bend range.
            const double s = std::min(std::floor(params.bendRange), rng.uniform() < 0.7 ? 1.0 : 2.0);
            for (int32_t j = 0; j <= 4; ++j) {
                BendPoint b;
                b.time = v + j * params.slideTime / 4;
                b.channel = note.channel;
                if (j < 4) {
                    // The bend rises in quarter steps from s below the centre. For s = 1 and
                    // bendRange = 2 the values are 4096, 5120, 6144 and 7168. The fifth point
                    // keeps the value BendPoint gives it.
                    const double value = 8192 - s * (1 - 0.25 * j) / params.bendRange * 8192;
                    b.value = std::clamp(static_cast<int32_t>(std::round(value)), 0, 16383);
                }
                added.push_back(b);
            }
            out.push_back(note);
            ++result.slides;
            break;
        }
        case kMordent: {
            NoteEvent first = note;
            first.length = g;
            out.push_back(first);
            out.push_back(addedNote(note, v + g, g, upper, softVelocity));
            // The main note sounds for g, the upper neighbour for g, then the main note at full
            // velocity for the rest. For u = 0.5 and g = 0.125 the lengths are 0.125, 0.125 and
            // 0.25.
            out.push_back(addedNote(note, v + 2 * g, u - 2 * g, P, V));
            ++result.mordents;
            break;
        }
        default: {
            // The note is held first and the pairs fill its end. For u = 1 with 2 pairs, it is
            // held for 0.5 and then four 0.125 notes alternate upper, main, upper, main.
            const double held = u - 2 * trillPairs * g;
            NoteEvent first = note;
            first.length = held;
            out.push_back(first);
            for (int32_t j = 0; j < trillPairs; ++j) {
                out.push_back(addedNote(note, v + held + 2 * j * g, g, upper, softVelocity));
                out.push_back(addedNote(note, v + held + (2 * j + 1) * g, g, P, softVelocity));
            }
            ++result.trills;
            break;
        }
        }
        ornamentedBefore = true;
    }

    if (result.graces + result.slides + result.trills + result.mordents > 0)
        result.clip = replaceNotesAppendBends(clip, std::move(out), added);
    return result;
}

} // namespace qv::gen
