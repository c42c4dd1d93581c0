#include "theory/pool/PoolRender.h"

#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "tests/theory/pool/PoolFixtures.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qv::pool {
namespace {

using testing::makeEntry;
using testing::steps;
using test::pitchesOf;
using test::progressionChord;

constexpr uint8_t kBassRole = 0;
constexpr uint8_t kChordsRole = 1;
constexpr uint8_t kArpRole = 2;
constexpr uint8_t kMelodyRole = 3;

RenderContext context(int bars, std::vector<ProgressionChord> chords, int key = 0,
                      uint8_t scale = theory::kScaleIonian)
{
    RenderContext c;
    c.key = key;
    c.scale = scale;
    c.bars = bars;
    c.chords = std::move(chords);
    return c;
}

RenderContext cMajorChord(int bars)
{
    return context(bars, {progressionChord(0, theory::kChordMajor, 0.0, bars)});
}

// A generated note as the renderer writes it.
NoteEvent rendered(double start, double length, int pitch, int channel, int velocity)
{
    NoteEvent n = test::note(start, length, pitch, channel, velocity);
    n.generated = true;
    return n;
}

StepEvent event(double time, int step, bool accent = false, bool hold = false)
{
    StepEvent e;
    e.time = time;
    e.step = step;
    e.bar = static_cast<int32_t>(time / 4.0);
    e.accent = accent;
    e.hold = hold;
    return e;
}

TEST(PoolRender, BassEntryRepeatsOverTheLoop)
{
    // Degree 2 is two scale steps above the root C2: E2, a chord tone.
    const PoolEntry bass = makeEntry(kBassRole, 1, steps({0, 8}), {0, 2});
    const Clip clip = renderEntry(bass, cMajorChord(2));
    EXPECT_EQ(clip->length, 8.0);
    ASSERT_EQ(clip->notes.size(), 4u);
    EXPECT_EQ(clip->notes[0], rendered(0, 1.7, 36, 3, 96));
    EXPECT_EQ(clip->notes[1], rendered(2, 1.7, 40, 3, 96));
    EXPECT_EQ(clip->notes[2], rendered(4, 1.7, 36, 3, 96));
    EXPECT_EQ(clip->notes[3], rendered(6, 1.7, 40, 3, 96));
}

TEST(PoolRender, AccentsAndGhostsSetTheVelocity)
{
    enum Flag { Plain, Accent, Ghost };
    struct Case {
        uint8_t role;
        Flag flag;
        int velocity;
    };
    const Case cases[] = {
        {kBassRole, Plain, 96},   {kBassRole, Accent, 112},   {kBassRole, Ghost, 46},
        {kArpRole, Plain, 84},    {kArpRole, Accent, 100},    {kArpRole, Ghost, 46},
        {kMelodyRole, Plain, 94}, {kMelodyRole, Accent, 110}, {kMelodyRole, Ghost, 46},
    };
    for (const Case& c : cases) {
        PoolEntry e = makeEntry(c.role, 1, steps({0, 8}), {0, 0});
        if (c.flag == Accent)
            e.masks[0].accents = steps({0});
        if (c.flag == Ghost)
            e.masks[0].ghosts = steps({0});
        finalizeEntry(e);
        const Clip clip = renderEntry(e, cMajorChord(1));
        ASSERT_EQ(clip->notes.size(), 2u) << int(c.role);
        EXPECT_EQ(clip->notes[0].velocity, c.velocity) << int(c.role) << " " << c.flag;
        EXPECT_EQ(clip->notes[0].ghost, c.flag == Ghost) << int(c.role);
        EXPECT_EQ(clip->notes[1].velocity, kBassRole == c.role ? 96 : c.role == kArpRole ? 84 : 94);
    }
}

TEST(PoolRender, DoubledStepsPlayTwoShortHitsWhenThereIsRoom)
{
    // Step 0 has one sixteenth to the next onset; step 15 is the loop's last
    // onset and takes the loop end as its next time.
    PoolEntry e = makeEntry(kBassRole, 1, steps({0, 1, 8, 15}), {0, 0, 0, 0});
    e.masks[0].doubles = steps({0, 15});
    finalizeEntry(e);
    const Clip clip = renderEntry(e, cMajorChord(1));
    ASSERT_EQ(clip->notes.size(), 6u);
    const double starts[] = {0.0, 0.125, 0.25, 2.0, 3.75, 3.875};
    const double lengths[] = {0.11, 0.11, 0.85 * 1.75, 0.85 * 1.75, 0.11, 0.11};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(clip->notes[i].start, starts[i]) << i;
        EXPECT_DOUBLE_EQ(clip->notes[i].length, lengths[i]) << i;
    }

    // Less than a sixteenth to the next onset: one note; no time at all still
    // gives the shortest note.
    std::vector<NoteEvent> notes;
    StepEvent d = event(1.0, 4);
    d.doubled = true;
    const int32_t pitch[] = {40};
    emitStepNotes(notes, pitch, d, 1.2, kBassRole, 3);
    emitStepNotes(notes, pitch, d, 1.0, kBassRole, 3);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_DOUBLE_EQ(notes[0].length, 0.85 * 0.2);
    EXPECT_EQ(notes[1].length, 0.0625);
}

TEST(PoolRender, HeldStepsLastToTheNextOnsetUnheldOnesFollowTheGate)
{
    // Arp: 70 % of the time to the next onset, at most one beat; held notes
    // reach the next onset exactly, past the one-beat limit.
    PoolEntry e = makeEntry(kArpRole, 1, steps({0, 2, 10}), {0, 1, 2});
    e.masks[0].holds = steps({2});
    finalizeEntry(e);
    const Clip clip = renderEntry(e, cMajorChord(1));
    ASSERT_EQ(clip->notes.size(), 3u);
    EXPECT_DOUBLE_EQ(clip->notes[0].length, 0.35);
    EXPECT_EQ(clip->notes[1].length, 2.0);
    EXPECT_EQ(clip->notes[2].length, 1.0);

    // Emitting for the Chords layer (never rendered) adds nothing.
    std::vector<NoteEvent> notes;
    const int32_t pitch[] = {60};
    emitStepNotes(notes, pitch, event(0, 0), 1.0, kChordsRole, 1);
    EXPECT_TRUE(notes.empty());
}

TEST(PoolRender, RendersNothingWhereItCannot)
{
    const PoolEntry bass = makeEntry(kBassRole, 1, steps({0, 8}), {0, 2});
    const PoolEntry arp = makeEntry(kArpRole, 1, steps({0, 8}), {0, 2});
    const PoolEntry chords = makeEntry(kChordsRole, 1, steps({0}), {0, 0, 4});
    PoolEntry unfinished = bass;
    unfinished.masks[0].onsets = steps({0, 4, 8});

    RenderContext threeFour = cMajorChord(2);
    threeFour.beatsPerBar = 3.0;
    RenderContext noBarLength = cMajorChord(2);
    noBarLength.beatsPerBar = std::numeric_limits<double>::quiet_NaN();
    const RenderContext noChords = context(1, {});

    struct Case {
        const char* what;
        const PoolEntry* entry;
        const RenderContext* context;
    };
    const RenderContext withChords = cMajorChord(2);
    const Case cases[] = {
        {"3/4 loop", &bass, &threeFour},
        {"NaN bar length", &bass, &noBarLength},
        {"bass without chords", &bass, &noChords},
        {"arp without chords", &arp, &noChords},
        {"chords entry", &chords, &withChords},
        {"features out of date", &unfinished, &withChords},
    };
    for (const Case& c : cases) {
        const Clip clip = renderEntry(*c.entry, *c.context);
        EXPECT_EQ(clip.data(), ClipData{}) << c.what;
    }

    // A melody needs no chords: every class counts as a chord tone. C4 and G4
    // move up an octave towards the middle of the 64..88 window.
    const PoolEntry melody = makeEntry(kMelodyRole, 1, steps({0, 8}), {0, 4});
    EXPECT_EQ(pitchesOf(renderEntry(melody, noChords)), (std::vector<int>{72, 79}));
}

TEST(PoolRender, EntryBarsRepeatOverTheLoop)
{
    // Two entry bars in a three-bar loop play entry bars 0, 1, 0; degree
    // indices repeat with the entry, not with the loop.
    PoolEntry e = makeEntry(kBassRole, 2, 0, {0, 2, 4});
    e.masks[0].onsets = steps({0, 8});
    e.masks[0].accents = steps({8});
    e.masks[1].onsets = steps({4});
    e.masks[1].holds = steps({4});
    finalizeEntry(e);

    const std::vector<StepEvent> events = expandSteps(e, 3, 4.0);
    ASSERT_EQ(events.size(), 5u);
    const double times[] = {0, 2, 5, 8, 10};
    const int bars[] = {0, 0, 1, 2, 2};
    const int stepsOf[] = {0, 8, 4, 0, 8};
    const int indices[] = {0, 1, 2, 0, 1};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(events[i].time, times[i]) << i;
        EXPECT_EQ(events[i].bar, bars[i]) << i;
        EXPECT_EQ(events[i].step, stepsOf[i]) << i;
        EXPECT_EQ(events[i].degreeIndex, indices[i]) << i;
    }
    EXPECT_TRUE(events[1].accent && events[4].accent && !events[0].accent);
    EXPECT_TRUE(events[2].hold && !events[3].hold);

    const Clip clip = renderEntry(e, context(3, {progressionChord(0, theory::kChordMajor, 0, 3)}));
    EXPECT_EQ(clip->length, 12.0);
    EXPECT_EQ(pitchesOf(clip), (std::vector<int>{36, 40, 43, 36, 40}));
    // The held step reaches the next onset, three beats on.
    EXPECT_EQ(clip->notes[2].length, 3.0);

    // Loop bars are clamped to 1..16.
    EXPECT_EQ(expandSteps(e, 0, 4.0).size(), 2u);
    EXPECT_EQ(expandSteps(e, 99, 4.0).size(), 8u * 3u);
}

TEST(PoolRender, ChordToneMaskHoldsRootThirdFifthAndSeventh)
{
    // In D: D9 (extension E left out) from bar 1, A minor from bar 2.
    const std::vector<ProgressionChord> chords = {progressionChord(0, theory::kChordDominant9, 1.0),
                                                  progressionChord(7, theory::kChordMinor, 2.0)};
    RenderContext c = context(4, chords, 2);
    const uint16_t d9 = steps({2, 6, 9, 0});
    const uint16_t aMinor = steps({9, 0, 4});
    struct Case {
        double time;
        uint16_t mask;
    };
    const Case cases[] = {
        {0.0, d9},            // before the first chord: the first chord
        {4.0, d9},            //
        {8.0 - 1e-10, aMinor}, // within the tolerance of the change
        {7.99, d9},           //
        {100.0, aMinor},      // past the end: the last chord
    };
    for (const Case& k : cases)
        EXPECT_EQ(chordToneMaskAt(chords, c, k.time), k.mask) << k.time;
    EXPECT_EQ(chordToneMaskAt({}, c, 0.0), 0xFFFF);
}

TEST(PoolRender, BassFitKeepsChordAndPassingTonesMovesTheRest)
{
    // Over C major.
    struct Case {
        const char* what;
        int step;
        bool accent;
        std::vector<int32_t> pitches; // this note, then the next one if any
        int expected;
    };
    const Case cases[] = {
        {"chord tone", 0, false, {40}, 40},
        {"one semitone off", 0, false, {41}, 40},
        {"passing off the beat", 2, false, {38, 40}, 38},
        {"accented passing tone", 2, true, {38, 40}, 36},
        {"next note too far", 2, false, {38, 43}, 36},
        {"next note not a chord tone", 2, false, {38, 39}, 36},
        {"on the beat", 4, false, {38, 40}, 36},
        {"last note", 2, false, {38}, 36},
        {"upward when nearer", 0, false, {42}, 43},
        {"tie goes down", 0, false, {62}, 60},
    };
    const RenderContext c = cMajorChord(1);
    for (const Case& k : cases) {
        std::vector<StepEvent> events = {event(k.step * 0.25, k.step, k.accent)};
        if (k.pitches.size() > 1)
            events.push_back(event((k.step + 2) * 0.25, k.step + 2));
        std::vector<int32_t> pitches = k.pitches;
        fitBassToChords(pitches, events, c.chords, c);
        EXPECT_EQ(pitches[0], k.expected) << k.what;
    }
}

TEST(PoolRender, MelodyFitPutsStrongPositionsOnChordTones)
{
    // C major over C Ionian from C4: degree 0 C, 1 D, 2 E, 3 F, 4 G, 7 C5, 9 E5.
    struct Case {
        const char* what;
        std::vector<int> steps;
        std::vector<int32_t> degrees;
        double share;
        std::vector<int32_t> expected;
        std::vector<int> held = {};
    };
    const Case cases[] = {
        {"strong positions move to the nearest chord tone", {0, 8}, {1, 3}, 0.25, {0, 2}},
        {"short off-beat and unforced beats stay", {0, 2, 4}, {0, 1, 3}, 0.25, {0, 1, 3}},
        {"a held off-beat counts", {0, 2, 4}, {0, 1, 3}, 0.25, {0, 0, 3}, {2}},
        {"share 0 leaves every secondary position", {0, 4, 8, 12}, {1, 1, 1, 1}, 0.0, {0, 1, 0, 1}},
        {"share 1 forces every secondary position", {0, 4, 8, 12}, {1, 1, 1, 3}, 1.0, {0, 0, 0, 2}},
        {"a fourth equal degree on a free position steps up", {0, 4, 8, 12}, {0, 0, 0, 0}, 0.25, {0, 0, 0, 1}},
        {"a fourth equal degree on a forced position takes a chord tone", {0, 4, 8, 12}, {0, 0, 0, 0}, 1.0,
         {0, 0, 0, 2}},
        {"a leap recovers on a free note", {0, 8, 10}, {0, 7, 9}, 0.25, {0, 7, 6}},
        {"else the leap is shortened", {0, 4, 8}, {0, 7, 9}, 0.25, {0, 4, 9}},
    };
    for (const Case& k : cases) {
        RenderContext c = cMajorChord(1);
        c.chordToneShare = k.share;
        std::vector<StepEvent> events;
        for (int s : k.steps)
            events.push_back(event(s * 0.25, s, false, std::find(k.held.begin(), k.held.end(), s) != k.held.end()));
        std::vector<int32_t> degrees = k.degrees;
        fitMelodyDegrees(degrees, events, c.chords, c, 60, 4.0);
        EXPECT_EQ(degrees, k.expected) << k.what;
    }
}

TEST(PoolRender, ArpAndBassPitchesFollowTheChordInTheirWindow)
{
    // A minor from A4: tones 69 72 76, indices past them an octave up, below
    // them an octave down; 88 folds back into 60..84.
    const PoolEntry arp = makeEntry(kArpRole, 1, steps({0, 2, 4, 6, 8, 10}), {0, 1, 2, 3, -1, 5});
    EXPECT_EQ(pitchesOf(renderEntry(arp, context(1, {progressionChord(9, theory::kChordMinor, 0)}))),
              (std::vector<int>{69, 72, 76, 81, 64, 76}));

    // Over G: the root G2, and nine scale steps up B3, folded under 55.
    const PoolEntry bass = makeEntry(kBassRole, 1, steps({0, 8}), {0, 9});
    EXPECT_EQ(pitchesOf(renderEntry(bass, context(1, {progressionChord(7, theory::kChordMajor, 0)}))),
              (std::vector<int>{43, 47}));
    // The same in D (chord roots count from the key): A2, then C#4 folded to C#3.
    EXPECT_EQ(pitchesOf(renderEntry(bass, context(1, {progressionChord(7, theory::kChordMajor, 0)}, 2))),
              (std::vector<int>{45, 49}));
}

TEST(PoolRender, RegisterWindowAndChannelComeFromTheContext)
{
    const PoolEntry melody = makeEntry(kMelodyRole, 1, steps({0, 8}), {0, 4});
    RenderContext c = cMajorChord(1);
    EXPECT_EQ(pitchesOf(renderEntry(melody, c)), (std::vector<int>{72, 79}));
    EXPECT_EQ(renderEntry(melody, c)->notes[0].channel, 4);

    // Swapped bounds make the window 40..90 (centre 65): C4 and G4 stay.
    c.low = 90;
    c.high = 40;
    c.channel = 20;
    const Clip clip = renderEntry(melody, c);
    EXPECT_EQ(pitchesOf(clip), (std::vector<int>{60, 67}));
    EXPECT_EQ(clip->notes[0].channel, 16);

    // A bass window of 48..60 starts from C3.
    const PoolEntry bass = makeEntry(kBassRole, 1, steps({0, 8}), {0, 2});
    RenderContext b = cMajorChord(1);
    b.low = 48;
    b.high = 60;
    b.channel = -1;
    const Clip low = renderEntry(bass, b);
    EXPECT_EQ(pitchesOf(low), (std::vector<int>{48, 52}));
    EXPECT_EQ(low->notes[0].channel, 3);
}

TEST(PoolRender, OutOfRangeContextValuesAreBroughtIntoRange)
{
    const PoolEntry melody = makeEntry(kMelodyRole, 1, steps({0, 4, 8, 12}), {0, 2, 4, 5});
    const Clip plain = renderEntry(melody, cMajorChord(1));

    RenderContext c = cMajorChord(1);
    c.key = 12;                 // the same pitch class as C
    c.scale = 200;              // past the table: the major scale
    c.chordToneShare = std::numeric_limits<double>::quiet_NaN();
    c.chords[0].type = 99;      // past the table: a major chord
    c.chords[0].root = -12;
    EXPECT_EQ(renderEntry(melody, c).data(), plain.data());

    // A window far outside the MIDI range is clamped to it.
    RenderContext wide = cMajorChord(1);
    wide.low = -100000;
    wide.high = 100000;
    const PoolEntry bass = makeEntry(kBassRole, 1, steps({0}), {0});
    const Clip clip = renderEntry(bass, wide);
    ASSERT_EQ(clip->notes.size(), 1u);
    EXPECT_EQ(clip->notes[0].pitch, 0);
}

TEST(PoolRender, ExtremeEntriesStayBoundedAndInRange)
{
    // Every step of eight bars flagged, degrees at the ends of their range,
    // over sixteen bars: every note lands in the MIDI range.
    for (uint8_t role : {kBassRole, kArpRole, kMelodyRole}) {
        PoolEntry e = makeEntry(role, 8, 0xFFFF, {-128, 127, 0, -128, 127});
        for (int b = 0; b < 8; ++b) {
            e.masks[b].accents = 0x00FF;
            e.masks[b].ghosts = 0xFF00;
            e.masks[b].doubles = 0xAAAA;
            e.masks[b].holds = 0x5555;
        }
        finalizeEntry(e);
        RenderContext c = context(16, {progressionChord(11, theory::kChordAltered, 0, 16)}, 11,
                                  theory::kScaleBlues);
        const Clip clip = renderEntry(e, c);
        EXPECT_EQ(clip->notes.size(), 16u * (16u + 8u)) << int(role);
        for (const NoteEvent& n : clip->notes) {
            EXPECT_TRUE(n.pitch >= 0 && n.pitch <= 127) << int(role);
            EXPECT_TRUE(n.start >= 0 && n.start < 64.0 && n.length >= 0.0625 - 1e-12);
        }
    }
    // Entry bar counts out of range are clamped for the step expansion.
    PoolEntry odd = makeEntry(kBassRole, 1, steps({0}), {0});
    odd.bars = 200;
    EXPECT_EQ(expandSteps(odd, 16, 4.0).size(), 2u);
}

TEST(PoolRender, GoldenDorianLoop)
{
    // Four bars in D Dorian over i7 - IV - bVII - v7, one entry per layer
    // with every kind of step flag.
    const std::vector<ProgressionChord> chords = {
        progressionChord(0, theory::kChordMinor7, 0), progressionChord(5, theory::kChordMajor, 1),
        progressionChord(10, theory::kChordMajor, 2), progressionChord(7, theory::kChordMinor7, 3)};
    const RenderContext c = context(4, chords, 2, theory::kScaleDorian);

    PoolEntry bass = makeEntry(kBassRole, 2, 0, {0, 0, 4, -1, 2, 0, 3, 4, -3, 1});
    bass.masks[0] = {steps({0, 3, 6, 8, 14}), steps({0, 8}), steps({8}), steps({3}), steps({14})};
    bass.masks[1] = {steps({0, 4, 7, 10, 12}), steps({0}), steps({}), steps({7}), steps({12})};
    finalizeEntry(bass);

    PoolEntry arp = makeEntry(kArpRole, 1, steps({0, 2, 3, 4, 6, 8, 10, 11, 12, 14}),
                              {0, 1, 2, 3, 2, 4, 1, 5, 2, 6});
    arp.masks[0].accents = steps({0, 8});
    arp.masks[0].ghosts = steps({3, 11});
    arp.masks[0].doubles = steps({14});
    finalizeEntry(arp);

    PoolEntry melody = makeEntry(kMelodyRole, 2, 0, {4, 3, 2, 2, 2, 2, 9, 7, 1, -2, 0, 4});
    melody.masks[0] = {steps({0, 3, 6, 8, 10, 12}), steps({0}), steps({6}), steps({}), steps({})};
    melody.masks[1] = {steps({0, 2, 4, 8, 11, 14}), steps({8}), steps({14}), steps({2}), steps({4})};
    finalizeEntry(melody);

    ASSERT_EQ(validateEntry(bass), "");
    ASSERT_EQ(validateEntry(arp), "");
    ASSERT_EQ(validateEntry(melody), "");

    const Clip b = renderEntry(bass, c);
    const Clip a = renderEntry(arp, c);
    const Clip m = renderEntry(melody, c);
    ASSERT_EQ(b->notes.size(), 24u);
    ASSERT_EQ(a->notes.size(), 44u);
    ASSERT_EQ(m->notes.size(), 26u);
    // Dm7: D2 accented, then the ghosted repeat; G: the accented root G2.
    EXPECT_EQ(b->notes[0], rendered(0, 0.85 * 0.75, 38, 3, 112));
    NoteEvent ghost = rendered(0.75, 0.85 * 0.75, 38, 3, 46);
    ghost.ghost = true;
    EXPECT_EQ(b->notes[1], ghost);
    EXPECT_EQ(b->notes[6], rendered(4, 0.85, 43, 3, 112));
    // The arp's doubled last step of bar 1 on the seventh of Dm7 an octave up.
    EXPECT_EQ(a->notes[9], rendered(3.5, 0.11, 81, 2, 84));
    EXPECT_EQ(a->notes[10], rendered(3.625, 0.11, 81, 2, 84));
    // The melody starts on A, an octave above A4 to centre it in 64..88.
    EXPECT_EQ(m->notes[0], rendered(0, 0.92 * 0.75, 81, 4, 110));
    EXPECT_EQ(m->notes[6], rendered(4, 0.46, 91, 4, 94));
    EXPECT_EQ(test::clipHash(b), 16708551400911482126ULL);
    EXPECT_EQ(test::clipHash(a), 12609674832198537161ULL);
    EXPECT_EQ(test::clipHash(m), 2506889528489821055ULL);
}

} // namespace
} // namespace qv::pool
