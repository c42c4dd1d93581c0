/*
 * Tests varyLoop, the entry point that takes a loop's four layer clips with its plan and settings
 * and returns a varied copy, and mutateNote, which makes one seeded change to one layer's note
 * list. The layers are indexed Bass, Chords, Arp, Melody (0 to 3). DenseLoop, SmallLoop and
 * ShapedLoop build inputs for varyLoop. The varyLoop tests check which layers may change, the
 * share of changed notes, the score-drop limit, how attempts are chosen, and re-tuning of the
 * melody. exploreMenu drives mutateNote across many seeds, and diffOf sorts each outcome into
 * removed, appended or changed-in-place notes. The golden tests pin exact results for fixed seeds.
 */
#include "compose/Variation.h"

#include "generators/LoopPlan.h"
#include "generators/MelodyRetune.h"
#include "plugin/LayerId.h"
#include "plugin/LayerParams.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "tests/support/ClipHash.h"
#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::engine {
namespace {

// Also the loop length handed to mutateNote, so isEligible's last-beat limit is 15.0.
constexpr double kBeats = 16.0; // the small fixtures: four bars of 4/4

using test::note;
using test::sameNotes;
using test::locked;

// The dense eight-bar loop with its plan.
struct DenseLoop {
    // An eight-bar fixture, which is why clips built from it below are 32 beats long.
    test::TestLoop loop = test::denseLoop8Bars();
    LoopLayers layers;
    gen::LoopPlan plan;

    DenseLoop()
    {
        // The copied clips are what results are compared against with sharesDataWith, so
        // "unchanged" means the very same clip data, not equal notes.
        layers.clips = loop.clips;
        plan = planFromSettings(loop.settings, 0);
    }

    // Reads loop.settings at call time, so a test that edits settings after construction
    // (offInSong below) is honoured.
    VariationResult vary(const VariationOptions& options) const
    {
        return varyLoop(layers, plan, loop.settings, options);
    }
};

// Every field except the seed and the attempt count keeps its VariationOptions default; eight
// attempts unless the caller asks otherwise.
VariationOptions optionsWith(uint32_t seed, int32_t attempts = 8)
{
    VariationOptions o;
    o.seed = seed;
    o.attempts = attempts;
    return o;
}

// A four-bar loop in C major over C, F, G, C with the given layer clips.
struct SmallLoop {
    // A smaller fixture for tests that count changes by hand: every layer clip is 16 beats
    // (kBeats), one chord per bar.
    SongSettings settings;
    LoopLayers layers;
    gen::LoopPlan plan;

    explicit SmallLoop(const std::array<std::vector<NoteEvent>, kNumLayers>& notes)
    {
        settings.loopBars = 4;
        // Bar b gets a major chord on root {0,5,7,0}[b], i.e. C, F, G, C, starting at that bar.
        for (int32_t bar = 0; bar < 4; ++bar)
            settings.progression.push_back(
                test::progressionChord(std::array{0, 5, 7, 0}[size_t(bar)], theory::kChordMajor, bar));
        // notes[l] is indexed in layer order, so {{{}, {}, arp, {}}} fills only the Arp clip.
        for (size_t l = 0; l < kNumLayers; ++l)
            layers.clips[l] = test::clipOf(notes[l], kBeats);
        plan = planFromSettings(settings, 0);
    }

    VariationResult vary(const VariationOptions& options) const
    {
        return varyLoop(layers, plan, settings, options);
    }
};

// The shape of a "nothing done" result: not varied, attempt -1, share 0, the score left as it was,
// and each result clip sharing data with the caller's clip rather than being a fresh copy.
void expectUnchanged(const VariationResult& r, const LoopLayers& layers)
{
    EXPECT_FALSE(r.varied);
    EXPECT_EQ(r.attempt, -1);
    EXPECT_EQ(r.share, 0.0);
    EXPECT_EQ(r.scoreAfter, r.scoreBefore);
    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_TRUE(r.layers.clips[l].sharesDataWith(layers.clips[l])) << "layer " << l;
}

// --- varyLoop ---------------------------------------------------------------

TEST(Variation, NothingToVaryGivesTheCallersLayersBack)
{
    const DenseLoop dense;
    // keep and off are per-layer flags; onlyLayer -1 lets every layer change, a value 0 to 3
    // restricts variation to that layer.
    struct Case {
        const char* what;
        std::array<bool, kNumLayers> keep;
        std::array<bool, kNumLayers> off;
        int32_t onlyLayer;
    };
    // In the second case Chords is kept because its off flag is ignored; every other layer is off,
    // so nothing may change.
    const Case cases[] = {
        {"all kept", {true, true, true, true}, {}, -1},
        {"off or kept (Chords cannot be off)", {false, true, false, false}, {true, true, true, true}, -1},
        {"only a kept layer", {false, false, true, false}, {}, 2},
        {"only an off layer", {}, {false, false, false, true}, 3},
        {"only a layer past the four", {}, {}, 4},
    };
    // Even when nothing can change, the loop is still scored, so scoreBefore must be positive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VariationOptions o = optionsWith(5);
        o.keep = c.keep;
        o.off = c.off;
        o.onlyLayer = c.onlyLayer;
        const VariationResult r = dense.vary(o);
        expectUnchanged(r, dense.layers);
        EXPECT_GT(r.scoreBefore.total, 0.0);
    }

    // Every clip locked, or every clip empty.
    LoopLayers lockedLayers;
    // The third clipOf argument locks the clip; a locked clip counts as unchangeable just like a
    // kept layer.
    for (size_t l = 0; l < kNumLayers; ++l)
        lockedLayers.clips[l] = test::clipOf(dense.layers.clips[l]->notes, 32.0, true);
    expectUnchanged(varyLoop(lockedLayers, dense.plan, dense.loop.settings, optionsWith(5)), lockedLayers);
    const LoopLayers empty;
    expectUnchanged(varyLoop(empty, dense.plan, dense.loop.settings, optionsWith(5)), empty);
}

TEST(Variation, OnlyTheChosenLayersChange)
{
    const DenseLoop dense;
    // For each choice of onlyLayer, six seeds are tried; a permitted layer must change at least
    // once and any other layer never.
    for (int32_t only = -1; only < kNumLayers; ++only) {
        SCOPED_TRACE(only);
        std::array<bool, kNumLayers> changed{};
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            VariationOptions o = optionsWith(seed);
            o.onlyLayer = only;
            const VariationResult r = dense.vary(o);
            for (size_t l = 0; l < kNumLayers; ++l) {
                const bool same = r.layers.clips[l].sharesDataWith(dense.layers.clips[l]);
                // Ties sharing to equality: a layer whose notes are unchanged must come back as
                // the caller's clip, and a layer that changed must not share it.
                EXPECT_EQ(same, sameNotes(r.layers.clips[l], dense.layers.clips[l])); // unchanged layers are shared
                changed[l] = changed[l] || !same;
            }
        }
        for (size_t l = 0; l < kNumLayers; ++l)
            EXPECT_EQ(changed[l], only < 0 || size_t(only) == l) << "layer " << l;
    }

    // Kept layers and locked clips never change; Chords cannot be switched off.
    VariationOptions o = optionsWith(3);
    // Bass is kept, Chords is asked to be off (ignored, so it should still change), and the melody
    // clip is locked.
    o.keep[kBass] = true;
    o.off[kChords] = true;
    LoopLayers layers = dense.layers;
    layers.clips[kMelody] = test::clipOf(layers.clips[kMelody]->notes, 32.0, true);
    bool chordsChanged = false;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        o.seed = seed;
        const VariationResult r = varyLoop(layers, dense.plan, dense.loop.settings, o);
        EXPECT_TRUE(r.layers.clips[kBass].sharesDataWith(layers.clips[kBass]));
        EXPECT_TRUE(r.layers.clips[kMelody].sharesDataWith(layers.clips[kMelody]));
        chordsChanged = chordsChanged || !r.layers.clips[kChords].sharesDataWith(layers.clips[kChords]);
    }
    // At least one of the six seeds must alter Chords, proving the off flag had no effect on it.
    EXPECT_TRUE(chordsChanged);
}

TEST(Variation, LayerSwitchedOffComesBackAsTheCallersClip)
{
    const DenseLoop dense;
    VariationOptions o = optionsWith(2);
    // Arp off: its clip must come back untouched while the other layers still vary.
    o.off[kArp] = true;
    const VariationResult r = dense.vary(o);
    ASSERT_TRUE(r.varied);
    EXPECT_TRUE(r.layers.clips[kArp].sharesDataWith(dense.layers.clips[kArp]));

    // The loop is judged without it, as if the caller had passed an empty Arp.
    LoopLayers withoutArp = dense.layers;
    withoutArp.clips[kArp] = test::clipOf({}, 32.0);
    // Same seed, so if an off layer is simply left out of judging, attempt choice, scores and the
    // other three layers must match this run exactly.
    const VariationResult bare = varyLoop(withoutArp, dense.plan, dense.loop.settings, optionsWith(2));
    EXPECT_EQ(r.scoreBefore, bare.scoreBefore);
    EXPECT_EQ(r.scoreAfter, bare.scoreAfter);
    EXPECT_EQ(r.attempt, bare.attempt);
    for (size_t l : {kBass, kChords, kMelody})
        EXPECT_TRUE(sameNotes(r.layers.clips[l], bare.layers.clips[l])) << "layer " << l;

    // Off in the song settings counts too.
    DenseLoop offInSong;
    // settings.off is set after construction; vary reads it on the call, and the result must equal
    // the options.off run.
    offInSong.loop.settings.off[kArp] = true;
    const VariationResult s = offInSong.vary(optionsWith(2));
    EXPECT_TRUE(s.layers.clips[kArp].sharesDataWith(offInSong.layers.clips[kArp]));
    EXPECT_EQ(s.scoreAfter, r.scoreAfter);
}

TEST(Variation, SharesStayInTheirBands)
{
    const DenseLoop dense;
    // n is the total note count over the four caller clips, the denominator of share.
    const double n = double(dense.layers.clips[0].noteCount() + dense.layers.clips[1].noteCount() +
                            dense.layers.clips[2].noteCount() + dense.layers.clips[3].noteCount());
    for (const bool stronger : {false, true}) {
        // kVariationNormal and kVariationStronger give the acceptLow and acceptHigh bounds a
        // varied result's share must fall within.
        const VariationBand band = stronger ? kVariationStronger : kVariationNormal;
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            VariationOptions o = optionsWith(seed);
            o.stronger = stronger;
            const VariationResult r = dense.vary(o);
            ASSERT_TRUE(r.varied);
            int32_t changed = 0;
            for (size_t l = 0; l < kNumLayers; ++l)
                changed += countChangedNotes(dense.layers.clips[l]->notes, r.layers.clips[l]->notes);
            // Exact equality: share is this integer count of changed notes divided by the double
            // total.
            EXPECT_EQ(r.share, changed / n);
            EXPECT_GE(r.share, band.acceptLow);
            EXPECT_LE(r.share, band.acceptHigh);
            // The default score-drop limit is 8 (see the NaN case in ScoreDropLimitIsInclusive),
            // so an accepted result may score at most 8 below the original.
            EXPECT_GE(r.scoreAfter.total, r.scoreBefore.total - 8.0);
        }
    }
}

TEST(Variation, TenNotesStillGetOneChange)
{
    // Ten short Arp notes (drop or accent, never a split): N x share rounds to
    // 0 for a drawn share below 0.05, yet every attempt changes one note.
    std::vector<NoteEvent> arp;
    // Notes at 0.5, 1.5, ..., 9.5, each a quarter beat long and unlocked, so all ten are eligible;
    // 0.25 is too short for an Arp split.
    for (int i = 0; i < 10; ++i)
        arp.push_back(note(0.5 + i, 0.25, 60 + i, 2, 90));
    const SmallLoop loop({{{}, {}, arp, {}}});
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const VariationResult r = loop.vary(optionsWith(seed, 1));
        ASSERT_TRUE(r.varied) << seed;
        // One changed note over ten is exactly 0.1, whatever share was drawn.
        EXPECT_EQ(r.share, 0.1);
        EXPECT_EQ(countChangedNotes(arp, r.layers.clips[kArp]->notes), 1);
    }
}

TEST(Variation, ChordPushOfFourAmongTenIsRefusedInBothBands)
{
    // Two four-note chords and two single notes: a revoice changes one note
    // (10 percent), a push moves four (40 percent, above both bands).
    std::vector<NoteEvent> chords;
    // The first chord sits on beat 4 and the second on beat 8; these eight notes are the ones a
    // push would move.
    for (int p : {48, 52, 55, 59})
        chords.push_back(note(4.0, 1.0, p));
    for (int p : {53, 57, 60, 64})
        chords.push_back(note(8.0, 1.0, p));
    chords.push_back(note(2.0, 1.0, 64));
    chords.push_back(note(10.0, 1.0, 67));
    const SmallLoop loop({{{}, chords, {}, {}}});
    for (const bool stronger : {false, true}) {
        int32_t varied = 0;
        int32_t refused = 0;
        // With one attempt per seed, a drawn push is refused outright and the loop comes back
        // unchanged, so some seeds vary and some refuse.
        for (uint32_t seed = 1; seed <= 16; ++seed) {
            VariationOptions o = optionsWith(seed, 1);
            o.stronger = stronger;
            const VariationResult r = loop.vary(o);
            (r.varied ? varied : refused) += 1;
            // Sixteen seeds per band; only accepted results are inspected.
            if (!r.varied)
                continue;
            // never a push of a four-note chord
            int32_t stayed = 0;
            for (const NoteEvent& n : r.layers.clips[kChords]->notes)
                stayed += n.start == 4.0 || n.start == 8.0 ? 1 : 0;
            // All eight chord notes must still start on 4.0 or 8.0, i.e. no accepted result
            // contains a push.
            EXPECT_EQ(stayed, 8);
            // The accepted share is expected to stay at or under 0.1 in the normal band and 0.25
            // in the stronger one.
            EXPECT_LE(r.share, stronger ? 0.25 : 0.1);
        }
        EXPECT_GT(varied, 0) << stronger;
        EXPECT_GT(refused, 0) << stronger;
    }
}

TEST(Variation, ScoreDropLimitIsInclusive)
{
    // With attempts 1 the accepted attempt is attempt 0 whatever the limit,
    // so the limit decides alone: a drop equal to it passes, a drop 0.1 above
    // it fails (as 80 - 8 accepts 72 and refuses 71.9).
    const DenseLoop dense;
    VariationOptions o = optionsWith(1, 1);
    // A limit of 100 lets attempt 0 through regardless of score, exposing its before and after
    // totals.
    o.maxScoreDrop = 100.0;
    const VariationResult free = dense.vary(o);
    ASSERT_TRUE(free.varied);
    const double before = free.scoreBefore.total;
    const double after = free.scoreAfter.total;
    ASSERT_NE(before, after);
    ASSERT_EQ(before - (before - after), after); // exact for scores within a factor of two

    // A limit exactly equal to the drop is accepted; 0.1 less must refuse and return the caller's
    // layers untouched.
    o.maxScoreDrop = before - after;
    EXPECT_TRUE(dense.vary(o).varied);
    o.maxScoreDrop = before - after - 0.1;
    const VariationResult refused = dense.vary(o);
    expectUnchanged(refused, dense.layers);

    // NaN reads as the editor's 8.
    o.maxScoreDrop = std::nan("");
    VariationOptions eight = o;
    eight.maxScoreDrop = 8.0;
    EXPECT_EQ(dense.vary(o).scoreAfter, dense.vary(eight).scoreAfter);
}

TEST(Variation, BestAttemptWinsAndTheEarlierKeepsATie)
{
    // One Arp note may change (the others are locked or at the loop's edges):
    // attempts either drop it or accent it, so many attempts tie exactly.
    std::vector<NoteEvent> arp{note(0.0, 0.25, 60, 2, 90)};
    // Eight locked notes on beats 1 to 8; with the unlocked note at 0.0 sitting at the loop start,
    // only the note at 2.5 is eligible.
    for (int i = 1; i < 9; ++i)
        arp.push_back(locked(note(i * 1.0, 0.25, 60 + i, 2, 90)));
    arp.push_back(note(2.5, 0.25, 72, 2, 90));
    const SmallLoop loop({{{}, {}, arp, {}}});

    for (uint32_t seed = 1; seed <= 4; ++seed) {
        VariationResult previous;
        int32_t ties = 0;
        // kMaxVariationAttempts is 32 (see the clamp test). The check relies on a seed's first k-1
        // attempts being the same whether k-1 or k attempts are run.
        for (int32_t k = 1; k <= kMaxVariationAttempts; ++k) {
            const VariationResult r = loop.vary(optionsWith(seed, k));
            // If attempt k-1 won it must beat every earlier total strictly; otherwise the earlier
            // winner, score and notes must come back unchanged.
            if (r.attempt == k - 1) { // the new attempt won: strictly better than all before
                EXPECT_TRUE(!previous.varied || r.scoreAfter.total > previous.scoreAfter.total) << k;
            } else {
                EXPECT_EQ(r.attempt, previous.attempt) << k;
                EXPECT_EQ(r.scoreAfter, previous.scoreAfter);
                for (size_t l = 0; l < kNumLayers; ++l)
                    EXPECT_TRUE(sameNotes(r.layers.clips[l], previous.layers.clips[l]));
            }
            // A varied result whose winner is an earlier attempt means attempt k-1 tied or lost;
            // with only drop or accent possible, ties are common.
            ties += r.attempt != k - 1 && r.varied ? 1 : 0;
            previous = r;
        }
        EXPECT_GT(ties, 20); // later attempts with an equal best total did not replace the earlier one
    }
}

TEST(Variation, AttemptsAreClampedToOneThroughThirtyTwo)
{
    const DenseLoop dense;
    // Runs seed 9 with two attempt counts and expects identical choice, score and notes, i.e. the
    // first count is clamped to the second.
    const auto same = [&](int32_t a, int32_t b) {
        const VariationResult ra = dense.vary(optionsWith(9, a));
        const VariationResult rb = dense.vary(optionsWith(9, b));
        EXPECT_EQ(ra.attempt, rb.attempt);
        EXPECT_EQ(ra.scoreAfter, rb.scoreAfter);
        for (size_t l = 0; l < kNumLayers; ++l)
            EXPECT_TRUE(sameNotes(ra.layers.clips[l], rb.layers.clips[l]));
    };
    // Zero and negatives act as one attempt; anything above 32 acts as 32.
    same(0, 1);
    same(-5, 1);
    same(100, 32);
}

TEST(Variation, EqualInputsGiveEqualLoops)
{
    const DenseLoop dense;
    // Same seed twice must give identical clip hashes; a neighbouring seed must differ in at least
    // one layer.
    const VariationResult a = dense.vary(optionsWith(77));
    const VariationResult b = dense.vary(optionsWith(77));
    const VariationResult c = dense.vary(optionsWith(78));
    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_EQ(test::clipHash(a.layers.clips[l]), test::clipHash(b.layers.clips[l]));
    EXPECT_EQ(a.scoreAfter, b.scoreAfter);
    bool differs = false;
    for (size_t l = 0; l < kNumLayers; ++l)
        differs = differs || test::clipHash(a.layers.clips[l]) != test::clipHash(c.layers.clips[l]);
    EXPECT_TRUE(differs);
}

// The dense loop with letter shapes for A (arch) and B (falling) and its
// melody already re-tuned to them until it no longer moves.
struct ShapedLoop : DenseLoop {
    builder::LayerParams params;

    ShapedLoop()
    {
        // Letter A gets a default LetterShape (the arch, per the comment above) and letter B a
        // Down preset.
        params.melody.letterShape[0] = gen::LetterShape{};
        gen::LetterShape down;
        down.preset = gen::ShapePreset::Down;
        params.melody.letterShape[1] = down;
        // Three passes of retuning to "AABA" settle the melody;
        // MelodyIsRetunedToLockedLetterCurves asserts one more pass changes nothing.
        for (int pass = 0; pass < 3; ++pass)
            layers.clips[kMelody] = retune(layers.clips[kMelody], "AABA");
    }

    Clip retune(const Clip& melody, std::string_view letters) const
    {
        // Uses the fixture's own chord clip and plan.bars, and the same locked-curve flags that
        // shaped() puts into the options.
        return gen::retuneMelodyToShapes(melody, letters, {true, true, false}, &params, loop.settings,
                                         layers.clips[kChords], plan.bars);
    }

    VariationOptions shaped(uint32_t seed) const
    {
        VariationOptions o = optionsWith(seed);
        // Passing the params and locked letter curves is what asks varyLoop to re-tune a varied
        // melody.
        o.layerParams = &params;
        o.letterCurveLocked = {true, true, false};
        return o;
    }
};

TEST(Variation, MelodyIsRetunedToLockedLetterCurves)
{
    const ShapedLoop shaped;
    // Precondition: the fixture's melody is already a fixed point of the retune.
    ASSERT_TRUE(sameNotes(shaped.retune(shaped.layers.clips[kMelody], "AABA"), shaped.layers.clips[kMelody]));

    // Re-tuned: the changed melody is pulled back towards its shapes.
    const VariationResult on = shaped.vary(shaped.shaped(1));
    VariationOptions plain = shaped.shaped(1);
    // Clearing the locked curves turns re-tuning off; with the same seed the melody must then come
    // out differently.
    plain.letterCurveLocked = {};
    const VariationResult off = shaped.vary(plain);
    ASSERT_TRUE(on.varied && off.varied);
    EXPECT_NE(test::clipHash(on.layers.clips[kMelody]), test::clipHash(off.layers.clips[kMelody]));

    // Empty letters read the melody parameters' form (unset: AABA); other
    // letters other shapes per bar.
    VariationOptions aaba = shaped.shaped(1);
    // Empty letters fall back to the params' form, unset here and so read as "AABA", hence the
    // same melody as letters "AABA".
    aaba.letters = "AABA";
    EXPECT_EQ(test::clipHash(shaped.vary(aaba).layers.clips[kMelody]), test::clipHash(on.layers.clips[kMelody]));
    VariationOptions abab = shaped.shaped(1);
    abab.letters = "ABAB";
    EXPECT_NE(test::clipHash(shaped.vary(abab).layers.clips[kMelody]), test::clipHash(on.layers.clips[kMelody]));

    // No re-tune without parameters, or when the melody may not change.
    VariationOptions noParams = shaped.shaped(1);
    // Without params there is nothing to retune to, so the result must score as the un-retuned
    // run.
    noParams.layerParams = nullptr;
    EXPECT_EQ(shaped.vary(noParams).scoreAfter, off.scoreAfter);
    VariationOptions onlyBass = shaped.shaped(1);
    // onlyLayer 0 is Bass; the melody may not change, so it must come back as the caller's clip
    // with no retune applied.
    onlyBass.onlyLayer = 0;
    const VariationResult bass = shaped.vary(onlyBass);
    ASSERT_TRUE(bass.varied);
    EXPECT_TRUE(bass.layers.clips[kMelody].sharesDataWith(shaped.layers.clips[kMelody]));
}

TEST(Variation, GoldenRetunedMelody)
{
    const ShapedLoop shaped;
    const VariationResult r = shaped.vary(shaped.shaped(1));
    ASSERT_TRUE(r.varied);
    // Golden values for seed 1: the winning attempt, the share, the total and the melody's hash.
    EXPECT_EQ(r.attempt, 1);
    EXPECT_EQ(r.share, 36.0 / 408.0);
    EXPECT_DOUBLE_EQ(r.scoreAfter.total, 77.946583613275024);
    EXPECT_EQ(test::clipHash(r.layers.clips[kMelody]), 0x72EDA12E38BF0C55ull);
    // One melody note differs: the note on beat 20 sits a whole step lower.
    const auto& before = shaped.layers.clips[kMelody]->notes;
    const auto& after = r.layers.clips[kMelody]->notes;
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        NoteEvent expected = before[i];
        // Index 55 is the only melody note expected to differ; tick 19200 is beat 20, as tick 960
        // is beat 1 in GoldenDenseLoop, and its pitch goes from 81 to 79.
        if (i == 55) {
            EXPECT_EQ(beatsToTicks(after[i].start), 19200);
            EXPECT_EQ(before[i].pitch, 81);
            expected.pitch = 79;
        }
        EXPECT_EQ(after[i], expected);
    }
}

// --- mutateNote -------------------------------------------------------------

// What one mutateNote call did to a list: a note removed, a note appended,
// and the notes changed in place (by index into the list before).
struct Diff {
    // Indices into the before list of notes edited in place.
    std::vector<size_t> changed;
    // Index of the removed note, or -1 when none was removed.
    int32_t removed = -1;
    bool appended = false;
};

// Assumes mutateNote removes a note without reordering the rest and appends new notes at the end
// without sorting; any other shape fails the EXPECTs.
Diff diffOf(const std::vector<NoteEvent>& before, const std::vector<NoteEvent>& after)
{
    Diff d;
    // One note shorter: the first mismatch marks the removed note (or the end, if the last one
    // went), and everything after must be shifted by one.
    if (after.size() + 1 == before.size()) {
        size_t i = 0;
        while (i < after.size() && after[i] == before[i])
            ++i;
        d.removed = int32_t(i);
        for (size_t j = i; j < after.size(); ++j)
            EXPECT_EQ(after[j], before[j + 1]);
        return d;
    }
    d.appended = after.size() == before.size() + 1;
    EXPECT_TRUE(d.appended || after.size() == before.size());
    // Compared index by index over the old length, so an appended note at the back is not reported
    // as changed.
    for (size_t i = 0; i < before.size(); ++i)
        if (!(after[i] == before[i]))
            d.changed.push_back(i);
    return d;
}

bool isEligible(const NoteEvent& n)
{
    // Mirrors what mutateNote may touch: unlocked, strictly after the loop start, and starting
    // before the last beat (15.0 itself is excluded).
    return !n.locked && n.start > 1e-6 && n.start < kBeats - 1.0;
}

bool onBeat(double t)
{
    // True within 1e-6 of a whole beat, so 3.0 is on the beat and 1.5 is not.
    return std::abs(t - std::round(t)) < 1e-6;
}

// Runs mutateNote from many seeds and hands each outcome to `check`, which
// names the menu item it saw; every item must turn up.
template <typename Check>
void exploreMenu(LayerId layer, const std::vector<NoteEvent>& notes, const gen::LoopPlan& plan,
                 std::vector<const char*> items, Check check)
{
    // Per-item hit counts, parallel to items.
    std::vector<int32_t> seen(items.size());
    // Four hundred seeds, each on a fresh copy of the notes and a fresh Rng.
    for (uint64_t seed = 0; seed < 400; ++seed) {
        std::vector<NoteEvent> after = notes;
        Rng rng(seed);
        const bool made = mutateNote(layer, after, kBeats, plan, rng);
        // A call that reports no change must leave the list exactly as it was.
        if (!made) {
            EXPECT_EQ(after, notes) << "seed " << seed;
            continue;
        }
        const Diff d = diffOf(notes, after);
        // Every removed or edited note must have been eligible; appended notes are checked by the
        // layer's own check.
        if (d.removed >= 0)
            EXPECT_TRUE(isEligible(notes[size_t(d.removed)]));
        for (size_t i : d.changed)
            EXPECT_TRUE(isEligible(notes[i])) << "seed " << seed << " note " << i;
        // check returns the menu item it recognised, or null for an unrecognised change, which
        // fails here.
        const char* item = check(notes, after, d);
        const auto it = std::find(items.begin(), items.end(), item);
        ASSERT_NE(it, items.end()) << "seed " << seed << ": " << (item ? item : "unknown change");
        ++seen[size_t(it - items.begin())];
    }
    // Every menu item has to occur at least once over the 400 seeds.
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_GT(seen[i], 0) << items[i];
}

gen::LoopPlan fourBarPlan()
{
    // Only bars is set; everything else keeps the LoopPlan defaults.
    gen::LoopPlan p;
    p.bars = 4;
    return p;
}

TEST(Variation, BassMenu)
{
    const std::vector<NoteEvent> bass{
        note(0.0, 0.5, 36, 3, 100),  // loop start: never
        note(1.5, 0.5, 40, 3, 30),   // short off-beat: may drop; up to 52
        note(3.0, 1.0, 48, 3, 110),  // on the beat: stays; down to 36
        note(6.0, 0.5, 14, 3, 100),  // an octave up stays below 28: no octave move
        locked(note(9.5, 0.5, 40, 3, 100)),
        note(15.0, 0.25, 43, 3, 100), // last beat: never
    };
    exploreMenu(LayerId::Bass, bass, fourBarPlan(), {"ghost", "drop", "octave"},
                [](const auto& before, const auto& after, const Diff& d) -> const char* {
                    // Drop is only for notes half a beat or shorter that start off the beat, here
                    // the note at 1.5.
                    if (d.removed >= 0) {
                        const NoteEvent& n = before[size_t(d.removed)];
                        EXPECT_LE(n.length, 0.500001);
                        EXPECT_FALSE(onBeat(n.start));
                        return "drop";
                    }
                    if (d.appended) {
                        // The ghost is the appended last note: a quarter beat, flagged ghost and
                        // generated, neither edited nor locked, starting at 0.25 or later and
                        // ending by beat 15, overlapping no other note.
                        const NoteEvent& g = after.back();
                        EXPECT_TRUE(d.changed.empty());
                        EXPECT_EQ(g.length, 0.25);
                        EXPECT_TRUE(g.ghost && g.generated && !g.edited && !g.locked);
                        EXPECT_GE(g.start, 0.25);
                        EXPECT_LE(g.start + 0.25, kBeats - 1.0);
                        EXPECT_FALSE(overlapsOtherNote(after, g.start, g.length, int32_t(after.size() - 1)));
                        // a copy of an eligible note one to three sixteenths after it
                        const bool fromSource = std::any_of(before.begin(), before.end(), [&](const NoteEvent& n) {
                            // Offset from the source's onset rounded down to a sixteenth; 0.2 to
                            // 0.8 accepts one, two or three sixteenths. From 1.5 the ghost starts
                            // at 1.75, 2.0 or 2.25.
                            const double step = g.start - std::floor(n.start * 4.0) / 4.0;
                            return isEligible(n) && n.pitch == g.pitch && step > 0.2 && step < 0.8 &&
                                   g.velocity == std::clamp(n.velocity - 35, 20, 80);
                        });
                        EXPECT_TRUE(fromSource);
                        return "ghost";
                    }
                    EXPECT_EQ(d.changed.size(), 1u);
                    const NoteEvent& b = before[d.changed[0]];
                    const NoteEvent& a = after[d.changed[0]];
                    // Pitches below 43 go up an octave, others down: 40 becomes 52, 48 becomes 36.
                    // The note at pitch 14 is never octave-moved.
                    EXPECT_EQ(a.pitch, b.pitch < 43 ? b.pitch + 12 : b.pitch - 12);
                    EXPECT_NE(b.pitch, 14);
                    // Restoring the pitch must give back the original note, so an octave move
                    // touches nothing else.
                    NoteEvent back = a;
                    back.pitch = b.pitch;
                    EXPECT_EQ(back, b);
                    return "octave";
                });
}

TEST(Variation, ChordsMenu)
{
    std::vector<NoteEvent> chords;
    for (int p : {48, 55, 64})
        chords.push_back(note(0.0, 1.0, p)); // loop start: never
    for (int p : {50, 53, 57})
        chords.push_back(note(4.0, 1.0, p));
    chords.push_back(locked(note(8.0, 1.0, 36))); // the locked bass of this chord stays put
    for (int p : {91, 96})
        chords.push_back(note(8.0, 1.0, p)); // 91 up leaves the range, 96 down is 84
    for (int p : {48, 60})
        chords.push_back(note(12.0, 3.5, p)); // a push later would pass the last beat
    for (int p : {52, 55})
        chords.push_back(note(15.0, 1.0, p)); // last beat: never
    exploreMenu(LayerId::Chords, chords, fourBarPlan(), {"voicing", "push"},
                [](const auto& before, const auto& after, const Diff& d) -> const char* {
                    EXPECT_FALSE(d.appended);
                    EXPECT_LT(d.removed, 0);
                    // One changed note is a revoicing: the onset's lowest unlocked note up an
                    // octave or its highest down one, ending within 36..96.
                    if (d.changed.size() == 1) {
                        const NoteEvent& b = before[d.changed[0]];
                        const NoteEvent& a = after[d.changed[0]];
                        // Lowest and highest unlocked pitch sharing the changed note's onset.
                        int32_t lo = 128, hi = -1;
                        for (const NoteEvent& n : before)
                            if (!n.locked && std::abs(n.start - b.start) <= 1e-6) {
                                lo = std::min(lo, n.pitch);
                                hi = std::max(hi, n.pitch);
                            }
                        EXPECT_TRUE((b.pitch == lo && a.pitch == lo + 12) || (b.pitch == hi && a.pitch == hi - 12));
                        EXPECT_GE(a.pitch, 36);
                        EXPECT_LE(a.pitch, 96);
                        return "voicing";
                    }
                    // every unlocked note of one onset moved by a sixteenth
                    const double start = before[d.changed[0]].start;
                    // Otherwise it is a push: every unlocked note of one onset shifts by the same
                    // quarter beat and every other note stays put.
                    const double by = after[d.changed[0]].start - start;
                    EXPECT_EQ(std::abs(by), 0.25);
                    // The onset at 12.0 is never pushed.
                    EXPECT_NE(start, 12.0);
                    for (size_t i = 0; i < before.size(); ++i) {
                        const bool moves = !before[i].locked && before[i].start == start;
                        EXPECT_EQ(after[i].start, before[i].start + (moves ? by : 0.0));
                    }
                    return "push";
                });
}

TEST(Variation, ArpMenu)
{
    const std::vector<NoteEvent> arp{
        note(0.0, 0.5, 60, 2, 90),  // loop start: never
        note(1.25, 0.5, 64, 2, 120), // splits; accent up stays at 127
        note(2.5, 0.25, 67, 2, 30),  // too short to split; accent down to 20
        locked(note(3.0, 1.0, 72, 2, 90)),
        note(15.5, 0.5, 60, 2, 90), // last beat: never
    };
    // Remove, accent, or split; removal needs no further check beyond eligibility.
    exploreMenu(LayerId::Arp, arp, fourBarPlan(), {"remove", "accent", "split"},
                [](const auto& before, const auto& after, const Diff& d) -> const char* {
                    if (d.removed >= 0)
                        return "remove";
                    EXPECT_EQ(d.changed.size(), 1u);
                    const NoteEvent& b = before[d.changed[0]];
                    const NoteEvent& a = after[d.changed[0]];
                    // A split halves a note of at least half a beat and appends the second half
                    // right after it, same pitch, not marked edited.
                    if (d.appended) {
                        const NoteEvent& second = after.back();
                        EXPECT_GE(b.length, 0.499999);
                        EXPECT_EQ(a.length, b.length / 2);
                        EXPECT_EQ(second.start, b.start + b.length / 2);
                        EXPECT_EQ(second.length, b.length / 2);
                        EXPECT_EQ(second.pitch, b.pitch);
                        EXPECT_FALSE(second.edited);
                        return "split";
                    }
                    // An accent moves velocity by 18 either way, clamped to 20..127, and must
                    // actually change it: 120 up gives 127, 30 down gives 20.
                    EXPECT_TRUE(a.velocity == std::clamp(b.velocity + 18, 20, 127) ||
                                a.velocity == std::clamp(b.velocity - 18, 20, 127));
                    EXPECT_NE(a.velocity, b.velocity);
                    return "accent";
                });
}

TEST(Variation, MelodyMenu)
{
    const std::vector<NoteEvent> melody{
        note(0.0, 0.5, 60, 4),  // loop start: never
        note(1.5, 0.5, 64, 4),  // off the beat: neighbour or nudge
        note(2.25, 0.25, 67, 4), // a nudge back would overlap the note before
        note(4.0, 1.0, 72, 4),  // on the beat: nudge only
        note(6.5, 0.5, 37, 4),  // the only scale neighbour is 36
    };
    // A melody change edits one note in place: either its pitch (neighbour) or its start (nudge),
    // never both, never adding or removing.
    exploreMenu(LayerId::Melody, melody, fourBarPlan(), {"nudge", "neighbour"},
                [](const auto& before, const auto& after, const Diff& d) -> const char* {
                    EXPECT_FALSE(d.appended);
                    EXPECT_LT(d.removed, 0);
                    EXPECT_EQ(d.changed.size(), 1u);
                    const size_t i = d.changed[0];
                    const NoteEvent& b = before[i];
                    const NoteEvent& a = after[i];
                    // A neighbour is only for off-beat notes: at most two semitones away, in C
                    // major, and not below 36.
                    if (a.pitch != b.pitch) {
                        EXPECT_FALSE(onBeat(b.start));
                        EXPECT_LE(std::abs(a.pitch - b.pitch), 2);
                        EXPECT_TRUE(theory::isInScale(a.pitch, 0, theory::kScaleIonian));
                        EXPECT_GE(a.pitch, 36);
                        return "neighbour";
                    }
                    // A nudge moves the start a quarter beat either way and must not overlap
                    // another note.
                    EXPECT_EQ(std::abs(a.start - b.start), 0.25);
                    EXPECT_FALSE(overlapsOtherNote(after, a.start, a.length, int32_t(i)));
                    return "nudge";
                });
}

TEST(Variation, NeighbourAlwaysDrawsFourSteps)
{
    // Whichever step fits (or none), the draws that follow stay the same.
    const gen::LoopPlan plan = fourBarPlan();
    // For each seed, the same call on four pitches must leave the Rng in the same state, so the
    // number of draws never depends on which neighbour step fits.
    for (uint64_t seed = 0; seed < 64; ++seed) {
        std::vector<uint64_t> states;
        for (int pitch : {59, 60, 61, 107}) {
            std::vector<NoteEvent> melody{note(1.5, 0.5, pitch, 4)};
            Rng rng(seed);
            mutateNote(LayerId::Melody, melody, kBeats, plan, rng);
            states.push_back(rng.state());
        }
        EXPECT_TRUE(std::all_of(states.begin(), states.end(), [&](uint64_t s) { return s == states[0]; }))
            << "seed " << seed;
    }
}

TEST(Variation, NoEligibleNoteDrawsNothing)
{
    // Locked notes, the note at the loop start and notes in the last beat.
    const std::vector<NoteEvent> notes{note(0.0, 0.5, 60), locked(note(4.5, 0.5, 62)), note(15.0, 0.5, 64),
                                       note(15.75, 0.25, 65)};
    // Each layer in turn; with no eligible note, mutateNote must return false, leave the list
    // alone and draw nothing from the Rng.
    for (LayerId layer : {LayerId::Bass, LayerId::Chords, LayerId::Arp, LayerId::Melody}) {
        std::vector<NoteEvent> after = notes;
        Rng rng(3);
        const uint64_t state = rng.state();
        EXPECT_FALSE(mutateNote(layer, after, kBeats, fourBarPlan(), rng));
        EXPECT_EQ(after, notes);
        EXPECT_EQ(rng.state(), state);
    }
}

TEST(Variation, OverlapTolerance)
{
    const std::vector<NoteEvent> notes{note(1.0, 1.0, 60), note(3.0, 0.5, 62)};
    struct Case {
        double start, length;
        int32_t skip;
        bool overlaps;
    };
    // Ends that meet or overlap by up to the tolerance (5e-7 here) do not count; 2e-6 does. skip
    // excludes one index: with note 0 skipped, a span over 0..10 still overlaps note 1.
    const Case cases[] = {
        {2.0, 1.0, -1, false},          // touches the end of the first and the start of the second
        {2.0 - 5e-7, 1.0 + 5e-7, -1, false}, // within the tolerance at both ends
        {1.99, 0.5, -1, true},
        {0.5, 0.5 + 2e-6, -1, true},
        {3.25, 0.1, -1, true},
        {3.25, 0.1, 1, false},           // the second note skipped
        {0.0, 10.0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overlapsOtherNote(notes, c.start, c.length, c.skip), c.overlaps) << c.start << " " << c.length;
}

TEST(Variation, ChangedNotesCountHalfTheUnmatched)
{
    std::vector<NoteEvent> hundred;
    // One hundred notes a sixteenth apart, so note i starts at i * 0.25.
    for (int i = 0; i < 100; ++i)
        hundred.push_back(note(i * 0.25, 0.25, 60 + i % 12, 1, 90));
    std::vector<NoteEvent> chord{note(1.0, 1.0, 48), note(1.0, 1.0, 52), note(1.0, 1.0, 55), note(1.0, 1.0, 60)};

    auto moved = hundred;
    moved[10].start += 0.25;
    // Re-sorted after the shift, so matching cannot rely on position.
    sortClipNotes(moved);
    auto pushed = chord;
    for (NoteEvent& n : pushed)
        n.start += 0.25;
    auto split = hundred;
    split[5].length = 0.125;
    split.push_back(note(split[5].start + 0.125, 0.125, split[5].pitch, 1, 90));
    sortClipNotes(split);
    auto accent = hundred;
    accent[3].velocity = 108;
    auto nearly = hundred;
    nearly[7].start += 9e-7;
    nearly[8].length += 9e-7;
    auto ghost = hundred;
    ghost.push_back(note(0.125, 0.25, 40, 1, 55));
    sortClipNotes(ghost);

    // Each expectation is half the notes left unmatched in both lists, rounded up: a move leaves 2
    // (1), the pushed chord 8 (4), a split 3 (2), an accent 2 (1), the ghost 1 (1), an emptied
    // list 100 (50).
    EXPECT_EQ(countChangedNotes(hundred, moved), 1);
    EXPECT_EQ(countChangedNotes(chord, pushed), 4);
    EXPECT_EQ(countChangedNotes(hundred, split), 2);
    EXPECT_EQ(countChangedNotes(hundred, accent), 1);
    // Shifts of 9e-7 stay within the matching tolerance, so nothing counts as changed.
    EXPECT_EQ(countChangedNotes(hundred, nearly), 0);
    EXPECT_EQ(countChangedNotes(hundred, ghost), 1);
    EXPECT_EQ(countChangedNotes(hundred, {}), 50);
}

// --- golden -----------------------------------------------------------------

TEST(Variation, GoldenDenseLoop)
{
    const DenseLoop dense;
    struct Golden {
        bool stronger;
        int32_t attempt;
        double share;
        double total;
        std::array<uint64_t, kNumLayers> hashes;
    };
    // Seed 7 in both bands: the winning attempt, the share, the total, and a hash per layer in
    // layer order.
    const Golden goldens[] = {
        {false, 4, 36.0 / 408.0, 69.058287471167304,
         {0x9B310B2877A4AEF5ull, 0x5F5BCE4523835CA9ull, 0x6E551EE01ADF56E3ull, 0x25850B797F84983Eull}},
        {true, 5, 68.0 / 408.0, 69.148907765556942,
         {0x2F9A44F510921245ull, 0x0FCA9341521F2D15ull, 0x9988828E82AAE88Cull, 0xFE24599651910374ull}},
    };
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.stronger);
        VariationOptions o = optionsWith(7);
        o.stronger = g.stronger;
        const VariationResult r = dense.vary(o);
        ASSERT_TRUE(r.varied);
        EXPECT_EQ(r.attempt, g.attempt);
        EXPECT_EQ(r.share, g.share);
        EXPECT_DOUBLE_EQ(r.scoreAfter.total, g.total);
        for (size_t l = 0; l < kNumLayers; ++l)
            EXPECT_EQ(test::clipHash(r.layers.clips[l]), g.hashes[l]) << "layer " << l;
    }

    // A few of the normal variation's changes, spelled out.
    const VariationResult r = dense.vary(optionsWith(7));
    // Notes of one layer of the normal result whose start converts to the given tick (960 per
    // beat).
    const auto at = [&](size_t layer, int32_t tick) {
        std::vector<NoteEvent> out;
        for (const NoteEvent& n : r.layers.clips[layer]->notes)
            if (beatsToTicks(n.start) == tick)
                out.push_back(n);
        return out;
    };
    // Tick 5760 is beat 6 and 12960 is beat 13.5.
    ASSERT_EQ(at(kBass, 5760).size(), 1u);
    EXPECT_EQ(at(kBass, 5760)[0].pitch, 33);     // 45 down an octave
    EXPECT_TRUE(at(kBass, 12960).empty());       // a short off-beat note dropped
    EXPECT_TRUE(at(kChords, 960).empty());       // the chord of beat 1 pushed a sixteenth earlier
    // Tick 720 is a sixteenth before beat 1, where the four pushed notes of the chord now start.
    EXPECT_EQ(at(kChords, 720).size(), 4u);
    ASSERT_EQ(at(kArp, 3360).size(), 1u);
    // 70 minus the Arp accent step of 18 gives 52.
    EXPECT_EQ(at(kArp, 3360)[0].velocity, 52);   // 70 accented down
    ASSERT_EQ(at(kMelody, 18480).size(), 1u);
    EXPECT_EQ(at(kMelody, 18480)[0].pitch, 77);  // neighbour a whole step below 79
}

} // namespace
} // namespace qv::engine
