#include "generators/MelodyFinish.h"

#include "tests/support/MelodyFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "theory/ChordTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace qv::gen::detail {
namespace {

using namespace theory;
using qv::test::clipOf;
using qv::test::melodyContext;
using qv::test::note;
using qv::test::SpanSpec;

// Pool indices of C major 60..84.
constexpr int32_t iC = 0, iD = 1, iE = 2, iF = 3, iG = 4, iA = 5, iB = 6, iC2 = 7;

constexpr MelodyHarmony kFollowChords{HarmonyFollow::Chords, 0.5, ToneSet::FullScale};

MelCtx cMajor(std::vector<SpanSpec> spans = {{0.0, 64.0, 0, kChordMajor}}, MelodyHarmony harmony = kFollowChords)
{
    MelCtx ctx = melodyContext(0, kScaleIonian, 60, 84, spans, harmony);
    ctx.cadenceMask = 0b001000000100; // D and A, a cadence set of these tests
    return ctx;
}

MelNote mel(double start, double length, int32_t poolIndex)
{
    MelNote n;
    n.start = start;
    n.length = length;
    n.poolIndex = poolIndex;
    return n;
}

std::vector<double> startsOf(const std::vector<MelNote>& notes)
{
    std::vector<double> out;
    for (const MelNote& n : notes)
        out.push_back(n.start);
    return out;
}

std::vector<int32_t> indicesOf(const std::vector<MelNote>& notes)
{
    std::vector<int32_t> out;
    for (const MelNote& n : notes)
        out.push_back(n.poolIndex);
    return out;
}

std::vector<double> lengthsOf(const std::vector<MelNote>& notes)
{
    std::vector<double> out;
    for (const MelNote& n : notes)
        out.push_back(n.length);
    return out;
}

FinishSpec spec(int32_t bars)
{
    FinishSpec s;
    s.bars = bars;
    s.beatsPerBar = 4.0;
    s.clipLength = 4.0 * bars;
    s.step = 0.25;
    s.base = 0x1234;
    return s;
}

// Nothing random and no rests wanted: only the pitch passes act.
MelodyGenParams quietParams()
{
    MelodyGenParams p;
    p.tensionNote = false;
    p.tensionAmount = 0.0;
    p.restShare = 0.0;
    return p;
}

TEST(MelodyFinish, ImportanceAndLeastImportantNote)
{
    const MelCtx ctx = cMajor();
    EXPECT_EQ(noteImportance(ctx, mel(4.0, 1, 0)), 3);
    EXPECT_EQ(noteImportance(ctx, mel(6.0, 1, 0)), 3);
    EXPECT_EQ(noteImportance(ctx, mel(5.0, 1, 0)), 2);
    EXPECT_EQ(noteImportance(ctx, mel(5.5, 1, 0)), 1);
    EXPECT_EQ(noteBar(mel(3.9999999, 1, 0), 4.0), 1); // within 1e-6 of the bar line
    EXPECT_EQ(noteBar(mel(3.99, 1, 0), 4.0), 0);

    // Candidates: not the first or last note, no tension, same bar as the note before.
    std::vector<MelNote> notes{mel(0, 1, 0), mel(1.5, 1, 0), mel(3.5, 1, 0), mel(4.5, 1, 0), mel(5.5, 1, 0), mel(7, 1, 0)};
    EXPECT_EQ(leastImportantNote(ctx, notes, 4.0, -1), 4); // 1.5, 3.5 and 5.5 tie: the latest
    EXPECT_EQ(leastImportantNote(ctx, notes, 4.0, 0), 2);
    notes[4].tension = 1;
    EXPECT_EQ(leastImportantNote(ctx, notes, 4.0, 1), -1); // 4.5 opens its bar, 7 is the last
    EXPECT_EQ(leastImportantNote(ctx, {}, 4.0, -1), -1);
}

TEST(MelodyFinish, ThinningKeepsBarOpeningsTheLastNoteAndTensionNotes)
{
    MelCtx ctx = cMajor();
    ctx.budget.maxNotesPerBar = 4;
    std::vector<MelNote> notes{mel(0, .5, 0), mel(.5, .5, 1), mel(1, .5, 2), mel(1.5, .5, 3), mel(2, .5, 4), mel(3, .5, 5), mel(4, 1, 6)};
    thinBars(ctx, notes, spec(2));
    EXPECT_EQ(startsOf(notes), (std::vector<double>{0, 1, 2, 3, 4})); // the two off-beat eighths go

    ctx.budget.maxNotesPerBar = 1;
    notes = {mel(.5, .5, 0), mel(1, .5, 1), mel(2, .5, 2), mel(3.5, .5, 3), mel(4, .5, 4), mel(4.5, .5, 5), mel(5, .5, 6)};
    notes[1].tension = 1;
    thinBars(ctx, notes, spec(2));
    EXPECT_EQ(startsOf(notes), (std::vector<double>{.5, 1, 4, 5}));

    ctx.budget.maxNotesPerBar = 0; // counts as 1
    notes = {mel(0, .5, 0), mel(1, .5, 1), mel(2, .5, 2)};
    thinBars(ctx, notes, spec(1));
    EXPECT_EQ(startsOf(notes), (std::vector<double>{0, 2}));

    // Sparse bars are left alone, a crowded last bar is thinned, and notes
    // out of start order are counted by their bars all the same.
    ctx.budget.maxNotesPerBar = 2;
    notes = {mel(0, 1, 0), mel(4, 1, 1), mel(8, 1, 2), mel(12, .5, 3), mel(12.5, .5, 4), mel(13, .5, 5), mel(15, 1, 6)};
    thinBars(ctx, notes, spec(4));
    EXPECT_EQ(startsOf(notes), (std::vector<double>{0, 4, 8, 12, 15}));
    notes = {mel(2, 1, 0), mel(0, 1, 1), mel(3, .5, 2), mel(1, .5, 3), mel(5, 1, 4)};
    thinBars(ctx, notes, spec(2));
    EXPECT_EQ(startsOf(notes), (std::vector<double>{2, 0, 5}));
}

TEST(MelodyFinish, CadenceNote)
{
    const MelCtx ctx = cMajor();
    struct Case {
        const char* what;
        std::vector<MelNote> notes;
        size_t index;
        bool final;
        int32_t expected;
    };
    const std::vector<Case> cases{
        {"final: the root wins near the line", {mel(0, 1, iD), mel(1, 1, iE)}, 1, true, iC},
        {"half on a strong beat: cadence degrees must be chord tones", {mel(0, 1, iD), mel(4, 1, iE)}, 1, false, iE},
        {"half off the beat: a cadence degree", {mel(0, 1, iD), mel(1.5, 1, iE)}, 1, false, iD},
        {"the first note measures from itself", {mel(0.5, 1, iA), mel(1, 1, iA)}, 0, false, iA},
        {"a run past the limit is not extended", {mel(0, 1, iC), mel(.5, 1, iC), mel(1, 1, iC), mel(1.5, 1, iD)}, 3, true, iE},
        {"the next note stays within reach", {mel(0, 1, iD), mel(1, 1, iE), mel(2, 1, iC2 + 1)}, 1, true, iG},
    };
    for (const Case& c : cases) {
        std::vector<MelNote> notes = c.notes;
        ctx.cadenceNote(notes, c.index, c.final);
        EXPECT_EQ(notes[c.index].poolIndex, c.expected) << c.what;
        EXPECT_EQ(notes[c.index].cadence, 1) << c.what;
    }

    // Half cadence off the beat under D minor: the cadence degree A (3 - 1.3)
    // beats the nearer triad tone F (1.5 - 0.3) and the root D (3 - 1.9).
    const MelCtx dMinor = cMajor({{0.0, 64.0, 2, kChordMinor}});
    std::vector<MelNote> half{mel(0, 1, iG), mel(1.5, 1, iF)};
    dMinor.cadenceNote(half, 1, false);
    EXPECT_EQ(half[1].poolIndex, iA);

    // A bass clash on a strong beat costs 50: a B a minor ninth below takes C out.
    MelCtx clash = cMajor();
    const Clip bass = clipOf({note(0, 4, 47)});
    clash.referenceClip = &bass;
    std::vector<MelNote> notes{mel(0, 1, iD), mel(4, 1, iE)};
    clash.cadenceNote(notes, 1, true);
    EXPECT_EQ(notes[1].poolIndex, iE);

    // Nothing counts (no allowed tone): the pitch stays, the flag is set.
    MelCtx closed = cMajor();
    closed.chords[0].allowed = 0;
    notes = {mel(0, 1, iD), mel(1, 1, iF)};
    closed.cadenceNote(notes, 1, true);
    EXPECT_EQ(notes[1].poolIndex, iF);
    EXPECT_EQ(notes[1].cadence, 1);

    // Following the scale: the tonic triad with C as root, not the A minor chord (A would win).
    MelCtx scale = cMajor({{0, 8, 9, kChordMinor}}, MelodyHarmony{HarmonyFollow::Scale, 0, ToneSet::FullScale});
    notes = {mel(0, 1, iA), mel(1, 1, iB)};
    scale.cadenceNote(notes, 1, true);
    EXPECT_EQ(notes[1].poolIndex, iC2);
}

TEST(MelodyFinish, HalfCadenceByBarCount)
{
    // Two notes a bar; the half cadence sits on the last note of bar bars / 2 - 1.
    for (const auto& [bars, half] : std::vector<std::pair<int32_t, int32_t>>{{1, -1}, {2, 1}, {3, 1}, {4, 3}}) {
        MelCtx ctx = cMajor();
        std::vector<MelNote> notes;
        for (int32_t b = 0; b < bars; ++b) {
            notes.push_back(mel(4.0 * b, 1, iG));
            notes.push_back(mel(4.0 * b + 2.5, 1, iB));
        }
        Rng main(1);
        finishMelody(ctx, notes, quietParams(), spec(bars), main);
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ(notes[i].cadence != 0, int32_t(i) == half || i + 1 == notes.size()) << bars << " bars, note " << i;
    }
}

TEST(MelodyFinish, TensionNote)
{
    // p (2.5, G) before z (3, E): F is the neighbour of E nearer to G.
    const std::vector<MelNote> line{mel(0, .5, iC), mel(1, .5, iD), mel(2.5, .5, iG), mel(3, .5, iE)};
    const MelCtx ctx = cMajor();
    struct Case {
        bool tensionNote;
        double amount;
        int mainDraws;
        int applied; // of 50 base seeds; -1: some but not all
    };
    for (const Case& c : {Case{false, 1.0, 0, 50}, Case{true, 0.0, 1, 0}, Case{false, -1.0, 0, 0}, Case{true, -1.0, 1, -1}}) {
        int applied = 0;
        for (uint64_t base = 0; base < 50; ++base) {
            std::vector<MelNote> notes = line;
            FinishSpec s = spec(1);
            s.base = base;
            MelodyGenParams params;
            params.tensionNote = c.tensionNote;
            params.tensionAmount = c.amount;
            Rng main(base);
            Rng expected(base);
            for (int i = 0; i < c.mainDraws; ++i)
                (void)expected.uniform();
            placeTensionNote(ctx, notes, params, s, main);
            EXPECT_EQ(main.state(), expected.state());
            if (notes[2].tension != 0) {
                ++applied;
                EXPECT_EQ(notes[2].poolIndex, iF);
                EXPECT_EQ(notes[2].cadence, 1);
            } else {
                EXPECT_EQ(notes[2], line[2]);
            }
        }
        if (c.applied < 0) {
            EXPECT_GT(applied, 0);
            EXPECT_LT(applied, 50);
        } else {
            EXPECT_EQ(applied, c.applied) << c.tensionNote << " " << c.amount;
        }
    }

    MelodyGenParams always;
    always.tensionAmount = 1.0;
    const auto place = [&](std::vector<MelNote> notes) {
        Rng main(3);
        placeTensionNote(ctx, notes, always, spec(2), main);
        return notes;
    };
    // Never on a strong beat, never in another bar than the last note, never with fewer than 3 notes.
    EXPECT_EQ(place({mel(0, .5, iC), mel(2, .5, iG), mel(3, .5, iE)})[1].tension, 0);
    EXPECT_EQ(place({mel(0, .5, iC), mel(3.5, .5, iG), mel(4.5, .5, iE)})[1].tension, 0);
    EXPECT_EQ(place({mel(2.5, .5, iG), mel(3, .5, iE)})[0].tension, 0);
    // The neighbour must be within maxLeap of the third-to-last note and off the chord.
    EXPECT_EQ(place({mel(0, .5, iC2 + 4), mel(2.5, .5, iG), mel(3, .5, iE)})[1].tension, 0);
    EXPECT_EQ(place({mel(0, .5, iC), mel(2.5, .5, iG), mel(3, .5, iD)})[1].tension, 0); // C and E are chord tones
}

TEST(MelodyFinish, BreakRepeats)
{
    const MelCtx ctx = cMajor();
    std::vector<MelNote> notes{mel(.5, .5, iG), mel(1.5, .5, iG), mel(2.5, .5, iG), mel(3.5, .5, iG), mel(4.5, .5, iG)};
    ctx.breakRepeats(notes, 3);
    EXPECT_EQ(indicesOf(notes), (std::vector<int32_t>{iG, iG, iA, iG, iG}));

    // A cadence note is left alone: the note before it moves.
    notes = {mel(.5, .5, iG), mel(1.5, .5, iG), mel(2.5, .5, iG), mel(3.5, .5, iG), mel(4.5, .5, iG)};
    notes[2].cadence = 1;
    ctx.breakRepeats(notes, 3);
    EXPECT_EQ(indicesOf(notes), (std::vector<int32_t>{iG, iA, iG, iG, iG}));

    // A strong note under full chord bias only moves to a chord tone (E, two steps down).
    notes = {mel(.5, .5, iG), mel(1, .5, iG), mel(2, .5, iG), mel(3, .5, iG)};
    ctx.breakRepeats(notes, 3);
    EXPECT_EQ(indicesOf(notes), (std::vector<int32_t>{iG, iG, iE, iG}));
    // Below 0.85 any allowed tone will do.
    const MelCtx loose = cMajor({{0.0, 64.0, 0, kChordMajor}}, MelodyHarmony{HarmonyFollow::Both, 0.5, ToneSet::FullScale});
    notes = {mel(.5, .5, iG), mel(1, .5, iG), mel(2, .5, iG), mel(3, .5, iG)};
    loose.breakRepeats(notes, 3);
    EXPECT_EQ(indicesOf(notes), (std::vector<int32_t>{iG, iG, iA, iG}));

    // Runs up to the limit stay.
    notes = {mel(.5, .5, iG), mel(1.5, .5, iG), mel(2.5, .5, iG), mel(3.5, .5, iA)};
    ctx.breakRepeats(notes, 3);
    EXPECT_EQ(indicesOf(notes), (std::vector<int32_t>{iG, iG, iG, iA}));
}

TEST(MelodyFinish, LeadIntoChordChanges)
{
    const std::vector<SpanSpec> cToF{{0, 4, 0, kChordMajor}, {4, 8, 5, kChordMajor}};
    const std::vector<MelNote> line{mel(0, 1, iC), mel(3.5, .5, iE), mel(4, 1, iF)};
    struct Case {
        const char* what;
        MelodyHarmony harmony;
        std::vector<SpanSpec> spans;
        std::vector<MelNote> notes;
        int32_t expected; // the pool index of note 1 afterwards
    };
    std::vector<MelNote> cadence = line;
    cadence[1].cadence = 1;
    std::vector<MelNote> strong = line;
    strong[1].start = 2.0;
    const std::vector<Case> cases{
        {"E under C leads to F", kFollowChords, cToF, line, iF},
        {"weak chord bias", {HarmonyFollow::Both, 0.3, ToneSet::FullScale}, cToF, line, iE},
        {"following the scale", {HarmonyFollow::Scale, 0, ToneSet::FullScale}, cToF, line, iE},
        {"a cadence note stays", kFollowChords, cToF, cadence, iE},
        {"a strong chord tone stays", kFollowChords, cToF, strong, iE},
        {"no change of chord", kFollowChords, {{0, 4, 0, kChordMajor}, {4, 8, 0, kChordMajor}}, line, iE},
        {"already on the next chord", kFollowChords, {{0, 4, 0, kChordMajor}, {4, 8, 4, kChordMinor}}, line, iE},
    };
    for (const Case& c : cases) {
        const MelCtx ctx = cMajor(c.spans, c.harmony);
        std::vector<MelNote> notes = c.notes;
        ctx.leadIntoChordChanges(notes);
        EXPECT_EQ(notes[1].poolIndex, c.expected) << c.what;
    }

    // D under G7 heading for F: the step down to C lands on G7's avoid tone,
    // which is no G7 chord tone, so the note stays; without the avoid set it moves.
    MelCtx g7 = cMajor({{0, 4, 7, kChordDominant7}, {4, 8, 5, kChordMajor}});
    std::vector<MelNote> notes{mel(0, 1, iG), mel(3.5, .5, iC2 + 1), mel(4, 1, iC2)};
    g7.leadIntoChordChanges(notes);
    EXPECT_EQ(notes[1].poolIndex, iC2 + 1);
    g7.chords[0].avoid = 0;
    g7.leadIntoChordChanges(notes);
    EXPECT_EQ(notes[1].poolIndex, iC2);
}

TEST(MelodyFinish, ExtendLastNote)
{
    const MelCtx ctx = cMajor(); // Pop vocal: longest note 3 beats
    struct Case {
        double start, length, clip, expected;
    };
    for (const Case& c : {Case{6, .5, 8, 2 - 1.0 / 32}, Case{1, .5, 8, 3}, Case{1, 4, 8, 4}, Case{7.8, .1, 8, .1},
                          Case{7.75, .1, 8, .25 - 1.0 / 32}}) {
        std::vector<MelNote> notes{mel(0, 1, 0), mel(c.start, c.length, 0)};
        FinishSpec s = spec(2);
        s.clipLength = c.clip;
        extendLastNote(ctx, notes, s);
        EXPECT_DOUBLE_EQ(notes[1].length, c.expected) << c.start;
        EXPECT_EQ(notes[0].length, 1);
    }
}

TEST(MelodyFinish, RestTarget)
{
    MelCtx ctx = cMajor();
    ctx.budget.restShareMin = 0.1;
    MelodyGenParams p;
    for (const auto& [given, expected] : std::vector<std::pair<double, double>>{
             {1.0, 0.95}, {0.3, 0.3}, {0.0, 0.0}, {-1.0, 0.22}, {std::numeric_limits<double>::quiet_NaN(), 0.22}}) {
        p.restShare = given;
        EXPECT_EQ(restTargetFor(ctx, p), expected) << given;
    }
    ctx.budget.restShareMin = 0.55;
    p.restShare = -1.0;
    EXPECT_EQ(restTargetFor(ctx, p), 0.55);
}

TEST(MelodyFinish, RestEnforcement)
{
    const MelCtx ctx = cMajor();
    const std::vector<MelNote> line{mel(0, 2, iC), mel(1.5, 1, iD), mel(2, 1, iE), mel(2.5, 1, iF), mel(3.5, .5, iG)};

    // Halves the longest notes down to one step, then drops inner off-beat notes first.
    std::vector<MelNote> notes = line;
    enforceRests(ctx, notes, 0.9, spec(1));
    EXPECT_EQ(startsOf(notes), (std::vector<double>{0, 3.5}));
    EXPECT_EQ(lengthsOf(notes), (std::vector<double>{.25, .25}));

    notes = line;
    enforceRests(ctx, notes, 0.5, spec(1));
    EXPECT_EQ(startsOf(notes), startsOf(line)); // halving alone reaches it
    EXPECT_EQ(lengthsOf(notes), (std::vector<double>{.25, .25, .5, .5, .5}));

    // With a pinned rhythm held notes keep their length and nothing is dropped.
    notes = line;
    notes[2].hold = 1;
    FinishSpec pinned = spec(1);
    pinned.usePinned = true;
    enforceRests(ctx, notes, 0.9, pinned);
    EXPECT_EQ(startsOf(notes), startsOf(line));
    EXPECT_EQ(lengthsOf(notes), (std::vector<double>{.25, .25, 1, .25, .25}));

    // At most 512 changes.
    notes.clear();
    for (int i = 0; i < 600; ++i)
        notes.push_back(mel(i, .5, iC));
    FinishSpec longClip = spec(250);
    enforceRests(ctx, notes, 0.95, longClip);
    int shortened = 0;
    for (const MelNote& n : notes)
        shortened += n.length == .25;
    EXPECT_EQ(notes.size(), 600u);
    EXPECT_EQ(shortened, 512);
}

TEST(MelodyFinish, RestShareCountsCoveredTimeOnce)
{
    MelodyResult r;
    EXPECT_EQ(restShare(r), 1.0); // the empty clip
    r.clip = clipOf({note(0, 2, 60), note(1, 2, 64), note(3.5, 1.5, 67)}, 4.0);
    EXPECT_DOUBLE_EQ(restShare(r), 0.125);
    r.clip = clipOf({note(0, 4, 60), note(0, 4, 64), note(1, 1, 67)}, 4.0);
    EXPECT_EQ(restShare(r), 0.0);
    r.clip = clipOf({note(1, 1, 60)}, 8.0);
    EXPECT_EQ(restShare(r), 0.875);
    // Notes starting together in pitch order but ending the other way round.
    r.clip = clipOf({note(0, 3, 60), note(0, 1, 64), note(2, 2, 67)}, 8.0);
    EXPECT_EQ(restShare(r), 0.5);
}

TEST(MelodyFinish, GoldenFinish)
{
    // Two bars of a planned line over C and G7 with a bass clip, through every pass.
    MelCtx ctx = cMajor({{0, 4, 0, kChordMajor}, {4, 8, 7, kChordDominant7}});
    ctx.budget.maxNotesPerBar = 5;
    ctx.tension = 0.7;
    const Clip bass = clipOf({note(0, 4, 48), note(4, 4, 43)}, 8.0);
    ctx.referenceClip = &bass;
    std::vector<MelNote> notes;
    const double starts[] = {0, .5, 1, 1.5, 2, 3, 3.5, 4, 4.5, 5.5, 6, 7};
    const int32_t pitches[] = {iE, iE, iE, iE, iF, iG, iE, iG, iG, iG, iG, iA};
    for (size_t i = 0; i < std::size(starts); ++i)
        notes.push_back(mel(starts[i], i + 1 < std::size(starts) ? starts[i + 1] - starts[i] : 0.5, pitches[i]));
    MelodyGenParams params;
    Rng main(77);
    const double target = finishMelody(ctx, notes, params, spec(2), main);
    EXPECT_EQ(target, 0.55);
    std::vector<std::tuple<double, double, int32_t, int, int>> got;
    for (const MelNote& n : notes)
        got.emplace_back(n.start, n.length, n.poolIndex, n.cadence, n.tension);
    // Bar 0 loses its two off-beat eighths; the half cadence lifts G to A;
    // the final cadence cannot extend the G run and takes B; the G run of bar 1
    // is broken; the rest target 0.55 shortens notes, the longest first.
    const std::vector<std::tuple<double, double, int32_t, int, int>> expected{
        {0, .25, iE, 0, 0}, {.5, .25, iE, 0, 0}, {1, .25, iE, 0, 0}, {2, .25, iF, 0, 0}, {3, .25, iA, 1, 0},
        {4, .5, iG, 0, 0},  {4.5, .5, iG, 0, 0}, {5.5, .5, iA, 0, 0}, {6, .5, iG, 0, 0}, {7, .25, iB, 1, 0},
    };
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace qv::gen::detail
