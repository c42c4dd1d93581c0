#include "generators/MelodyGenerator.h"

#include "generators/Critic.h"
#include "generators/Flavour.h"
#include "generators/MelodyForm.h"
#include "generators/MelodyRhythm.h"
#include "generators/MelodyStyles.h"
#include "plugin/LayerId.h"
#include "plugin/MusicalTime.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace qv::gen {
namespace {

using namespace theory;
using qv::test::progressionChord;

// I vi IV V in C, one bar each.
SongSettings fourChords(uint64_t seed = 7)
{
    // The third argument of progressionChord is the start bar: the 6/8 case below places a chord
    // at bar 4, past a 4-bar clip. Roots are relative to the key.
    SongSettings s;
    s.seed = seed;
    s.progression = {progressionChord(0, kChordMajor, 0), progressionChord(9, kChordMinor, 1),
                     progressionChord(5, kChordMajor, 2), progressionChord(7, kChordMajor, 3)};
    return s;
}

MelodyGenParams barsOf(int32_t bars)
{
    // Every other parameter keeps its default.
    MelodyGenParams p;
    p.bars = bars;
    return p;
}

// The clip's notes that start before `end`.
std::vector<NoteEvent> notesBefore(const Clip& clip, double end)
{
    // The 1e-9 margin keeps a note starting at end, up to rounding, out of the result.
    std::vector<NoteEvent> out;
    for (const NoteEvent& n : clip->notes)
        if (n.start < end - 1e-9)
            out.push_back(n);
    return out;
}

// The longest run of equal consecutive pitches.
int32_t longestRun(const Clip& clip)
{
    // last starts at -1, which no MIDI pitch takes, so the first note always opens a run of 1.
    // Notes are compared in clip order.
    int32_t best = 0;
    int32_t run = 0;
    int32_t last = -1;
    for (const NoteEvent& n : clip->notes) {
        run = n.pitch == last ? run + 1 : 1;
        last = n.pitch;
        best = std::max(best, run);
    }
    return best;
}

// An empty result still carries the full clip length. It reports rest share 1 and rest target 0,
// and lists no tension notes.
void expectEmpty(const MelodyResult& r, double length)
{
    EXPECT_EQ(r.clip.noteCount(), 0u);
    EXPECT_DOUBLE_EQ(r.clip->length, length);
    EXPECT_DOUBLE_EQ(r.restShare, 1.0);
    EXPECT_DOUBLE_EQ(r.restTarget, 0.0);
    EXPECT_TRUE(r.tensionNotes.empty());
}

// The automatic range is 67..96 at octave 0 and moves 12 semitones per octave. Octave 5 gives the
// same range as 1, and -3 goes only one octave down. Given bounds in the wrong order are swapped,
// the top is clamped to 127, and with only one bound given both bounds are automatic.
TEST(MelodyGenerator, RangeFromTheLeadOctaveOrTheGivenPitches)
{
    // leadOctave, rangeLow, rangeHigh -> low, high
    const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>> cases{
        {0, -1, -1, 67, 96},   {5, -1, -1, 79, 108}, {-3, -1, -1, 55, 84}, {0, 90, 60, 60, 90},
        {0, 200, 120, 120, 127}, {1, 200, -1, 79, 108}, // one automatic bound: the automatic range
        {0, 48, 72, 48, 72},
    };
    for (const auto& [octave, lo, hi, wantLow, wantHigh] : cases) {
        MelodyGenParams p = barsOf(4);
        p.leadOctave = octave;
        p.rangeLow = lo;
        p.rangeHigh = hi;
        const MelodyResult r = generateMelody(fourChords(), p);
        EXPECT_EQ(r.rangeLow, wantLow) << octave << " " << lo << " " << hi;
        EXPECT_EQ(r.rangeHigh, wantHigh) << octave << " " << lo << " " << hi;
        // Each case must produce notes, or the pitch checks below would pass on nothing.
        ASSERT_GT(r.clip.noteCount(), 0u);
        for (const NoteEvent& n : r.clip->notes) {
            EXPECT_GE(n.pitch, wantLow);
            EXPECT_LE(n.pitch, wantHigh);
        }
    }
}

TEST(MelodyGenerator, DegenerateInputsGiveAnEmptyClipOfTheMelodyLength)
{
    // Fewer than 5 pool pitches: G and A of C major pentatonic in 67..71.
    {
        SongSettings s = fourChords();
        s.scale = kScaleMajorPentatonic;
        MelodyGenParams p = barsOf(8);
        p.rangeLow = 67;
        p.rangeHigh = 71;
        const MelodyResult r = generateMelody(s, p);
        // 8 bars of 4/4 give 32 beats, and the given range is still reported with the empty clip.
        expectEmpty(r, 32.0);
        EXPECT_EQ(r.rangeLow, 67);
        EXPECT_EQ(r.rangeHigh, 71);
    }
    // No progression: the range is not reached either.
    {
        SongSettings s = fourChords();
        s.progression.clear();
        const MelodyResult r = generateMelody(s, barsOf(4));
        expectEmpty(r, 16.0);
        EXPECT_EQ(r.rangeLow, 0);
        EXPECT_EQ(r.rangeHigh, 127);
    }
    // Every chord starts after the clip (6/8: 3 beats a bar).
    {
        SongSettings s = fourChords();
        s.numerator = 6;
        s.denominator = 8;
        s.progression = {progressionChord(0, kChordMajor, 4)};
        const MelodyResult r = generateMelody(s, barsOf(4));
        // 4 bars of 3 beats give 12 beats, and the automatic range is still filled in.
        expectEmpty(r, 12.0);
        EXPECT_EQ(r.rangeLow, 67);
    }
    // Bars below 1 make one bar.
    EXPECT_DOUBLE_EQ(generateMelody(fourChords(), barsOf(-5)).clip->length, 4.0);
}

TEST(MelodyGenerator, ChordTimelineRepeatsTheProgressionOverTheBars)
{
    // A 2-bar progression in 8 bars: laid 4 times.
    {
        SongSettings s;
        s.key = 2; // D: roots are relative to the key
        s.progression = {progressionChord(0, kChordMajor, 0), progressionChord(7, kChordDominant7, 1)};
        // layerLoop(s, 8) supplies the 8-bar span. Each chord gets one span per repetition, with
        // no merging. rootPc is the key plus the chord root: D gives 2, and 2 + 7 = 9. Spans allow
        // all pitch classes and avoid none here.
        const std::vector<detail::MelChordSpan> spans = detail::chordTimeline(s, layerLoop(s, 8));
        ASSERT_EQ(spans.size(), 8u);
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_DOUBLE_EQ(spans[i].start, 4.0 * double(i));
            EXPECT_DOUBLE_EQ(spans[i].end, 4.0 * double(i) + 4.0);
            EXPECT_EQ(spans[i].rootPc, i % 2 == 0 ? 2 : 9);
            EXPECT_EQ(spans[i].chordType, i % 2 == 0 ? kChordMajor : kChordDominant7);
            EXPECT_EQ(spans[i].allowed, detail::kAllPitchClasses);
            EXPECT_EQ(spans[i].avoid, 0);
        }
    }
    // A 3-bar progression (the last chord two bars long) in 4 bars: twice,
    // the second time cut at bar 4.
    {
        SongSettings s;
        s.progression = {progressionChord(0, kChordMajor, 0), progressionChord(5, kChordMajor, 1, 2.0)};
        // The first chord covers bar 0 and the second covers bars 1..2 (beats 4..12). The repeat's
        // first chord fills bar 3 (beats 12..16), and its second chord, which would start at beat
        // 16, gets no span.
        const std::vector<detail::MelChordSpan> spans = detail::chordTimeline(s, layerLoop(s, 4));
        ASSERT_EQ(spans.size(), 3u);
        EXPECT_DOUBLE_EQ(spans[1].start, 4.0);
        EXPECT_DOUBLE_EQ(spans[1].end, 12.0);
        EXPECT_DOUBLE_EQ(spans[2].start, 12.0);
        EXPECT_DOUBLE_EQ(spans[2].end, 16.0);
        EXPECT_EQ(spans[2].rootPc, 0);
    }
}

TEST(MelodyGenerator, HookWindowSitsByTheSectionHeight)
{
    // With leapProb 0 the window is 7 semitones wide; the free room of 67..96
    // is 22 semitones: Drop 0.85 -> 19, Verse 0.2 -> 4, Groove 0.35 -> 8.
    const std::vector<std::tuple<uint8_t, int32_t>> cases{{3, 86}, {5, 71}, {1, 75}};
    // The automatic range starts at 67, so the expected lows are 67 + 19 = 86, 67 + 4 = 71 and 67
    // + 8 = 75.
    for (const auto& [section, low] : cases) {
        SongSettings s = fourChords();
        s.section = section;
        MelodyGenParams p = barsOf(4);
        p.leapProb = 0.0;
        const MelodyResult r = generateMelody(s, p);
        EXPECT_EQ(r.windowLow, low) << int(section);
        EXPECT_EQ(r.windowHigh, low + 7) << int(section);
    }
    // Automatic leaps: the style's range caps the budget's (Techno motif: 5,
    // widened to the least window of 7).
    MelodyGenParams p = barsOf(4);
    p.style = MelodyStyle::TechnoMotif;
    const MelodyResult r = generateMelody(fourChords(), p);
    EXPECT_EQ(r.windowHigh - r.windowLow, 7);
    // Section codes past the table use section 1's height.
    EXPECT_DOUBLE_EQ(sectionHeight(200), sectionHeight(1));
}

TEST(MelodyGenerator, StyleFormAndContourFromTheFlavourOrTheParameters)
{
    const std::vector<MelodyStyle> byFlavour{
        MelodyStyle::PopVocal,    MelodyStyle::BigRoomHook, MelodyStyle::TranceLead,     MelodyStyle::TranceLead,
        MelodyStyle::TechnoMotif, MelodyStyle::HouseStab,   MelodyStyle::FutureBassLead, MelodyStyle::TrapMelody,
        MelodyStyle::AfroPluck,   MelodyStyle::PopVocal,    MelodyStyle::HouseStab,      MelodyStyle::FutureBassLead,
    };
    for (uint8_t v = 0; v < 12; ++v)
        EXPECT_EQ(melodyStyleForFlavour(v), byFlavour[v]) << int(v);
    // Flavour code 12 falls back to PopVocal.
    EXPECT_EQ(melodyStyleForFlavour(12), MelodyStyle::PopVocal);

    // With no style, form or contour given, all three come from the preset of the style drawn for
    // the variation counter. formText is that form's entry in kFormPresetLetters, so form codes
    // also index the preset letter table.
    for (uint32_t counter = 0; counter < 6; ++counter) {
        SongSettings s = fourChords(99);
        s.variation[kMelody] = counter;
        const MelodyResult r = generateMelody(s, barsOf(4));
        const MelodyStyle style = byFlavour[drawFlavour(99, counter, 3)];
        const MelodyStylePreset& preset = melodyStylePreset(style);
        EXPECT_EQ(r.style, uint8_t(style));
        EXPECT_EQ(r.form, preset.form);
        EXPECT_EQ(r.contour, preset.contour);
        EXPECT_EQ(r.formText, kFormPresetLetters[preset.form]);
    }

    MelodyGenParams p = barsOf(4);
    p.style = MelodyStyle::AfroPluck;
    p.form = MelodyForm::ABAC;
    p.contour = MelodyContour::Descending;
    // An explicit style, form and contour each override the drawn value.
    MelodyResult r = generateMelody(fourChords(), p);
    EXPECT_EQ(r.style, uint8_t(MelodyStyle::AfroPluck));
    EXPECT_EQ(r.form, uint8_t(MelodyForm::ABAC));
    EXPECT_EQ(r.contour, uint8_t(MelodyContour::Descending));
    EXPECT_EQ(r.formText, "ABAC");
    // The form preset and a typed form text take over the letters only.
    p.formPreset = FormPreset::Custom;
    p.formText = "ab'ba";
    r = generateMelody(fourChords(), p);
    EXPECT_EQ(r.form, uint8_t(MelodyForm::ABAC));
    EXPECT_EQ(r.formText, "AB'BA");
}

TEST(MelodyGenerator, PinnedStepsGiveDoublesAccentsAndGhosts)
{
    // One pattern bar: onsets on steps 0, 2, 8 and 12; step 0 doubled,
    // step 8 accented, step 12 a ghost (its double flag ignored).
    SongSettings s = fourChords();
    s.progression = {progressionChord(0, kChordMajor, 0)};
    MelodyGenParams p = barsOf(2);
    p.style = MelodyStyle::PopVocal;
    p.poolRhythm = {{0x1105, 0x0100, 0x0000, 0x1000, 0x1001}};
    MelodyConstraints budget;
    budget.maxNotesPerBar = 8;
    budget.shortestNote = 16;
    budget.restShareMin = 0.0;
    p.budget = budget;
    p.restShare = 0.0;
    p.tensionNote = false;
    p.velocityJitter = 0;
    const MelodyResult r = generateMelody(s, p);
    const std::vector<NoteEvent> bar = notesBefore(r.clip, 4.0);
    ASSERT_EQ(bar.size(), 5u);
    // start, length, velocity: 96 + 6 on the bar line, + 3 on the strong
    // beat, - 3 elsewhere; + 8 accent, - 25 ghost; the double's second note - 8.
    const std::vector<std::tuple<double, double, int32_t>> want{
        {0.0, 0.1171875, 102}, {0.125, 0.375, 94}, {0.5, 1.5, 93}, {2.0, 1.0, 107}, {3.0, 0.125, 68},
    };
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(bar[i].start, std::get<0>(want[i])) << i;
        EXPECT_DOUBLE_EQ(bar[i].length, std::get<1>(want[i])) << i;
        EXPECT_EQ(bar[i].velocity, std::get<2>(want[i])) << i;
        EXPECT_EQ(bar[i].channel, 4);
        EXPECT_TRUE(bar[i].generated);
        // A ghost step only lowers the velocity; the note's ghost flag stays false.
        EXPECT_FALSE(bar[i].ghost);
    }
    // Both notes of a double share one pitch.
    EXPECT_EQ(bar[0].pitch, bar[1].pitch);
}

TEST(MelodyGenerator, VelocityFromTheEnergyAndTheChannelClamped)
{
    SongSettings s = fourChords();
    s.energy = 1.0; // + 10
    MelodyGenParams p = barsOf(2);
    p.velocityJitter = 0;
    p.velocity = 100;
    p.channel = 40;
    const MelodyResult r = generateMelody(s, p);
    ASSERT_GT(r.clip.noteCount(), 0u);
    for (const NoteEvent& n : r.clip->notes) {
        const double inBar = std::fmod(n.start, 4.0);
        // With velocity 100 plus 10 for full energy, the same offsets give 116 on the bar line,
        // 113 on other strong beats and 107 elsewhere. Channel 40 is clamped to 16.
        const int32_t want = inBar < 1e-9 ? 116 : isStrongBeat(n.start, TimeSignature{}) ? 113 : 107;
        EXPECT_EQ(n.velocity, want) << n.start;
        EXPECT_EQ(n.channel, 16);
    }
}

TEST(MelodyGenerator, TransformMotif)
{
    const std::vector<int32_t> motif{4, 6, 5, 3};
    Rng g(1);
    // Every call shares generator g, so the state check below proves that none of these transforms
    // drew from it.
    const auto t = [&](LetterTransform x, int32_t shift) {
        return detail::transformMotif(motif, uint8_t(x), shift, g);
    };
    // Sequence adds the shift to each element. Invert mirrors about the first element, e.g. 4 - (6
    // - 4) = 2. Retrograde reverses the order. The remaining four transforms leave the pitches as
    // they were.
    EXPECT_EQ(t(LetterTransform::Sequence, 1), (std::vector<int32_t>{5, 7, 6, 4}));
    EXPECT_EQ(t(LetterTransform::Sequence, -1), (std::vector<int32_t>{3, 5, 4, 2}));
    EXPECT_EQ(t(LetterTransform::Invert, 1), (std::vector<int32_t>{4, 2, 3, 5}));
    EXPECT_EQ(t(LetterTransform::Retrograde, 1), (std::vector<int32_t>{3, 5, 6, 4}));
    for (LetterTransform x : {LetterTransform::Repeat, LetterTransform::NewRhythm, LetterTransform::Augment,
                              LetterTransform::Diminish})
        EXPECT_EQ(t(x, 1), motif);
    EXPECT_TRUE(detail::transformMotif({}, uint8_t(LetterTransform::Vary), 1, g).empty());
    EXPECT_EQ(g.state(), Rng(1).state()); // nothing above drew

    // Vary of four: below(2) changes, below(3) start, a uniform per change,
    // the change position cycling over elements 1..3.
    for (uint64_t seed = 1; seed < 40; ++seed) {
        Rng vary(seed);
        const std::vector<int32_t> out = detail::transformMotif(motif, uint8_t(LetterTransform::Vary), 1, vary);
        Rng ref(seed);
        const uint32_t changes = 1 + ref.below(2);
        size_t c = 1 + ref.below(3);
        std::vector<int32_t> want = motif;
        for (uint32_t k = 0; k < changes; ++k) {
            want[c] += ref.uniform() < 0.5 ? 1 : -1;
            // c % 3 + 1 steps 1 -> 2 -> 3 -> 1, so element 0 of a four-note motif is never
            // changed.
            c = c % 3 + 1;
        }
        EXPECT_EQ(out, want) << seed;
        EXPECT_EQ(vary.state(), ref.state()) << seed;
    }
    // Two elements: element 1 after a below(1) draw; one element: element 0.
    Rng two(5);
    // With two elements a below(1) draw is still made before the uniform, keeping the stream in
    // step with the reference. With one element only the uniform is drawn.
    const std::vector<int32_t> pair = detail::transformMotif(std::vector<int32_t>{4, 6}, 7, 1, two);
    Rng ref(5);
    ref.below(1);
    EXPECT_EQ(pair, (std::vector<int32_t>{4, ref.uniform() < 0.5 ? 7 : 5}));
    EXPECT_EQ(two.state(), ref.state());
    Rng one(5);
    const std::vector<int32_t> single = detail::transformMotif(std::vector<int32_t>{4}, 7, 1, one);
    Rng ref1(5);
    EXPECT_EQ(single, (std::vector<int32_t>{ref1.uniform() < 0.5 ? 5 : 3}));
    EXPECT_EQ(one.state(), ref1.state());

    EXPECT_DOUBLE_EQ(detail::motifWeight(uint8_t(LetterTransform::Vary)), 1.0);
    EXPECT_DOUBLE_EQ(detail::motifWeight(uint8_t(LetterTransform::Invert)), 1.2);
    EXPECT_DOUBLE_EQ(detail::motifWeight(uint8_t(LetterTransform::Diminish)), 1.2);
    EXPECT_DOUBLE_EQ(detail::motifWeight(uint8_t(LetterTransform::Sequence)), 1.4);
    EXPECT_DOUBLE_EQ(detail::motifWeight(uint8_t(LetterTransform::NewRhythm)), 1.4);
}

TEST(MelodyGenerator, CadenceDegreesAreTheSecondAndFifthScaleTones)
{
    // Builds a mask with bit n set for pitch class n, the form cadenceMask returns.
    const auto pcs = [](std::initializer_list<int> classes) {
        uint16_t m = 0;
        for (int pc : classes)
            m = uint16_t(m | (1u << pc));
        return m;
    };
    EXPECT_EQ(detail::cadenceMask(0, kScaleIonian), pcs({2, 7}));         // D, G
    EXPECT_EQ(detail::cadenceMask(9, kScaleAeolian), pcs({11, 4}));       // B, E
    EXPECT_EQ(detail::cadenceMask(7, kScaleMajorPentatonic), pcs({9, 4})); // A, E: G A B D E
    // A tonic of 16 is read as pitch class 4, E.
    EXPECT_EQ(detail::cadenceMask(16, kScaleBlues), pcs({7, 11}));        // E G A Bb B D: G, B
}

TEST(MelodyGenerator, LeapSettings)
{
    MelodyConstraints budget;
    budget.leapProbability = 0.45;
    const MelodyStylePreset& trance = melodyStylePreset(MelodyStyle::TranceLead); // steps 0.6, leaps 0.25
    // leapProb -> returned, maxLeap, stepWeight, leapWeight, ctx.leapProb
    const std::vector<std::tuple<double, std::optional<double>, int32_t, double, double>> cases{
        {-1.0, std::nullopt, 4, 0.6, 0.35},
        {0.0, 0.0, 1, 0.9, 0.05},
        {1.0, 1.0, 7, 0.25, 1.0},
        {0.5, 0.5, 4, 0.575, 0.525},
        {3.0, 1.0, 7, 0.25, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.5, 4, 0.575, 0.525},
    };
    // An explicit probability p is clamped to 0..1, with NaN read as 0.5, and interpolates
    // linearly. maxLeap is 1 + 6p rounded; step weight runs from 0.9 to 0.25 and leap weight from
    // 0.05 to 1. At 0.5 that gives 4, 0.575 and 0.525. A negative value takes the automatic path:
    // nullopt is returned, ctx.leapProb is -1, and the weights are 0.6 and 0.35.
    for (const auto& [leapProb, used, maxLeap, stepWeight, leapWeight] : cases) {
        detail::MelCtx ctx;
        ctx.budget = budget;
        EXPECT_EQ(detail::setLeaps(ctx, trance, leapProb), used) << leapProb;
        EXPECT_EQ(ctx.maxLeap, maxLeap) << leapProb;
        EXPECT_DOUBLE_EQ(ctx.stepWeight, stepWeight) << leapProb;
        EXPECT_DOUBLE_EQ(ctx.leapWeight, leapWeight) << leapProb;
        EXPECT_DOUBLE_EQ(ctx.leapProb, used.value_or(-1.0)) << leapProb;
    }
}

TEST(MelodyGenerator, ContourValues)
{
    // Arch passes 0.5 on the way up at 0.325 and on the way down at 0.825. Unknown code 77 gives
    // 0.65, the Plateau value.
    EXPECT_DOUBLE_EQ(detail::contourValue(uint8_t(MelodyContour::Arch), 0.325), 0.5);
    EXPECT_DOUBLE_EQ(detail::contourValue(uint8_t(MelodyContour::Arch), 0.825), 0.5);
    EXPECT_DOUBLE_EQ(detail::contourValue(uint8_t(MelodyContour::ReverseArch), 0.65), 0.0);
    EXPECT_DOUBLE_EQ(detail::contourValue(uint8_t(MelodyContour::Ascending), 0.3), 0.3);
    EXPECT_DOUBLE_EQ(detail::contourValue(uint8_t(MelodyContour::Descending), 0.3), 0.7);
    EXPECT_NEAR(detail::contourValue(uint8_t(MelodyContour::Wave), 0.125), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(detail::contourValue(uint8_t(MelodyContour::Plateau), 0.1), 0.65);
    EXPECT_DOUBLE_EQ(detail::contourValue(77, 0.9), 0.65);
}

TEST(MelodyGenerator, EqualInputsGiveEqualMelodiesAndLettersKeepTheirOwnStreams)
{
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        MelodyGenParams p = barsOf(8);
        p.style = MelodyStyle::PopVocal; // AABA: B enters at bar 4
        const MelodyResult a = generateMelody(fourChords(seed), p);
        const MelodyResult b = generateMelody(fourChords(seed), p);
        // Two calls with equal inputs must give identical clips, tension lists and rest shares.
        EXPECT_EQ(a.clip.data(), b.clip.data());
        EXPECT_EQ(a.tensionNotes, b.tensionNotes);
        EXPECT_DOUBLE_EQ(a.restShare, b.restShare);

        // The rest enforcement shortens the longest notes of the whole line,
        // so it stays off here.
        p.restShare = 0.0;
        const MelodyResult d = generateMelody(fourChords(seed), p);
        // Changing motifSeed[1] must leave bars 0..3 (beats before 16, before B enters) untouched
        // while still changing the clip, so that seed reaches only B's bars.
        p.motifSeed[1] = 12345;
        const MelodyResult c = generateMelody(fourChords(seed), p);
        EXPECT_EQ(notesBefore(d.clip, 16.0), notesBefore(c.clip, 16.0)) << seed;
        EXPECT_NE(d.clip.data(), c.clip.data()) << seed;
    }
}

// Runs that share some of what a run keeps per thread (metre, bars,
// progression, key, scale, range, harmony, contour) and differ in the rest.
std::vector<std::pair<SongSettings, MelodyGenParams>> melodyThreadRuns()
{
    std::vector<std::pair<SongSettings, MelodyGenParams>> runs;
    // add takes the settings by value, so each run keeps its own copy of base, or of s as it stood
    // at that call.
    const auto add = [&runs](SongSettings s, MelodyGenParams p) { runs.emplace_back(s, std::move(p)); };
    const SongSettings base = fourChords(31);
    add(base, barsOf(8));
    SongSettings other = base;
    other.variation[kMelody] = 9; // another take: only the counter differs
    add(other, barsOf(8));
    MelodyGenParams p = barsOf(8);
    p.contour = MelodyContour::Wave; // the same places, another contour
    add(base, p);
    p.contour = MelodyContour::Descending;
    add(base, p);
    add(base, barsOf(4)); // another clip length
    SongSettings s = base;
    s.key = 3;
    add(s, barsOf(8));
    s.scale = kScaleDorian;
    add(s, barsOf(8));
    s = base;
    s.numerator = 3; // another metre
    add(s, barsOf(8));
    s = base;
    s.numerator = 6;
    s.denominator = 8;
    add(s, barsOf(8));
    s = base;
    s.progression.pop_back(); // another progression
    add(s, barsOf(8));
    p = barsOf(8);
    p.rangeLow = 60;
    p.rangeHigh = 79;
    add(base, p);
    p.rangeHigh = 64; // too few pool pitches: no notes
    add(base, p);
    p = barsOf(8);
    p.harmony.toneSet = ToneSet::ChordPassing;
    add(base, p);
    p.harmony.follow = HarmonyFollow::Scale;
    p.harmony.toneSet = ToneSet::Pentatonic;
    add(base, p);
    p.harmony.follow = HarmonyFollow::Both; // the bias counts only here
    p.harmony.chordBias = 0.0;
    add(base, p);
    p.harmony.chordBias = 1.0;
    add(base, p);
    p = barsOf(8);
    p.rhythmA.triplets = 1.0; // notes off the sixteenths
    p.rhythmB.triplets = 1.0;
    add(base, p);
    p.rhythmA.lengthBars = 0.75; // and rhythms across the bar lines
    add(base, p);
    s = base;
    s.progression.clear(); // no chords: no notes
    add(s, barsOf(8));
    return runs;
}

TEST(MelodyGenerator, ARunDoesNotDependOnTheRunsBeforeItOnTheThread)
{
    const auto runs = melodyThreadRuns();
    // Each run alone on a fresh thread...
    std::vector<MelodyResult> alone(runs.size());
    // Each reference result comes from a thread that runs nothing else, so no earlier run on that
    // thread can influence it.
    for (size_t i = 0; i < runs.size(); ++i)
        std::thread([&, i] { alone[i] = generateMelody(runs[i].first, runs[i].second); }).join();
    // ...equals it right after every other run, on one thread.
    size_t last = runs.size(); // none yet
    // last names the run made just before, for failure messages; runs.size() stands for no run
    // yet.
    const auto expectAsAlone = [&](size_t i) {
        const MelodyResult r = generateMelody(runs[i].first, runs[i].second);
        EXPECT_EQ(r.clip.data(), alone[i].clip.data()) << i << " after " << last;
        EXPECT_EQ(r.tensionNotes, alone[i].tensionNotes) << i << " after " << last;
        EXPECT_EQ(r.restShare, alone[i].restShare) << i << " after " << last;
        EXPECT_EQ(r.windowLow, alone[i].windowLow) << i << " after " << last;
        EXPECT_EQ(r.windowHigh, alone[i].windowHigh) << i << " after " << last;
        last = i;
    };
    // Every ordered pair runs back to back, so each run is checked right after every other run: 2
    // * n * (n - 1) calls in all.
    for (size_t i = 0; i < runs.size(); ++i)
        for (size_t j = 0; j < runs.size(); ++j)
            if (i != j) {
                expectAsAlone(i);
                expectAsAlone(j);
            }
    // These keep the comparison meaningful: the base run must produce notes, and a changed
    // variation counter must change the clip.
    EXPECT_GT(alone[0].clip.noteCount(), 0u);
    EXPECT_NE(alone[0].clip.data(), alone[1].clip.data());
}

TEST(MelodyGenerator, RepetitiveStylesAllowLongerRunsOfOnePitch)
{
    // Over seeds 1..30, the longest run of one pitch must reach 4 to 6 for styles flagged
    // repetitive and stay at 3 or less for the rest. The check uses the maximum across all seeds.
    for (uint8_t style = 0; style < kMelodyStyleCount; ++style) {
        const bool repetitive = melodyStylePreset(MelodyStyle(style)).repetitive != 0;
        int32_t longest = 0;
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            MelodyGenParams p = barsOf(8);
            p.style = MelodyStyle(style);
            p.velocityJitter = 0;
            longest = std::max(longest, longestRun(generateMelody(fourChords(seed), p).clip));
        }
        if (repetitive) {
            EXPECT_GT(longest, 3) << int(style);
            EXPECT_LE(longest, 6) << int(style);
        } else {
            EXPECT_LE(longest, 3) << int(style);
        }
    }
}

TEST(MelodyGenerator, LaterBarsOfALetterFollowItsFirstBar)
{
    // AABA over 8 bars: bar 1 develops bar 0 (a Sequence: same onsets), bars
    // 2 and 3 repeat and develop it, bar 6 returns to A.
    MelodyGenParams p = barsOf(8);
    p.style = MelodyStyle::TranceLead;
    p.restShare = 0.0;
    MelodyConstraints budget;
    budget.maxNotesPerBar = 16;
    budget.restShareMin = 0.0;
    p.budget = budget;
    const MelodyResult r = generateMelody(fourChords(3), p);
    std::vector<std::vector<double>> onsets(8);
    for (const NoteEvent& n : r.clip->notes)
        onsets[size_t(n.start / 4.0 + 1e-6)].push_back(std::fmod(n.start, 4.0));
    ASSERT_FALSE(onsets[0].empty());
    for (size_t bar : {1u, 2u, 3u, 6u})
        EXPECT_EQ(onsets[bar], onsets[0]) << bar;
}

TEST(MelodyGenerator, TensionNotesPointAtTheirClipNote)
{
    int32_t found = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        MelodyGenParams p = barsOf(4);
        p.tensionAmount = 1.0;
        const MelodyResult r = generateMelody(fourChords(seed), p);
        // At most one tension note is allowed. found counts the seeds that produced one, so the
        // loop cannot pass on nothing.
        ASSERT_LE(r.tensionNotes.size(), 1u);
        if (r.tensionNotes.empty())
            continue;
        ++found;
        const size_t i = r.tensionNotes[0];
        ASSERT_EQ(i + 2, r.clip.noteCount()); // the note before the last
        const NoteEvent& tension = r.clip->notes[i];
        EXPECT_FALSE(isStrongBeat(tension.start, TimeSignature{}));
    }
    EXPECT_GT(found, 0);
    MelodyGenParams off = barsOf(4);
    off.tensionNote = false;
    off.tensionAmount = 0.0;
    // With both tensionNote and tensionAmount off, no seed yields a tension note.
    for (uint64_t seed = 1; seed <= 5; ++seed)
        EXPECT_TRUE(generateMelody(fourChords(seed), off).tensionNotes.empty());
}

TEST(MelodyGenerator, OutOfRangeParametersStayBounded)
{
    // The bar count is clamped to 256 bars (1024 beats), and velocities stay in 1..127 despite the
    // extreme velocity and jitter. Every start must lie inside the clip even with out-of-range
    // seeds, transforms and lengths.
    MelodyGenParams p = barsOf(std::numeric_limits<int32_t>::max());
    p.velocity = std::numeric_limits<int32_t>::max();
    p.velocityJitter = std::numeric_limits<int32_t>::max();
    p.leapProb = std::numeric_limits<double>::quiet_NaN();
    p.motifSeed = {-1, std::numeric_limits<int32_t>::min(), 7};
    p.letterTransform = {44, -9, 9};
    p.hookLength = 1000;
    p.noteLength = 50.0;
    const MelodyResult r = generateMelody(fourChords(), p);
    EXPECT_DOUBLE_EQ(r.clip->length, 256 * 4.0);
    ASSERT_GT(r.clip.noteCount(), 0u);
    for (const NoteEvent& n : r.clip->notes) {
        EXPECT_GE(n.velocity, 1);
        EXPECT_LE(n.velocity, 127);
        EXPECT_GE(n.start, 0.0);
        EXPECT_LT(n.start, r.clip->length);
    }
}

// Pinned: a fixed 8-bar run with a bass reference, a letter shape, a phrase
// ending and the Vary and Invert transforms.
TEST(MelodyGenerator, Golden)
{
    SongSettings s = fourChords(20240611);
    s.key = 9;
    s.scale = kScaleAeolian;
    s.section = 7; // Chorus
    s.tension = 0.7;
    s.variation[kMelody] = 3;
    MelodyGenParams p = barsOf(8);
    p.formPreset = FormPreset::ABAC;
    p.ending = {4, 1};
    p.letterTransform = {7, 4, 5};
    p.tensionAmount = 1.0;
    p.motifSeed = {11, 22, 33};
    LetterShape shape;
    shape.preset = ShapePreset::RiseThenFall;
    p.letterShape[1] = shape;
    p.rhythmA.triplets = 0.25;
    p.rhythmB.lengthBars = 2.0;
    p.referenceClip = qv::test::clipOf({qv::test::note(0.0, 1.0, 45), qv::test::note(2.0, 1.0, 52)}, 4.0);
    const MelodyResult r = generateMelody(s, p);

    // The style comes from the flavour draw. formText comes from formPreset ABAC, while r.form
    // keeps the style's ABAB, so the preset replaces only the letters.
    EXPECT_EQ(r.style, uint8_t(MelodyStyle::AfroPluck)); // drawn from the flavour
    EXPECT_EQ(r.form, uint8_t(MelodyForm::ABAB));
    EXPECT_EQ(r.formText, "ABAC");
    EXPECT_EQ(r.contour, uint8_t(MelodyContour::Wave));
    EXPECT_EQ(r.rangeLow, 67);
    EXPECT_EQ(r.rangeHigh, 96);
    EXPECT_EQ(r.windowLow, 81);
    EXPECT_EQ(r.windowHigh, 92);
    // The measured rest share, 0.4384765625, lands above the 0.375 target.
    EXPECT_DOUBLE_EQ(r.restTarget, 0.375);
    EXPECT_DOUBLE_EQ(r.restShare, 0.4384765625);
    EXPECT_EQ(r.tensionNotes, std::vector<size_t>{33});
    ASSERT_EQ(r.clip.noteCount(), 35u);
    // The hash covers the whole clip, so any change in generation shows here even where the spot
    // checks below still pass.
    EXPECT_EQ(qv::test::clipHash(r.clip), 0x641638b014b67260ULL);
    // start, length, pitch, velocity
    const std::vector<std::tuple<double, double, int32_t, int32_t>> head{
        {0.0, 0.5, 88, 99}, {1.0, 1.0 / 3.0, 90, 94}, {4.0 / 3.0, 2.0 / 3.0, 88, 96}, {2.5, 0.25, 90, 93},
        {3.0, 0.5, 93, 91}, {4.0, 0.5, 90, 101},
    };
    for (size_t i = 0; i < head.size(); ++i) {
        const NoteEvent& n = r.clip->notes[i];
        EXPECT_NEAR(n.start, std::get<0>(head[i]), 1e-12) << i;
        EXPECT_NEAR(n.length, std::get<1>(head[i]), 1e-12) << i;
        EXPECT_EQ(n.pitch, std::get<2>(head[i])) << i;
        EXPECT_EQ(n.velocity, std::get<3>(head[i])) << i;
    }
    // Index 33 is the second to last of 35 notes, matching the tension-note placement pinned
    // earlier.
    const NoteEvent& tension = r.clip->notes[33];
    EXPECT_DOUBLE_EQ(tension.start, 29.0);
    EXPECT_EQ(tension.pitch, 81);
    EXPECT_DOUBLE_EQ(r.clip->notes[34].length, 0.71875); // stretched to the clip end less 1/32
}

} // namespace
} // namespace qv::gen
