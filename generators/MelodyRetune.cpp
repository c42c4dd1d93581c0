/*
 * Moves each unlocked note of a melody toward a pitch read from its form letter's shape, within
 * the melody's own lowest and highest pitch. retuneMelodyToShapes builds a RetuneContext from the
 * song settings and the layer parameters, expands the form text to bars and turns the Chords clip
 * into spans with chordSpans, then hands it all to retuneNotesToShapes. That walk finds each
 * note's letter and place with placeOf, its chord with SpanFinder and its pitch with closestPitch,
 * which keeps to the scale, prefers chord tones on whole beats and respects the leap limits to the
 * neighbouring pitches. The random stream is touched only when two candidate pitches are exactly
 * as close to the target.
 */
#include "generators/MelodyRetune.h"

#include "generators/MelodyResult.h"
#include "plugin/LayerParams.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"
#include "theory/ChordTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::gen {

namespace {

// A note this close to a whole beat counts as on it.
constexpr double kBeatSnap = 1e-6;
// Bars of the form expanded for a composed melody.
constexpr IntRange kFormBarsRange = MelodyGenRanges::bars;

// Chord tones are preferred only for notes that pass this test: t = 2.0000004 counts as beat 2,
// and t = 2.5 does not.
bool onWholeBeat(double t)
{
    return std::abs(t - std::round(t)) <= kBeatSnap;
}

// Pitch-class set of a span: its tones, or the first maxTones intervals of
// its chord type on its root.
uint16_t spanTones(const ChordSpan& span, int32_t maxTones)
{
    // A span whose tones are set keeps them as they are. An out-of-range chord type with no tones
    // gives the empty set, so closestPitch finds nothing in it and the caller falls back to the
    // scale alone.
    if (span.tones != 0 || span.chordType >= theory::kChordTypeCount)
        return span.tones;
    const theory::ChordTypeInfo& info = theory::kChordTypes[span.chordType];
    // For example, a chord type with five intervals and maxTones 4 uses its first four intervals;
    // a negative maxTones gives no tones.
    const int32_t count = std::clamp(maxTones, 0, info.count);
    uint16_t mask = 0;
    for (int32_t i = 0; i < count; ++i)
        mask |= static_cast<uint16_t>(1u << pitchClass(span.root + info.intervals[i]));
    return mask;
}

bool spanContains(const ChordSpan& span, double t)
{
    // Both ends are shifted back by kBeatEpsilon, so a note starting a hair before a chord change
    // already belongs to the new chord and not to the old one.
    return span.start - kBeatEpsilon <= t && t < span.end - kBeatEpsilon;
}

// Finds the first span that contains a time. Spans in time order that end no
// later than the next one starts (as chordSpans makes them) can hold a time
// in one span at most, the last that starts at or before it: found by binary
// search. Any other list is searched in order.
class SpanFinder {
public:
    explicit SpanFinder(const std::vector<ChordSpan>& spans)
        : spans_(spans)
    {
        // The order check requires each span to start no earlier than the one before it, and that
        // one to end by then. A single overlap or swap makes every lookup use the linear scan.
        ordered_ = true;
        for (size_t i = 0; i + 1 < spans.size() && ordered_; ++i)
            ordered_ = spans[i].start <= spans[i + 1].start && spans[i].end <= spans[i + 1].start;
    }

    const ChordSpan* find(double t) const
    {
        if (ordered_) {
            // upper_bound finds the first span that starts after t, less the epsilon; the span
            // before it is the only candidate. That span must still contain t, because t may fall
            // in a gap after the span's end.
            const auto it = std::upper_bound(spans_.begin(), spans_.end(), t,
                                             [](double v, const ChordSpan& s) { return v < s.start - kBeatEpsilon; });
            if (it == spans_.begin())
                return nullptr;
            const ChordSpan& s = *(it - 1);
            return spanContains(s, t) ? &s : nullptr;
        }
        for (const ChordSpan& s : spans_)
            if (spanContains(s, t))
                return &s;
        return nullptr;
    }

private:
    // Only a reference is held, so the span list must outlive the finder, as it does inside
    // retuneNotesToShapes.
    const std::vector<ChordSpan>& spans_;
    bool ordered_ = true;
};

struct LeapLimits {
    int32_t prev = -1; // -1: none
    int32_t next = -1; // -1: none
    int32_t maxLeap = 0;

    bool allows(int32_t p) const
    {
        // A candidate pitch must lie within maxLeap semitones of each neighbour that is set.
        return (prev < 0 || std::abs(p - prev) <= maxLeap) && (next < 0 || std::abs(p - next) <= maxLeap);
    }
};

// The pitch lo..hi in `mask` within the leap limits closest to target; an
// exact tie (within 1e-9) replaces the best so far on one draw below 0.5.
// -1 when no pitch qualifies.
int32_t closestPitch(int32_t lo, int32_t hi, uint16_t mask, const LeapLimits& limits, double target, Rng& rng)
{
    int32_t best = -1;
    double bestDistance = 0.0;
    for (int32_t p = lo; p <= hi; ++p) {
        if (((mask >> pitchClass(p)) & 1u) == 0 || !limits.allows(p))
            continue;
        const double distance = std::abs(static_cast<double>(p) - target);
        if (best < 0) {
            best = p;
            bestDistance = distance;
        } else if (std::abs(distance - bestDistance) <= kBeatEpsilon) {
            if (rng.uniform() < 0.5) {
                best = p;
                bestDistance = distance;
            }
        } else if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

// Place of a note in its letter's section: letter and section position.
struct NotePlace {
    int32_t letter = kLetterA;
    double x = 0.0; // 0..1 through the section
};

NotePlace placeOf(double t, const std::vector<FormBar>& form, int64_t bars, double barBeats)
{
    const double barPos = std::floor(t / barBeats);
    // Times before the clip count as bar 0 and times past its end as the last bar. With a form, a
    // bar past the form's end uses the form's last entry.
    const int64_t b = barPos < 0.0                               ? 0
                      : barPos >= static_cast<double>(bars - 1) ? bars - 1
                                                                : static_cast<int64_t>(barPos);
    int32_t letter = kLetterA;
    double barInSection = static_cast<double>(b);
    double sectionLength = static_cast<double>(bars);
    if (!form.empty()) {
        const FormBar& fb = form[static_cast<size_t>(std::min<int64_t>(b, static_cast<int64_t>(form.size()) - 1))];
        letter = fb.letter;
        barInSection = fb.barInSection;
        sectionLength = fb.sectionLength;
    }
    NotePlace place;
    place.letter = std::clamp(letter, kLetterA, kLetterC);
    // x counts the beats into the section: the bar's place in the section plus t's offset in its
    // bar. Example: the third bar (barInSection 2) of a 4-bar section in 4/4, one beat in, gives
    // (8 + 1) / 16 = 0.5625. Without a form, an 8-bar clip at t = 10 gives (8 + 2) / 32 = 0.3125.
    const double x = (barInSection * barBeats + std::fmod(t, barBeats)) / (std::max(sectionLength, 1.0) * barBeats);
    place.x = std::clamp(x, 0.0, 1.0);
    return place;
}

} // namespace

RetuneContext::RetuneContext() = default;

std::vector<ChordSpan> chordSpans(const Clip& chords)
{
    const ClipData& d = chords.data();
    std::vector<ChordSpan> spans;
    for (const NoteEvent& n : d.notes) {
        // A note that begins more than kBeatEpsilon after the current span's start opens a new
        // span and ends the previous one there. Example: C E G at 0 and F A C at 4 in an 8-beat
        // clip give [0,4) with {0,4,7} and [4,8) with {0,5,9}. Root and chord type stay 0.
        if (spans.empty() || n.start > spans.back().start + kBeatEpsilon) {
            if (!spans.empty())
                spans.back().end = n.start;
            ChordSpan s;
            s.start = n.start;
            s.end = d.length;
            spans.push_back(s);
        }
        spans.back().tones |= static_cast<uint16_t>(1u << pitchClass(n.pitch));
    }
    return spans;
}

Clip retuneNotesToShapes(const Clip& melody, const std::vector<FormBar>& bars, const std::vector<ChordSpan>& spans,
                         const RetuneContext& context, Rng& rng)
{
    const ClipData& d = melody.data();
    // Written so that a NaN strength changes nothing.
    if (!(context.strength > kBeatEpsilon) || d.locked || d.notes.empty())
        return melody;
    const double s = std::min(context.strength, 1.0);

    const auto [lowIt, highIt] = std::minmax_element(
        d.notes.begin(), d.notes.end(), [](const NoteEvent& a, const NoteEvent& b) { return a.pitch < b.pitch; });
    const int32_t lo = lowIt->pitch;
    const int32_t hi = highIt->pitch;
    // A melody on a single pitch has no range to shape into, so it is returned as it is. lo and hi
    // bound every candidate, so the retune never leaves the melody's range.
    if (hi <= lo)
        return melody;

    const double barBeats =
        std::isfinite(context.beatsPerBar) && context.beatsPerBar > 0.0 ? context.beatsPerBar : 4.0;
    // The clip's length in whole bars, at least 1 and capped at the int32 range, is the section
    // length that placeOf uses when there is no form.
    const double wholeBars = std::round(d.length / barBeats);
    const int64_t clipBars =
        wholeBars >= static_cast<double>(std::numeric_limits<int32_t>::max())
            ? std::numeric_limits<int32_t>::max()
            : std::max<int64_t>(static_cast<int64_t>(wholeBars), 1);
    const theory::ScaleId scale =
        context.scale < theory::kScaleCount ? context.scale : static_cast<theory::ScaleId>(theory::kScaleIonian);
    const uint16_t scaleSet = theory::scaleMask(context.keyRoot, scale);
    const SpanFinder finder(spans);

    std::vector<NoteEvent> notes = d.notes;
    const size_t count = notes.size();
    bool changed = false;
    int32_t prev = -1;       // final pitch of the last note before the current onset
    int32_t lastPitch = -1;  // final pitch of the last note walked
    double onset = 0.0;
    size_t nextOnset = 0;    // first note starting more than 1e-9 after the current note
    for (size_t i = 0; i < count; ++i) {
        NoteEvent& n = notes[i];
        const double t = n.start;
        // A new onset starts when a note begins more than kBeatEpsilon after the onset's first
        // note. All notes of one onset measure their leap from the same pitch: the final pitch of
        // the last note of the previous onset.
        if (i == 0 || t > onset + kBeatEpsilon) {
            prev = lastPitch;
            onset = t;
        }
        const int32_t original = n.pitch;
        // This is set before the checks below, so a locked note, or a note of a disabled letter,
        // still counts as the previous pitch with its unchanged pitch.
        lastPitch = original;
        if (n.locked)
            continue;
        const NotePlace place = placeOf(t, bars, clipBars, barBeats);
        const auto letter = static_cast<size_t>(place.letter);
        if (!context.enabled[letter])
            continue;
        const double v = context.shapes[letter].valueAt(place.x);
        // The target moves from the original pitch toward the shape's pitch by the strength.
        // Example: lo 60, hi 72 and shape value 0.5 give 66, so an original 62 at strength 0.5
        // aims at 64.
        const double target = original + s * ((lo + v * (hi - lo)) - original);

        // nextOnset never moves back, so the search for the next onset stays linear over the whole
        // walk. It reads the original notes, and the locked pitches among them never change.
        nextOnset = std::max(nextOnset, i + 1);
        while (nextOnset < count && !(d.notes[nextOnset].start > t + kBeatEpsilon))
            ++nextOnset;
        LeapLimits limits;
        limits.prev = prev;
        limits.maxLeap = context.maxLeap;
        // Only a locked next note limits the leap, because an unlocked one may still move.
        if (nextOnset < count && d.notes[nextOnset].locked)
            limits.next = d.notes[nextOnset].pitch;

        int32_t pitch = -1;
        // On a whole beat inside a chord, the candidates are the scale tones that are also chord
        // tones. If none fits the limits, or the note is off the beat or outside every span, any
        // scale tone may be chosen.
        if (onWholeBeat(t))
            if (const ChordSpan* span = finder.find(t))
                pitch = closestPitch(lo, hi, scaleSet & spanTones(*span, context.maxChordTones), limits, target, rng);
        if (pitch < 0)
            pitch = closestPitch(lo, hi, scaleSet, limits, target, rng);
        // When no pitch meets the leap limits, the note keeps its pitch.
        if (pitch >= 0 && pitch != original) {
            n.pitch = pitch;
            changed = true;
        }
        lastPitch = n.pitch;
    }
    if (!changed)
        return melody;
    return replaceNotes(melody, std::move(notes));
}

Clip retuneMelodyToShapes(const Clip& melody, std::string_view formText, const std::array<bool, 3>& letterFlags,
                          const builder::LayerParams* params, const SongSettings& settings, const Clip& chords,
                          int32_t bars)
{
    // Without parameters or notes, nothing is done and no Rng is made.
    if (params == nullptr || melody->notes.empty())
        return melody;
    RetuneContext context;
    context.keyRoot = settings.key;
    context.scale = settings.scale;
    context.strength = 1.0;
    // This is the bar length in quarter-note beats: 3/4 gives 3, 6/8 gives 3, and 2/16 gives 0.5,
    // which is raised to 1.
    context.beatsPerBar =
        settings.denominator > 0 ? std::max(settings.numerator * 4.0 / settings.denominator, 1.0) : 4.0;
    bool anyEnabled = false;
    for (size_t i = 0; i < 3; ++i) {
        const std::optional<LetterShape>& shape = params->melody.letterShape[i];
        if (shape)
            context.shapes[i] = *shape;
        // A letter takes part only when its flag is set and the melody parameters define a shape
        // for it.
        context.enabled[i] = letterFlags[i] && shape.has_value();
        anyEnabled = anyEnabled || context.enabled[i];
    }
    if (!anyEnabled)
        return melody;

    std::vector<FormBar> form;
    // Text that does not parse leaves the form empty, and the whole clip is then one section of
    // letter A.
    if (const std::optional<FormLetters> letters = parseFormLetters(formText))
        form = planFormBars(*letters, kFormBarsRange.clamp(bars));
    // The seed depends only on the bar count and a fixed tag, so the same inputs break ties the
    // same way every time.
    Rng rng(static_cast<uint64_t>(static_cast<int64_t>(bars)) + kTagLetter);
    return retuneNotesToShapes(melody, form, chordSpans(chords), context, rng);
}

Clip retuneMelodyResultToShapes(const Clip& melody, const MelodyResult& result,
                                const std::array<bool, 3>& letterFlags, const builder::LayerParams* params,
                                const SongSettings& settings, const Clip& chords, int32_t bars)
{
    return retuneMelodyToShapes(melody, result.formText, letterFlags, params, settings, chords, bars);
}

} // namespace qv::gen
