/*
 * Tests the loop critic, which judges four layer clips against the song settings and critic
 * options and returns a report of ten check results, a failed count and a weighted score. The
 * tests build small clips by hand, run the critic or one of its helpers on them, and compare the
 * results with values worked out by hand for each case. The helpers covered are strong-beat
 * detection, the melody top line, chord-tone lookup, per-layer prominence, rule-of-three thinning,
 * melody-bass clashes and the energy profile. A golden test pins the whole report for a dense
 * eight-bar loop, so that any change in a rule's numbers shows up.
 */
#include "generators/Critic.h"

#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::engine {
namespace {

using qv::test::clipOf;
using qv::test::note;

// Slot indices into LayerClips, LayerProminences and the four-entry lock arrays, used so that
// tests do not rely on the raw order.
constexpr int kBass = layerIndex(LayerId::Bass);
constexpr int kChords = layerIndex(LayerId::Chords);
constexpr int kArp = layerIndex(LayerId::Arp);
constexpr int kMelody = layerIndex(LayerId::Melody);

// Takes the clips by value, so a caller's array is never changed; the default argument gives a
// loop where every other layer is empty.
LayerClips loopWith(int layer, Clip clip, LayerClips clips = {})
{
    clips[size_t(layer)] = std::move(clip);
    return clips;
}

// The root is counted in semitones above the song key: with key 2, root 0 gives D and root 7 gives
// A, as ChordToneAtTime relies on.
ProgressionChord criticChord(int32_t root, uint8_t type, double startBar, double lengthBars)
{
    ProgressionChord c;
    c.root = root;
    c.type = type;
    c.startBar = startBar;
    c.lengthBars = lengthBars;
    return c;
}

// Applicable and not ok; ScoreFormula uses it to set up failing checks without the critic.
CheckResult failed(double value, double target, int32_t count)
{
    return makeCheckResult(true, false, value, target, count);
}

// A default-built report counts as all passing with score 1. An empty loop must give the same
// failed count and score, because no rule applies when there are no notes.
TEST(Critic, DefaultReportAndEmptyLoop)
{
    const CriticReport def;
    for (const CheckResult& c : def.checks)
        EXPECT_EQ(c, (CheckResult{false, true, 1.0, 1.0, 0}));
    EXPECT_EQ(def.failed, 0);
    EXPECT_EQ(def.score, 1.0);

    const CriticReport r = critiqueLoop(LayerClips{}, SongSettings{}, CriticOptions{});
    for (const CheckResult& c : r.checks) {
        EXPECT_FALSE(c.applicable);
        EXPECT_TRUE(c.ok);
    }
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(r.score, 1.0);
}

TEST(Critic, RuleTable)
{
    // Ten rules, each with its id equal to its index; the weights add up to 16, which is the
    // divisor in GoldenDenseLoop where every rule applies.
    ASSERT_EQ(kCriticChecks.size(), 10u);
    const double weights[] = {2, 2, 1, 1, 2, 1, 2, 1, 2, 2};
    for (size_t i = 0; i < kCriticChecks.size(); ++i) {
        EXPECT_EQ(kCriticChecks[i].id, int64_t(i));
        EXPECT_EQ(kCriticChecks[i].weight, weights[i]);
    }
    EXPECT_EQ(kCriticChecks[kRuleChordTones].name, "Chord tones on strong beats >= 70%");
    EXPECT_EQ(kCriticChecks[kRuleOverlaps].name, "No overlaps, notes inside the clip");
}

// ok is forced to true when a check does not apply, and otherwise comes from the second argument,
// whatever the value and target are.
TEST(Critic, CheckResultOkWhenNotApplicable)
{
    EXPECT_TRUE(makeCheckResult(false, false, 3, 0, 3).ok);
    EXPECT_FALSE(makeCheckResult(true, false, 3, 0, 3).ok);
    EXPECT_TRUE(makeCheckResult(true, true, 0, 0, 0).ok);
}

// The score is the weight earned by the applicable checks divided by their total weight. A passing
// check earns its full weight, and a failing check earns partial weight according to its kind, as
// the per-line comments show.
TEST(Critic, ScoreFormula)
{
    CriticChecks checks{};
    checks[kRuleScale] = failed(3, 0, 3);          // count rule: 2 / (3 + 1)
    checks[kRuleChordTones] = failed(0.65, 0.7, 2); // share rule: 2 x 0.65 / 0.7
    checks[kRuleRests] = failed(0.6999999, 0.7, 1); // just under: at most 0.99 of 1
    checks[kRuleDominant] = failed(4, 3, 2);        // above its target: 2 / (2 + 1)
    checks[kRuleOverlaps] = makeCheckResult(true, true, 0, 0, 0);
    checks[kRuleLeaps] = makeCheckResult(false, false, 0.1, 0.85, 5); // not applicable: ignored
    const CriticReport r = makeCriticReport(checks);
    EXPECT_EQ(r.failed, 4);
    // Traced: 0.5 + 1.857 + 0.99 + 0.667 + 2 = 6.014 over a weight of 9 (leaps is left out), which
    // gives a score of about 0.668.
    const double earned = 2.0 / 4.0 + 2.0 * 0.65 / 0.7 + 0.99 + 2.0 / 3.0 + 2.0;
    EXPECT_NEAR(r.score, earned / (2 + 2 + 1 + 2 + 2), 1e-12);
    EXPECT_EQ(r.checks, checks);
}

TEST(Critic, StrongBeats)
{
    struct Case {
        double t;
        int num, den;
        bool strong;
    };
    const Case cases[] = {
        {0.0, 4, 4, true},     {1.0, 4, 4, false},     {2.0, 4, 4, true},         {3.0, 4, 4, false},
        {4.0, 4, 4, true},     {6.0, 4, 4, true},      {2.0 + 1.0 / 64, 4, 4, true}, {2.02, 4, 4, false},
        {3.99, 4, 4, true},    {-2.0, 4, 4, true},     {-1.0, 4, 4, false},       {0.0, 3, 4, true},
        {3.0, 3, 4, true},     {2.0, 3, 4, false},     {1.5, 3, 4, false},        {1.5, 6, 8, true},
        {0.75, 6, 8, false},   {3.0, 6, 8, true},      {2.0, 2, 2, false},        {4.0, 2, 2, true},
        {2.0, 4, 0, false},    {4.0, 4, 0, true},      {2.0, -3, 4, false},       {0.0, 7, 8, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gen::isStrongBeat(c.t, c.num, c.den), c.strong) << c.t << " in " << c.num << "/" << c.den;
    EXPECT_FALSE(gen::isStrongBeat(std::nan(""), 4, 4));
    EXPECT_TRUE(gen::isStrongBeat(2.0, TimeSignature{4, 4}));
}

// Onsets 5e-10 apart form one group; the highest pitch of each group is kept together with its own
// start time, so the second entry starts at 1 + 5e-10 and not at 1.
TEST(Critic, MelodyTopLineKeepsHighestNotePerOnset)
{
    const Clip m = clipOf({note(0, 1, 60), note(0, 1, 67), note(0, 1, 64), note(1, 1, 62),
                           note(1 + 5e-10, 1, 65), note(2, 1, 59)});
    const std::vector<NoteEvent> line = melodyTopLine(m);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0].pitch, 67);
    EXPECT_EQ(line[1].pitch, 65);
    EXPECT_EQ(line[1].start, 1 + 5e-10);
    EXPECT_EQ(line[2].pitch, 59);
    EXPECT_TRUE(melodyTopLine(Clip{}).empty());
}

// Four beats per bar here, so 3.9 falls in bar 0 and 4.0 in bar 1. The two-bar progression repeats
// every 8 beats in both directions.
TEST(Critic, ChordToneAtTime)
{
    SongSettings s;
    s.key = 2; // D: bar 0 is D major, bar 1 A7
    s.progression = {criticChord(0, theory::kChordMajor, 0, 1), criticChord(7, theory::kChordDominant7, 1, 1)};
    EXPECT_TRUE(isChordToneAt(s, 0.0, 62));  // D
    EXPECT_TRUE(isChordToneAt(s, 3.9, 66));  // F#
    EXPECT_FALSE(isChordToneAt(s, 0.0, 67)); // G over D
    EXPECT_TRUE(isChordToneAt(s, 4.0, 67));  // G is the seventh of A7
    EXPECT_TRUE(isChordToneAt(s, 8.0, 62));  // wraps to bar 0
    EXPECT_FALSE(isChordToneAt(s, 8.0, 61));
    EXPECT_TRUE(isChordToneAt(s, -4.0, 61)); // negative time wraps to bar 1

    // Extended chords: add9 counts its ninth, but six-nine counts only its first four tones, so
    // its ninth is not a chord tone.
    s.key = 0;
    s.progression = {criticChord(0, theory::kChordAdd9, 0, 1)};
    EXPECT_TRUE(isChordToneAt(s, 0.0, 62)); // the ninth is the added tone
    s.progression = {criticChord(0, theory::kChordSixNine, 0, 1)};
    EXPECT_TRUE(isChordToneAt(s, 0.0, 69));  // sixth: fourth tone
    EXPECT_FALSE(isChordToneAt(s, 0.0, 62)); // ninth: fifth tone, not counted

    // Wherever no chord with a positive length covers the time, including an empty progression,
    // every pitch counts as a chord tone.
    s.progression = {criticChord(0, theory::kChordMajor, 0, 1), criticChord(0, theory::kChordMajor, 2, 1)};
    EXPECT_TRUE(isChordToneAt(s, 6.0, 61)); // bar 1.5 has no chord
    s.progression.clear();
    EXPECT_TRUE(isChordToneAt(s, 0.0, 61));
    s.progression = {criticChord(0, theory::kChordMajor, 0, -1)};
    EXPECT_TRUE(isChordToneAt(s, 0.0, 61)); // no length
}

// The clip is 6 beats long: a 4/4 bar is 4 beats, a 3/4 bar is 3 and a 6/8 bar is 3, and a zero
// numerator falls back to 4. Mean velocity is (127 + 63 + 1) / 3, scaled by 127. The flag in
// countNotesBelow picks a higher threshold, which takes in 40 but not 50.
TEST(Critic, ClipHelpers)
{
    const Clip c = clipOf({note(0, 1, 35, 1, 127), note(1, 1, 40, 1, 63), note(2, 1, 50, 1, 1)}, 6.0);
    EXPECT_DOUBLE_EQ(clipBars(c, {4, 4}), 1.5);
    EXPECT_DOUBLE_EQ(clipBars(c, {3, 4}), 2.0);
    EXPECT_DOUBLE_EQ(clipBars(c, {6, 8}), 2.0);
    EXPECT_DOUBLE_EQ(clipBars(c, {0, 4}), 1.5); // bar of 4 beats
    EXPECT_DOUBLE_EQ(meanVelocity(c), 191.0 / 3 / 127);
    EXPECT_EQ(meanVelocity(Clip{}), 0.0);
    EXPECT_EQ(countNotesBelow(c, false), 1);
    EXPECT_EQ(countNotesBelow(c, true), 2);
}

TEST(Critic, LayerProminenceFormulas)
{
    LayerClips clips;
    clips[kBass] = clipOf({note(0, 1, 36), note(1, 1, 48), note(2, 2, 40)});
    clips[kChords] = clipOf({note(0, 2, 60, 1, 127), note(0, 2, 64, 1, 127), note(0, 2, 67, 1, 127),
                             note(3, 1, 60, 1, 127), note(4.5, 1, 60, 1, 127)}); // the last starts past the end
    clips[kArp] = clipOf({note(0, 0.5, 60), note(1, 0.5, 60), note(2, 0.5, 60), note(3, 0.5, 60),
                          note(4, 0.5, 60), note(5, 0.5, 60), note(6, 0.5, 60), note(7, 0.5, 60)},
                         8.0);
    clips[kMelody] = clipOf({note(0, 0.5, 60), note(0.5, 0.5, 64), note(1.25, 0.5, 77)});
    const LayerProminences p = layerProminences(clips, {4, 4});
    for (const LayerProminence& l : p)
        EXPECT_TRUE(l.hasNotes);
    EXPECT_DOUBLE_EQ(p[kBass].prominence, 0.5 * 100.0 / 127 + 0.3 * 0.75 + 0.2 * 3.0 / 16);
    // covered 3 beats of 4, 7 note-beats over them
    EXPECT_DOUBLE_EQ(p[kChords].prominence, 0.4 * 0.75 + 0.3 * (7.0 / 3 / 6) + 0.3 * 1.0);
    EXPECT_DOUBLE_EQ(p[kArp].prominence, 0.6 * 0.25 + 0.4 * (12.0 / 36));
    EXPECT_DOUBLE_EQ(p[kMelody].prominence, 0.5 * 0.25 + 0.3 * 1.0 + 0.2 * 2.0 / 3);

    // Chords that end in another order than they start: covered 3 beats of
    // 4, 1 + 1 + 1.5 + 1 note-beats over them.
    const Clip staggered = clipOf({note(0, 3, 60, 1, 127), note(1, 1, 64, 1, 127), note(1.5, 0.5, 67, 1, 127)});
    // Coverage must merge overlapping intervals without assuming that they end in the order they
    // start; here the first note outlasts the other two.
    EXPECT_DOUBLE_EQ(layerProminences(loopWith(kChords, staggered), {4, 4})[kChords].prominence,
                     0.4 * 0.75 + 0.3 * (4.5 / 3 / 6) + 0.3 * 1.0);

    // With no notes at all, every layer reports that it has no notes and a prominence of 0.
    const LayerProminences none = layerProminences(LayerClips{}, {4, 4});
    for (const LayerProminence& l : none)
        EXPECT_EQ(l, (LayerProminence{false, 0.0}));
}

// Every layer marked as having notes, all at the same prominence, so that only the order and the
// locks decide which layer is thinned.
LayerProminences allAt(double p)
{
    LayerProminences out;
    for (auto& l : out)
        l = {true, p};
    return out;
}

// With equal values Chords is thinned first, by 0.8 per round: 0.9 to 0.72, which is still
// dominant, then to 0.576, which is not, leaving three dominant layers. The other layers keep 0.9.
TEST(Critic, RuleOfThreeThinsQuietestInOrder)
{
    const RuleOfThreeResult r = ruleOfThree(allAt(0.9), 3, {});
    EXPECT_EQ(r.dominant, 3);
    EXPECT_FALSE(r.cannotThin);
    EXPECT_NEAR(r.prominence[kChords], 0.576, 1e-12); // 0.72 after the first round, still dominant
    EXPECT_EQ(r.prominence[kArp], 0.9);
    EXPECT_EQ(r.prominence[kBass], 0.9);

    // With every layer locked nothing can be thinned, so all four stay dominant and cannotThin is
    // set.
    const RuleOfThreeResult stuck = ruleOfThree(allAt(0.9), 3, {true, true, true, true});
    EXPECT_EQ(stuck.dominant, 4);
    EXPECT_TRUE(stuck.cannotThin);

    // Chords locked: Arp is next in order.
    const RuleOfThreeResult arp = ruleOfThree(allAt(0.9), 3, {false, true, false, false});
    EXPECT_NEAR(arp.prominence[kArp], 0.576, 1e-12);
    EXPECT_EQ(arp.prominence[kChords], 0.9);

    // The quietest dominant layer goes first, whatever the order.
    LayerProminences p = allAt(0.9);
    p[kMelody].prominence = 0.65;
    const RuleOfThreeResult quiet = ruleOfThree(p, 3, {});
    EXPECT_DOUBLE_EQ(quiet.prominence[kMelody], 0.8 * 0.65);
    EXPECT_EQ(quiet.dominant, 3);

    // A layer without notes is never thinned; the factor stops at 0.4.
    p = allAt(0.9);
    p[kChords].hasNotes = false;
    const RuleOfThreeResult one = ruleOfThree(p, 0, {false, false, true, true}); // limit 0 works as 1
    EXPECT_TRUE(one.cannotThin);
    EXPECT_EQ(one.prominence[kChords], 0.9);
    EXPECT_EQ(one.dominant, 3);

    // The factor stops at 0.4: 0.8, 0.64, 0.512, 0.4096, then 0.4, where thinning is stuck.
    p = allAt(0.9);
    p[kChords].prominence = 2.0;
    const RuleOfThreeResult floor = ruleOfThree(p, 1, {true, false, true, true});
    EXPECT_TRUE(floor.cannotThin);
    EXPECT_DOUBLE_EQ(floor.prominence[kChords], 0.8);
    EXPECT_EQ(floor.dominant, 4);

    EXPECT_EQ(ruleOfThree(allAt(0.9), 4, {}).dominant, 4);
    EXPECT_EQ(ruleOfThree(allAt(0.9), 9, {}).dominant, 4);
}

// Every layer as prominent as it can be.
LayerClips loudLoop()
{
    // Sixteen quarter-beat bass and arp notes, six stacked 4-beat chord notes and twelve short
    // melody notes that alternate 70 and 87, all at velocity 127.
    std::vector<NoteEvent> bass, chords, arp, melody;
    for (int i = 0; i < 16; ++i) {
        bass.push_back(note(i * 0.25, 0.25, 36, 1, 127));
        arp.push_back(note(i * 0.25, 0.25, 84, 2, 127));
    }
    for (int v = 0; v < 6; ++v)
        chords.push_back(note(0, 4, 60 + v * 2, 1, 127));
    for (int i = 0; i < 12; ++i)
        melody.push_back(note(i / 3.0 + 0.1, 0.2, 70 + (i % 2) * 17, 4, 127));
    return {clipOf(bass), clipOf(chords), clipOf(arp), clipOf(melody)};
}

// Without locks the critic can thin down to three dominant layers, so the rule passes with a value
// equal to its target of 3. With every layer locked, four stay dominant.
TEST(Critic, DominantLayersRule)
{
    const LayerClips clips = loudLoop();
    SongSettings s;
    const CheckResult free = critiqueLoop(clips, s, {}).checks[kRuleDominant];
    EXPECT_TRUE(free.applicable);
    EXPECT_TRUE(free.ok);
    EXPECT_EQ(free.value, 3.0);
    EXPECT_EQ(free.target, 3.0);

    s.layerLocks = {true, true, true, true};
    const CriticReport locked = critiqueLoop(clips, s, {});
    const CheckResult& r = locked.checks[kRuleDominant];
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, 4.0);
    EXPECT_EQ(r.count, 2); // one over the limit, one for being stuck
}

// The lowest allowed chord note depends on the bass. Alone, chords down to 40 pass. With a bass
// clip present, 40 and 47 both fail, so the floor is higher. A single 35 fails even without a
// bass.
TEST(Critic, ChordFloorDependsOnBass)
{
    const Clip chords = clipOf({note(0, 1, 40), note(0, 1, 47), note(0, 1, 52)});
    const CheckResult alone = critiqueLoop(loopWith(kChords, chords), {}, {}).checks[kRuleChordFloor];
    EXPECT_TRUE(alone.applicable);
    EXPECT_TRUE(alone.ok);

    LayerClips withBass = loopWith(kChords, chords);
    withBass[kBass] = clipOf({note(0, 1, 28)});
    const CheckResult low = critiqueLoop(withBass, {}, {}).checks[kRuleChordFloor];
    EXPECT_FALSE(low.ok);
    EXPECT_EQ(low.count, 2);

    const CheckResult deep = critiqueLoop(loopWith(kChords, clipOf({note(0, 1, 35)})), {}, {}).checks[kRuleChordFloor];
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.count, 1);
}

TEST(Critic, MelodyBassClashes)
{
    struct Case {
        int bass;
        bool clash;
    };
    // Melody 60 against one bass note: differences of 13, 6, 1, 18 and -1 semitones clash, while
    // 12 and -7 do not.
    for (const Case c : {Case{47, true}, Case{54, true}, Case{48, false}, Case{59, true}, Case{42, true},
                         Case{61, true}, Case{67, false}}) {
        const auto found = findMelodyBassClashes(clipOf({note(0, 1, 60)}), clipOf({note(0, 1, c.bass)}), {4, 4}, {});
        EXPECT_EQ(found.size(), c.clash ? 1u : 0u) << c.bass;
    }

    // Strong beats only; the bass loop wraps; a long bass note still sounds;
    // one clash per melody note; exempt indices are skipped.
    const Clip melody = clipOf({note(0, 1, 60), note(1, 1, 60), note(2, 1, 61), note(4, 1, 67), note(6, 1, 60)}, 8.0);
    const Clip bass = clipOf({note(0, 4, 54), note(2, 1, 60)}, 4.0);
    const auto all = findMelodyBassClashes(melody, bass, {4, 4}, {});
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], (MelodyBassClash{0, 60, 54}));
    EXPECT_EQ(all[1], (MelodyBassClash{2, 61, 60})); // 54 sounds too, but a fifth away
    EXPECT_EQ(all[2], (MelodyBassClash{3, 67, 54})); // beat 4 wraps to the bass loop's beat 0
    EXPECT_EQ(all[3], (MelodyBassClash{4, 60, 54}));
    // Exempting melody notes 0 and 4 removes two of the four clashes; an empty bass clip gives
    // none.
    const std::vector<uint64_t> exempt{0, 4};
    EXPECT_EQ(findMelodyBassClashes(melody, bass, {4, 4}, exempt).size(), 2u);
    EXPECT_EQ(findMelodyBassClashes(melody, Clip{}, {4, 4}, {}).size(), 0u);

    // exemptNotes reaches the clash search through critiqueLoop: one of the four clashes is
    // exempt, leaving a count and value of 3.
    CriticOptions o;
    o.exemptNotes = {0};
    LayerClips clips = loopWith(kMelody, melody);
    clips[kBass] = bass;
    const CheckResult rule = critiqueLoop(clips, {}, o).checks[kRuleClash];
    EXPECT_TRUE(rule.applicable);
    EXPECT_EQ(rule.count, 3);
    EXPECT_EQ(rule.value, 3.0);
}

TEST(Critic, OverlapsAndNotesOutsideTheClip)
{
    const Clip c = clipOf({
        note(0, 1, 60),      // overlapped by the next 60 on channel 1
        note(0.5, 1, 60),    // fine
        note(0.5, 1, 60, 2), // other channel
        note(2, 1, 62),      // touches the next 62: no overlap
        note(3, 1, 62),      // ends exactly at the clip end
        note(3.5, 1, 64),    // runs past the end
        note(4, 0.5, 65),    // starts at the end
    });
    // Three faults: the first 60 is overlapped by the next 60 on the same channel, 64 runs past
    // the 4-beat end, and 65 starts at the end. Notes that only touch are not counted, and each
    // channel is checked on its own.
    const CheckResult r = critiqueLoop(loopWith(kArp, c), {}, {}).checks[kRuleOverlaps];
    EXPECT_TRUE(r.applicable);
    EXPECT_EQ(r.count, 3);
    EXPECT_FALSE(r.ok);

    // The same pitch played back to back, with the second note ending exactly at the clip end, is
    // not a fault.
    const CheckResult clean = critiqueLoop(loopWith(kBass, clipOf({note(0, 1, 40), note(1, 3, 40)})), {}, {})
                                  .checks[kRuleOverlaps];
    EXPECT_TRUE(clean.ok);
    EXPECT_EQ(clean.count, 0);
}

TEST(Critic, MelodyLineRules)
{
    SongSettings s; // C major, no progression
    // 64 (E) 73 (C#, outside the scale) leap to 81 (A) resolved down to 79, then 79 x 4 and 60 below the range.
    const Clip m = clipOf({note(0, 0.25, 64), note(0.5, 0.25, 67), note(1, 0.25, 79), note(1.5, 0.25, 77),
                           note(2, 0.25, 73), note(2.5, 0.25, 79), note(2.75, 0.25, 79), note(3, 0.25, 79),
                           note(3.25, 0.25, 79), note(3.5, 0.25, 60)});
    // With default options, 73 is the only note outside C major, and the run of four 79s is one
    // run over the maximum of 3.
    const CriticReport r = critiqueLoop(loopWith(kMelody, m), s, {});
    const CheckResult& scale = r.checks[kRuleScale];
    EXPECT_FALSE(scale.ok);
    EXPECT_EQ(scale.count, 1);

    const CheckResult& repeats = r.checks[kRuleRepeats];
    EXPECT_EQ(repeats.value, 4.0);
    EXPECT_EQ(repeats.target, 3.0);
    EXPECT_EQ(repeats.count, 1);

    // degrees: 64=2, 67=4, 79=11 (+7, resolved by -1 to 77=10), 77 -> 73 (snaps to 72 = 7, -3),
    // 73 -> 79 (+4, not large), 79 -> 60 (-11: last note, not inner).
    const CheckResult& leaps = r.checks[kRuleLeaps];
    EXPECT_TRUE(leaps.applicable);
    EXPECT_TRUE(leaps.ok);
    EXPECT_EQ(leaps.value, 1.0);

    // Lowering rangeLow to 60 brings every note into range, and allowRepeats turns the repeat rule
    // off, which then reports ok because it does not apply.
    const CheckResult& range = r.checks[kRuleRange];
    EXPECT_EQ(range.count, 2); // 64 and 60 below 67
    CriticOptions wide;
    wide.rangeLow = 60;
    wide.allowRepeats = true;
    const CriticReport r2 = critiqueLoop(loopWith(kMelody, m), s, wide);
    EXPECT_TRUE(r2.checks[kRuleRange].ok);
    EXPECT_FALSE(r2.checks[kRuleRepeats].applicable);
    EXPECT_TRUE(r2.checks[kRuleRepeats].ok);

    // A leap that is not answered by a step the other way.
    const Clip unresolved = clipOf({note(0, 0.5, 72), note(1, 0.5, 84), note(2, 0.5, 86), note(3, 0.5, 84)});
    const CheckResult open = critiqueLoop(loopWith(kMelody, unresolved), s, {}).checks[kRuleLeaps];
    EXPECT_TRUE(open.applicable);
    EXPECT_FALSE(open.ok);
    EXPECT_EQ(open.value, 0.0);
    EXPECT_EQ(open.count, 1);
    EXPECT_EQ(open.target, 0.85);
}

TEST(Critic, ChordTonesOnStrongBeats)
{
    SongSettings s;
    s.progression = {criticChord(0, theory::kChordMajor, 0, 1)};
    // strong: 0 (C, tone), 2 (D, not), 4 (E, tone); beat 1 does not count
    const Clip m = clipOf({note(0, 0.5, 72), note(1, 0.5, 74), note(2, 0.5, 74), note(4, 0.5, 76)}, 8.0);
    // Two of the three strong-beat notes are C major chord tones: a share of 2/3, below the
    // default minimum of 0.7.
    const CheckResult r = critiqueLoop(loopWith(kMelody, m), s, {}).checks[kRuleChordTones];
    EXPECT_TRUE(r.applicable);
    EXPECT_FALSE(r.ok);
    EXPECT_DOUBLE_EQ(r.value, 2.0 / 3);
    EXPECT_EQ(r.count, 1);

    // A minimum equal to the value passes, so the comparison includes the minimum itself.
    CriticOptions lenient;
    lenient.chordToneMin = 2.0 / 3;
    EXPECT_TRUE(critiqueLoop(loopWith(kMelody, m), s, lenient).checks[kRuleChordTones].ok);

    // Both notes fall on weak beats, so there is nothing to judge and the rule does not apply.
    const Clip offbeats = clipOf({note(0.5, 0.5, 73), note(1, 0.5, 73)});
    EXPECT_FALSE(critiqueLoop(loopWith(kMelody, offbeats), s, {}).checks[kRuleChordTones].applicable);
}

TEST(Critic, RestShare)
{
    // [0, 2] and [1, 3] merge; [3.5, 5] is cut at the clip end; rest 0.5 of 4 beats.
    const Clip m = clipOf({note(0, 2, 72), note(1, 2, 76), note(3.5, 1.5, 79)});
    // A share exactly at the minimum passes; raising the minimum to 0.2 fails with a count of 1
    // and reports the new target.
    CriticOptions o;
    o.restShareMin = 0.125;
    const CheckResult ok = critiqueLoop(loopWith(kMelody, m), {}, o).checks[kRuleRests];
    EXPECT_TRUE(ok.ok);
    EXPECT_DOUBLE_EQ(ok.value, 0.125);
    o.restShareMin = 0.2;
    const CheckResult short_ = critiqueLoop(loopWith(kMelody, m), {}, o).checks[kRuleRests];
    EXPECT_FALSE(short_.ok);
    EXPECT_EQ(short_.count, 1);
    EXPECT_EQ(short_.target, 0.2);
}

// Rules 0 to 4 judge the top line only; rests, clashes and overlaps see every note.
TEST(Critic, MelodyOfChords)
{
    SongSettings s;
    // 61 is covered by 72 at beat 0 and by 76 at beat 0.5, so the top line holds only scale tones
    // within range. Both 61s are still seen by the clash and overlap checks.
    const Clip m = clipOf({note(0, 1, 61), note(0, 1, 72), note(0.5, 1, 61), note(0.5, 1, 76), note(2, 1, 69),
                           note(2, 1, 74)});
    LayerClips clips = loopWith(kMelody, m);
    clips[kBass] = clipOf({note(0, 4, 48)});
    CriticOptions o;
    o.restShareMin = 0.5;
    const CriticReport r = critiqueLoop(clips, s, o);
    EXPECT_TRUE(r.checks[kRuleScale].ok);   // 61 hides under 72
    EXPECT_EQ(r.checks[kRuleScale].value, 0.0);
    EXPECT_EQ(r.checks[kRuleRange].count, 0);
    EXPECT_FALSE(r.checks[kRuleRests].ok); // covered 0..1.5 and 2..3: rest 0.375
    EXPECT_DOUBLE_EQ(r.checks[kRuleRests].value, 0.375);
    EXPECT_EQ(r.checks[kRuleClash].count, 1);    // 61 over 48 on beat 0
    EXPECT_EQ(r.checks[kRuleOverlaps].count, 1); // the two 61s overlap
    // The three failures are rests (0.375 below 0.5), the clash and the overlap.
    EXPECT_EQ(r.failed, 3);
}

TEST(Critic, EnergyProfile)
{
    using gen::MelodyConstraints;
    // Compares each field by itself, with a tolerance on the fractional ones, so that a failure
    // names the field that differs.
    const auto expectProfile = [](const MelodyConstraints& got, const MelodyConstraints& want) {
        EXPECT_EQ(got.c, want.c);
        EXPECT_EQ(got.maxNotesPerBar, want.maxNotesPerBar);
        EXPECT_EQ(got.shortestNote, want.shortestNote);
        EXPECT_EQ(got.ornamentsOnly32, want.ornamentsOnly32);
        EXPECT_DOUBLE_EQ(got.rangeSemitones, want.rangeSemitones);
        EXPECT_DOUBLE_EQ(got.leapProbability, want.leapProbability);
        EXPECT_DOUBLE_EQ(got.syncopationProb, want.syncopationProb);
        EXPECT_DOUBLE_EQ(got.restShareMin, want.restShareMin);
        EXPECT_EQ(got.motifLength, want.motifLength);
    };
    // Energy is clamped to [0, 1], and NaN is treated as 0.5. At 0.5 the range, leap, rest and
    // notes-per-bar fields sit midway between their values at 0 and at 1.
    expectProfile(energyProfile(0.5, 1.0), {0.5, 7, 16, false, 11.0, 0.215, 0.225, 0.375, 3});
    expectProfile(energyProfile(0.0, 1.0), {0.0, 2, 4, false, 5.0, 0.08, 0.05, 0.55, 2});
    expectProfile(energyProfile(1.0, 1.0), {1.0, 12, 32, true, 17.0, 0.35, 0.4, 0.2, 4});
    EXPECT_EQ(energyProfile(7.0, 1.0), energyProfile(1.0, 1.0));
    EXPECT_EQ(energyProfile(-1.0, 1.0), energyProfile(0.0, 1.0));
    EXPECT_EQ(energyProfile(std::nan(""), 1.0), energyProfile(0.5, 1.0));

    struct Step {
        double c;
        int32_t shortest, motif;
        bool ornaments;
    };
    // Steps: the shortest note goes from 4 to 8 at 0.25, is 16 by 0.5 and 32 with ornaments by
    // 0.8; the motif length is 3 by 0.3 and 4 by 0.7.
    for (const Step st : {Step{0.2499, 4, 2, false}, Step{0.25, 8, 2, false}, Step{0.3, 8, 3, false},
                          Step{0.5, 16, 3, false}, Step{0.7, 16, 4, false}, Step{0.8, 32, 4, true}}) {
        const MelodyConstraints m = energyProfile(st.c, 1.0);
        EXPECT_EQ(m.shortestNote, st.shortest) << st.c;
        EXPECT_EQ(m.motifLength, st.motif) << st.c;
        EXPECT_EQ(m.ornamentsOnly32, st.ornaments) << st.c;
    }
    // The second argument scales syncopation (0.225 x 0.5 = 0.1125), and the result is clamped to
    // [0, 1]. A NaN scale acts as 1. At energy 0.6, notes per bar is 2 + 10 x 0.6 = 8.
    EXPECT_DOUBLE_EQ(energyProfile(0.5, 0.5).syncopationProb, 0.1125);
    EXPECT_EQ(energyProfile(1.0, 10.0).syncopationProb, 1.0);
    EXPECT_EQ(energyProfile(1.0, -1.0).syncopationProb, 0.0);
    EXPECT_EQ(energyProfile(0.5, std::nan("")).syncopationProb, energyProfile(0.5, 1.0).syncopationProb);
    EXPECT_EQ(energyProfile(0.6, 1.0).maxNotesPerBar, 8);
}

// Pins the whole report of the dense test loop so refactoring cannot change it
// unnoticed. The values agree with a separate model of the rules worked out
// for this loop (prominences 0.596 Bass, 0.763 Chords, 0.854 Arp, 0.832 Melody).
TEST(Critic, GoldenDenseLoop)
{
    const qv::test::TestLoop loop = qv::test::denseLoop8Bars();
    // Non-default options, so the rest minimum, range bounds and exempt notes all affect the
    // pinned values; notes 3 and 17 are left out of the clash search.
    CriticOptions o;
    o.restShareMin = 0.3;
    o.rangeLow = 60;
    o.rangeHigh = 90;
    o.exemptNotes = {3, 17};
    const CriticReport r = critiqueLoop(loop.clips, loop.settings, o);
    // Checks 0, 1, 2 and 5 fail, which makes four failures. Every check applies, so the score
    // divides by the full weight of 16.
    const CriticChecks want{{
        {true, false, 10, 0, 10},
        {true, false, 0.625, 0.7, 6},
        {true, false, 4, 3, 1},
        {true, true, 1, 0.85, 0},
        {true, true, 0, 0, 0},
        {true, false, 0.1000000000000002, 0.3, 1},
        {true, true, 3, 3, 0},
        {true, true, 0, 0, 0},
        {true, true, 0, 0, 0},
        {true, true, 0, 0, 0},
    }};
    EXPECT_EQ(r.checks, want);
    EXPECT_EQ(r.failed, 4);
    // Failing count rules earn weight / (count + 1), here 2/11 and 1/2, and failing shares earn
    // weight x value / target.
    EXPECT_DOUBLE_EQ(r.score, (2.0 / 11 + 2.0 * 0.625 / 0.7 + 1.0 / 2 + 1 + 2 + 0.1 / 0.3 + 2 + 1 + 2 + 2) / 16);
    // Exact equality to the last bit, so that any change in the order of summation is caught.
    EXPECT_EQ(r.score, 0.80005411255411263);

    // The same loop judged twice gives the same report (the scratch lists are reused).
    EXPECT_EQ(critiqueLoop(loop.clips, loop.settings, o), r);
}

} // namespace
} // namespace qv::engine
