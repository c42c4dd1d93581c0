/*
 * Exercises the chord layer generator. generateChords takes SongSettings (key, time signature,
 * tempo, swing, energy, seed, variation counters and a progression placed in bars) and
 * ChordGenParams, and returns a clip of notes plus one ChordSlot per chord occurrence. Voicings,
 * checked through voiceProgression, come from a register given by chordVoiceLeading and are chosen
 * by a path search or voiced directly, then get a slash bass and optional enrichment. Hits come
 * from chordRhythmHits or from pool rhythm masks, and gate, swing, strum and velocity then shape
 * each note. The helper tests pin each stage, and the golden cases pin the whole chain by clip
 * hash.
 */
#include "generators/ChordsGenerator.h"

#include "generators/LayerGenHelpers.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "tests/support/ClipHash.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/Scales.h"
#include "theory/pool/PoolFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace qv::gen {
namespace {

using test::progressionChord;
using theory::Voicing;

// C major, one bar each: I vi IV V.
SongSettings popSettings()
{
    // The arguments are progressionChord(root, type, start bar, length in bars[, bass,
    // inversion]), with root and bass given as semitones above the key, as the slot and golden
    // tests show.
    SongSettings s;
    s.progression = {progressionChord(0, theory::kChordMajor, 0, 1), progressionChord(9, theory::kChordMinor, 1, 1),
                     progressionChord(5, theory::kChordMajor, 2, 1), progressionChord(7, theory::kChordMajor, 3, 1)};
    return s;
}

ChordGenParams paramsForBars(int32_t bars)
{
    // Every other field keeps its default. The hold test shows these defaults give held one-bar
    // notes at velocity 90 on channel 1.
    ChordGenParams p;
    p.bars = bars;
    return p;
}

// The distinct hits of a clip: (start, length, velocity) of its notes.
std::vector<std::tuple<double, double, int>> hitsOf(const Clip& clip)
{
    std::vector<std::tuple<double, double, int>> out;
    // Only consecutive duplicates collapse. An unstrummed chord's notes share start, length and
    // velocity, so they become one hit, while strummed notes stay separate.
    for (const NoteEvent& n : clip->notes) {
        const auto h = std::make_tuple(n.start, n.length, n.velocity);
        if (out.empty() || out.back() != h)
            out.push_back(h);
    }
    return out;
}

// The pitches of the notes starting at a beat, ascending.
Voicing pitchesAt(const Clip& clip, double beat)
{
    Voicing v;
    // Starts match within 1e-9 beats, and the pitches keep the order in which the clip stores
    // them.
    for (const NoteEvent& n : clip->notes)
        if (std::abs(n.start - beat) < 1e-9)
            v.push_back(n.pitch);
    return v;
}

TEST(ChordsGenerator, RegisterFromOctaveAndBass)
{
    struct Case {
        int32_t octave;
        bool active, strong;
        int32_t low, high, centre;
    };
    // Octave 0 gives 36..84 around 60. An active bass lifts the low to 48, and a strong one to 52.
    // Each octave shifts all three values by 12: 3 gives 88..120 around 96, 9 gives the same as 3,
    // and -3 gives 0..48 around 24.
    const Case cases[] = {
        {0, false, false, 36, 84, 60}, {0, true, false, 48, 84, 60}, {0, true, true, 52, 84, 60},
        {3, true, true, 88, 120, 96},  {9, true, true, 88, 120, 96}, {-3, false, false, 0, 48, 24},
        {-2, true, true, 28, 60, 36},
    };
    for (const Case& c : cases) {
        ChordGenParams p;
        p.octave = c.octave;
        p.bassActive = c.active;
        p.bassStrong = c.strong;
        p.leading = VoiceLeading::Strict;
        const VoiceLeadingSettings vl = chordVoiceLeading(p);
        EXPECT_EQ(vl.low, c.low) << c.octave;
        EXPECT_EQ(vl.high, c.high) << c.octave;
        EXPECT_EQ(vl.centre, c.centre) << c.octave;
        EXPECT_EQ(vl.mode, VoiceLeading::Strict);
        EXPECT_EQ(vl.maxTopLeap, 7);
    }
}

TEST(ChordsGenerator, EmptyOrZeroLengthProgressionGivesEmptyClip)
{
    struct Case {
        std::vector<ProgressionChord> progression;
        int32_t bars;
        int32_t numerator;
        double length;
    };
    // The clip length is bars × beats per bar, or one bar when bars is 0, so 8 bars of 4 give 32
    // and 2 bars of 3/4 give 6. An empty progression, a zero-length chord or chords at negative
    // start bars give no notes and no slots.
    const Case cases[] = {
        {{}, 0, 4, 4.0},
        {{}, 8, 4, 32.0},
        {{progressionChord(0, 0, 0, 0)}, 3, 4, 12.0},
        {{progressionChord(0, 0, -2, 1), progressionChord(5, 0, -3, 2)}, 0, 4, 4.0},
        {{}, 2, 3, 6.0},
    };
    for (const Case& c : cases) {
        SongSettings s;
        s.numerator = c.numerator;
        s.progression = c.progression;
        const ChordGenResult r = generateChords(s, paramsForBars(c.bars));
        EXPECT_DOUBLE_EQ(r.clip->length, c.length);
        EXPECT_EQ(r.clip.noteCount(), 0u);
        EXPECT_TRUE(r.chords.empty());
    }
}

TEST(ChordsGenerator, ProgressionRepeatsAndIsCutAtTheClipEnd)
{
    // Three one-bar chords over 8 bars: 3 repetitions, the last stops after bar 7.
    SongSettings s;
    s.progression = {progressionChord(0, 0, 0, 1), progressionChord(5, 0, 1, 1), progressionChord(7, 0, 2, 1)};
    ChordGenResult r = generateChords(s, paramsForBars(8));
    // The three one-bar chords repeat every 3 bars, giving roots 0, 5, 7, 0, 5, 7, 0, 5 at beats
    // 0, 4, … 28.
    ASSERT_EQ(r.chords.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(r.chords[i].start, 4.0 * double(i));
        EXPECT_DOUBLE_EQ(r.chords[i].length, 4.0);
        EXPECT_EQ(r.chords[i].root, (std::array<int, 3>{0, 5, 7})[i % 3]);
    }
    EXPECT_DOUBLE_EQ(r.clip->length, 32.0);

    // A two-bar chord from bar 1: its third occurrence starts at bar 7 and is cut.
    s.progression = {progressionChord(0, 0, 0, 1), progressionChord(9, 1, 1, 2)};
    // The progression spans 3 bars, so it plays at bars 0, 1, 3, 4, 6 and 7. That makes six slots,
    // and the last is the two-bar chord at beat 28, cut from 8 beats to 4.
    r = generateChords(s, paramsForBars(8));
    ASSERT_EQ(r.chords.size(), 6u);
    EXPECT_DOUBLE_EQ(r.chords[5].start, 28.0);
    EXPECT_DOUBLE_EQ(r.chords[5].length, 4.0);
    EXPECT_EQ(r.chords[5].type, theory::kChordMinor);
    for (const NoteEvent& n : r.clip->notes)
        EXPECT_LE(n.start + n.length, 32.0 + 1e-12);

    // Without a bar count the clip takes the progression's length, rounded up, once.
    s.progression = {progressionChord(0, 0, 0, 1), progressionChord(9, 1, 1, 1.5)};
    // 1 + 1.5 = 2.5 bars, rounded up to 3 bars, which is 12 beats.
    r = generateChords(s, paramsForBars(0));
    EXPECT_DOUBLE_EQ(r.clip->length, 12.0);
    EXPECT_EQ(r.chords.size(), 2u);
}

TEST(ChordsGenerator, SlotsCarryAbsoluteRootsAndSlashBass)
{
    SongSettings s;
    s.key = 2; // D major: ii/V-ish roots land on E and A
    s.progression = {progressionChord(2, theory::kChordMinor7, 0, 1, 9),
                     progressionChord(7, theory::kChordDominant7, 1, 1)};
    const ChordGenResult r = generateChords(s, paramsForBars(2));
    ASSERT_EQ(r.chords.size(), 2u);
    // Roots are key + degree, so 2 + 2 = 4 and 2 + 7 = 9, and the slash bass 9 becomes 2 + 9 = 11.
    // A chord without a bass reports -1.
    EXPECT_EQ(r.chords[0], (ChordSlot{0.0, 4.0, 4, theory::kChordMinor7, 11}));
    EXPECT_EQ(r.chords[1], (ChordSlot{4.0, 4.0, 9, theory::kChordDominant7, -1}));
}

TEST(ChordsGenerator, HoldWritesEachVoicingOnceOverItsSpan)
{
    const SongSettings s = popSettings();
    const ChordGenParams p = paramsForBars(4);
    const ChordGenResult r = generateChords(s, p);
    // voiceProgression gives the voicings that generateChords writes, so the clip can be checked
    // against it chord by chord.
    const std::vector<Voicing> voicings = voiceProgression(s, p);
    ASSERT_EQ(voicings.size(), 4u);
    size_t notes = 0;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pitchesAt(r.clip, 4.0 * double(i)), voicings[i]);
        notes += voicings[i].size();
    }
    ASSERT_EQ(r.clip.noteCount(), notes);
    // In hold, each note lasts its whole one-bar chord, at the default velocity and channel, with
    // no start offset.
    for (const NoteEvent& n : r.clip->notes) {
        EXPECT_DOUBLE_EQ(n.length, 4.0);
        EXPECT_EQ(n.velocity, 90);
        EXPECT_EQ(n.channel, 1);
        EXPECT_EQ(noteFlagBits(n), 8); // generated only
        EXPECT_EQ(n.startOffset, 0);
    }
    // Smooth leading keeps the voices close: I vi IV V in close position.
    EXPECT_EQ(voicings[0], (Voicing{52, 55, 60}));
    EXPECT_EQ(voicings[1], (Voicing{52, 57, 60}));
    EXPECT_EQ(voicings[2], (Voicing{53, 57, 60}));
    EXPECT_EQ(voicings[3], (Voicing{50, 55, 59}));
}

TEST(ChordsGenerator, EmptyCustomRhythmHoldsWithoutSwing)
{
    SongSettings s = popSettings();
    s.swing = 66.0;
    ChordGenParams p = paramsForBars(4);
    const ChordGenResult held = generateChords(s, p);
    p.rhythm = ChordRhythm::Custom;
    // An empty custom rhythm gives exactly the held clip, even with swing 66.
    EXPECT_EQ(generateChords(s, p).clip.data(), held.clip.data());

    // A grid rhythm takes the eighth-note swing: the off-beat eighth moves to 0.66.
    p.rhythm = ChordRhythm::Eighth;
    const auto hits = hitsOf(generateChords(s, p).clip);
    ASSERT_GE(hits.size(), 3u);
    EXPECT_DOUBLE_EQ(std::get<0>(hits[0]), 0.0);
    EXPECT_DOUBLE_EQ(std::get<1>(hits[0]), 0.66);
    EXPECT_DOUBLE_EQ(std::get<0>(hits[1]), 0.66);
    EXPECT_NEAR(std::get<1>(hits[1]), 0.34, 1e-12);
    EXPECT_EQ(std::get<2>(hits[1]), 72); // 90 x 0.8

    // A held chord starting on an off-beat eighth is not swung either.
    s.progression = {progressionChord(0, theory::kChordMajor, 0, 0.125),
                     progressionChord(5, theory::kChordMajor, 0.125, 0.875)};
    // The first chord lasts an eighth of a bar, 0.5 beats. The second starts at 0.5 and holds for
    // 3.5 beats to the bar end, and it is not swung in hold or in empty custom. Four bars give 8
    // hits.
    for (ChordRhythm rhythm : {ChordRhythm::Hold, ChordRhythm::Custom}) {
        p.rhythm = rhythm;
        const auto held = hitsOf(generateChords(s, p).clip);
        ASSERT_EQ(held.size(), 8u);
        EXPECT_DOUBLE_EQ(std::get<0>(held[1]), 0.5);
        EXPECT_DOUBLE_EQ(std::get<1>(held[1]), 3.5);
    }
}

TEST(ChordsGenerator, ChordRhythmHitsOfOneBar)
{
    using H = std::vector<RhythmHit>;
    // Hits are (start, length, factor). Quarter hits weigh the downbeat 1.0 and the rest 0.85, and
    // a 2.5-beat bar cuts the third hit to 0.5. Offbeat hits sit on each half beat, and one that
    // would start at the bar end is dropped. Eighths weigh the off-beats 0.8. Hold, an unknown
    // rhythm and an empty bar give no hits.
    EXPECT_EQ(chordRhythmHits(ChordRhythm::Quarter, 4.0, {}),
              (H{{0, 1, 1.0}, {1, 1, 0.85}, {2, 1, 0.85}, {3, 1, 0.85}}));
    EXPECT_EQ(chordRhythmHits(ChordRhythm::Quarter, 2.5, {}), (H{{0, 1, 1.0}, {1, 1, 0.85}, {2, 0.5, 0.85}}));
    EXPECT_EQ(chordRhythmHits(ChordRhythm::Offbeat, 3.0, {}), (H{{0.5, 0.5, 1.0}, {1.5, 0.5, 1.0}, {2.5, 0.5, 1.0}}));
    EXPECT_EQ(chordRhythmHits(ChordRhythm::Offbeat, 2.5, {}), (H{{0.5, 0.5, 1.0}, {1.5, 0.5, 1.0}}));
    EXPECT_EQ(chordRhythmHits(ChordRhythm::Eighth, 1.5, {}), (H{{0, 0.5, 1.0}, {0.5, 0.5, 0.8}, {1.0, 0.5, 1.0}}));
    EXPECT_EQ(chordRhythmHits(ChordRhythm::Eighth, 4.0, {}).size(), 8u);
    EXPECT_TRUE(chordRhythmHits(ChordRhythm::Hold, 4.0, {{0, 1, 1}}).empty());
    EXPECT_TRUE(chordRhythmHits(ChordRhythm(9), 4.0, {}).empty());
    EXPECT_TRUE(chordRhythmHits(ChordRhythm::Quarter, 0.0, {}).empty());

    // Custom: outside the bar or without length dropped, cut at the bar end,
    // stably sorted (the two hits at 1.0 keep their order).
    const std::vector<ChordHit> custom{{2.0, 0.5, 1.0}, {1.0, 0.25, 0.7}, {4.0, 1.0, 1.0}, {3.5, 2.0, 1.15},
                                       {1.0, 0.5, 1.15}, {0.5, 0.0, 1.0}, {-0.5, 1.0, 1.0}};
    // The hit at 4.0 starts at the bar end, {0.5, 0} has no length and {-0.5, …} starts before the
    // bar, so all three are dropped. {3.5, 2.0} is cut to 0.5.
    EXPECT_EQ(chordRhythmHits(ChordRhythm::Custom, 4.0, custom),
              (H{{1.0, 0.25, 0.7}, {1.0, 0.5, 1.15}, {2.0, 0.5, 1.0}, {3.5, 0.5, 1.15}}));
}

TEST(ChordsGenerator, GridHitsFollowEveryBarOfTheChord)
{
    // A two-bar chord in 3/4 with the Quarter rhythm: 6 hits; a pool rhythm is
    // ignored in 3/4.
    SongSettings s;
    s.numerator = 3;
    s.progression = {progressionChord(0, 0, 0, 2)};
    ChordGenParams p = paramsForBars(2);
    p.rhythm = ChordRhythm::Quarter;
    p.poolRhythm = {PoolBarMasks{0x0001, 0, 0, 0, 0}};
    const auto hits = hitsOf(generateChords(s, p).clip);
    ASSERT_EQ(hits.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(std::get<0>(hits[i]), double(i));
        // The bar's first hit keeps 90, and the others get 90 × 0.85 = 76.5, rounded to 77.
        EXPECT_EQ(std::get<2>(hits[i]), i % 3 == 0 ? 90 : 77);
    }
}

TEST(ChordsGenerator, PoolRhythmSteps)
{
    struct Case {
        const char* name;
        std::vector<PoolBarMasks> masks;
        std::vector<ProgressionChord> progression;
        std::vector<std::tuple<double, double, int>> hits; // gate 100, velocity 100
    };
    // The expected hits show the five masks acting as onsets, accents, holds, ghosts and doubles,
    // with bit n as the nth sixteenth (0.25 beats) of the bar. In "hold and accent", step 0 is
    // held to step 8 (beat 2), and step 8 takes 1.15, giving 115.
    const Case cases[] = {
        // Doubles one sixteenth before the next onset: two hits of 0.125, the
        // second at 0.85; the step after it is held at most half a beat.
        {"doubles", {{0x0003, 0, 0, 0, 0x0001}}, {progressionChord(0, 0, 0, 1)},
         {{0.0, 0.125, 100}, {0.125, 0.125, 85}, {0.25, 0.5, 100}}},
        // A ghost step is one hit of at most 0.125 at factor 0.6, even with doubles.
        {"ghost", {{0x0003, 0, 0, 0x0001, 0x0001}}, {progressionChord(0, 0, 0, 1)},
         {{0.0, 0.125, 60}, {0.25, 0.5, 100}}},
        // A held step lasts to the next onset; an accent step takes 1.15.
        {"hold and accent", {{0x0101, 0x0100, 0x0001, 0, 0}}, {progressionChord(0, 0, 0, 1)},
         {{0.0, 2.0, 100}, {2.0, 0.5, 115}}},
        // The next onset is searched into the following bars (here the second
        // bar of the list), and a held hit is cut at the chord's end.
        {"search over bars", {{0x0001, 0, 0x0001, 0, 0}, {0x0010, 0, 0x0010, 0, 0}}, {progressionChord(0, 0, 0, 2)},
         {{0.0, 5.0, 100}, {5.0, 3.0, 100}}},
        // A chord without an onset inside it is held.
        {"no onset", {{0x0100, 0, 0, 0, 0}}, {progressionChord(0, 0, 0, 0.25), progressionChord(5, 0, 0.25, 0.75)},
         {{0.0, 1.0, 100}, {2.0, 0.5, 100}}},
    };
    // In "no onset" the only onset is step 8, at beat 2. The first chord spans beats 0 to 1 and is
    // held whole, while the second gets one half-beat hit at beat 2.
    for (const Case& c : cases) {
        SongSettings s;
        s.progression = c.progression;
        // Two bars are used when the progression runs past one bar, and one otherwise.
        ChordGenParams p = paramsForBars(c.progression.back().startBar + c.progression.back().lengthBars > 1 ? 2 : 1);
        p.velocity = 100;
        p.rhythm = ChordRhythm::Quarter; // the pool rhythm takes precedence
        p.poolRhythm = c.masks;
        const auto hits = hitsOf(generateChords(s, p).clip);
        ASSERT_EQ(hits.size(), c.hits.size()) << c.name;
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_DOUBLE_EQ(std::get<0>(hits[i]), std::get<0>(c.hits[i])) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(std::get<1>(hits[i]), std::get<1>(c.hits[i])) << c.name << " " << i;
            EXPECT_EQ(std::get<2>(hits[i]), std::get<2>(c.hits[i])) << c.name << " " << i;
        }
    }
}

TEST(ChordsGenerator, PoolHelpers)
{
    // The onset mask comes first. A pool rhythm is usable only with a 4-beat bar and at least one
    // onset somewhere in the list.
    const PoolBarMasks on{0x0001, 0, 0, 0, 0};
    const PoolBarMasks off{};
    EXPECT_TRUE(poolStepsUsable(std::vector<PoolBarMasks>{off, on}, 4.0));
    EXPECT_FALSE(poolStepsUsable(std::vector<PoolBarMasks>{on}, 3.0));
    EXPECT_FALSE(poolStepsUsable(std::vector<PoolBarMasks>{off, off}, 4.0));
    EXPECT_FALSE(poolStepsUsable(std::vector<PoolBarMasks>{}, 4.0));

    pool::PoolEntry entry;
    for (size_t i = 0; i < entry.masks.size(); ++i)
        entry.masks[i].onsets = static_cast<uint16_t>(i + 1);
    // The entry's bar count is held to 1..8, so 0 gives 1 and 200 gives 8. Because the onsets were
    // written as i + 1, the last step must have onsets equal to that count.
    for (auto [bars, count] : {std::pair{3, 3}, std::pair{0, 1}, std::pair{8, 8}, std::pair{200, 8}}) {
        entry.bars = static_cast<uint8_t>(bars);
        const std::vector<PoolBarMasks> steps = poolRhythmSteps(entry);
        ASSERT_EQ(steps.size(), size_t(count)) << bars;
        EXPECT_EQ(steps.back().onsets, count);
    }

    // Distance to the next onset wraps over the clip's bars; the maximum when
    // the step is the only onset.
    const std::vector<PoolBarMasks> masks{{0x0011, 0, 0, 0, 0}, {0x0000, 0, 0, 0, 0}};
    // Distances are in sixteenth steps. From step 4, the next onset over 2 bars is step 0 of the
    // following loop, 32 − 4 = 28, or 16 − 4 = 12 over one bar.
    EXPECT_EQ(poolOnsetDistance(masks, 0, 0, 2), 4);
    EXPECT_EQ(poolOnsetDistance(masks, 0, 4, 2), 28);
    EXPECT_EQ(poolOnsetDistance(masks, 0, 4, 1), 12);
    EXPECT_EQ(poolOnsetDistance(masks, 0, 4, 3), 28); // bar 2 reads the list's bar 0
    // A one-bar list repeats in every bar, so the next onset is 16 steps on. In the three-bar list
    // only bar 0 has an onset, and the clip has 2 bars, so the distance is the whole clip, 32.
    EXPECT_EQ(poolOnsetDistance(std::vector<PoolBarMasks>{on}, 0, 0, 2), 16);
    EXPECT_EQ(poolOnsetDistance(std::vector<PoolBarMasks>{{0x0001, 0, 0, 0, 0}, off, off}, 0, 0, 2), 32);
}

TEST(ChordsGenerator, VelocityAndChannel)
{
    struct Case {
        int32_t velocity;
        double accent, energy;
        int32_t expected;
    };
    // 90 at energy 1.0 gives 100, and 90 × 0.7 = 63 at energy 0.25 gives 58. Results are held to
    // 1..127, so 127 × 1.15 stays 127, and an accent of 0 still sounds at 1.
    const Case cases[] = {{127, 1.15, 0.5, 127}, {1, 1.0, 0.0, 1}, {90, 1.0, 1.0, 100},
                          {90, 0.7, 0.25, 58},   {100, 0.0, 0.5, 1}};
    for (const Case& c : cases) {
        SongSettings s = popSettings();
        s.energy = c.energy;
        ChordGenParams p = paramsForBars(4);
        p.rhythm = ChordRhythm::Custom;
        p.custom = {{0.0, 1.0, c.accent}};
        p.velocity = c.velocity;
        // Channel 40 is held to 16.
        p.channel = 40;
        const ChordGenResult r = generateChords(s, p);
        ASSERT_GT(r.clip.noteCount(), 0u);
        for (const NoteEvent& n : r.clip->notes) {
            EXPECT_EQ(n.velocity, c.expected) << c.velocity << " " << c.accent;
            EXPECT_EQ(n.channel, 16);
        }
    }
}

TEST(ChordsGenerator, GateScalesTheHitLength)
{
    ChordGenParams p = paramsForBars(4);
    p.rhythm = ChordRhythm::Quarter;
    p.gatePct = 50.0;
    auto hits = hitsOf(generateChords(popSettings(), p).clip);
    // A 50% gate halves the one-beat quarter hit to 0.5.
    EXPECT_DOUBLE_EQ(std::get<1>(hits[0]), 0.5);
    // A long gate lets a held chord run to the clip end but not past it.
    p.rhythm = ChordRhythm::Hold;
    p.gatePct = 200.0;
    hits = hitsOf(generateChords(popSettings(), p).clip);
    // At 200%, the first held chord's 4 beats become 8. The last chord starts at beat 12, so it is
    // cut at the clip end, 16.
    EXPECT_DOUBLE_EQ(std::get<1>(hits[0]), 8.0);
    EXPECT_DOUBLE_EQ(std::get<1>(hits.back()), 4.0);
}

TEST(ChordsGenerator, StrumOrderAndOffsets)
{
    std::vector<int32_t> order;
    Rng rng(7);
    const Rng before = rng;
    // Up plays low to high and Down high to low. Random without a strum, or with one voice, keeps
    // the natural order and draws nothing, so the generator's random stream is left untouched.
    strumOrder(order, 4, ChordStrumDirection::Up, 0.1, rng);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3}));
    strumOrder(order, 4, ChordStrumDirection::Down, 0.1, rng);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 2, 1, 0}));
    strumOrder(order, 4, ChordStrumDirection::Random, 0.0, rng);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3}));
    strumOrder(order, 1, ChordStrumDirection::Random, 0.1, rng);
    EXPECT_EQ(order, (std::vector<int32_t>{0}));
    EXPECT_EQ(rng.state(), before.state()); // nothing drawn so far

    // Random with a strum: a Fisher-Yates shuffle drawing below(k) for k = n..2.
    Rng mirror = rng;
    strumOrder(order, 4, ChordStrumDirection::Random, 0.1, rng);
    std::vector<int32_t> expected{0, 1, 2, 3};
    for (uint32_t k = 4; k >= 2; --k)
        std::swap(expected[k - 1], expected[mirror.below(k)]);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(rng.state(), mirror.state());

    // Voice i of n starts at total × i / (n − 1), so voice 1 of 3 over 0.06 starts at 0.03, and a
    // lone voice starts at 0. strumBeats converts ms at a tempo, so 30 ms at 120 BPM is 0.06
    // beats. 500 ms is held to 0.4, and NaN gives 0.
    EXPECT_DOUBLE_EQ(strumOffset(0, 1, 0.1), 0.0);
    EXPECT_DOUBLE_EQ(strumOffset(3, 4, 0.06), 0.06);
    EXPECT_DOUBLE_EQ(strumOffset(1, 3, 0.06), 0.03);
    EXPECT_DOUBLE_EQ(strumBeats(30.0, 120.0), 0.06);
    EXPECT_DOUBLE_EQ(strumBeats(500.0, 120.0), 0.4);
    EXPECT_DOUBLE_EQ(strumBeats(std::nan(""), 120.0), 0.0);
}

TEST(ChordsGenerator, StrumInTheClip)
{
    const SongSettings s = popSettings();
    ChordGenParams p = paramsForBars(4);
    p.strumMs = 30.0; // 0.06 beats at 120 bpm
    p.strumDirection = ChordStrumDirection::Down;
    const ChordGenResult r = generateChords(s, p);
    // The first chord (52 55 60) from the top down; every note ends with the hit.
    ASSERT_GE(r.clip.noteCount(), 3u);
    const std::vector<NoteEvent>& n = r.clip->notes;
    // With a downward strum of 0.06 beats over three voices, the starts step by 0.03 from the top.
    // Each later note is shortened so that all of them end at beat 4.
    EXPECT_EQ(n[0].pitch, 60);
    EXPECT_DOUBLE_EQ(n[0].start, 0.0);
    EXPECT_EQ(n[1].pitch, 55);
    EXPECT_DOUBLE_EQ(n[1].start, 0.03);
    EXPECT_EQ(n[2].pitch, 52);
    EXPECT_DOUBLE_EQ(n[2].start, 0.06);
    EXPECT_DOUBLE_EQ(n[2].start + n[2].length, 4.0);

    // Random with 0 ms keeps low to high: the same clip as Up.
    p.strumMs = 0.0;
    p.strumDirection = ChordStrumDirection::Random;
    ChordGenParams up = p;
    up.strumDirection = ChordStrumDirection::Up;
    EXPECT_EQ(generateChords(s, p).clip.data(), generateChords(s, up).clip.data());
}

TEST(ChordsGenerator, VoiceLeadingPathCosts)
{
    using Cands = std::vector<std::vector<Voicing>>;
    VoiceLeadingSettings strict;
    strict.mode = VoiceLeading::Strict;
    VoiceLeadingSettings smooth;
    VoiceLeadingSettings free;
    free.mode = VoiceLeading::Free;
    struct Case {
        const char* name;
        Cands candidates;
        std::vector<int32_t> strictPath, smoothPath;
    };
    // Each path lists the chosen candidate index for each chord.
    const Case cases[] = {
        // Equal distance: Strict keeps the first (tie), Smooth the still top voice.
        {"top voice", {{{60, 64, 67}}, {{60, 65, 69}, {59, 62, 67}}}, {0, 0}, {0, 1}},
        // A top leap of 7 is free in Strict, 8 costs 4.
        {"leap of 7", {{{60, 67}}, {{52, 67}, {60, 74}}}, {0, 1}, {0, 0}},
        {"leap of 8", {{{60, 67}}, {{60, 75}, {52, 67}}}, {0, 1}, {0, 1}},
        // Parallel fifths (distance 4 + 8) lose to a distance of 7.
        {"parallel fifth", {{{60, 67}}, {{62, 69}, {56, 64}}}, {0, 1}, {0, 1}},
        // Crossing (distance 8 + 6) loses to a distance of 9.
        {"crossing", {{{60, 64}}, {{65, 67}, {54, 61}}}, {0, 1}, {0, 1}},
        // Crossing downwards (distance 7 + 5 + 6) loses to a distance of 15.
        {"crossing down", {{{60, 64}}, {{53, 59}, {48, 67}}}, {0, 1}, {0, 1}},
        // A common tone changing voice costs 2: 0 + 2 x 2 + 1 voice against 3.
        {"common tone", {{{60, 64, 67}}, {{55, 60, 64, 67}, {60, 64, 70}}}, {0, 1}, {0, 1}},
        // The first chord starts nearest the centre; a chord without candidates is skipped.
        {"start and empty", {{{48, 52, 55}, {60, 64, 67}, {55, 60, 64}}, {}, {{55, 60, 64}}}, {2, 0, 0}, {2, 0, 0}},
        // The cheapest whole path wins over the cheapest single steps.
        {"whole path", {{{60}, {61}}, {{80}, {70}}, {{81}}}, {1, 0, 0}, {1, 0, 0}},
    };
    // In "whole path", starting at 61 moves 19 + 1 = 20, while the step-by-step choice of 60, then
    // 70, then 81 moves 10 + 11 = 21. Free picks index 0 for every chord in these cases.
    for (const Case& c : cases) {
        EXPECT_EQ(voiceLeadingPath(c.candidates, strict), c.strictPath) << c.name;
        EXPECT_EQ(voiceLeadingPath(c.candidates, smooth), c.smoothPath) << c.name;
        EXPECT_EQ(voiceLeadingPath(c.candidates, free), std::vector<int32_t>(c.candidates.size(), 0)) << c.name;
    }
    // No chords give an empty path.
    EXPECT_TRUE(voiceLeadingPath({}, strict).empty());

    EXPECT_EQ(voicingDistance({60, 64, 67}, {59, 65}), 2);
    EXPECT_EQ(voicingDistance({}, {59, 65}), 0);
    // meanPitch rounds 60.5 up to 61 and falls back to its second argument for an empty voicing.
    EXPECT_EQ(meanPitch({60, 61}, 0), 61);
    EXPECT_EQ(meanPitch({60, 64, 67}, 0), 64);
    EXPECT_EQ(meanPitch({}, 55), 55);
}

TEST(ChordsGenerator, ChooseVoicingsStaysInTheRegister)
{
    VoiceLeadingSettings vl;
    const std::vector<theory::ChordSpec> chords{{0, theory::kChordMajor7, -1}, {5, theory::kChordMajor, -1},
                                                {7, theory::kChordDominant9, -1}, {0, theory::kChordMajor, -1}};
    // Each chosen drop-2 voicing must lie within the default register and be one of the voicings
    // that enumerateVoicings offers for that chord.
    const std::vector<Voicing> v = chooseVoicings(chords, theory::kVoicingDrop2, vl);
    ASSERT_EQ(v.size(), 4u);
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_FALSE(v[i].empty());
        EXPECT_GE(v[i].front(), vl.low);
        EXPECT_LE(v[i].back(), vl.high);
        const std::vector<Voicing> all =
            theory::enumerateVoicings(chords[i].root, chords[i].type, theory::kVoicingDrop2, vl.low, vl.high);
        EXPECT_NE(std::find(all.begin(), all.end(), v[i]), all.end());
    }
    // No candidate in a register too narrow: an empty voicing.
    vl.low = 60;
    vl.high = 62;
    EXPECT_EQ(chooseVoicings({chords[2]}, theory::kVoicingOpen, vl), std::vector<Voicing>{Voicing{}});
}

TEST(ChordsGenerator, ExplicitInversionsAndFreeModeVoiceDirectly)
{
    SongSettings s = popSettings();
    s.progression[1].inversion = 1;
    ChordGenParams p = paramsForBars(4);
    const VoiceLeadingSettings vl = chordVoiceLeading(p);
    // Voices one chord on its own around a given centre and inversion, using the same register and
    // style as the generator.
    auto direct = [&](const ProgressionChord& c, int centre, int inversion) {
        theory::VoicingSettings vs{centre, inversion, vl.low, vl.high, true};
        return theory::voiceChord(c.root, c.type, p.style, vs);
    };

    std::vector<Voicing> v = voiceProgression(s, p);
    // The chord with an explicit inversion is voiced directly, around the rounded mean of the
    // voicing before it.
    EXPECT_EQ(v[1], direct(s.progression[1], meanPitch(v[0], vl.centre), 1));
    EXPECT_EQ(v[0], (Voicing{52, 55, 60})); // the search still leads the others

    p.leading = VoiceLeading::Free;
    v = voiceProgression(s, p);
    // In Free mode every chord is voiced directly. Each is centred on the mean of the previous
    // voicing, and the first on the register centre.
    int centre = vl.centre;
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i], direct(s.progression[i], centre, s.progression[i].inversion)) << i;
        centre = meanPitch(v[i], vl.centre);
    }

    // The centre of the next chord is the mean after the slash bass and
    // before the enrichment: C/E (mean 61; 64 without the E, 63 with the
    // seventh) leads into F voiced low.
    s.progression[0].bass = 4;
    s.progression[1] = progressionChord(5, theory::kChordMajor, 1, 1);
    p.richProb = 1.0;
    v = voiceProgression(s, p);
    centre = vl.centre;
    // Replays the generator's order: voice directly, put the slash bass under, take the mean as
    // the next centre, then enrich. With richProb 1, enrichment applies to every chord.
    for (size_t i = 0; i < v.size(); ++i) {
        const ProgressionChord& c = s.progression[i];
        Voicing expected = direct(c, centre, c.inversion);
        if (c.bass >= 0)
            addSlashBass(expected, c.bass, vl.low);
        centre = meanPitch(expected, vl.centre);
        enrichVoicing(expected, c.root, c.type, vl.low, vl.high);
        EXPECT_EQ(v[i], expected) << i;
    }
    EXPECT_EQ(v[0], (Voicing{52, 60, 64, 67, 71}));
    EXPECT_EQ(v[1], (Voicing{53, 57, 60, 64}));
}

TEST(ChordsGenerator, SlashBass)
{
    // C/E: E goes under the voicing (55 60 64 -> 52 55 60 64).
    SongSettings s;
    s.progression = {progressionChord(0, 0, 0, 1, 4)};
    ChordGenParams p = paramsForBars(1);
    EXPECT_EQ(voiceProgression(s, p)[0], (Voicing{52, 55, 60, 64}));

    // C/B would put 47 below the register low: unchanged, still reported.
    s.progression = {progressionChord(0, 0, 0, 1, 11)};
    // 47 is below the register low here, so the voicing keeps 55 60 64, while the slot still
    // reports bass 11.
    EXPECT_EQ(voiceProgression(s, p)[0], (Voicing{55, 60, 64}));
    EXPECT_EQ(generateChords(s, p).chords[0].bass, 11);

    // An octave lower (and no bass layer) B fits above the low but is muddy: unchanged.
    p.octave = -1;
    p.bassActive = false;
    SongSettings bare = s;
    bare.progression[0].bass = -1;
    const Voicing without = voiceProgression(bare, p)[0];
    ASSERT_FALSE(without.empty());
    Voicing extended = without;
    // Puts the nearest pitch of class 11 at or below the lowest note underneath it. The double
    // modulo keeps the offset in 0..11 even when front − 11 is negative.
    extended.insert(extended.begin(), without.front() - (((without.front() - 11) % 12) + 12) % 12);
    EXPECT_GE(extended.front(), chordVoiceLeading(p).low);
    EXPECT_GT(theory::countMuddyIntervals(extended), 0);
    EXPECT_EQ(voiceProgression(s, p)[0], without);

    // The helper on its own.
    Voicing v{60, 64, 67};
    addSlashBass(v, 0, 48); // already the lowest class
    EXPECT_EQ(v, (Voicing{60, 64, 67}));
    addSlashBass(v, 7, 48);
    EXPECT_EQ(v, (Voicing{55, 60, 64, 67}));
    Voicing none;
    // An empty voicing gets no bass, even with a low of 0.
    addSlashBass(none, 4, 0);
    EXPECT_TRUE(none.empty());
}

TEST(ChordsGenerator, EnrichmentAddsASeventhOrNinth)
{
    struct Case {
        Voicing voicing;
        int root;
        theory::ChordType type;
        int low, high;
        Voicing expected;
    };
    // A major chord gains its major seventh, a minor chord its minor seventh and a dominant
    // seventh its ninth. Minor7 and Major9 gain nothing. In these cases the tone goes just above
    // the top note and drops an octave at a time while above the high: 83 → 71 for a high of 82,
    // and 83 → 71 → 59 for a high of 70. It is left out when it falls below the low or sits a
    // semitone from a tone already there.
    const Case cases[] = {
        {{60, 64, 67}, 0, theory::kChordMajor, 48, 84, {60, 64, 67, 71}},             // major seventh
        {{57, 60, 64}, 9, theory::kChordMinor, 48, 84, {57, 60, 64, 67}},             // minor seventh
        {{55, 59, 62, 65}, 7, theory::kChordDominant7, 48, 84, {55, 59, 62, 65, 69}}, // ninth
        {{60, 63, 67, 70}, 0, theory::kChordMinor7, 48, 84, {60, 63, 67, 70}},        // minor third: nothing
        {{60, 62, 67, 71}, 0, theory::kChordMajor9, 48, 84, {60, 62, 67, 71}},        // has the ninth
        {{76, 79}, 0, theory::kChordMajor, 48, 82, {71, 76, 79}},                     // 83 is too high: 71
        {{72, 76, 79, 84}, 0, theory::kChordMajor, 48, 84, {72, 76, 79, 84}},         // 83 next to 84
        {{62, 67, 72}, 0, theory::kChordMajor, 48, 70, {59, 62, 67, 72}},             // two octaves down
        {{62, 67, 72}, 0, theory::kChordMajor, 60, 70, {62, 67, 72}},                 // 59 below the low
        {{}, 0, theory::kChordMajor, 48, 84, {}},
    };
    for (const Case& c : cases) {
        Voicing v = c.voicing;
        enrichVoicing(v, c.root, c.type, c.low, c.high);
        EXPECT_EQ(v, c.expected) << c.root << " " << int(c.type);
    }
}

TEST(ChordsGenerator, EnrichmentDrawsOnePerChord)
{
    SongSettings s = popSettings();
    s.seed = 7;
    s.variation[1] = 3;
    ChordGenParams p = paramsForBars(4);
    const std::vector<Voicing> plain = voiceProgression(s, p);
    p.richProb = 0.5;
    const std::vector<Voicing> rich = voiceProgression(s, p);
    // The draws are seeded from seed 7, layer index 1 and that layer's variation 3, combined with
    // the chord index and the RICH stage tag, with one chance(0.5) per chord. The mirror enriches
    // within the 48..84 register passed here.
    const uint64_t base = hash3(7, 1, 3);
    int enriched = 0;
    for (size_t i = 0; i < 4; ++i) {
        Rng mirror(hashCombine(base, i + stageTag("RICH")));
        const bool drawn = mirror.chance(0.5);
        Voicing expected = plain[i];
        if (drawn)
            enrichVoicing(expected, s.progression[i].root, s.progression[i].type, 48, 84);
        EXPECT_EQ(rich[i], expected) << i;
        enriched += drawn ? 1 : 0;
    }
    // Seed 7 gives a mix of enriched and plain chords, so both branches are checked.
    EXPECT_GT(enriched, 0);
    EXPECT_LT(enriched, 4);
    // Another layer's counter does not move the draws.
    s.variation[0] = 5;
    EXPECT_EQ(voiceProgression(s, p), rich);
}

TEST(ChordsGenerator, UnsanitisedRecordsStayBounded)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        void (*edit)(SongSettings&, ChordGenParams&);
    };
    // Each case breaks one part of the input. The result must stay at most 200000 notes, with
    // finite times and length, velocities of 1..127, roots of 0..11 and chord types below the
    // count.
    const Case cases[] = {
        {"huge bars", [](SongSettings&, ChordGenParams& p) { p.bars = 1 << 30; }},
        {"tiny chords", [](SongSettings& s, ChordGenParams&) { s.progression = {progressionChord(0, 0, 0, 1e-300)}; }},
        {"nan and inf times",
         [](SongSettings& s, ChordGenParams&) {
             s.progression = {progressionChord(0, 0, kNaN, 1), progressionChord(5, 0, 0, kInf),
                              progressionChord(7, 0, -1e300, 1)};
         }},
        {"huge loop without bars",
         [](SongSettings& s, ChordGenParams& p) {
             s.progression = {progressionChord(0, 0, 1e300, 1)};
             p.bars = 0;
         }},
        {"time signature",
         [](SongSettings& s, ChordGenParams& p) {
             s.denominator = 0;
             p.rhythm = ChordRhythm::Eighth;
         }},
        {"long bar",
         [](SongSettings& s, ChordGenParams& p) {
             s.numerator = 1 << 30;
             s.denominator = 1;
             p.rhythm = ChordRhythm::Eighth;
         }},
        {"codes",
         [](SongSettings& s, ChordGenParams& p) {
             s.key = std::numeric_limits<int32_t>::max();
             s.progression = {progressionChord(std::numeric_limits<int32_t>::min(), 200, 0, 1,
                                    std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min())};
             p.style = 99;
             p.leading = VoiceLeading(9);
             p.rhythm = ChordRhythm(9);
             p.strumDirection = ChordStrumDirection(9);
             p.octave = 1000;
             p.channel = -5;
         }},
        {"non-finite values",
         [](SongSettings& s, ChordGenParams& p) {
             s.tempo = kNaN;
             s.swing = kInf;
             s.energy = kNaN;
             p.gatePct = kNaN;
             p.strumMs = kInf;
             p.strumDirection = ChordStrumDirection::Random;
             p.richProb = kInf;
             p.rhythm = ChordRhythm::Custom;
             p.custom = {{kNaN, 1, 1}, {0, kNaN, 1}, {0.5, 1, kNaN}, {1, kInf, 1}};
         }},
    };
    for (const Case& c : cases) {
        SongSettings s = popSettings();
        // Swing is set before each edit, so the swung path runs unless a case overrides it.
        s.swing = 60;
        ChordGenParams p = paramsForBars(4);
        c.edit(s, p);
        const ChordGenResult r = generateChords(s, p);
        EXPECT_LE(r.clip.noteCount(), 200000u) << c.name;
        EXPECT_TRUE(std::isfinite(r.clip->length)) << c.name;
        for (const NoteEvent& n : r.clip->notes) {
            ASSERT_TRUE(std::isfinite(n.start) && std::isfinite(n.length)) << c.name;
            ASSERT_GE(n.velocity, 1) << c.name;
            ASSERT_LE(n.velocity, 127) << c.name;
        }
        for (const ChordSlot& slot : r.chords) {
            EXPECT_GE(slot.root, 0) << c.name;
            EXPECT_LT(slot.root, 12) << c.name;
            EXPECT_LT(slot.type, theory::kChordTypeCount) << c.name;
        }
    }
}

TEST(ChordsGenerator, EqualInputsGiveEqualClips)
{
    SongSettings s = popSettings();
    s.seed = 4;
    ChordGenParams p = paramsForBars(8);
    p.rhythm = ChordRhythm::Quarter;
    p.strumMs = 40;
    p.strumDirection = ChordStrumDirection::Random;
    p.richProb = 0.5;
    const ChordGenResult a = generateChords(s, p);
    const ChordGenResult b = generateChords(s, p);
    // Equal inputs, including the seeded random strum and enrichment, give identical notes and
    // slots.
    EXPECT_EQ(a.clip.data(), b.clip.data());
    EXPECT_EQ(a.chords, b.chords);
    // The strum order and enrichment follow the Chords variation counter.
    s.variation[1] = 1;
    // Changing only the Chords variation counter reseeds those draws, so the clip differs.
    EXPECT_NE(generateChords(s, p).clip.data(), a.clip.data());
}

TEST(ChordsGenerator, Golden)
{
    // D dorian, 8 bars: a two-bar progression of four half-bar chords (Dm7,
    // Bbmaj7 in first inversion, G/B, A7sus4) repeated four times, with a custom
    // rhythm with accents, gate, swing, a random strum and enrichment.
    SongSettings s;
    s.key = 2;
    s.scale = theory::kScaleDorian;
    s.tempo = 96.0;
    s.swing = 58.0;
    s.energy = 0.7;
    s.seed = 20240611;
    s.variation = {0, 2, 0, 0};
    s.progression = {progressionChord(0, theory::kChordMinor7, 0, 0.5),
                     progressionChord(8, theory::kChordMajor7, 0.5, 0.5, -1, 1),
                     progressionChord(5, theory::kChordMajor, 1, 0.5, 9),
                     progressionChord(7, theory::kChordDominant7Sus4, 1.5, 0.5)};
    ChordGenParams p;
    p.bars = 8;
    p.style = theory::kVoicingDrop2;
    p.leading = VoiceLeading::Smooth;
    p.rhythm = ChordRhythm::Custom;
    p.custom = {{0.0, 0.75, 1.15}, {0.75, 0.25, 0.7}, {1.5, 0.5, 1.0}, {3.0, 1.0, 0.85}};
    p.strumMs = 25.0;
    p.strumDirection = ChordStrumDirection::Random;
    p.gatePct = 90.0;
    p.velocity = 96;
    p.channel = 5;
    p.richProb = 0.6;

    struct Spelled {
        double start, length;
        int pitch, velocity;
    };
    auto expectNotes = [](const Clip& clip, size_t first, const std::vector<Spelled>& expected) {
        ASSERT_GE(clip.noteCount(), first + expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const NoteEvent& n = clip->notes[first + i];
            EXPECT_DOUBLE_EQ(n.start, expected[i].start) << first + i;
            EXPECT_DOUBLE_EQ(n.length, expected[i].length) << first + i;
            EXPECT_EQ(n.pitch, expected[i].pitch) << first + i;
            EXPECT_EQ(n.velocity, expected[i].velocity) << first + i;
            EXPECT_EQ(n.channel, 5);
        }
    };

    // Dm7 (drop 2, strummed in random order) on three swung custom hits, then
    // Bbmaj7 in first inversion on the hit at beat 3.
    const ChordGenResult r = generateChords(s, p);
    // Four half-bar chords repeat to fill 8 bars, giving 16 slots. Slot 2 is G/B: root 5 + 2 = 7
    // and bass 9 + 2 = 11, starting at bar 1 (beat 4) and lasting half a bar, 2 beats.
    EXPECT_EQ(r.chords.size(), 16u);
    EXPECT_EQ(r.chords[2], (ChordSlot{4.0, 2.0, 7, theory::kChordMajor, 11}));
    EXPECT_EQ(r.clip.noteCount(), 128u);
    EXPECT_EQ(test::clipHash(r.clip), 16530959057979900561ULL);
    // The strum is 25 ms at 96 BPM = 0.04 beats, so the four notes of a hit start 0.04 / 3 ≈
    // 0.0133 apart. They are shortened to end together, at 0.727 for the first hit.
    expectNotes(r.clip, 0,
                {{0, 0.72699999999999998, 74, 114},
                 {0.013333333333333336, 0.71366666666666667, 69, 114},
                 {0.026666666666666672, 0.70033333333333325, 60, 114},
                 {0.040000000000000008, 0.68699999999999994, 65, 114},
                 {0.79000000000000004, 0.18899999999999995, 60, 71},
                 {0.80333333333333334, 0.17566666666666664, 65, 71},
                 {0.81666666666666665, 0.16233333333333333, 74, 71},
                 {0.83000000000000007, 0.14899999999999991, 69, 71},
                 {1.5800000000000001, 0.37800000000000011, 65, 100},
                 {1.5933333333333335, 0.36466666666666669, 69, 100},
                 {1.6066666666666667, 0.3513333333333335, 74, 100},
                 {1.6200000000000001, 0.33800000000000008, 60, 100},
                 {3, 0.91599999999999993, 62, 86},
                 {3.0133333333333332, 0.90266666666666673, 70, 86},
                 {3.0266666666666668, 0.88933333333333309, 65, 86},
                 {3.04, 0.87599999999999989, 57, 86}});

    // The same over a two-bar pool rhythm (ghost, held, doubled and accented
    // steps), strummed down, with Strict leading.
    p.poolRhythm = {{0x9249, 0x0001, 0x0200, 0x0040, 0x1000}, {0x4491, 0x0010, 0x0001, 0x0400, 0x0004}};
    // With Strict leading and a downward strum, each hit's four notes below run from the top voice
    // down, again 0.0133 apart.
    p.strumDirection = ChordStrumDirection::Down;
    p.leading = VoiceLeading::Strict;
    const ChordGenResult q = generateChords(s, p);
    EXPECT_EQ(q.clip.noteCount(), 192u);
    EXPECT_EQ(test::clipHash(q.clip), 9252622381872546309ULL);
    expectNotes(q.clip, 8,
                {{1.5800000000000001, 0.094500000000000028, 72, 62},
                 {1.5933333333333335, 0.081166666666666609, 65, 62},
                 {1.6066666666666667, 0.067833333333333412, 62, 62},
                 {1.6200000000000001, 0.054499999999999993, 57, 62},
                 {2.29, 0.6469999999999998, 70, 100},
                 {2.3033333333333332, 0.6336666666666666, 65, 100},
                 {2.3166666666666669, 0.62033333333333296, 62, 100},
                 {2.3300000000000001, 0.60699999999999976, 57, 100},
                 {3, 0.13049999999999962, 70, 100},
                 {3.0133333333333332, 0.11716666666666642, 65, 100},
                 {3.0266666666666668, 0.10383333333333278, 62, 100},
                 {3.04, 0.090499999999999581, 57, 100},
                 {3.145, 0.13049999999999962, 70, 86},
                 {3.1583333333333332, 0.11716666666666642, 65, 86},
                 {3.1716666666666669, 0.10383333333333278, 62, 86},
                 {3.1850000000000001, 0.090499999999999581, 57, 86},
                 {3.79, 0.18900000000000006, 70, 100},
                 {3.8033333333333332, 0.17566666666666686, 65, 100},
                 {3.8166666666666669, 0.16233333333333322, 62, 100},
                 {3.8300000000000001, 0.14900000000000002, 57, 100}});
}

} // namespace
} // namespace qv::gen
