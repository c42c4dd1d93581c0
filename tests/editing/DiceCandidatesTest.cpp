#include "editing/DiceCandidates.h"
#include "plugin/MusicalTime.h"
#include "tests/support/ChordSpanFixtures.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qv::engine {
namespace {

using test::note;
using test::pitchesOf;

using test::kCMajorTriad;
using test::kFMajorTriad;
using test::span;

// A context over a 4-beat clip in C major with one C major chord throughout;
// the pitch range follows the targets as the roll sets it.
RollContext contextFor(LayerId layer, std::vector<NoteEvent> targets, const DiceOptions& options)
{
    RollContext c;
    c.layer = layer;
    c.options = &options;
    c.clipLength = 4.0;
    c.targets = std::move(targets);
    if (!c.targets.empty()) {
        int lo = 127, hi = 0;
        for (const NoteEvent& n : c.targets) {
            lo = std::min(lo, n.pitch);
            hi = std::max(hi, n.pitch);
        }
        c.lowPitch = std::max(0, lo - 3);
        c.highPitch = std::min(127, hi + 3);
    }
    return c;
}

DiceOptions cMajorOptions(RollTiming mode = RollTiming::Keep)
{
    DiceOptions o;
    o.mode = mode;
    o.chordSpans = {span(0.0, 4.0, kCMajorTriad)};
    return o;
}

bool isTripletStart(double start)
{
    const int32_t t = beatsToTicks(start);
    return t % 240 > 2 && t % 240 < 238 && (t % 160 <= 2 || t % 160 >= 158);
}

TEST(DiceHash, CountsStartPitchAndLengthOnly)
{
    EXPECT_EQ(hashNotes({}), 0x14650FB0739D0383ULL);
    EXPECT_EQ(hashNotes({note(0, 1, 60)}), 0xA2FB3EDFC51BFC3AULL);

    NoteEvent other = note(0, 1, 60, 9, 17);
    other.edited = other.locked = other.ghost = other.generated = other.muted = true;
    other.startOffset = 12;
    EXPECT_EQ(hashNotes({other}), 0xA2FB3EDFC51BFC3AULL);

    const uint64_t base = hashNotes({note(0, 1, 60), note(1, 1, 62)});
    EXPECT_NE(hashNotes({note(0, 1, 61), note(1, 1, 62)}), base);
    EXPECT_NE(hashNotes({note(0, 1.5, 60), note(1, 1, 62)}), base);
    EXPECT_NE(hashNotes({note(0.25, 1, 60), note(1, 1, 62)}), base);
    EXPECT_NE(hashNotes({note(1, 1, 62), note(0, 1, 60)}), base); // order counts
}

TEST(DiceHelpers, SpanLookupNearestChordToneAndClash)
{
    const std::vector<gen::ChordSpan> spans{span(0, 2, kCMajorTriad), span(2, 4, kFMajorTriad)};
    EXPECT_EQ(chordSpanAt(spans, 0.0), &spans[0]);
    EXPECT_EQ(chordSpanAt(spans, 2.0 - 1e-10), &spans[1]); // the end is read 1e-9 early
    EXPECT_EQ(chordSpanAt(spans, 4.0), nullptr);
    EXPECT_EQ(chordSpanAt({}, 1.0), nullptr);

    const gen::ChordSpan cg = span(0, 4, (1u << 0) | (1u << 7));
    EXPECT_EQ(nearestChordTone(cg, 66, 64, 68, +1), 67);
    const gen::ChordSpan eGs = span(0, 4, (1u << 4) | (1u << 8));
    EXPECT_EQ(nearestChordTone(eGs, 66, 64, 68, -1), 64);
    EXPECT_EQ(nearestChordTone(eGs, 66, 64, 68, +1), 68);
    EXPECT_EQ(nearestChordTone(eGs, 66, 65, 67, +1), -1);
    EXPECT_EQ(nearestChordTone(span(0, 4, 0), 60, 0, 127, +1), -1);

    for (int d : {1, 11, 13})
        EXPECT_TRUE(isSemitoneClash(60, 60 + d)) << d;
    for (int d : {0, 2, 6, 12, 23, 25})
        EXPECT_FALSE(isSemitoneClash(60, 60 + d)) << d;
    EXPECT_TRUE(notesOverlap(note(0, 1, 60), note(0.5, 1, 61)));
    EXPECT_FALSE(notesOverlap(note(0, 1, 60), note(1, 1, 61)));
}

TEST(DiceCandidate, KeepPitchAndKeepTimingOnlyCutsLengthsAndFlagsGenerated)
{
    DiceOptions o = cMajorOptions();
    o.keepPitch = true;
    for (LayerId layer : {LayerId::Bass, LayerId::Chords, LayerId::Arp, LayerId::Melody}) {
        SCOPED_TRACE(int(layer));
        // The first note runs into the second; the last one past the clip end.
        RollContext c = contextFor(layer, {note(0, 1.5, 60), note(1, 0.5, 64), note(3, 2, 67)}, o);
        Rng rng(7);
        const std::vector<NoteEvent> out = makeCandidate(c, rng);
        ASSERT_EQ(out.size(), 3u);
        const bool chords = layer == LayerId::Chords;
        const double lengths[] = {chords ? 1.5 : 1.0, 0.5, 1.0};
        for (size_t i = 0; i < out.size(); ++i) {
            NoteEvent expected = c.targets[i];
            expected.length = lengths[i];
            expected.generated = true;
            EXPECT_EQ(out[i], expected) << i;
        }
        EXPECT_EQ(rng.state(), Rng(7).state()); // nothing drawn
    }
    // Without cuts the hash of the candidate equals that of the targets.
    RollContext c = contextFor(LayerId::Melody, {note(0, 1, 60), note(1, 1, 64)}, o);
    Rng rng(1);
    EXPECT_EQ(hashNotes(makeCandidate(c, rng)), hashNotes(c.targets));
}

TEST(DiceCandidate, LengthsStopAtTheNextKeptOrCandidateOnset)
{
    DiceOptions o = cMajorOptions();
    o.keepPitch = true;
    RollContext c = contextFor(LayerId::Bass, {note(0, 4, 48), note(2, 1, 55)}, o);
    c.kept = {note(1.5, 0.25, 43), note(1.5, 0.25, 36)};
    Rng rng(3);
    std::vector<NoteEvent> out = makeCandidate(c, rng);
    EXPECT_DOUBLE_EQ(out[0].length, 1.5); // the kept onset comes first
    EXPECT_DOUBLE_EQ(out[1].length, 1.0);

    c.kept = {note(0, 4, 60)}; // a kept note at the same start does not cut
    c.targets = {note(0, 4, 48), note(0, 4, 55), note(3, 2, 43)};
    out = makeCandidate(c, rng);
    EXPECT_DOUBLE_EQ(out[0].length, 3.0);
    EXPECT_DOUBLE_EQ(out[1].length, 3.0);
    EXPECT_DOUBLE_EQ(out[2].length, 1.0);
}

TEST(DiceCandidate, ChordGroupsTakeNeighbouringChordTonesNearTheOldVoicing)
{
    DiceOptions o;
    o.chordSpans = {span(0, 4, kFMajorTriad)};
    // C major triad over F major: tones in 57..70 are 57 60 65 69; the nearest
    // start to the lowest note (60) is index 1, moved by -1, 0 or +1 and
    // clamped to 0..1.
    RollContext c = contextFor(LayerId::Chords, {note(0, 4, 60), note(0, 4, 64), note(0, 4, 67)}, o);
    std::set<std::vector<int>> seen;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        Rng rng(seed);
        seen.insert(pitchesOf(makeCandidate(c, rng)));
    }
    EXPECT_EQ(seen, (std::set<std::vector<int>>{{57, 60, 65}, {60, 65, 69}}));

    // A group larger than the chord tones in range keeps its pitches and draws nothing.
    o.chordSpans = {span(0, 4, 1u << 0)};
    c.targets.push_back(note(0, 4, 70));
    c.highPitch = 73;
    Rng rng(5);
    EXPECT_EQ(pitchesOf(makeCandidate(c, rng)), (std::vector<int>{60, 64, 67, 70}));
    EXPECT_EQ(rng.state(), Rng(5).state());
    // No chord at the group's start: unchanged too.
    o.chordSpans = {span(2, 4, kCMajorTriad)};
    EXPECT_EQ(pitchesOf(makeCandidate(c, rng)), (std::vector<int>{60, 64, 67, 70}));
}

TEST(DiceCandidate, StrongBassNotesAlwaysBecomeChordTonesOthersMostly)
{
    DiceOptions o = cMajorOptions();
    o.scale = theory::kScaleIonian;
    const std::vector<NoteEvent> targets{note(0, 1, 41), note(1, 1, 43), note(2, 1, 45), note(3, 1, 47)};
    int melodyOff = 0;
    for (uint64_t seed = 0; seed < 200; ++seed) {
        Rng rng(seed);
        const std::vector<NoteEvent> bass = makeCandidate(contextFor(LayerId::Bass, targets, o), rng);
        for (const NoteEvent& n : bass) {
            EXPECT_TRUE((kCMajorTriad >> pitchClass(n.pitch)) & 1) << seed << " " << n.start;
            EXPECT_GE(n.pitch, 38);
            EXPECT_LE(n.pitch, 50);
        }
        Rng rng2(seed);
        const std::vector<NoteEvent> mel = makeCandidate(contextFor(LayerId::Melody, targets, o), rng2);
        for (const NoteEvent& n : mel) {
            EXPECT_TRUE(theory::isInScale(n.pitch, 0, theory::kScaleIonian));
            melodyOff += ((kCMajorTriad >> pitchClass(n.pitch)) & 1) == 0;
        }
    }
    EXPECT_GT(melodyOff, 0); // 30 % of strong melody notes may stay scale tones
}

TEST(DiceCandidate, TimingSnapsToSixteenthsAndKeepsStartsThatWouldLeaveTheClip)
{
    DiceOptions o = cMajorOptions(RollTiming::Straight);
    o.keepPitch = true;
    RollContext c = contextFor(LayerId::Chords, {note(0.1, 0.3, 60), note(1.2, 0.05, 64), note(3.9, 1, 67)}, o);
    Rng rng(1);
    std::vector<NoteEvent> out = makeCandidate(c, rng);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_DOUBLE_EQ(out[0].start, 0.0);
    EXPECT_DOUBLE_EQ(out[0].length, 0.25);
    EXPECT_DOUBLE_EQ(out[1].start, 1.25);
    EXPECT_DOUBLE_EQ(out[1].length, 0.25);
    EXPECT_DOUBLE_EQ(out[2].start, 3.9); // 4.0 is the clip end
    EXPECT_NEAR(out[2].length, 0.1, 1e-12);

    // Swing moves the second sixteenth of each eighth and keeps lengths.
    o.mode = RollTiming::Swing;
    c.targets = {note(0.26, 0.2, 60), note(1.0, 0.3, 64)};
    out = makeCandidate(c, rng);
    EXPECT_NEAR(out[0].start, 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(out[0].length, 0.2);
    EXPECT_DOUBLE_EQ(out[1].start, 1.0);
    EXPECT_DOUBLE_EQ(out[1].length, 0.3);

    // Retimed notes come out sorted by start, then pitch.
    o.mode = RollTiming::Straight;
    c.targets = {note(0.9, 0.5, 60), note(1.05, 0.5, 55)};
    out = makeCandidate(c, rng);
    EXPECT_EQ(pitchesOf(out), (std::vector<int>{55, 60}));
}

TEST(DiceCandidate, TripletMixOffersHalfTheBudgetOfWeakNotes)
{
    // Four weak sixteenths, each nearest to an off-grid third of a beat.
    const std::vector<NoteEvent> targets{note(0.25, 0.25, 60), note(0.75, 0.25, 62), note(1.25, 0.25, 64),
                                         note(1.75, 0.25, 65)};
    struct Case {
        int32_t budget;
        size_t moved;
    };
    for (const Case& k : {Case{3, 1}, Case{0, 1}, Case{-5, 1}, Case{4, 2}, Case{7, 3}, Case{20, 4}}) {
        SCOPED_TRACE(k.budget);
        DiceOptions o = cMajorOptions(RollTiming::TripletMix);
        o.keepPitch = true;
        o.tripletBudget = k.budget;
        const RollContext c = contextFor(LayerId::Chords, targets, o);
        for (uint64_t seed = 0; seed < 30; ++seed) {
            Rng rng(seed);
            const std::vector<NoteEvent> out = makeCandidate(c, rng);
            const auto moved = size_t(std::count_if(out.begin(), out.end(),
                                                    [](const NoteEvent& n) { return isTripletStart(n.start); }));
            EXPECT_EQ(moved, k.moved) << seed;
            for (const NoteEvent& n : out)
                if (isTripletStart(n.start))
                    EXPECT_NEAR(n.length, 1.0 / 3.0, 1e-12);
        }
    }
}

// A Melody context in C major around a C-major chord: kept notes before and
// after the candidate's span, one note of another layer.
struct JudgeFixture {
    DiceOptions options = cMajorOptions();
    RollContext context;

    JudgeFixture()
    {
        context = contextFor(LayerId::Melody, {note(1, 0.5, 64), note(1.5, 0.5, 67), note(2, 0.5, 65)}, options);
        context.kept = {note(0, 1, 62), note(3, 1, 67)};
        context.others = {note(1, 3, 48)};
        context.hasPrev = true;
        context.prevPitch = 62;
        context.hasNext = true;
        context.nextPitch = 67;
    }
};

TEST(DiceJudge, ScoresTheWeightedMeanOfTheParts)
{
    JudgeFixture fx;
    // Strong chord tones 1 of 2 (0.25 x 0.5), neighbours 1 - 4/2/12 (0.15),
    // mean step 2.5 on target (0.2 x 1), one of three onsets shared (0.15 x 1):
    // 100 x 0.6 / 0.75.
    const std::vector<NoteEvent> cand = fx.context.targets;
    CandidateVerdict v = judgeCandidate(cand, fx.context);
    EXPECT_TRUE(v.valid);
    EXPECT_TRUE(v.good); // a ratio of 0.5 passes for Melody
    EXPECT_FALSE(v.tripletFit);
    EXPECT_NEAR(v.score, 80.0, 1e-9);

    // The anchor's beat rows: beat 1 holds E, beat 2 holds E only, so the F
    // on beat 2 (a semitone above a sounding anchor class) does not fit.
    AnchorSnapshot anchor;
    anchor.beatPitchWeights.assign(4, {});
    anchor.beatPitchWeights[1][4] = 1.0;
    anchor.beatPitchWeights[2][4] = 0.5;
    fx.context.anchor = &anchor;
    v = judgeCandidate(cand, fx.context);
    EXPECT_NEAR(v.score, 100.0 * (0.6 + 0.15 * 2.0 / 3.0) / 0.9, 1e-9);

    // The hooks see the kept notes and the candidate together, in order.
    fx.context.anchor = nullptr;
    std::vector<NoteEvent> seen;
    fx.options.score = [&seen](const std::vector<NoteEvent>& notes) {
        seen = notes;
        return 130.0;
    };
    v = judgeCandidate(cand, fx.context);
    EXPECT_NEAR(v.score, 0.5 * 100.0 + 0.5 * 80.0, 1e-9);
    EXPECT_EQ(pitchesOf(seen), (std::vector<int>{62, 64, 67, 65, 67}));
    fx.options.accept = [](const std::vector<NoteEvent>&) { return false; };
    v = judgeCandidate(cand, fx.context);
    EXPECT_TRUE(v.valid);
    EXPECT_FALSE(v.good);
}

TEST(DiceJudge, EmptyCandidateIsValidGoodAndScoresFifty)
{
    DiceOptions o = cMajorOptions();
    RollContext c = contextFor(LayerId::Melody, {}, o);
    c.kept = {note(0, 1, 60)};
    c.others = {note(0, 1, 48)};
    c.hasPrev = true;
    c.prevPitch = 40;
    EXPECT_EQ(judgeCandidate({}, c), (CandidateVerdict{true, true, 50.0, false}));
}

TEST(DiceJudge, InvalidCandidates)
{
    JudgeFixture fx;
    const CandidateVerdict invalid{false, false, 0.0, false};
    struct Case {
        const char* what;
        std::vector<NoteEvent> notes;
    };
    const Case cases[] = {
        {"same pitch and start twice", {note(1, 0.5, 64), note(1, 0.25, 64)}},
        {"same pitch and start as a kept note", {note(3.0000005, 0.5, 67)}},
        {"below the range", {note(1, 0.5, 60)}},
        {"above the range", {note(1, 0.5, 71)}},
        {"neither in the scale nor the chord", {note(1, 0.5, 66)}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(judgeCandidate(k.notes, fx.context), invalid) << k.what;

    // A chord tone outside the scale is valid.
    fx.options.chordSpans = {span(0, 4, (1u << 6) | (1u << 10) | (1u << 1))};
    EXPECT_TRUE(judgeCandidate({note(1, 0.5, 66)}, fx.context).valid);
}

TEST(DiceJudge, ChordTonesOnStrongPositionsByLayer)
{
    DiceOptions o = cMajorOptions();
    // Strong positions 0 and 2, one chord tone (C) and one scale tone (D).
    const std::vector<NoteEvent> cand{note(0, 1, 60), note(2, 1, 62)};
    for (LayerId layer : {LayerId::Bass, LayerId::Chords})
        EXPECT_FALSE(judgeCandidate(cand, contextFor(layer, cand, o)).good) << int(layer);
    for (LayerId layer : {LayerId::Arp, LayerId::Melody})
        EXPECT_TRUE(judgeCandidate(cand, contextFor(layer, cand, o)).good) << int(layer);
    // One strong non-chord tone alone never fails (count below 2), even for Bass.
    EXPECT_TRUE(judgeCandidate({note(0, 1, 62)}, contextFor(LayerId::Arp, {note(0, 1, 62)}, o)).good);
    EXPECT_TRUE(judgeCandidate({note(0, 1, 62)}, contextFor(LayerId::Bass, {note(0, 1, 62)}, o)).good);
    // Off-beat notes do not count.
    EXPECT_TRUE(judgeCandidate({note(0.5, 1, 62), note(1.5, 1, 62)},
                               contextFor(LayerId::Bass, {note(0.5, 1, 62), note(1.5, 1, 62)}, o))
                    .good);
}

TEST(DiceJudge, ClashesAndLeapsSpoilGoodButNotValid)
{
    JudgeFixture fx;
    const std::vector<NoteEvent> cand = fx.context.targets;
    fx.context.others = {note(1.25, 0.5, 66)}; // F#4 sounding into the G at 1.5: a semitone
    CandidateVerdict v = judgeCandidate(cand, fx.context);
    EXPECT_TRUE(v.valid);
    EXPECT_FALSE(v.good);
    fx.context.others = {note(1.25, 0.25, 66)}; // ends before the G starts
    EXPECT_TRUE(judgeCandidate(cand, fx.context).good);
    fx.context.others = {note(0, 4, 53)}; // F3: a major seventh below the E
    EXPECT_FALSE(judgeCandidate(cand, fx.context).good);

    JudgeFixture leap;
    leap.context.prevPitch = 50; // 14 below the first note
    v = judgeCandidate(cand, leap.context);
    EXPECT_TRUE(v.valid);
    EXPECT_FALSE(v.good);
    leap.context.layer = LayerId::Chords; // chords do not look at neighbours
    leap.context.others.clear();
    EXPECT_TRUE(judgeCandidate({note(1, 0.5, 64), note(1, 0.5, 67)}, leap.context).good);
}

TEST(DiceJudge, TripletsMustResolveOntoTheGridAndStayWithinBudget)
{
    DiceOptions o = cMajorOptions();
    o.tripletBudget = 3;
    const double third = 1.0 / 3.0;
    RollContext c = contextFor(LayerId::Melody, {note(0, 1, 64), note(1, 1, 64)}, o);
    c.lowPitch = 55;
    c.highPitch = 72;

    // A triplet note resolving onto an on-grid chord tone: fit, with the bonus.
    const std::vector<NoteEvent> resolved{note(2 * third, third, 62), note(1, 1, 64)};
    CandidateVerdict v = judgeCandidate(resolved, c);
    EXPECT_TRUE(v.good);
    EXPECT_TRUE(v.tripletFit);
    o.tripletBudget = 0;
    EXPECT_FALSE(judgeCandidate(resolved, c).good); // over the budget
    o.tripletBudget = 3;
    const CandidateVerdict base = judgeCandidate({note(0.5, 0.5, 62), note(1, 1, 64)}, c);
    EXPECT_NEAR(v.score, base.score + 4.0, 1e-9) << "same parts, one triplet bonus";

    struct Case {
        const char* what;
        std::vector<NoteEvent> notes;
    };
    const Case bad[] = {
        {"followed by another triplet", {note(third, third, 62), note(2 * third, third, 64), note(1, 1, 64)}},
        {"followed by a non-chord tone", {note(2 * third, third, 64), note(1, 1, 62)}},
        {"followed by an off-grid note", {note(2 * third, third, 64), note(1.1, 1, 64)}},
        {"followed by nothing", {note(3 + 2 * third, third, 64)}},
    };
    for (const Case& k : bad) {
        v = judgeCandidate(k.notes, c);
        EXPECT_TRUE(v.valid) << k.what;
        EXPECT_FALSE(v.good) << k.what;
        EXPECT_FALSE(v.tripletFit) << k.what;
    }
    // A kept note can be the resolution; another layer's onset 1/48 beat away flams.
    c.kept = {note(1, 1, 67)};
    EXPECT_TRUE(judgeCandidate({note(2 * third, third, 62)}, c).tripletFit);
    c.others = {note(2 * third + 0.02, 0.1, 48)};
    EXPECT_FALSE(judgeCandidate({note(2 * third, third, 62)}, c).good);
}

TEST(DiceCandidate, GoldenCandidates)
{
    // One fixture per layer and timing mode; a changed draw order or rule
    // changes these hashes.
    const std::vector<NoteEvent> melodic{note(0, 0.5, 60), note(0.5, 0.25, 62), note(0.75, 0.75, 64),
                                         note(1.6, 0.4, 67), note(2, 1, 65), note(3.25, 0.5, 64)};
    const std::vector<NoteEvent> chordal{note(0, 2, 60), note(0, 2, 64), note(0, 2, 67),
                                         note(2.1, 1.9, 57), note(2.1, 1.9, 60), note(2.1, 1.9, 65)};
    DiceOptions o = cMajorOptions();
    o.chordSpans = {span(0, 2, kCMajorTriad), span(2, 4, kFMajorTriad)};
    struct Case {
        LayerId layer;
        RollTiming mode;
        uint64_t hash;
    };
    const Case cases[] = {
        {LayerId::Bass, RollTiming::Keep, 0xAC1778FD156F7B98ULL},
        {LayerId::Arp, RollTiming::Straight, 0x9AE292F807A31ACCULL},
        {LayerId::Melody, RollTiming::Swing, 0x9440EABAC1B883A0ULL},
        {LayerId::Melody, RollTiming::TripletMix, 0x46FECA543E242463ULL},
        {LayerId::Chords, RollTiming::Keep, 0xC6F42AA2CEBCEB55ULL},
        {LayerId::Chords, RollTiming::TripletMix, 0x0B4B13C6C0F8FEE9ULL},
    };
    for (const Case& k : cases) {
        o.mode = k.mode;
        const bool chords = k.layer == LayerId::Chords;
        RollContext c = contextFor(k.layer, chords ? chordal : melodic, o);
        if (k.layer == LayerId::Bass)
            for (NoteEvent& n : c.targets)
                n.pitch -= 24;
        c = contextFor(k.layer, c.targets, o);
        Rng rng(hashCombine(0xD1CE, uint64_t(k.layer) * 4 + uint64_t(k.mode)));
        const std::vector<NoteEvent> out = makeCandidate(c, rng);
        EXPECT_EQ(hashNotes(out), k.hash) << int(k.layer) << " " << int(k.mode);
        if (k.layer == LayerId::Melody && k.mode == RollTiming::TripletMix) {
            // Two weak notes moved onto thirds; the note before the first one cut short.
            EXPECT_EQ(pitchesOf(out), (std::vector<int>{60, 62, 59, 59, 60, 60}));
            EXPECT_NEAR(out[1].length, 1.0 / 6.0, 1e-12);
            EXPECT_NEAR(out[2].start, 2.0 / 3.0, 1e-12);
            EXPECT_NEAR(out[5].start, 10.0 / 3.0, 1e-12);
            EXPECT_NEAR(out[5].length, 2.0 / 3.0, 1e-12);
        }
    }
}

} // namespace
} // namespace qv::engine
