#include "generators/GrooveGrid.h"

#include "tests/support/NoteFixtures.h"
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::engine {
namespace {

using gen::LoopPlan;

const LayerPresence kAllOn{1, 1, 1, 1};

ProgressionChord chordAt(double startBar, double lengthBars, int32_t root = 0)
{
    ProgressionChord c;
    c.root = root;
    c.startBar = startBar;
    c.lengthBars = lengthBars;
    return c;
}

// A one-bar 4/4 plan: main pattern on the beats (0 4 8 12), counter pattern
// 3 over 8 repeated (0 3 6 8 11 14), a chord on every quarter bar.
LoopPlan quarterBarPlan(double energy)
{
    LoopPlan p;
    p.seed = 2; // even: the Melody leads first
    p.bars = 1;
    p.stepsPerBar = 16;
    p.skeleton = {0, 4, 16, 0, 3, 8, 0, 0};
    p.energy.bars = 1;
    p.energy.perBar[0] = energy;
    p.chords = {chordAt(0, 0.25), chordAt(0.25, 0.25, 5), chordAt(0.5, 0.25, 7), chordAt(0.75, 0.25, 9)};
    return p;
}

// The steps of a mask that are set, from the first of a bar range.
std::vector<int32_t> onsets(const std::vector<uint8_t>& mask, int32_t from = 0, int32_t to = -1)
{
    std::vector<int32_t> out;
    const auto end = to < 0 ? static_cast<int32_t>(mask.size()) : to;
    for (int32_t i = from; i < end; ++i)
        if (mask[static_cast<size_t>(i)])
            out.push_back(i);
    return out;
}

using Steps = std::vector<int32_t>;

TEST(GrooveGrid, WeightsChangesAndMasksOfOneBar)
{
    const LoopPlan plan = quarterBarPlan(0.5);
    const GrooveGrid g = buildGrooveGrid(plan, kAllOn);
    EXPECT_EQ(g.bars, 1);
    EXPECT_EQ(g.stepsPerBar, 16);
    const std::vector<double> weights{1.0, 0.15, 0.3, 0.7, 1.0, 0.15, 0.7, 0.15,
                                      1.0, 0.15, 0.3, 0.7, 1.0, 0.15, 0.7, 0.15};
    EXPECT_EQ(g.stepWeights, weights);
    EXPECT_EQ(onsets(g.chordChanges), (Steps{0, 4, 8, 12}));
    // Energy 0.5: the bass adds the counter hits, the chords keep to the changes.
    EXPECT_EQ(onsets(g.layerMasks[kBass]), (Steps{0, 3, 4, 6, 8, 11, 12, 14}));
    EXPECT_EQ(onsets(g.layerMasks[kChords]), (Steps{0, 4, 8, 12}));
    // The arp takes the steps of weight >= 0.2 the bass leaves free.
    EXPECT_EQ(onsets(g.layerMasks[kArp]), (Steps{2, 10}));
    // Counter hits, less the steps before chord changes (3, 7, 11).
    EXPECT_EQ(onsets(g.layerMasks[kMelody]), (Steps{0, 6, 8, 14}));
}

TEST(GrooveGrid, EnergyDecidesBassAndChordsOnsets)
{
    const GrooveGrid low = buildGrooveGrid(quarterBarPlan(0.2), kAllOn);
    EXPECT_EQ(onsets(low.layerMasks[kBass]), (Steps{0, 4, 8, 12}));
    EXPECT_EQ(onsets(low.layerMasks[kChords]), (Steps{0, 4, 8, 12}));
    // Threshold 0.26: more free steps for the arp; the melody avoids its useful ones.
    EXPECT_EQ(onsets(low.layerMasks[kArp]), (Steps{2, 3, 6, 10, 11, 14}));
    EXPECT_EQ(onsets(low.layerMasks[kMelody]), (Steps{0, 8}));

    // From 0.65 the chords add counter hits off the changes on even steps.
    const GrooveGrid high = buildGrooveGrid(quarterBarPlan(0.65), kAllOn);
    EXPECT_EQ(onsets(high.layerMasks[kChords]), (Steps{0, 4, 6, 8, 12, 14}));
    EXPECT_EQ(onsets(high.layerMasks[kBass]), (Steps{0, 3, 4, 6, 8, 11, 12, 14}));
}

TEST(GrooveGrid, ThreeFourBarHasNoWeakStep)
{
    LoopPlan plan = quarterBarPlan(0.5);
    plan.stepsPerBar = 12;
    plan.skeleton = {0, 0, 12, 0, 0, 12, 0, 0}; // no hits: the bare metric weights
    const GrooveGrid g = buildGrooveGrid(plan, kAllOn);
    ASSERT_EQ(g.stepWeights.size(), 12u);
    for (size_t j = 0; j < 12; ++j)
        EXPECT_EQ(g.stepWeights[j], j % 3 == 0 ? 0.5 : 0.3) << j;
    // Quarter-bar chords of a 12-step bar fall on 0 3 6 9.
    EXPECT_EQ(onsets(g.chordChanges), (Steps{0, 3, 6, 9}));
}

TEST(GrooveGrid, PatternsRepeatOverTheBarAndFallbacksFill)
{
    // A 6-step counter pattern restarts at steps 6 and 12 of a 16-step bar.
    LoopPlan plan = quarterBarPlan(0.5);
    plan.skeleton = {0, 0, 16, 0, 1, 6, 0, 0};
    plan.chords.clear();
    GrooveGrid g = buildGrooveGrid(plan, kAllOn);
    EXPECT_EQ(g.stepWeights[0], 0.7);
    EXPECT_EQ(g.stepWeights[6], 0.7);
    EXPECT_EQ(g.stepWeights[12], 0.7);
    EXPECT_EQ(g.stepWeights[4], 0.5);
    EXPECT_EQ(onsets(g.chordChanges), (Steps{0})); // always at the loop start

    // A counter hit on every step at energy 0.5: the bass takes every step and
    // the arp falls back to the half beat.
    plan.skeleton = {0, 0, 16, 0, 16, 16, 0, 0};
    g = buildGrooveGrid(plan, kAllOn);
    EXPECT_EQ(onsets(g.layerMasks[kBass]).size(), 16u);
    EXPECT_EQ(onsets(g.layerMasks[kArp]), (Steps{2}));

    // No counter hits and main hits off the half-bar grid: the melody falls
    // back to the first step; a bass off the chords' start still gets step 0.
    plan.skeleton = {0, 4, 16, 1, 0, 16, 0, 0};
    plan.energy.perBar[0] = 0.1;
    g = buildGrooveGrid(plan, kAllOn);
    EXPECT_EQ(onsets(g.layerMasks[kMelody]), (Steps{0}));
    EXPECT_EQ(onsets(g.layerMasks[kBass]), (Steps{0}));
}

TEST(GrooveGrid, LayersOffAndBassReference)
{
    const LoopPlan plan = quarterBarPlan(0.5);
    const GrooveGrid g = buildGrooveGrid(plan, {0, 1, 1, 0});
    EXPECT_TRUE(onsets(g.layerMasks[kBass]).empty());
    EXPECT_TRUE(onsets(g.layerMasks[kMelody]).empty());
    EXPECT_EQ(onsets(g.layerMasks[kChords]), (Steps{0, 4, 8, 12}));
    // Without a bass the arp avoids the chords' onsets instead.
    EXPECT_EQ(onsets(g.layerMasks[kArp]), (Steps{2, 3, 6, 10, 11, 14}));

    const GrooveGrid none = buildGrooveGrid(plan, {0, 0, 0, 0});
    for (const auto& mask : none.layerMasks) {
        EXPECT_EQ(mask.size(), 16u);
        EXPECT_TRUE(onsets(mask).empty());
    }
    EXPECT_EQ(onsets(none.chordChanges), (Steps{0, 4, 8, 12}));
}

TEST(GrooveGrid, ChordChangesAcrossBarsAndTheStepBeforeThem)
{
    LoopPlan plan;
    plan.seed = 1;
    plan.bars = 2;
    plan.stepsPerBar = 16;
    plan.skeleton = {0, 0, 16, 0, 1, 16, 15, 0}; // counter hit on step 15 only
    plan.energy.bars = 1;                         // bar 1 reads bar 0's energy
    plan.energy.perBar[0] = 0.5;
    // Changes at bar 0, bar 1 and bar 1.5; a chord past the loop is ignored,
    // one a hair before bar 1 counts as bar 1.
    plan.chords = {chordAt(0, 1), chordAt(1.0 - 1e-12, 0.5), chordAt(1.5, 0.5), chordAt(2, 1), chordAt(-1, 1)};
    const GrooveGrid g = buildGrooveGrid(plan, kAllOn);
    EXPECT_EQ(onsets(g.chordChanges), (Steps{0, 16, 24}));
    // Step 15 precedes the change at 16 and is cleared; step 31 precedes only
    // the loop's restart and stays.
    EXPECT_EQ(onsets(g.layerMasks[kMelody]), (Steps{0, 31}));
    EXPECT_EQ(onsets(g.layerMasks[kBass]), (Steps{0, 15, 16, 24, 31}));
}

TEST(PhrasePlan, SectionsTurnaroundAndOpenDegrees)
{
    LoopPlan plan = quarterBarPlan(0.5);
    PhrasePlan one = buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn));
    EXPECT_EQ(one.sections, (std::vector<PhraseSection>{{0, 8, 3}, {8, 16, 2}}));
    EXPECT_EQ(one.totalSteps, 16);
    EXPECT_EQ(one.turnaroundStep, 12);
    EXPECT_EQ(one.openDegrees, (std::vector<int32_t>{2, 5, 7, 11}));
    EXPECT_EQ(one.motif, plan.motif);

    plan.bars = 4;
    plan.seed = 7; // odd: the Arp leads first
    const PhrasePlan four = buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn));
    EXPECT_EQ(four.sections,
              (std::vector<PhraseSection>{{0, 16, 2}, {16, 32, 3}, {32, 48, 2}, {48, 64, 3}}));
    EXPECT_EQ(four.turnaroundStep, 60);

    struct Case {
        uint8_t scale;
        std::vector<int32_t> open;
    };
    const Case cases[] = {
        {theory::kScaleIonian, {2, 5, 7, 11}},
        {theory::kScaleAeolian, {2, 5, 7, 10}},
        {theory::kScaleMajorPentatonic, {2, 7, 9}},
        {theory::kScaleMinorPentatonic, {3, 7, 10}},
        {theory::kScaleBlues, {3, 6, 7}},
        {200, {2, 5, 7, 11}}, // a code past the table reads as the first scale
    };
    for (const Case& c : cases) {
        plan.scale = c.scale;
        EXPECT_EQ(buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn)).openDegrees, c.open) << int(c.scale);
    }
    plan.scale = 0;
    const PhrasePlan ionian = buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn));
    EXPECT_TRUE(isOpenDegree(ionian, 11));
    EXPECT_TRUE(isOpenDegree(ionian, -1));
    EXPECT_TRUE(isOpenDegree(ionian, 26));
    EXPECT_FALSE(isOpenDegree(ionian, 0));
    EXPECT_FALSE(isOpenDegree(ionian, 12));
}

TEST(PhrasePlan, ThreeFourTurnaround)
{
    LoopPlan plan = quarterBarPlan(0.5);
    plan.stepsPerBar = 12;
    plan.bars = 2;
    const PhrasePlan p = buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn));
    EXPECT_EQ(p.totalSteps, 24);
    EXPECT_EQ(p.turnaroundStep, 21);
}

TEST(PhrasePlan, ApproachTonesLeadIntoTheNextChord)
{
    LoopPlan plan;
    plan.seed = 0b0101; // bits 0..3: above, below, above, below
    plan.bars = 4;
    plan.chords = {chordAt(0, 1, 0), chordAt(1, 1, 5), chordAt(2, 1, 7), chordAt(3, 1, 14)};
    const PhrasePlan p = buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn));
    const std::vector<ApproachTone> expected{
        {16, 5, 6, false},
        {32, 7, 6, true},
        {48, 2, 3, false}, // root 14 folds to 2
        {64, 0, 11, true}, // the last leads into the first, at the loop end
    };
    EXPECT_EQ(p.approaches, expected);

    plan.chords.clear();
    EXPECT_TRUE(buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn)).approaches.empty());
}

TEST(PhrasePlan, RegisterWindows)
{
    LoopPlan plan = quarterBarPlan(0.85);
    PhrasePlan p = buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn));
    EXPECT_EQ(p.windows, (std::array<int32_t, kWindowFields>{28, 48, 48, 72, 55, 69, 67, 96}));
    EXPECT_TRUE(p.arpNarrowed);
    EXPECT_EQ(p.windowOverlap, 2);
    EXPECT_EQ(p.windowLow(LayerId::Melody), 67);
    EXPECT_EQ(p.windowHigh(LayerId::Arp), 69);

    plan.energy.perBar[0] = 0.86;
    p = buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn));
    EXPECT_EQ(p.windows, (std::array<int32_t, kWindowFields>{28, 48, 48, 72, 55, 81, 79, 108}));
    EXPECT_TRUE(p.arpNarrowed);
    EXPECT_EQ(p.windowOverlap, 2);
}

// A hand-made one-bar grid: weight 0.3 everywhere but 1.0 on step 4; the
// Melody leads steps 0..7 and no section holds 8..15 (the Melody leads there too).
struct ThinFixture {
    GrooveGrid grid;
    PhrasePlan phrase;

    ThinFixture(Steps arp, Steps melody)
    {
        grid.bars = 1;
        grid.stepsPerBar = 16;
        grid.layerOn = kAllOn;
        grid.stepWeights.assign(16, 0.3);
        grid.stepWeights[4] = 1.0;
        grid.chordChanges.assign(16, 0);
        for (auto& m : grid.layerMasks)
            m.assign(16, 0);
        for (int32_t s : arp)
            grid.layerMasks[kArp][static_cast<size_t>(s)] = 1;
        for (int32_t s : melody)
            grid.layerMasks[kMelody][static_cast<size_t>(s)] = 1;
        phrase.sections = {{0, 4, 3}, {4, 8, 3}};
        phrase.turnaroundStep = 12;
        phrase.totalSteps = 16;
    }
};

TEST(PhrasePlan, ThinningKeepsStrongOrOneSoftAnswer)
{
    struct Case {
        Steps arp;
        Steps arpAfter;
    };
    const Case cases[] = {
        {{2, 5, 9}, {2}},    // only weak onsets, none of its own: the first stays
        {{2, 4, 9}, {4}},    // a strong one: every weak one goes
        {{}, {}},
    };
    for (const Case& c : cases) {
        ThinFixture f(c.arp, {1, 9});
        f.grid.applyPhrasePlan(f.phrase);
        EXPECT_EQ(onsets(f.grid.layerMasks[kArp]), c.arpAfter);
        // The Melody leads the whole bar: untouched, plus the pickup at 14.
        EXPECT_EQ(onsets(f.grid.layerMasks[kMelody]), (Steps{1, 9, 14}));
        EXPECT_EQ(onsets(f.grid.layerMasks[kBass]), (Steps{14}));
    }

    // An onset of its own in a section it leads removes every weak answer.
    ThinFixture own({2, 5, 10}, {3, 9, 11});
    own.phrase.sections = {{0, 8, 3}, {8, 16, 2}};
    own.grid.applyPhrasePlan(own.phrase);
    EXPECT_EQ(onsets(own.grid.layerMasks[kArp]), (Steps{10}));
    EXPECT_EQ(onsets(own.grid.layerMasks[kMelody]), (Steps{3, 14})); // 9 and 11 were weak answers

    ThinFixture quietMelody({}, {9, 11});
    quietMelody.phrase.sections = {{0, 8, 2}, {8, 16, 2}};
    quietMelody.grid.applyPhrasePlan(quietMelody.phrase);
    EXPECT_EQ(onsets(quietMelody.grid.layerMasks[kMelody]), (Steps{9, 14}));
}

TEST(PhrasePlan, ThinningNeedsArpAndMelodyButPickupsAlwaysSet)
{
    for (const LayerPresence on : {LayerPresence{1, 1, 0, 1}, LayerPresence{1, 1, 1, 0}, LayerPresence{0, 1, 0, 1}}) {
        ThinFixture f({2, 5, 9}, {1, 9});
        f.phrase.sections = {{0, 16, 2}};
        f.grid.layerOn = on;
        f.grid.applyPhrasePlan(f.phrase);
        EXPECT_EQ(onsets(f.grid.layerMasks[kArp]), (Steps{2, 5, 9}));
        EXPECT_EQ(onsets(f.grid.layerMasks[kMelody]), (on[kMelody] ? Steps{1, 9, 14} : Steps{1, 9}));
        EXPECT_EQ(onsets(f.grid.layerMasks[kBass]), (on[kBass] ? Steps{14} : Steps{}));
    }

    // The pickup of a four-bar 4/4 loop is step 62 of 64.
    LoopPlan plan = quarterBarPlan(0.5);
    plan.bars = 4;
    GrooveGrid g = buildGrooveGrid(plan, kAllOn);
    const PhrasePlan p = buildPhrasePlan(plan, g);
    g.layerMasks[kMelody].assign(64, 0);
    g.layerMasks[kBass].assign(64, 0);
    g.applyPhrasePlan(p);
    EXPECT_EQ(onsets(g.layerMasks[kMelody]), (Steps{62}));
    EXPECT_EQ(onsets(g.layerMasks[kBass]), (Steps{62}));
}

// Fixed settings give this grid and phrase plan; a change here changes what
// every compose of a saved seed is built on. The masks were checked against a
// separate model of the steps.
TEST(GrooveGrid, GoldenGridAndPhrase)
{
    SongSettings s;
    s.seed = 0xC0FFEE;
    s.loopBars = 4;
    s.energy = 0.6;
    const LoopPlan plan = gen::generateLoopPlan(s, 3, false);
    GrooveGrid g = buildGrooveGrid(plan, kAllOn);
    const PhrasePlan p = buildPhrasePlan(plan, g);
    g.applyPhrasePlan(p);

    auto text = [](const std::vector<uint8_t>& mask) {
        std::string t;
        for (uint8_t v : mask)
            t += v ? 'x' : '.';
        return t;
    };
    EXPECT_EQ(g.stepWeights, (std::vector<double>{1.0, 0.15, 1.0, 0.7, 0.5, 1.0, 0.7, 0.15, 1.0, 0.7, 1.0, 0.15,
                                                  0.5, 1.0, 0.3, 0.15}));
    EXPECT_EQ(text(g.chordChanges), "x...............x...............x...............................");
    EXPECT_EQ(text(g.layerMasks[kBass]), "x..x..x..x...x..x..x..x..x...x..x..x..x..x...x..x..x..x..x...xx.");
    EXPECT_EQ(text(g.layerMasks[kChords]), "x.....x.........x...............x..................x.....x...x..");
    EXPECT_EQ(text(g.layerMasks[kArp]), "..x..x..x.x.......x.xx..x.x.x.x...x..x..x.x.......x.xx..x.x.x.x.");
    EXPECT_EQ(text(g.layerMasks[kMelody]), "x..x..x.xx...x..x..x..x.xx...x..x..x..x.xx...x..x..x..x.xx...xx.");
    EXPECT_EQ(p.sections,
              (std::vector<PhraseSection>{{0, 16, 3}, {16, 32, 2}, {32, 48, 3}, {48, 64, 2}}));
    EXPECT_EQ(p.approaches, (std::vector<ApproachTone>{{16, 5, 4, true}, {32, 7, 6, true}, {64, 0, 11, true}}));
    EXPECT_EQ(p.openDegrees, (std::vector<int32_t>{2, 5, 7, 11})); // melodic minor
    EXPECT_EQ(p.turnaroundStep, 60);
}

TEST(EndMelody, MovesTheLastNoteOntoAnOpenDegree)
{
    LoopPlan plan; // C Ionian
    const PhrasePlan phrase = buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn));
    using test::note;

    // Ending on the root: a semitone down to B.
    const Clip root = makeClip({4.0, false, {note(0, 1, 64), note(1, 1, 67), note(3, 1, 60)}, {}, {}, 0});
    const Clip moved = endMelodyOnOpenDegree(root, plan, phrase);
    ASSERT_FALSE(moved.sharesDataWith(root));
    EXPECT_EQ(moved->notes.back().pitch, 59);
    EXPECT_EQ(moved->notes.size(), 3u);
    EXPECT_EQ(moved->length, 4.0);

    // E (not open): E flat is neither open nor in the scale, F is both.
    const Clip e = makeClip({4.0, false, {note(0, 1, 64)}, {}, {}, 0});
    EXPECT_EQ(endMelodyOnOpenDegree(e, plan, phrase)->notes[0].pitch, 65);

    // Two notes start last together: the later in clip order (the higher) moves.
    const Clip tie = makeClip({4.0, false, {note(2, 1, 60), note(2, 1, 64)}, {}, {}, 0});
    const Clip tieMoved = endMelodyOnOpenDegree(tie, plan, phrase);
    EXPECT_EQ(tieMoved->notes[0].pitch, 60);
    EXPECT_EQ(tieMoved->notes[1].pitch, 65);

    // In D major the root D moves to C sharp.
    LoopPlan d;
    d.keyRoot = 2;
    const Clip dRoot = makeClip({4.0, false, {note(0, 1, 62)}, {}, {}, 0});
    EXPECT_EQ(endMelodyOnOpenDegree(dRoot, d, phrase)->notes[0].pitch, 61);
}

TEST(EndMelody, LeavesTheClipWhenNothingMayMove)
{
    LoopPlan plan;
    const PhrasePlan phrase = buildPhrasePlan(plan, buildGrooveGrid(plan, kAllOn));
    using test::note;

    const Clip open = makeClip({4.0, false, {note(0, 1, 60), note(3, 1, 62)}, {}, {}, 0});
    EXPECT_TRUE(endMelodyOnOpenDegree(open, plan, phrase).sharesDataWith(open));

    NoteEvent locked = note(3, 1, 60);
    locked.locked = true;
    const Clip lockedNote = makeClip({4.0, false, {note(0, 1, 64), locked}, {}, {}, 0});
    EXPECT_TRUE(endMelodyOnOpenDegree(lockedNote, plan, phrase).sharesDataWith(lockedNote));

    const Clip lockedClip = makeClip({4.0, true, {note(0, 1, 60)}, {}, {}, 0});
    EXPECT_TRUE(endMelodyOnOpenDegree(lockedClip, plan, phrase).sharesDataWith(lockedClip));

    const Clip empty = makeEmptyClip();
    EXPECT_TRUE(endMelodyOnOpenDegree(empty, plan, phrase).sharesDataWith(empty));

    PhrasePlan noOpen = phrase;
    noOpen.openDegrees.clear();
    const Clip root = makeClip({4.0, false, {note(0, 1, 60)}, {}, {}, 0});
    EXPECT_TRUE(endMelodyOnOpenDegree(root, plan, noOpen).sharesDataWith(root));

    // Open degrees 1 and 5 over C Ionian from C: C sharp is open but not in
    // the scale, and no other candidate within three semitones is open.
    PhrasePlan odd = phrase;
    odd.openDegrees = {1, 5};
    EXPECT_TRUE(endMelodyOnOpenDegree(root, plan, odd).sharesDataWith(root));

    // Only A (three below C) is open: out of reach of a melody of one C
    // (58..62), within reach once the melody goes down to A itself.
    PhrasePlan onlyA = phrase;
    onlyA.openDegrees = {9};
    EXPECT_TRUE(endMelodyOnOpenDegree(root, plan, onlyA).sharesDataWith(root));
    const Clip wide = makeClip({4.0, false, {note(0, 1, 57), note(3, 1, 60)}, {}, {}, 0});
    const Clip widened = endMelodyOnOpenDegree(wide, plan, onlyA);
    ASSERT_EQ(widened->notes.size(), 2u);
    EXPECT_EQ(widened->notes[1].start, 3.0);
    EXPECT_EQ(widened->notes[1].pitch, 57);
}

} // namespace
} // namespace qv::engine
