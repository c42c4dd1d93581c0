#include "generators/MelodyGenerator.h"

#include "generators/Critic.h"
#include "generators/FastRounding.h"
#include "generators/Flavour.h"
#include "generators/LayerGenHelpers.h"
#include "generators/MelodyContext.h"
#include "generators/MelodyFinish.h"
#include "generators/MelodyForm.h"
#include "generators/MelodyRhythm.h"
#include "generators/MelodyStyles.h"
#include "plugin/LayerId.h"
#include "plugin/MusicalTime.h"
#include "plugin/ParamRange.h"
#include "theory/Scales.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace qv::gen {

namespace {

using detail::Cell;
using detail::MelChordSpan;
using detail::MelCtx;
using detail::MelNote;

constexpr std::array<MelodyStyle, kFlavourCount> kFlavourStyles{
    MelodyStyle::PopVocal,       MelodyStyle::BigRoomHook, MelodyStyle::TranceLead, MelodyStyle::TranceLead,
    MelodyStyle::TechnoMotif,    MelodyStyle::HouseStab,   MelodyStyle::FutureBassLead, MelodyStyle::TrapMelody,
    MelodyStyle::AfroPluck,      MelodyStyle::PopVocal,    MelodyStyle::HouseStab,  MelodyStyle::FutureBassLead,
};

// By section code: Intro, Groove, Build, Drop, Break, Verse, Pre-Chorus,
// Chorus, Bridge, Outro.
constexpr std::array<double, kNumSections> kSectionHeights{0.15, 0.35, 0.6, 0.85, 0.3, 0.2, 0.5, 0.8, 0.4, 0.2};
constexpr uint8_t kGrooveSection = 1;

// The contour curves are shape presets: Arch, ReverseArch, Ascending (Up),
// Descending (Down), Wave, Plateau (Flat).
constexpr std::array<ShapePreset, 6> kContourShapes{
    ShapePreset::Arch, ShapePreset::ReverseArch, ShapePreset::Up,
    ShapePreset::Down, ShapePreset::Wave,        ShapePreset::Flat,
};

// Every letter's motif generator mixes the base seed with its motif seed and
// a constant of its own.
constexpr uint64_t kMotifSeedMultiplier = 0xA24BAED4963EE407ULL;
constexpr std::array<uint64_t, 3> kLetterSalt{0xD6E8FEB86659FD93ULL, 0xADD1FD70CCB3FB26ULL, 0x84BAFC29330DF8B9ULL};

constexpr int32_t kMinPoolPitches = 5;
constexpr int32_t kMinWindow = 7; // semitones
constexpr int32_t kAutoMaxLeap = 4;

// Velocity shifts by position and pinned flags.
constexpr int32_t kBarLineLift = 6;
constexpr int32_t kStrongLift = 3;
constexpr int32_t kWeakDip = -3;
constexpr int32_t kAccentLift = 8;
constexpr int32_t kGhostDip = 25;
constexpr int32_t kDoubleDip = 8;
// A doubled step: two quick notes, the first ending a 128th before the second.
constexpr double kDoubleMinLength = 0.124999999;
constexpr double kDoubleSplit = 0.125;
constexpr double kDoubleGap = 1.0 / 128.0;
constexpr double kDoubleMinTail = 1.0 / 64.0;

double lerp(double a, double c, double t)
{
    return a + t * (c - a);
}

bool bitAt(uint16_t mask, int64_t q)
{
    return ((mask >> q) & 1u) != 0;
}

// The transform of a later bar of a stated letter: the letter's own setting
// when it is a transform code, else by the bar's role.
uint8_t barTransform(int32_t letterTransform, uint8_t role)
{
    int32_t t = static_cast<int32_t>(LetterTransform::Repeat);
    if (letterTransform >= 0 && letterTransform <= static_cast<int32_t>(LetterTransform::Diminish))
        t = letterTransform;
    else if (role == kRoleDevelop)
        t = static_cast<int32_t>(LetterTransform::Sequence);
    else if (role == kRoleVaried)
        t = static_cast<int32_t>(LetterTransform::Vary);
    return static_cast<uint8_t>(std::max(t, static_cast<int32_t>(LetterTransform::Repeat)));
}

// Whether transformMotif gives the motif as it is for a transform code
// (drawing nothing).
bool motifKept(uint8_t transform)
{
    // A mask test: the transform changes from bar to bar and a switch mispredicts.
    constexpr uint32_t kChanging = (1u << uint32_t(LetterTransform::Sequence)) | (1u << uint32_t(LetterTransform::Invert))
                                   | (1u << uint32_t(LetterTransform::Retrograde))
                                   | (1u << uint32_t(LetterTransform::Vary));
    return transform >= 32 || ((kChanging >> transform) & 1u) == 0;
}

// The hook window in MIDI pitches (written to the result) and in pool
// indices (written to the context).
void placeHookWindow(MelCtx& ctx, MelodyResult& result, const SongSettings& s, int32_t low, int32_t high,
                     std::optional<double> leapProb)
{
    const auto n = static_cast<int32_t>(ctx.pitches.size());
    const int64_t span = std::max(high - low, kMinWindow);
    int64_t w = 0;
    if (!leapProb) {
        const int64_t r = lroundFast(ctx.budget.rangeSemitones);
        w = std::min<int64_t>(span, std::max<int64_t>(kMinWindow, std::min<int64_t>(r, ctx.style->rangeSemitones)));
    } else {
        w = std::min<int64_t>(span, std::max<int64_t>(kMinWindow, lroundFast(lerp(kMinWindow, span, *leapProb))));
    }
    const int64_t offset =
        lroundFast(static_cast<double>(std::max<int64_t>(0, high - w - low)) * sectionHeight(s.section));
    result.windowLow = static_cast<int32_t>(low + offset);
    result.windowHigh = static_cast<int32_t>(std::min<int64_t>(low + offset + w, high));

    const auto first = std::lower_bound(ctx.pitches.begin(), ctx.pitches.end(), result.windowLow);
    const auto past = std::upper_bound(ctx.pitches.begin(), ctx.pitches.end(), result.windowHigh);
    int32_t wl = static_cast<int32_t>(first - ctx.pitches.begin());
    int32_t wh = static_cast<int32_t>(past - ctx.pitches.begin()) - 1;
    wh = std::min(n - 1, std::max({0, wh, wl + 2}));
    ctx.windowLow = std::min(wl, wh);
    ctx.windowHigh = wh;
}

// The planned notes as clip notes: pitches from the pool, velocities from the
// base velocity, the position, the pinned flags and the jitter drawn from
// main; doubled steps as two quick notes.
void writeNotes(const MelCtx& ctx, const std::vector<MelNote>& notes, const MelodyGenParams& params, double energy,
                double beatsPerBar, Rng& main, ClipData& data, std::vector<size_t>& tensionNotes)
{
    const int64_t base = int64_t(params.velocity) + lroundFast(energyVelocityShift(energy));
    const int64_t jitter = params.velocityJitter;
    const int32_t channel = kChannelRange.clamp(params.channel);
    data.notes.reserve(notes.size() + 8);
    for (const MelNote& m : notes) {
        int64_t v = base;
        if (jitter > 0)
            v += int64_t(main.below(static_cast<uint32_t>(2 * jitter + 1))) - jitter;
        // Selects without branches: the flags change from note to note.
        const int64_t placeLift = m.strong != 0 ? kStrongLift : kWeakDip;
        v += fmodFast(m.start, beatsPerBar) < kBeatEpsilon ? kBarLineLift : placeLift;
        v += int64_t(m.accent != 0) * kAccentLift;
        v -= int64_t(m.ghost != 0) * kGhostDip;
        const auto velocity = static_cast<int32_t>(std::clamp<int64_t>(v, 1, 127));

        if (m.tension != 0)
            tensionNotes.push_back(data.notes.size());
        NoteEvent& note = data.notes.emplace_back();
        note.pitch = ctx.pitches[static_cast<size_t>(m.poolIndex)];
        note.velocity = velocity;
        note.channel = channel;
        note.generated = true;
        note.start = m.start;
        if (m.doubled != 0 && m.length >= kDoubleMinLength) {
            const double h = std::min(m.length * 0.5, kDoubleSplit);
            note.length = h - kDoubleGap;
            NoteEvent second = note;
            second.start = m.start + h;
            second.length = std::max(m.length - h, kDoubleMinTail);
            second.velocity = std::clamp(velocity - kDoubleDip, 1, 127);
            data.notes.push_back(second);
        } else {
            note.length = m.length;
        }
    }
}

} // namespace

MelodyStyle melodyStyleForFlavour(uint8_t flavour)
{
    return flavour < kFlavourStyles.size() ? kFlavourStyles[flavour] : MelodyStyle::PopVocal;
}

double sectionHeight(uint8_t section)
{
    return kSectionHeights[section < kSectionHeights.size() ? section : kGrooveSection];
}

namespace detail {

std::vector<MelChordSpan> chordTimeline(const SongSettings& s, const LayerLoop& loop)
{
    const int32_t key = pitchClass(s.key);
    std::vector<MelChordSpan> spans;
    spans.reserve(static_cast<size_t>(loop.repetitions) * s.progression.size());
    forEachChordOccurrence(loop, s.progression, [&](const ChordOccurrence& o) {
        const theory::ChordSpec c = progressionChordSpec(key, s.progression[static_cast<size_t>(o.chord)]);
        MelChordSpan span;
        span.start = o.start;
        span.end = o.end;
        span.rootPc = c.root;
        span.chordType = c.type;
        spans.push_back(span);
    });
    return spans;
}

double contourValue(uint8_t contour, double x)
{
    const ShapePreset shape = contour < kContourShapes.size() ? kContourShapes[contour] : ShapePreset::Flat;
    return presetShapeValue(static_cast<uint8_t>(shape), x);
}

uint16_t cadenceMask(int32_t key, uint8_t scale)
{
    const theory::ScaleInfo& info = theory::kScales[scale < theory::kScaleCount ? scale : 0];
    if (info.count >= 5)
        return static_cast<uint16_t>((1u << pitchClass(key + info.intervals[1])) |
                                     (1u << pitchClass(key + info.intervals[4])));
    return static_cast<uint16_t>(1u << pitchClass(key + 7));
}

std::optional<double> setLeaps(MelCtx& ctx, const MelodyStylePreset& style, double leapProb)
{
    if (leapProb < 0.0) {
        ctx.leapProb = -1.0;
        ctx.maxLeap = kAutoMaxLeap;
        ctx.stepWeight = style.stepWeight;
        ctx.leapWeight = lerp(style.leapWeight, ctx.budget.leapProbability, 0.5);
        return std::nullopt;
    }
    const double p = clampUnit(leapProb);
    ctx.leapProb = p;
    ctx.maxLeap = static_cast<int32_t>(lroundFast(6.0 * p)) + 1;
    ctx.stepWeight = lerp(0.9, 0.25, p);
    ctx.leapWeight = lerp(0.05, 1.0, p);
    return p;
}

double motifWeight(uint8_t transform)
{
    switch (static_cast<LetterTransform>(transform)) {
    case LetterTransform::Vary:
        return 1.0;
    case LetterTransform::Invert:
    case LetterTransform::Retrograde:
    case LetterTransform::Augment:
    case LetterTransform::Diminish:
        return 1.2;
    default:
        return 1.4;
    }
}

void transformMotif(std::span<const int32_t> motif, uint8_t transform, int32_t shift, Rng& g,
                    std::vector<int32_t>& out)
{
    out.assign(motif.begin(), motif.end());
    const size_t m = out.size();
    if (m == 0)
        return;
    switch (static_cast<LetterTransform>(transform)) {
    case LetterTransform::Sequence:
        for (int32_t& x : out)
            x += shift;
        break;
    case LetterTransform::Invert:
        // Mirrored around the first note; the shift moves only sequences.
        for (size_t c = 0; c < m; ++c)
            out[c] = 2 * motif[0] - motif[c];
        break;
    case LetterTransform::Retrograde:
        std::reverse(out.begin(), out.end());
        break;
    case LetterTransform::Vary: {
        const auto step = [&g]() { return g.uniform() < 0.5 ? 1 : -1; };
        if (m > 2) {
            const uint32_t changes = 1 + g.below(2);
            size_t c = 1 + g.below(static_cast<uint32_t>(m - 1));
            for (uint32_t k = 0; k < changes; ++k) {
                out[c] += step();
                c = (c % (m - 1)) + 1;
            }
        } else if (m == 2) {
            const size_t c = 1 + g.below(1);
            out[c] += step();
        } else {
            out[0] += step();
        }
        break;
    }
    default:
        break;
    }
}

std::vector<int32_t> transformMotif(std::span<const int32_t> motif, uint8_t transform, int32_t shift, Rng& g)
{
    std::vector<int32_t> out;
    transformMotif(motif, transform, shift, g, out);
    return out;
}

} // namespace detail

namespace {

bool sameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool sameProgression(const std::vector<ProgressionChord>& a, const std::vector<ProgressionChord>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ProgressionChord& x, const ProgressionChord& y) {
        return x.root == y.root && x.type == y.type && x.inversion == y.inversion && x.bass == y.bass
               && sameBits(x.startBar, y.startBar) && sameBits(x.lengthBars, y.lengthBars);
    });
}

// What every take of a search works out alike, kept per thread for the
// inputs it is made from (the takes differ only in their Melody counter):
// the loop, for the metre, bar count and progression; then for the key,
// scale, range and harmony parameters too, the key's pitch pool, the chord
// timeline with its harmony (the spans' avoid and allowed sets, the pool
// widened by chord scales, the follow mode, bias, key root, scale and tonic
// triad), the cadence degrees and whether the spans are disjoint.
class TakeSetupMemo {
public:
    // The loop of the (sanitised) settings over this many bars, as layerLoop gives it.
    const LayerLoop& loopFor(const SongSettings& s, int32_t bars)
    {
        if (!(loopValid_ && numerator_ == s.numerator && denominator_ == s.denominator && bars_ == bars
              && sameProgression(progression_, s.progression))) [[unlikely]]
            makeLoop(s, bars);
        return loop_;
    }

    // Fills the context's chords, pitches, harmony and cadence degrees for the
    // settings and loop last given to loopFor; false with fewer than
    // kMinPoolPitches pitches of the key within low..high, or without chords.
    bool apply(const SongSettings& s, const MelodyHarmony& harmony, int32_t low, int32_t high, detail::MelCtx& ctx)
    {
        if (!(harmonyValid_ && key_ == s.key && scale_ == s.scale && low_ == low && high_ == high
              && harmony_.follow == harmony.follow && sameBits(harmony_.chordBias, harmony.chordBias)
              && harmony_.toneSet == harmony.toneSet)) [[unlikely]]
            makeHarmony(s, harmony, low, high);
        if (made_.chords.empty())
            return false;
        ctx.chords = made_.chords;
        ctx.pitches = made_.pitches;
        ctx.follow = made_.follow;
        ctx.chordBias = made_.chordBias;
        ctx.keyRoot = made_.keyRoot;
        ctx.scale = made_.scale;
        ctx.tonicMask = made_.tonicMask;
        ctx.cadenceMask = cadenceMask_;
        ctx.spansDisjoint = made_.spansDisjoint;
        ctx.spanCursor = 0;
        return true;
    }

private:
    // The misses are rare (a search's takes share their inputs) and kept out
    // of line, away from the code every take runs.
    [[gnu::noinline, gnu::cold]] void makeLoop(const SongSettings& s, int32_t bars)
    {
        loopValid_ = false;
        harmonyValid_ = false;
        loop_ = layerLoop(s, bars);
        numerator_ = s.numerator;
        denominator_ = s.denominator;
        bars_ = bars;
        progression_ = s.progression;
        loopValid_ = true;
    }

    [[gnu::noinline, gnu::cold]] void makeHarmony(const SongSettings& s, const MelodyHarmony& harmony, int32_t low,
                                                 int32_t high)
    {
        harmonyValid_ = false;
        made_ = detail::MelCtx{};
        // The key's pitches low..high.
        const uint16_t keySet = theory::scaleMask(s.key, static_cast<theory::ScaleId>(s.scale));
        for (int32_t p = low, pc = pitchClass(low); p <= high; ++p, pc = pc == 11 ? 0 : pc + 1)
            if (((keySet >> pc) & 1u) != 0)
                made_.pitches.push_back(p);
        if (made_.pitches.size() >= static_cast<size_t>(kMinPoolPitches))
            made_.chords = detail::chordTimeline(s, loop_);
        if (!made_.chords.empty()) {
            made_.setupHarmony(s, harmony, low, high);
            made_.indexChords();
        }
        cadenceMask_ = detail::cadenceMask(s.key, s.scale);
        key_ = s.key;
        scale_ = s.scale;
        harmony_ = harmony;
        low_ = low;
        high_ = high;
        harmonyValid_ = true;
    }

    bool loopValid_ = false;
    int32_t numerator_ = 0;
    int32_t denominator_ = 0;
    int32_t bars_ = 0;
    std::vector<ProgressionChord> progression_;
    LayerLoop loop_;

    bool harmonyValid_ = false;
    int32_t key_ = 0;
    uint8_t scale_ = 0;
    MelodyHarmony harmony_;
    int32_t low_ = 0;
    int32_t high_ = 0;
    detail::MelCtx made_; // its pitches, chords (empty: no notes), harmony fields and spansDisjoint
    uint16_t cadenceMask_ = 0;
};

TakeSetupMemo& takeSetupMemo()
{
    thread_local TakeSetupMemo memo;
    return memo;
}

// The contour value and the strong-beat flag of the places notes start at,
// for a clip length and metre, kept per thread: the takes of a search put
// their notes on the same few grid places. A place is found by its time's
// sixteenth and known by its exact bits; the values are the ones
// contourValue and isStrongBeat give.
class NotePlaceMemo {
public:
    struct Place {
        uint64_t bits = 0;  // the start time's bits
        uint32_t stamp = 0; // valid while equal to the memo's stamp
        uint8_t known = 0;  // bit c: value[c] is set
        bool strong = false;
        std::array<double, kContourShapes.size()> value{};
    };

    // Makes the places of an earlier clip length or metre unknown.
    void use(double clipLength, TimeSignature meter)
    {
        if (stamp_ != 0 && sameBits(clipLength, clipLength_) && meter == meter_)
            return;
        restamp(clipLength, meter);
    }

    // The place of a note starting at t, its strong-beat flag known.
    Place& at(double t)
    {
        const auto bits = std::bit_cast<uint64_t>(t);
        const double sixteenths = t * 16.0;
        Place& p = std::abs(sixteenths) < double(kPlaces)
                       ? places_[static_cast<size_t>(static_cast<int64_t>(sixteenths)) & (kPlaces - 1)]
                       : spare_;
        if (p.stamp != stamp_ || p.bits != bits) {
            p.bits = bits;
            p.stamp = stamp_;
            p.known = 0;
            p.strong = isStrongBeat(t, meter_);
        }
        return p;
    }

    // The contour value at the place p of time t (contour codes past the
    // table read as Plateau, as contourValue reads them).
    double contourAt(Place& p, double t, uint8_t contour) const
    {
        const size_t c = std::min<size_t>(contour, p.value.size() - 1);
        if ((p.known & (1u << c)) == 0) {
            p.value[c] = detail::contourValue(static_cast<uint8_t>(c), std::clamp(t / clipLength_, 0.0, 1.0));
            p.known = static_cast<uint8_t>(p.known | (1u << c));
        }
        return p.value[c];
    }

private:
    [[gnu::noinline, gnu::cold]] void restamp(double clipLength, TimeSignature meter)
    {
        clipLength_ = clipLength;
        meter_ = meter;
        if (++stamp_ == 0) {
            for (Place& p : places_)
                p.stamp = 0;
            stamp_ = 1;
        }
    }

    static constexpr size_t kPlaces = 1024;
    std::array<Place, kPlaces> places_{};
    Place spare_; // places past the table
    uint32_t stamp_ = 0;
    double clipLength_ = 0.0;
    TimeSignature meter_;
};

NotePlaceMemo& notePlaceMemo()
{
    thread_local NotePlaceMemo memo;
    return memo;
}

// The form's letters as text and its bars, with the endings.
struct FormPlan {
    std::string text;
    std::vector<FormBar> bars;
};

// The form plans of the few forms met last, kept per thread for the preset,
// typed text, bar count and ending they were made for: the takes of a search
// draw their forms from a handful.
class FormMemo {
public:
    const FormPlan& planFor(uint8_t preset, const std::string& typed, int32_t bars, const MelodyEnding& ending)
    {
#pragma GCC unroll 1
        for (Slot& slot : slots_)
            if (slot.valid && slot.preset == preset && slot.bars == bars && slot.every == ending.every
                && slot.length == ending.length && slot.typed == typed)
                return slot.plan;
        return fill(preset, typed, bars, ending);
    }

private:
    [[gnu::noinline, gnu::cold]] const FormPlan& fill(uint8_t preset, const std::string& typed, int32_t bars,
                                                      const MelodyEnding& ending)
    {
        Slot& slot = slots_[next_];
        next_ = (next_ + 1) % slots_.size();
        const FormLetters letters = formLettersFor(preset, typed);
        slot.plan.text = formLettersToText(letters);
        slot.plan.bars = applyFormEndings(planFormBars(letters, bars), ending);
        slot.preset = preset;
        slot.typed = typed;
        slot.bars = bars;
        slot.every = ending.every;
        slot.length = ending.length;
        slot.valid = true;
        return slot.plan;
    }

    struct Slot {
        bool valid = false;
        uint8_t preset = 0;
        std::string typed;
        int32_t bars = 0;
        int32_t every = 0;
        int32_t length = 0;
        FormPlan plan;
    };
    std::array<Slot, 8> slots_{};
    size_t next_ = 0;
};

FormMemo& formMemo()
{
    thread_local FormMemo memo;
    return memo;
}

} // namespace

MelodyResult generateMelody(const SongSettings& settings, const MelodyGenParams& params)
{
    return detail::generateSanitizedMelody(sanitizeSongSettings(settings), params);
}

MelodyResult detail::generateSanitizedMelody(const SongSettings& s, const MelodyGenParams& params)
{
    MelodyResult result;
    const uint32_t counter = s.variation[static_cast<size_t>(layerIndex(LayerId::Melody))];
    const auto melodyLayer = static_cast<uint8_t>(LayerId::Melody);

    // Style, form and contour.
    const MelodyStyle style =
        params.style ? *params.style : melodyStyleForFlavour(drawFlavour(s.seed, counter, melodyLayer));
    const MelodyStylePreset& preset = melodyStylePreset(style);
    result.style = static_cast<uint8_t>(style);
    result.form = params.form ? static_cast<uint8_t>(*params.form) : preset.form;
    result.contour = params.contour ? static_cast<uint8_t>(*params.contour) : preset.contour;

    // The loop: bars (at most the longest melody), the bar length and the
    // progression laid over it.
    const int32_t bars = MelodyGenRanges::bars.clamp(params.bars);
    const TimeSignature meter{s.numerator, s.denominator};
    const double b = beatsPerBar(meter);
    const double clipLength = bars * b;
    ClipData data;
    data.length = clipLength;
    const auto withoutNotes = [&result, &data]() {
        result.clip = makeClip(std::move(data));
        return std::move(result);
    };
    TakeSetupMemo& setup = takeSetupMemo();
    const LayerLoop& loop = setup.loopFor(s, bars);
    if (!loop.hasChords() || !(b > 0.0))
        return withoutNotes();

    // Range and pitch pool.
    int32_t low = params.rangeLow;
    int32_t high = params.rangeHigh;
    if (low < 0 || high < 0) {
        const int32_t o = MelodyGenRanges::leadOctave.clamp(params.leadOctave);
        low = 67 + 12 * o;
        high = 96 + 12 * o;
    }
    low = kNoteRange.clamp(low);
    high = kNoteRange.clamp(high);
    if (low > high)
        std::swap(low, high);
    result.rangeLow = low;
    result.rangeHigh = high;

    // Context: fresh for every run, its lists kept per thread so that the
    // many takes of a search allocate them once.
    thread_local MelCtx held;
    MelCtx& ctx = held;
    {
        std::vector<int32_t> pitches = std::move(ctx.pitches);
        std::vector<MelChordSpan> chords = std::move(ctx.chords);
        pitches.clear();
        chords.clear();
        ctx = MelCtx{};
        ctx.pitches = std::move(pitches);
        ctx.chords = std::move(chords);
    }
    Rng main = layerRng(s, LayerId::Melody);
    // The base seed: the first draw of a fresh copy of the layer's generator.
    const uint64_t base = Rng(main).next64();
    ctx.rng = &main;
    ctx.style = &preset;
    ctx.meter = meter;
    if (params.referenceClip && params.referenceClip->noteCount() > 0)
        ctx.referenceClip = &*params.referenceClip;
    ctx.budget = params.budget ? params.budget->sanitized()
                               : engine::energyProfile(0.2 + 0.6 * (1.0 - s.simplicity), 1.0);

    const std::optional<double> leapProb = detail::setLeaps(ctx, preset, params.leapProb);
    ctx.tension = s.tension;
    ctx.repeatLimit = 3;

    // Pitch pool, chord timeline, harmony and cadence degrees.
    if (!setup.apply(s, params.harmony, low, high, ctx))
        return withoutNotes();
    placeHookWindow(ctx, result, s, low, high, leapProb);
    const auto n = static_cast<int32_t>(ctx.pitches.size());
    const int32_t wl = ctx.windowLow;
    const int32_t wh = ctx.windowHigh;

    const detail::RhythmGrid grid = detail::rhythmGrid(ctx, params);

    // Form.
    const uint8_t formPreset = params.formPreset ? static_cast<uint8_t>(*params.formPreset) : result.form;
    const FormPlan& form = formMemo().planFor(formPreset, params.formText, bars, params.ending);
    result.formText = form.text;
    const std::vector<FormBar>& plan = form.bars;

    // One motif generator per letter.
    const auto letterRng = [&](size_t k) {
        const uint64_t seed = static_cast<uint32_t>(params.motifSeed[k]);
        return Rng(base ^ ((seed + 1) * kMotifSeedMultiplier) ^ kLetterSalt[k]);
    };
    std::array<Rng, 3> motifRng{letterRng(0), letterRng(1), letterRng(2)};

    // The bar loop. Its working lists are kept per thread, emptied here, so
    // that the many takes of a search allocate them once.
    struct Lists {
        detail::LetterRhythms rhythms;
        std::array<std::vector<int32_t>, 3> firstMotif;
        std::vector<Cell> cells;
        std::vector<int32_t> motif;
        std::vector<MelNote> notes;
    };
    thread_local Lists lists;
    detail::LetterRhythms& rhythms = lists.rhythms;
    for (detail::LetterRhythmState& r : rhythms) {
        r.stated = false;
        r.rhythm.clear();
        r.period = 0.0;
        r.phase = 0.0;
        r.firstBar.clear();
    }
    std::array<std::vector<int32_t>, 3>& firstMotif = lists.firstMotif;
    for (std::vector<int32_t>& m : firstMotif)
        m.clear();
    std::array<double, 3> meanShape{};
    detail::PickState pick;
    const detail::MelCtx::PickSetup pickSetup = ctx.pickSetup(); // the context stays as it is through the bars
    std::vector<Cell>& cells = lists.cells;
    cells.clear();
    std::vector<int32_t>& transformed = lists.motif;
    std::vector<MelNote>& notes = lists.notes;
    notes.clear();
    notes.reserve(static_cast<size_t>(bars) * 8);
    NotePlaceMemo& places = notePlaceMemo();
    places.use(clipLength, meter);
    for (int32_t i = 0; i < bars; ++i) {
        const FormBar& f = plan[static_cast<size_t>(i)];
        const int32_t letter = std::clamp(f.letter, kLetterA, kLetterC);
        const auto L = static_cast<size_t>(letter);
        Rng& g = motifRng[L];
        ctx.rng = &g;
        const bool stated = rhythms[L].stated;
        const uint8_t transform =
            stated ? barTransform(params.letterTransform[L], f.role) : static_cast<uint8_t>(LetterTransform::Repeat);
        detail::barRhythm(ctx, params, grid, base, rhythms, {i, letter, transform}, g, cells);

        // The bar's motif: the letter's first, or a transform of it.
        std::span<const int32_t> motif;
        double weight = 0.0;
        if (stated) {
            if (motifKept(transform)) {
                motif = firstMotif[L];
            } else {
                detail::transformMotif(firstMotif[L], transform, f.occurrence % 2 != 0 ? -1 : 1, g, transformed);
                motif = transformed;
            }
            weight = detail::motifWeight(transform);
        }
        // Without a motif the target is worked out from a stand-in and not
        // used: a select, where a branch would mispredict from bar to bar.
        static constexpr std::array<int32_t, 1> kNoMotif{0};
        const bool hasMotif = !motif.empty();
        if (!hasMotif)
            motif = kNoMotif;
        const size_t lastMotif = motif.size() - 1;
        const int32_t noMotifBits = hasMotif ? 0 : -1; // or-ed into the target: -1 without a motif
        const std::optional<LetterShape>& shape = params.letterShape[L];
        const PoolBarMasks* masks = grid.usePinned ? &poolMasksAt(params.poolRhythm, i) : nullptr;
        const double barStart = i * b;
        const double sectionStart = f.sectionStart * b;
        const double sectionLength = f.sectionLength * b;
        double shapeSum = 0.0;
        const Cell* const barCells = cells.data();
        const size_t cellCount = cells.size();
        for (size_t j = 0; j < cellCount; ++j) {
            const Cell& cell = barCells[j];
            const double t = barStart + cell.start;
            NotePlaceMemo::Place& place = places.at(t);
            const double c = shape ? shape->valueAt((t - sectionStart) / sectionLength)
                                   : places.contourAt(place, t, result.contour);
            shapeSum += c;
            const int64_t shift = shape ? lroundFast((wh - wl) * (c - meanShape[L])) : 0;
            const int64_t target = motif[std::min(j, lastMotif)] + shift;
            const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(target, 0, n - 1));
            const int32_t motifTarget = clamped | noMotifBits;
            const double contourTarget = wl + (wh - wl) * c;
            MelNote& note = notes.emplace_back();
            note.start = t;
            note.length = cell.length;
            const bool strong = place.strong;
            note.poolIndex = ctx.pickPitch(pickSetup, pick, t, cell.length, motifTarget, weight, contourTarget, strong);
            note.strong = strong ? 1 : 0;
            if (masks != nullptr) {
                const int64_t q = llroundFast(cell.start * 4.0);
                if (q >= 0 && q < 16) {
                    const bool ghost = bitAt(masks->ghosts, q);
                    note.ghost = ghost;
                    note.accent = bitAt(masks->accents, q) & !ghost;
                    note.doubled = bitAt(masks->doubles, q) & !ghost;
                    note.hold = bitAt(masks->holds, q);
                }
            }
        }
        if (!stated) {
            std::vector<int32_t>& first = firstMotif[L];
            first.resize(cellCount);
            const MelNote* const barNotes = notes.data() + (notes.size() - cellCount);
            for (size_t k = 0; k < cellCount; ++k)
                first[k] = barNotes[k].poolIndex;
            meanShape[L] = cells.empty() ? 0.5 : shapeSum / static_cast<double>(cells.size());
        }
    }

    // Finishing passes, then the clip.
    ctx.rng = &main;
    const detail::FinishSpec spec{bars, b, clipLength, grid.step, grid.usePinned, base};
    result.restTarget = detail::finishMelody(ctx, notes, params, spec, main);
    writeNotes(ctx, notes, params, s.energy, b, main, data, result.tensionNotes);
    result.clip = makeClip(std::move(data));
    result.restShare = restShare(result);
    return result;
}

} // namespace qv::gen
