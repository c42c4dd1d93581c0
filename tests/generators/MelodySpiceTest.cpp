#include "generators/MelodySpice.h"

#include "plugin/Rng.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace qv::gen {
namespace {

using test::clipOf;
using test::note;

constexpr double kThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;

LayerClipRefs layersWith(const Clip* bass = nullptr, const Clip* chords = nullptr, const Clip* arp = nullptr,
                         const Clip* melody = nullptr)
{
    return {bass, chords, arp, melody};
}

SpiceResult spice(const Clip& melody, const LayerClipRefs& layers = {}, double amount = 1.0, uint64_t seed = 5,
                  const Clip& chords = Clip{})
{
    return applyMelodySpice(melody, chords, layers, 0, theory::kScaleIonian, 0.5, 1, amount, seed, 4.0);
}

std::vector<uint8_t> kindsOf(const std::vector<SpiceFigure>& figures)
{
    std::vector<uint8_t> kinds;
    for (const SpiceFigure& f : figures)
        kinds.push_back(f.kind);
    return kinds;
}

TEST(MelodySpice, NothingToDoReturnsTheSameClip)
{
    const Clip melody = clipOf({note(0, 1, 60), note(1, 1, 62), note(2, 1, 64), note(3, 1, 65)}, 4.0);
    const Clip shortClip = clipOf({note(0, 1, 60), note(1, 1, 62)}, 3.0);
    const Clip locked = clipOf({note(0, 1, 60), note(1, 1, 62)}, 4.0, true);
    const Clip empty = makeEmptyClip();
    for (const auto& [clip, amount] : {std::pair{melody, 0.0}, std::pair{melody, -1.0},
                                       std::pair{melody, std::nan("")}, std::pair{shortClip, 1.0},
                                       std::pair{locked, 1.0}, std::pair{empty, 1.0}}) {
        const SpiceResult r = spice(clip, {}, amount);
        EXPECT_TRUE(r.clip.sharesDataWith(clip));
        EXPECT_EQ(r.figures, 0);
    }
    // Bars far shorter than any time signature gives are left alone too.
    const SpiceResult tiny = applyMelodySpice(melody, Clip{}, {}, 0, 0, 0.5, 1, 1.0, 5, 1e-6);
    EXPECT_TRUE(tiny.clip.sharesDataWith(melody));
}

TEST(MelodySpice, QuotasFollowTheirDraws)
{
    for (const double amount : {0.35, 0.7, 0.71, 1.0}) {
        SCOPED_TRACE(amount);
        Rng rng(11);
        Rng replay(11);
        const auto quota = drawSpiceQuotas(amount, 2000, rng);
        int32_t ones = 0;
        int32_t twos = 0;
        for (const int32_t q : quota) {
            int32_t want = amount * 1.5 > replay.uniform() ? 1 : 0;
            if (amount > 0.7 && amount - 0.5 > replay.uniform())
                ++want;
            ASSERT_EQ(q, want);
            ones += q == 1 ? 1 : 0;
            twos += q == 2 ? 1 : 0;
        }
        EXPECT_EQ(rng.state(), replay.state());
        if (amount == 0.35) {
            EXPECT_EQ(twos, 0);
            EXPECT_NEAR(ones / 2000.0, 0.525, 0.05);
        }
        if (amount == 1.0) {
            EXPECT_EQ(ones + twos, 2000);
            EXPECT_NEAR(twos / 2000.0, 0.5, 0.05);
        }
    }
}

TEST(MelodySpice, FigureLimitsFromEnergyAndArchetype)
{
    struct Case {
        double energy;
        int32_t archetype;
        int32_t n;
    };
    const Case cases[] = {
        {0.5, 3, 6}, {0.0, 0, 1}, {1.0, 0, 3}, {1.0, 3, 7}, {1.0, 4, 5}, {0.25, 6, 4},
        {0.75, 2, 4}, {5.0, 3, 7}, {-1.0, 5, 2}, {std::nan(""), 1, 3}, {0.5, -7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        SCOPED_TRACE(c.archetype);
        EXPECT_EQ(spiceFigureLimits(c.energy, c.archetype), (SpiceLimits{2, c.n}));
    }
}

TEST(MelodySpice, SixteenthGridAllowsTwoTicks)
{
    const double tick = 1.0 / 960.0;
    struct Case {
        double beat;
        bool on;
    };
    const Case cases[] = {
        {0.0, true},          {0.25, true},          {0.25 + 2 * tick, true}, {0.25 - 2 * tick, true},
        {0.25 + 3 * tick, false}, {0.25 - 3 * tick, false}, {kThird, false},    {2.0 + kTwoThirds, false},
        {7.75, true},         {1.2 * tick, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isOnSixteenthGrid(c.beat), c.on) << c.beat;
}

TEST(MelodySpice, ChordGroupsAndWhereAChordSounds)
{
    NoteEvent muted = note(1.0, 1.0, 70);
    muted.muted = true;
    const Clip chords = clipOf({note(4.0, 2.0, 60), note(4.0 + 5e-7, 2.0, 64), muted, note(6.0, 2.0, 62)}, 8.0);
    const auto groups = chordOnsetGroups(chords, 8.0);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (ChordGroup{4.0, 6.0, 0b000000010001}));
    EXPECT_EQ(groups[1], (ChordGroup{6.0, 8.0, 0b000000000100}));

    EXPECT_TRUE(chordSoundsAt({}, 3.0));
    EXPECT_FALSE(chordSoundsAt(groups, 2.0));
    EXPECT_TRUE(chordSoundsAt(groups, 4.0 - 5e-10));
    EXPECT_TRUE(chordSoundsAt(groups, 7.5));
    EXPECT_FALSE(chordSoundsAt(groups, 8.0)); // wraps to 0
    EXPECT_TRUE(chordSoundsAt(groups, 13.0)); // wraps to 5

    // Eligible only on the sixteenth grid where a chord sounds.
    EXPECT_TRUE(makeSpiceFigure(kSpiceTurn, 5.0, {}, groups).eligible);
    EXPECT_FALSE(makeSpiceFigure(kSpiceTurn, 3.0, {}, groups).eligible);
    EXPECT_FALSE(makeSpiceFigure(kSpiceTurn, 5.0 + kThird, {}, groups).eligible);
    EXPECT_TRUE(makeSpiceFigure(kSpiceTurn, 3.0, {}, {}).eligible);
}

TEST(MelodySpice, TargetsAndTheirFigures)
{
    // Eight beats, chords changing at 2.5 and 5: targets are the bar lines 4
    // and 8 (also the last beat) and 5 (a chord start); 2.5 is no whole beat.
    const Clip chords = clipOf({note(0, 2.5, 60), note(2.5, 2.5, 62), note(5, 3, 64)}, 8.0);
    const auto groups = chordOnsetGroups(chords, 8.0);
    const auto figures = enumerateSpiceFigures({}, 0.0, 8.0, groups, 4.0);
    ASSERT_EQ(figures.size(), 12u);
    const double targets[] = {4.0, 5.0, 8.0};
    for (size_t i = 0; i < figures.size(); ++i) {
        EXPECT_EQ(figures[i].target, targets[i / 4]);
        EXPECT_EQ(figures[i].kind, kSpicePickupBelow + i % 4);
        EXPECT_EQ(figures[i].layer, 3);
        EXPECT_TRUE(figures[i].eligible);
    }
    const double b = 3.0;
    EXPECT_EQ(figures[0].steps, (std::vector<SpiceStep>{{b + kTwoThirds, kThird, -1}}));
    EXPECT_EQ(figures[1].steps, (std::vector<SpiceStep>{{b + kThird, kThird, 1}}));
    EXPECT_EQ(figures[2].steps,
              (std::vector<SpiceStep>{{b, kThird, 1}, {b + kThird, kThird, 0}, {b + kTwoThirds, kThird, -1}}));
    EXPECT_EQ(figures[3].steps,
              (std::vector<SpiceStep>{{b, kThird, -2}, {b + kThird, kThird, -1}, {b + kTwoThirds, kThird, 0}}));

    // Without chords only bar lines and the last beat; a 6-beat range ends on beat 6.
    const auto plain = enumerateSpiceFigures({}, 0.0, 6.0, {}, 4.0);
    ASSERT_EQ(plain.size(), 8u);
    EXPECT_EQ(plain[0].target, 4.0);
    EXPECT_EQ(plain[4].target, 6.0);
    // A huge range walks a bounded number of beats.
    EXPECT_EQ(enumerateSpiceFigures({}, 0.0, 1e300, {}, 4.0).size(), 4096u);
    EXPECT_TRUE(enumerateSpiceFigures({}, 0.0, std::numeric_limits<double>::infinity(), {}, 4.0).empty());
}

TEST(MelodySpice, NearOnsetsOfOtherLayersClash)
{
    // Target 4: the steps lie at 3, 3 1/3 and 3 2/3.
    const auto kindsWithBassAt = [](double t, bool ghost) {
        NoteEvent n = note(t, 0.25, 36);
        n.ghost = ghost;
        const Clip bass = clipOf({n}, 4.0);
        return kindsOf(enumerateSpiceFigures(layersWith(&bass), 0.0, 4.0, {}, 4.0));
    };
    const std::vector<uint8_t> all{5, 6, 7, 8};
    EXPECT_EQ(kindsWithBassAt(3.0 + kTwoThirds + 1.0 / 64.0, false), (std::vector<uint8_t>{6}));
    EXPECT_EQ(kindsWithBassAt(3.0 + kTwoThirds - 1.0 / 64.0, false), (std::vector<uint8_t>{6}));
    EXPECT_EQ(kindsWithBassAt(3.0 + kTwoThirds, false), all);
    EXPECT_EQ(kindsWithBassAt(3.0 + kTwoThirds + 0.04, false), all);
    EXPECT_EQ(kindsWithBassAt(3.0 + kTwoThirds + 0.035, false), all);
    EXPECT_EQ(kindsWithBassAt(3.0 + kTwoThirds + 1.0 / 64.0, true), all);
    EXPECT_EQ(kindsWithBassAt(3.0 + kThird + 1.0 / 64.0, false), (std::vector<uint8_t>{5}));

    // In its own layer a note between the first step and the target is in the way.
    const Clip melody = clipOf({note(3.5, 0.25, 60), note(4.0, 1.0, 62)}, 8.0);
    const auto mine = enumerateSpiceFigures(layersWith(nullptr, nullptr, nullptr, &melody), 0.0, 4.0, {}, 4.0);
    EXPECT_EQ(kindsOf(mine), (std::vector<uint8_t>{5}));
}

TEST(MelodySpice, EnumeratedFiguresOverManyBeatsAreTheClearOnes)
{
    // Chord onsets on every beat make every beat a target; dense onsets of
    // three other layers near the steps keep some figures and clear away
    // others, beat after beat.
    std::vector<NoteEvent> onsets;
    for (int32_t b = 0; b < 16; ++b)
        onsets.push_back(note(b, 1.0, 60));
    const Clip chords = clipOf(onsets, 16.0);
    const std::vector<ChordGroup> groups = chordOnsetGroups(chords, 16.0);
    Rng rng(7);
    std::array<Clip, 3> others;
    for (Clip& c : others) {
        std::vector<NoteEvent> notes;
        for (int32_t k = 0; k < 40; ++k)
            notes.push_back(note(std::floor(rng.uniform() * 16.0 * 48.0) / 48.0, 0.1, 40 + k));
        c = clipOf(notes, 16.0);
    }
    const LayerClipRefs layers = layersWith(&others[0], &others[1], &others[2]);
    std::vector<SpiceFigure> clear;
    for (const SpiceFigure& f : enumerateSpiceFigures({}, 0.0, 16.0, groups, 4.0))
        if (f.isClear(layers))
            clear.push_back(f);
    const std::vector<SpiceFigure> kept = enumerateSpiceFigures(layers, 0.0, 16.0, groups, 4.0);
    EXPECT_EQ(kept, clear);
    EXPECT_GT(kept.size(), 8u);
    EXPECT_LT(kept.size(), 60u);
}

TEST(MelodySpice, TripletBeatsAndLimits)
{
    const Clip tri = clipOf({note(kThird, 0.2, 60), note(kTwoThirds, 0.2, 60), note(1.5, 0.2, 60),
                             note(2.0 + 1.0 / 6.0, 0.2, 60), note(3.01, 0.2, 60), note(9.0 + kThird, 0.2, 60)},
                            16.0);
    EXPECT_EQ(tripletBeatCount(tri, 0.0, 4.0), 2);
    EXPECT_EQ(tripletBeatCount(tri, 1.0, 4.0), 1);
    EXPECT_EQ(tripletBeatCount(tri, 0.0, 16.0), 3);
    EXPECT_EQ(tripletBeatCount(makeEmptyClip(), 0.0, 16.0), 0);

    SpiceFigure f = makeSpiceFigure(kSpicePickupBelow, 12.0, {{11.0 + kTwoThirds, kThird, -1}}, {});
    EXPECT_FALSE(makeSpiceFigure(kSpicePickupBelow, 12.0, {}, {}).fitsTripletLimits({}, {2, 2}, 4.0));
    // Own layer: triplet beats 0 and 9 in the block 0..16 already, only beat 9 in the block 8..16.
    const Clip own = clipOf({note(kThird, 0.2, 60), note(9.0 + kThird, 0.2, 60)}, 16.0);
    const LayerClipRefs mine = layersWith(nullptr, nullptr, nullptr, &own);
    EXPECT_FALSE(f.fitsTripletLimits(mine, {2, 2}, 4.0));
    EXPECT_TRUE(f.fitsTripletLimits(mine, {2, 3}, 4.0));
    EXPECT_TRUE(f.fitsTripletLimits(mine, {2, 2}, 2.0));
    EXPECT_FALSE(f.fitsTripletLimits(mine, {2, 1}, 2.0));

    // Other layers: triplets in beat 11 count, one elsewhere does not.
    const Clip bass = clipOf({note(11.0 + kThird, 0.2, 36)}, 16.0);
    const Clip arp = clipOf({note(11.0 + 1.0 / 6.0, 0.2, 72)}, 16.0);
    const Clip arpElsewhere = clipOf({note(10.0 + 1.0 / 6.0, 0.2, 72)}, 16.0);
    EXPECT_TRUE(f.fitsTripletLimits(layersWith(&bass), {2, 2}, 4.0));
    EXPECT_FALSE(f.fitsTripletLimits(layersWith(&bass, nullptr, &arp), {2, 2}, 4.0));
    EXPECT_TRUE(f.fitsTripletLimits(layersWith(&bass, nullptr, &arpElsewhere), {2, 2}, 4.0));
    EXPECT_TRUE(f.fitsTripletLimits(layersWith(&bass, nullptr, &arp), {3, 2}, 4.0));
}

// One bar leading into the note at beat 0; bass onsets just off 3 1/3 leave
// only the pickup from below, the single-step figure that needs no extra draw.
class SpiceOneBar : public ::testing::Test {
protected:
    const Clip bass = clipOf({note(3.0 + kThird + 1.0 / 64.0, 0.25, 36)}, 4.0);
    const LayerClipRefs layers = layersWith(&bass);
};

TEST_F(SpiceOneBar, LastBeatLeadsIntoBeatZero)
{
    const Clip melody =
        clipOf({note(0.0, 1.0, 61, 3, 100), note(1.0, 1.0, 64), note(3.0, 1.0, 62), note(3.75, 0.25, 65)}, 4.0);
    for (const uint64_t seed : {1u, 2u, 3u}) {
        const SpiceResult r = spice(melody, layers, 1.0, seed);
        ASSERT_EQ(r.figures, 1);
        const auto& notes = r.clip->notes;
        ASSERT_EQ(notes.size(), 4u);
        // The note at 3 is cut to end 1/32 before the figure; the one at 3.75 is gone.
        EXPECT_NEAR(notes[2].length, kTwoThirds - 0.03125, 1e-12);
        const NoteEvent& added = notes[3];
        EXPECT_NEAR(added.start, 3.0 + kTwoThirds, 1e-12);
        EXPECT_NEAR(added.length, 0.95 * kThird, 1e-12);
        // Target C#: down to the scale's C, then one scale step to B.
        EXPECT_EQ(added.pitch, 59);
        EXPECT_EQ(added.velocity, 80);
        EXPECT_EQ(added.channel, 3);
        EXPECT_TRUE(added.generated);
        EXPECT_FALSE(added.edited || added.locked || added.ghost || added.muted);
    }

    // A note just before the figure is cut no shorter than an eighth of a beat.
    const Clip close = clipOf({note(0.0, 1.0, 61), note(3.6, 0.3, 62)}, 4.0);
    const SpiceResult cut = spice(close, layers);
    ASSERT_EQ(cut.figures, 1);
    EXPECT_EQ(cut.clip->notes[1].length, 0.125);

    // No note at beat 0: nothing to lead into.
    const Clip late = clipOf({note(1.0, 1.0, 64), note(3.0, 1.0, 62)}, 4.0);
    const SpiceResult none = spice(late, layers);
    EXPECT_TRUE(none.clip.sharesDataWith(late));
    EXPECT_EQ(none.figures, 0);

    // A locked note over the figure's place blocks it.
    NoteEvent held = note(3.0, 1.0, 62);
    held.locked = true;
    const Clip blocked = clipOf({note(0.0, 1.0, 61), held}, 4.0);
    EXPECT_TRUE(spice(blocked, layers).clip.sharesDataWith(blocked));

    // No chord sounds at the target (the Chords clip starts on beat 2).
    const Clip chords = clipOf({note(2.0, 2.0, 60)}, 4.0);
    EXPECT_EQ(spice(melody, layers, 1.0, 5, chords).figures, 0);
    const Clip early = clipOf({note(0.0, 4.0, 60)}, 4.0);
    EXPECT_EQ(spice(melody, layers, 1.0, 5, early).figures, 1);
}

TEST_F(SpiceOneBar, PickupFromAboveCountsFromTheNextScalePitch)
{
    // Bass just off 3 2/3 leaves only the pickup from above: C# up to D, one step more to E.
    const Clip above = clipOf({note(3.0 + kTwoThirds + 1.0 / 64.0, 0.25, 36)}, 4.0);
    const Clip melody = clipOf({note(0.0, 1.0, 61, 1, 100), note(1.0, 1.0, 64)}, 4.0);
    const SpiceResult r = spice(melody, layersWith(&above));
    ASSERT_EQ(r.figures, 1);
    EXPECT_EQ(r.clip->notes.back().pitch, 64);
    EXPECT_NEAR(r.clip->notes.back().start, 3.0 + kThird, 1e-12);
    // At the top of the MIDI range there is no pitch above: no figure.
    const Clip top = clipOf({note(0.0, 1.0, 127), note(1.0, 1.0, 120)}, 4.0);
    EXPECT_EQ(spice(top, layersWith(&above)).figures, 0);
}

TEST(MelodySpice, ShuffledCandidatesAndTheThreeStepDraw)
{
    // One bar, nothing else playing: the four figures into beat 4 (beat 0 of
    // the next pass) are the only candidates. Amount 0.35 gives a quota of one;
    // the first candidate in shuffled order goes on, a turn or a run only on a
    // draw below 0.35.
    const Clip melody = clipOf({note(0.0, 1.0, 62), note(1.0, 1.0, 64), note(2.0, 1.0, 65), note(3.0, 0.5, 67)}, 4.0);
    std::array<int, 4> placed{};
    for (uint64_t seed = 0; seed < 200; ++seed) {
        Rng replay(seed ^ kTagTs1c);
        const bool quota = 0.35 * 1.5 > replay.uniform();
        std::array<uint8_t, 4> order{kSpicePickupBelow, kSpicePickupAbove, kSpiceTurn, kSpiceRunUp};
        for (uint32_t k = 4; k >= 2; --k)
            std::swap(order[replay.below(k)], order[k - 1]);
        uint8_t want = 0;
        for (const uint8_t kind : order)
            if (quota && (kind < kSpiceTurn || replay.uniform() < 0.35)) {
                want = kind;
                break;
            }

        const SpiceResult r = spice(melody, {}, 0.35, seed);
        std::vector<NoteEvent> added;
        for (const NoteEvent& n : r.clip->notes)
            if (n.generated)
                added.push_back(n);
        uint8_t got = 0;
        if (added.size() == 1)
            got = added[0].start < 3.5 ? kSpicePickupAbove : kSpicePickupBelow;
        if (added.size() == 3) {
            got = added[0].pitch > 62 ? kSpiceTurn : kSpiceRunUp;
            // Velocity 0.9 of the target's for the step on its pitch, else 0.8.
            const std::vector<int32_t> velocities{added[0].velocity, added[1].velocity, added[2].velocity};
            EXPECT_EQ(velocities, got == kSpiceTurn ? (std::vector<int32_t>{80, 90, 80})
                                                    : (std::vector<int32_t>{80, 80, 90}));
        }
        ASSERT_EQ(got, want) << seed;
        if (got != 0)
            ++placed[got - kSpicePickupBelow];
    }
    // Every kind shows up.
    for (const int count : placed)
        EXPECT_GT(count, 0);
}

TEST(MelodySpice, EveryFigurePlacedCounts)
{
    // One bar, nothing else playing, amount 1.0: seed 6 draws a quota of two
    // and places the pickup from above (E at 3 1/3) and then the one from
    // below (C at 3 2/3) into the D at beat 0; both stay in the clip. Seed 14
    // places the pickup from below first and then the one from above, which
    // clears it again: two placed, one left in the clip.
    const Clip melody = clipOf({note(0.0, 1.0, 62), note(1.0, 1.0, 64), note(2.0, 1.0, 65), note(3.0, 0.5, 67)}, 4.0);
    struct Case {
        uint64_t seed;
        std::vector<std::pair<double, int32_t>> figureNotes;
    };
    for (const Case& c : {Case{6, {{3.0 + kThird, 64}, {3.0 + kTwoThirds, 60}}}, Case{14, {{3.0 + kThird, 64}}}}) {
        SCOPED_TRACE(c.seed);
        const SpiceResult r = spice(melody, {}, 1.0, c.seed);
        EXPECT_EQ(r.figures, 2);
        std::vector<std::pair<double, int32_t>> added;
        for (const NoteEvent& n : r.clip->notes)
            if (n.generated)
                added.emplace_back(n.start, n.pitch);
        ASSERT_EQ(added.size(), c.figureNotes.size());
        for (size_t i = 0; i < added.size(); ++i) {
            EXPECT_NEAR(added[i].first, c.figureNotes[i].first, 1e-12);
            EXPECT_EQ(added[i].second, c.figureNotes[i].second);
        }
    }
}

TEST(MelodySpice, AtMostTheQuotaPerBlock)
{
    // Sixteen bars of quarter notes, chords every bar: every bar line is a target.
    std::vector<NoteEvent> notes;
    std::vector<NoteEvent> chordNotes;
    for (int beat = 0; beat < 64; ++beat)
        notes.push_back(note(beat, 1.0, 60 + (beat * 5) % 12));
    for (int bar = 0; bar < 16; ++bar)
        for (const int p : {48, 52, 55})
            chordNotes.push_back(note(bar * 4.0, 4.0, p + (bar % 4) * 2));
    const Clip melody = clipOf(notes, 64.0);
    const Clip chords = clipOf(chordNotes, 64.0);
    for (uint64_t seed = 0; seed < 20; ++seed) {
        const SpiceResult r = spice(melody, layersWith(nullptr, &chords), 1.0, seed, chords);
        // At least one and at most two per block. Every beat holding figure
        // notes had a figure placed (a later one into the same target may
        // have cleared an earlier one, which still counts).
        EXPECT_GE(r.figures, 4);
        EXPECT_LE(r.figures, 8);
        std::vector<double> figureBeats;
        for (const NoteEvent& n : r.clip->notes)
            if (n.generated && (figureBeats.empty() || figureBeats.back() != std::floor(n.start)))
                figureBeats.push_back(std::floor(n.start));
        EXPECT_GE(r.figures, int32_t(figureBeats.size())) << seed;
        // The melody's triplet beats in a block stay within the clamped limit of 2.
        for (int b = 0; b < 4; ++b)
            EXPECT_LE(tripletBeatCount(r.clip, b * 16.0, (b + 1) * 16.0), 2);
    }
}

TEST(MelodySpiceGolden, PinnedClip)
{
    // Eight bars in A minor: a sixteenth-grid melody with a locked note, chords
    // every bar and every two beats in the second half, a bass on the beats
    // and an arp of eighths.
    std::vector<NoteEvent> mel;
    const int32_t line[] = {69, 72, 76, 74, 72, 71, 69, 67, 69, 71, 72, 74, 76, 77, 76, 72};
    for (int i = 0; i < 32; ++i) {
        const double start = i * 1.0 + (i % 4 == 3 ? 0.5 : 0.0);
        mel.push_back(note(start, i % 4 == 3 ? 0.5 : 0.75, line[i % 16] - (i / 16) * 2, 4, 96 - i));
    }
    mel[13].locked = true;
    const Clip melody = clipOf(mel, 32.0);
    std::vector<NoteEvent> ch;
    std::vector<NoteEvent> bs;
    std::vector<NoteEvent> ar;
    const int32_t roots[] = {57, 53, 48, 55};
    const auto chord = [&](double start, double len, int32_t root) {
        for (const int32_t iv : {0, 3, 7})
            ch.push_back(note(start, len, root + iv));
    };
    for (int bar = 0; bar < 8; ++bar) {
        if (bar < 4) {
            chord(bar * 4.0, 4.0, roots[bar % 4]);
        } else {
            chord(bar * 4.0, 2.0, roots[bar % 4]);
            chord(bar * 4.0 + 2.0, 2.0, roots[(bar + 1) % 4]);
        }
    }
    for (int beat = 0; beat < 32; ++beat)
        bs.push_back(note(beat, 0.5, 33 + (beat / 4) % 5));
    // The last eighth of each bar comes just after 3 2/3, where figure notes would clash.
    for (int e = 0; e < 64; ++e)
        ar.push_back(note(e * 0.5 + (e % 8 == 7 ? 0.17 : 0.0), 0.25, 69 + (e % 3) * 4));
    const Clip chords = clipOf(ch, 32.0);
    const Clip bass = clipOf(bs, 32.0);
    const Clip arp = clipOf(ar, 32.0);

    const uint64_t seed = hash3(1234, 3, 2);
    const SpiceResult r = applyMelodySpice(melody, chords, layersWith(&bass, &chords, &arp), 9,
                                           theory::kScaleAeolian, 0.8, 3, 1.0, seed, 4.0);
    // Worked out by a separate model of the steps and the generator: quotas 1
    // and 2, 24 candidates, three figures.
    EXPECT_EQ(r.figures, 3);
    EXPECT_EQ(test::clipHash(r.clip), 15174734156622696741u);
    std::vector<std::pair<double, int32_t>> added;
    for (const NoteEvent& n : r.clip->notes)
        if (!isOnSixteenthGrid(n.start))
            added.emplace_back(n.start, n.pitch);
    const std::vector<std::pair<double, int32_t>> want{{11.0 + kThird, 77}, {17.0 + kTwoThirds, 72},
                                                       {29.0 + kTwoThirds, 72}};
    ASSERT_EQ(added.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(added[i].first, want[i].first, 1e-12);
        EXPECT_EQ(added[i].second, want[i].second);
    }
}

} // namespace
} // namespace qv::gen
