#include "generators/ArpGenerator.h"

#include "generators/Flavour.h"
#include "generators/LayerGenHelpers.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/patterns/ArpPatternLibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv::gen {
namespace {

using test::clipOf;
using test::note;
using test::pitchesOf;
using test::progressionChord;

constexpr ArpRate kEighth{8, RateModifier::None};
constexpr ArpRate kSixteenth{16, RateModifier::None};
constexpr ArpRate kQuarter{4, RateModifier::None};

SongSettings song(std::vector<ProgressionChord> progression)
{
    SongSettings s;
    s.seed = 7;
    s.progression = std::move(progression);
    return s;
}

// C major (or another type on C) for `bars` bars.
SongSettings onChord(uint8_t type = theory::kChordMajor, double bars = 1.0)
{
    return song({progressionChord(0, type, 0.0, bars)});
}

// Everything set and plain: one octave in 60..72, gate 50, velocity 100 on
// every step, no jitter, no chords or bass clip to follow.
ArpGenParams plain(ArpDirection direction, ArpRate rate = kEighth, int32_t bars = 1)
{
    ArpGenParams p;
    p.direction = direction;
    p.rate = rate;
    p.octaves = 1;
    p.gatePct = 50.0;
    p.lo = 60;
    p.hi = 72;
    p.velocity = 100;
    p.velocityJitter = 0;
    p.accentAmount = 0.0;
    p.chordFollow = false;
    p.useBass = false;
    p.bars = bars;
    return p;
}

// One field of every note of the clip, in clip order.
template <class T>
std::vector<T> fieldOf(const Clip& c, T NoteEvent::*field)
{
    std::vector<T> out;
    for (const NoteEvent& n : c->notes)
        out.push_back(n.*field);
    return out;
}

std::vector<double> startsOf(const Clip& c)
{
    return fieldOf(c, &NoteEvent::start);
}

std::vector<int32_t> velocitiesOf(const Clip& c)
{
    return fieldOf(c, &NoteEvent::velocity);
}

TEST(ArpGenerator, FlavourTable)
{
    for (size_t i = 0; i < kArpFlavours.size(); ++i)
        EXPECT_EQ(kArpFlavours[i].id, i);
    EXPECT_EQ(kArpFlavours[0].direction, ArpDirection::UpDown);
    EXPECT_EQ(kArpFlavours[0].rate, kEighth);
    EXPECT_EQ(kArpFlavours[0].gatePct, 90.0);
    EXPECT_EQ(kArpFlavours[5].direction, ArpDirection::Thumb);
    EXPECT_EQ(kArpFlavours[5].octaves, 1);
    EXPECT_EQ(kArpFlavours[7].direction, ArpDirection::Pinky);
    EXPECT_EQ(kArpFlavours[9].gatePct, 100.0);
    EXPECT_EQ(kArpFlavours[11].direction, ArpDirection::Diverge);
    EXPECT_EQ(kArpFlavours[11].rate, (ArpRate{16, RateModifier::Triplet}));
    EXPECT_EQ(kArpFlavours[11].octaves, 2);
}

TEST(ArpGenerator, UnsetFieldsTakeTheFlavour)
{
    for (uint64_t seed : {1u, 2u, 3u, 11u, 40u}) {
        SongSettings s = onChord();
        s.seed = seed;
        s.variation[2] = 3;
        const ArpFlavourPreset& w = kArpFlavours[drawFlavour(seed, 3, 2)];
        ArpGenParams p = plain(ArpDirection::Up);
        p.direction.reset();
        p.rate.reset();
        p.octaves = 0;
        p.gatePct = -1.0;
        const ArpGenResult r = generateArp(s, p);
        EXPECT_EQ(r.direction, static_cast<uint8_t>(w.direction));
        EXPECT_EQ(r.rate, w.rate);
        EXPECT_EQ(r.octaves, w.octaves);
        ASSERT_FALSE(r.clip->notes.empty());
        const double step = noteValueBeats(w.rate.denominator, w.rate.modifier);
        EXPECT_NEAR(r.clip->notes[0].length, step * w.gatePct / 100.0, 1e-12) << seed;
    }
    // Unusable rates fall back to the flavour's; octaves are held to 1..4.
    const ArpFlavourPreset& w = kArpFlavours[drawFlavour(7, 0, 2)];
    for (const ArpRate bad : {ArpRate{0, RateModifier::None}, ArpRate{256, RateModifier::None},
                              ArpRate{-4, RateModifier::Dotted}}) {
        ArpGenParams p = plain(ArpDirection::Up, bad);
        EXPECT_EQ(generateArp(onChord(), p).rate, w.rate);
    }
    EXPECT_EQ(generateArp(onChord(), plain(ArpDirection::Up, {3, RateModifier::None})).rate,
              (ArpRate{3, RateModifier::None}));
    ArpGenParams many = plain(ArpDirection::Up);
    many.octaves = 9;
    EXPECT_EQ(generateArp(onChord(), many).octaves, 4);
}

TEST(ArpGenerator, Orders)
{
    using V = std::vector<int32_t>;
    struct Case {
        ArpDirection direction;
        int32_t count;
        V order;
    };
    const Case cases[] = {
        {ArpDirection::Up, 4, {0, 1, 2, 3}},
        {ArpDirection::AsPlayed, 3, {0, 1, 2}},
        {ArpDirection::Down, 3, {2, 1, 0}},
        {ArpDirection::UpDown, 4, {0, 1, 2, 3, 2, 1}},
        {ArpDirection::UpDown, 2, {0, 1}},
        {ArpDirection::DownUp, 4, {3, 2, 1, 0, 1, 2}},
        {ArpDirection::Converge, 5, {0, 4, 1, 3, 2}},
        {ArpDirection::Converge, 4, {0, 3, 1, 2}},
        {ArpDirection::Diverge, 5, {2, 3, 1, 4, 0}},
        {ArpDirection::Thumb, 4, {0, 1, 0, 2, 0, 3}},
        {ArpDirection::Pinky, 4, {3, 0, 3, 1, 3, 2}},
        {ArpDirection::Random, 4, {}},
        {ArpDirection::RandomNoRepeat, 4, {}},
        {ArpDirection::Pattern, 3, {0, 1, 2}},
        {static_cast<ArpDirection>(200), 3, {0, 1, 2}},
        {ArpDirection::Up, 0, {}},
        {ArpDirection::Down, -3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arpOrder(static_cast<uint8_t>(c.direction), c.count), c.order)
            << static_cast<int>(c.direction) << " x " << c.count;
    for (uint8_t d = 0; d <= 11; ++d) {
        const bool random = d == 6 || d == 7;
        EXPECT_EQ(arpOrder(d, 1), random ? V{} : V{0}) << int(d);
    }
}

TEST(ArpGenerator, Pools)
{
    using V = std::vector<int32_t>;
    struct Case {
        V notes;
        int32_t lo, hi, octaves;
        bool sort;
        V pool;
    };
    const Case cases[] = {
        {{}, 60, 72, 2, true, {}},
        {{60, 64, 67}, 60, 84, 2, true, {60, 64, 67, 72, 76, 79}},
        {{60, 64, 67}, 60, 75, 2, true, {60, 64, 67, 72}}, // the second octave cut at hi
        {{40, 47, 44}, 60, 84, 1, true, {64, 68, 71}},     // up while the lowest is below lo
        {{40, 47, 44}, 60, 84, 1, false, {64, 71, 68}},    // unsorted: as given
        {{96, 100}, 60, 80, 1, true, {72, 76}},            // down while the lowest stays above lo
        {{62, 90}, 60, 80, 1, true, {62}},                 // down would fall below lo
        {{60, 64}, 60, 70, 3, true, {60, 64}},             // the upper octaves lie above hi
        {{130, 131}, 0, 127, 1, true, {118, 119}},
        {{-50}, 60, 62, 1, true, {0}},                     // nothing fits: the first note, clamped
        {{200, 210}, 0, 300, 1, true, {127}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildArpPool(c.notes, c.lo, c.hi, c.octaves, c.sort), c.pool) << c.notes.size();
    // Extreme inputs stay bounded: a note lands in 0..127 for at most 11 octaves.
    const V wide = buildArpPool({INT_MIN, INT_MAX, 5}, INT_MIN, INT_MAX, INT_MAX, true);
    EXPECT_LE(wide.size(), 33u);
    EXPECT_EQ(wide.front(), 5);
    for (int32_t p : wide)
        EXPECT_TRUE(p >= 0 && p <= 127);
}

TEST(ArpGenerator, ClipQueries)
{
    // Clip of 8 beats: a chord at 0 (strummed), a held note over 3..6, a note at 6.
    const Clip c = clipOf({note(0.02, 3.98, 52), note(0.0, 4.0, 60), note(0.01, 3.99, 55), note(3.0, 3.0, 67),
                           note(6.0, 2.0, 48), note(6.0, 1.0, 60)},
                          8.0);
    using V = std::vector<int32_t>;
    EXPECT_EQ(notesSoundingIn(c, 0.0, 4.0), (V{60, 55, 52, 67}));
    // From beat 2: the chord and 67 sound, ordered by max(start, t) then pitch.
    EXPECT_EQ(notesSoundingIn(c, 2.0, 2.0), (V{52, 55, 60, 67}));
    EXPECT_EQ(notesSoundingIn(c, 4.0, 4.0), (V{67, 48, 60})); // the chord ended at 4; 60 once
    EXPECT_EQ(notesSoundingIn(c, 12.0, 1.0), (V{67}));        // modulo the clip length
    EXPECT_EQ(notesSoundingIn(c, -2.0, 4.0), (V{48, 60}));    // -2 is 6; the window cut at 8
    EXPECT_EQ(notesSoundingIn(c, 7.5, 0.0), V{});
    EXPECT_EQ(notesSoundingIn(makeEmptyClip(), 0.0, 4.0), V{});

    EXPECT_EQ(highestNoteAt(c, 0.0), 60);
    EXPECT_EQ(highestNoteAt(c, 3.5), 67);
    EXPECT_EQ(highestNoteAt(c, 6.0), 60);
    EXPECT_EQ(highestNoteAt(c, 7.0), 48); // 60 ended at 7
    EXPECT_EQ(highestNoteAt(c, 14.5), 60);
    EXPECT_EQ(highestNoteAt(clipOf({note(1, 1, 60)}, 4.0), 0.5), -1);
    EXPECT_EQ(highestNoteAt(makeEmptyClip(), 0.0), -1);
}

TEST(ArpGenerator, EmptyClips)
{
    ArpGenParams p = plain(ArpDirection::Up);
    p.bars = 3;
    const ArpGenResult none = generateArp(song({}), p);
    EXPECT_EQ(none.clip->length, 12.0);
    EXPECT_TRUE(none.clip->notes.empty());
    EXPECT_EQ(none.rate, kEighth);
    p.bars = 0;
    EXPECT_EQ(generateArp(song({progressionChord(0, 0, 0.0, 0.0)}), p).clip->length, 4.0);

    SongSettings brk = song({progressionChord(0, 0, 0.0, 2.0)});
    brk.section = kSectionBreak;
    const ArpGenResult b = generateArp(brk, p);
    EXPECT_EQ(b.clip->length, 8.0);
    EXPECT_TRUE(b.clip->notes.empty());
}

TEST(ArpGenerator, PlainWalk)
{
    const ArpGenResult r = generateArp(onChord(), plain(ArpDirection::Up));
    EXPECT_EQ(pitchesOf(r.clip), (std::vector<int32_t>{60, 64, 67, 60, 64, 67, 60, 64}));
    EXPECT_EQ(startsOf(r.clip), (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5}));
    for (const NoteEvent& n : r.clip->notes) {
        EXPECT_EQ(n.length, 0.25);
        EXPECT_EQ(n.velocity, 100);
        EXPECT_EQ(n.channel, 2);
        EXPECT_TRUE(n.generated);
        EXPECT_FALSE(n.edited || n.locked || n.ghost || n.muted);
    }
    // Register: lo and hi in any order, moved by octaves; two octaves.
    ArpGenParams p = plain(ArpDirection::Up, kQuarter);
    std::swap(p.lo, p.hi);
    p.octave = 1;
    p.octaves = 2;
    p.channel = 40;
    p.bars = 2;
    const ArpGenResult up = generateArp(onChord(theory::kChordMajor, 2.0), p);
    EXPECT_EQ(pitchesOf(up.clip), (std::vector<int32_t>{72, 76, 79, 84, 72, 76, 79, 84}));
    EXPECT_EQ(up.clip->notes[0].channel, 16);
}

TEST(ArpGenerator, SyncResets)
{
    // C for five eighths, then F for five (C 60 64 67, F 65 69 72), in a
    // two-bar clip; Up in eighths.
    const SongSettings s = song({progressionChord(0, 0, 0.0, 0.625), progressionChord(5, 0, 0.625, 0.625)});
    ArpGenParams p = plain(ArpDirection::Up);
    p.bars = 0;
    using V = std::vector<int32_t>;
    p.syncReset = ArpSyncReset::Chord;
    EXPECT_EQ(pitchesOf(generateArp(s, p).clip), (V{60, 64, 67, 60, 64, 65, 69, 72, 65, 69}));
    p.syncReset = ArpSyncReset::Never;
    EXPECT_EQ(pitchesOf(generateArp(s, p).clip), (V{60, 64, 67, 60, 64, 72, 65, 69, 72, 65}));
    // Bar: the second bar starts the order again halfway through F.
    p.syncReset = ArpSyncReset::Bar;
    const Clip c = generateArp(s, p).clip;
    EXPECT_EQ(pitchesOf(c), (V{60, 64, 67, 60, 64, 72, 65, 69, 65, 69}));
    EXPECT_EQ(c->notes.back().start, 4.5);
}

TEST(ArpGenerator, PatternSteps)
{
    using V = std::vector<int32_t>;
    // No steps: the pattern order plays (Random or Pattern there meaning Up).
    ArpGenParams p = plain(ArpDirection::Pattern, kQuarter);
    p.patternOrder = ArpDirection::Down;
    EXPECT_EQ(pitchesOf(generateArp(onChord(), p).clip), (V{67, 64, 60, 67}));
    for (ArpDirection order : {ArpDirection::Random, ArpDirection::Pattern}) {
        p.patternOrder = order;
        EXPECT_EQ(pitchesOf(generateArp(onChord(), p).clip), (V{60, 64, 67, 60}));
    }

    // A tie extends the single note before it; the order does not move.
    p.patternOrder = ArpDirection::Up;
    p.rate = kEighth;
    p.pattern = {decodeArpStep('x'), decodeArpStep('-')};
    Clip c = generateArp(onChord(), p).clip;
    EXPECT_EQ(pitchesOf(c), (V{60, 64, 67, 60}));
    EXPECT_EQ(startsOf(c), (std::vector<double>{0, 1, 2, 3}));
    for (const NoteEvent& n : c->notes)
        EXPECT_EQ(n.length, 0.75); // the tied step ends at 0.5 + 0.5 x 50 %
    // After a ratchet step there is nothing to extend: the tied step is silent.
    p.pattern = {decodeArpStep('2'), decodeArpStep('-')};
    c = generateArp(onChord(), p).clip;
    EXPECT_EQ(pitchesOf(c), (V{60, 60, 64, 64, 67, 67, 60, 60}));
    EXPECT_EQ(startsOf(c), (std::vector<double>{0, 0.25, 1, 1.25, 2, 2.25, 3, 3.25}));
    EXPECT_EQ(c->notes[0].length, 0.125);
    // Rests, accents, gates and a step probability of 0.
    p.pattern = {decodeArpStep('X'), decodeArpStep('.'), decodeArpStep('s'), decodeArpStep('o')};
    p.pattern[3].probability = 0.0;
    c = generateArp(onChord(), p).clip;
    EXPECT_EQ(pitchesOf(c), (V{60, 64, 67, 60}));
    EXPECT_EQ(startsOf(c), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(velocitiesOf(c), (V{120, 100, 120, 100}));
    EXPECT_DOUBLE_EQ(c->notes[1].length, 0.5 * 0.35);
    // A tie never reaches into the next chord: the ties on F (at 2 and 2.5)
    // are silent; F's first note comes from the next pattern pass.
    const SongSettings two = song({progressionChord(0, 0, 0.0, 0.5), progressionChord(5, 0, 0.5, 0.5)});
    p.syncReset = ArpSyncReset::Never;
    p.pattern = {decodeArpStep('x'), decodeArpStep('-'), decodeArpStep('-'),
                 decodeArpStep('-'), decodeArpStep('-'), decodeArpStep('-')};
    c = generateArp(two, p).clip;
    EXPECT_EQ(pitchesOf(c), (V{60, 69}));
    EXPECT_EQ(startsOf(c), (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(c->notes[0].length, 1.75);
    EXPECT_EQ(c->notes[1].length, 0.75);
}

TEST(ArpGenerator, BassFloor)
{
    // Pool 48 52 55 in quarters; bass 48 over beat 0, 72 over beat 1, 60 over beats 2-3.
    ArpGenParams p = plain(ArpDirection::Up, kQuarter);
    p.lo = 48;
    p.bassClip = clipOf({note(0, 1, 48), note(1, 1, 72), note(2, 2, 60)}, 4.0);
    using V = std::vector<int32_t>;
    p.useBass = false;
    EXPECT_EQ(pitchesOf(generateArp(onChord(), p).clip), (V{48, 52, 55, 48}));
    p.useBass = true;
    const Clip c = generateArp(onChord(), p).clip;
    EXPECT_EQ(pitchesOf(c), (V{60, 67, 72}));            // 52 would rise to 76, above high 72
    EXPECT_EQ(startsOf(c), (std::vector<double>{0, 2, 3})); // 48 at beat 3 rises over 60 to 72

    // A bass clip of two beats repeats under the four: 48 and 72 again at 2 and 3.
    p.bassClip = clipOf({note(0, 1, 48), note(1, 1, 72)}, 2.0);
    const Clip wrapped = generateArp(onChord(), p).clip;
    EXPECT_EQ(pitchesOf(wrapped), (V{60, 55}));
    EXPECT_EQ(startsOf(wrapped), (std::vector<double>{0, 2}));
}

TEST(ArpGenerator, OctaveJumps)
{
    using V = std::vector<int32_t>;
    // 60..72, one octave: 60 jumps up (down would leave the register), 64
    // and 67 cannot go up and stay where they are.
    ArpGenParams p = plain(ArpDirection::Up, kQuarter);
    p.octaveJumpProb = 1.0;
    EXPECT_EQ(pitchesOf(generateArp(onChord(), p).clip), (V{72, 64, 67, 72}));

    // 48..72, two octaves: the top notes go down; 60 goes up when q < 0.6.
    p.lo = 48;
    p.octaves = 2;
    p.bars = 2;
    const SongSettings s = onChord(theory::kChordMajor, 2.0);
    Rng j(hashCombine(hash3(s.seed, 2, 0), kTagOjum));
    std::vector<double> q;
    for (int k = 0; k < 8; ++k) {
        j.uniform();
        q.push_back(j.uniform());
    }
    EXPECT_EQ(pitchesOf(generateArp(s, p).clip), (V{60, 64, 67, q[3] < 0.6 ? 72 : 48, 52, 55, 60, 64}));
}

TEST(ArpGenerator, RandomDirections)
{
    // Random with the layer stream replayed: a, b, c, the jitter, the index.
    SongSettings s = onChord();
    ArpGenParams p = plain(ArpDirection::Random, kQuarter);
    p.velocityJitter = 5;
    p.skipProb = 0.5;
    Rng l = layerRng(s, LayerId::Arp);
    std::vector<int32_t> pitches;
    std::vector<int32_t> velocities;
    const int32_t pool[] = {60, 64, 67};
    for (int k = 0; k < 4; ++k) {
        l.next64();
        const uint64_t b = l.next64();
        l.next64();
        const int32_t r = static_cast<int32_t>(l.below(11)) - 5;
        const uint32_t index = l.below(3);
        if (0.5 > unitFromBits(b))
            continue;
        pitches.push_back(pool[index]);
        velocities.push_back(100 + r);
    }
    const Clip c = generateArp(s, p).clip;
    EXPECT_EQ(pitchesOf(c), pitches);
    EXPECT_EQ(velocitiesOf(c), velocities);

    // Random (no repeat) with one pool note repeats it; with two it alternates.
    p = plain(ArpDirection::RandomNoRepeat, kSixteenth);
    p.toneMask = 1;
    for (int32_t pitch : pitchesOf(generateArp(s, p).clip))
        EXPECT_EQ(pitch, 60);
    EXPECT_EQ(generateArp(s, p).clip->notes.size(), 16u);
    p.octaves = 2;
    const std::vector<int32_t> two = pitchesOf(generateArp(s, p).clip);
    ASSERT_EQ(two.size(), 16u);
    for (size_t k = 1; k < two.size(); ++k)
        EXPECT_NE(two[k], two[k - 1]);
}

TEST(ArpGenerator, PassingNotes)
{
    // Sixteenths over C 60 64 67 in C major, always passing on weak steps:
    // 60 (strong), 64 -> 65 toward 67, 67 -> 65 toward 60 (66 is off the
    // scale), 60 -> 62 toward 64, 64 on beat 2 (weight 0.6).
    ArpGenParams p = plain(ArpDirection::Up, kSixteenth);
    p.passingProb = 1.0;
    const Clip c = generateArp(onChord(), p).clip;
    ASSERT_GE(c->notes.size(), 5u);
    EXPECT_EQ(pitchesOf(c), (std::vector<int32_t>{60, 65, 65, 62, 64, 65, 62, 65, 67, 62, 65, 65, 60, 65, 65, 62}));
    EXPECT_EQ(c->notes[0].velocity, 100);
    EXPECT_EQ(c->notes[1].velocity, 80);
    // Random directions never pass.
    p.direction = ArpDirection::Random;
    for (int32_t pitch : pitchesOf(generateArp(onChord(), p).clip))
        EXPECT_TRUE(pitch == 60 || pitch == 64 || pitch == 67);
}

TEST(ArpGenerator, Velocities)
{
    using V = std::vector<int32_t>;
    ArpGenParams p = plain(ArpDirection::Up, kSixteenth);
    p.accentAmount = 1.0; // off-beat steps lose (1 - weight) x 35 %
    SongSettings s = onChord();
    auto firstFour = [&] {
        const V v = velocitiesOf(generateArp(s, p).clip);
        return V(v.begin(), v.begin() + 4);
    };
    EXPECT_EQ(firstFour(), (V{100, 70, 77, 70}));
    s.energy = 1.0;
    EXPECT_EQ(firstFour(), (V{110, 80, 87, 80}));
    p.accentPattern = {10, -20};
    EXPECT_EQ(firstFour(), (V{120, 90, 120, 90}));
    p.accentPattern = {};
    s.energy = 0.0;
    p.velocity = 1;
    EXPECT_EQ(firstFour(), (V{1, 1, 1, 1}));
    // Other bars: weight 1 on a whole beat, 0.3 off it.
    SongSettings waltz = onChord();
    waltz.numerator = 3;
    p = plain(ArpDirection::Up);
    p.accentAmount = 0.5;
    const V v = velocitiesOf(generateArp(waltz, p).clip);
    EXPECT_EQ(v, (V{100, 88, 100, 88, 100, 88}));
}

TEST(ArpGenerator, ToneMask)
{
    using S = std::set<int32_t>;
    auto played = [](uint8_t type, int32_t mask) {
        ArpGenParams p = plain(ArpDirection::Up, kSixteenth);
        p.toneMask = mask;
        const std::vector<int32_t> v = pitchesOf(generateArp(onChord(type), p).clip);
        return S(v.begin(), v.end());
    };
    EXPECT_EQ(played(theory::kChordMajor, 31), (S{60, 64, 67}));
    EXPECT_EQ(played(theory::kChordMajor, 1), (S{60}));
    EXPECT_EQ(played(theory::kChordMajor, 2), (S{64}));
    EXPECT_EQ(played(theory::kChordMajor, 4), (S{67}));
    EXPECT_EQ(played(theory::kChordMajor, 16), (S{60, 64, 67})); // none stays: all do
    EXPECT_EQ(played(theory::kChordMajor7, 8), (S{71}));
    EXPECT_EQ(played(theory::kChordMajor7, 5), (S{60, 67}));
}

TEST(ArpGenerator, FollowsTheChordsClip)
{
    using V = std::vector<int32_t>;
    ArpGenParams p = plain(ArpDirection::AsPlayed, kQuarter);
    p.chordFollow = true;
    p.chordsClip = clipOf({note(0.0, 4.0, 60), note(0.01, 4.0, 55), note(0.02, 4.0, 52)}, 4.0);
    // 60 55 52 move up an octave into the register, kept in played order.
    EXPECT_EQ(pitchesOf(generateArp(onChord(), p).clip), (V{72, 67, 64, 72}));
    p.direction = ArpDirection::Up;
    EXPECT_EQ(pitchesOf(generateArp(onChord(), p).clip), (V{64, 67, 72, 64}));
    p.chordFollow = false;
    EXPECT_EQ(pitchesOf(generateArp(onChord(), p).clip), (V{60, 64, 67, 60}));
    // Whatever sounds in the chord's span is the pool, one note included;
    // a clip silent there falls back to the chord's tones.
    p.chordFollow = true;
    p.chordsClip = clipOf({note(0.0, 1.0, 62)}, 4.0);
    EXPECT_EQ(pitchesOf(generateArp(onChord(), p).clip), (V{62, 62, 62, 62}));
    p.chordsClip = clipOf({note(0.0, 1.0, 62)}, 8.0);
    p.bars = 2;
    EXPECT_EQ(pitchesOf(generateArp(song({progressionChord(0, 0, 1.0, 1.0)}), p).clip), (V{60, 64, 67, 60}));
    p.bars = 1;
    p.chordsClip = clipOf({}, 4.0);
    EXPECT_EQ(pitchesOf(generateArp(onChord(), p).clip), (V{60, 64, 67, 60}));
}

TEST(ArpGenerator, SwingAndTriplets)
{
    SongSettings s = onChord();
    s.swing = 66.0;
    ArpGenParams p = plain(ArpDirection::Up);
    Clip c = generateArp(s, p).clip;
    EXPECT_EQ(c->notes[1].start, applySwing(0.5, 0.5, 66.0));
    EXPECT_EQ(c->notes[1].length, applySwing(0.75, 0.5, 66.0) - applySwing(0.5, 0.5, 66.0));
    p.swing = 50.0; // the parameter wins over the song
    EXPECT_EQ(generateArp(s, p).clip->notes[1].start, 0.5);
    p.swing = 60.0;
    p.rate = kSixteenth;
    EXPECT_EQ(generateArp(s, p).clip->notes[1].start, applySwing(0.25, 0.25, 60.0));
    // A 1/8 triplet takes no swing.
    p.swing.reset();
    p.rate = ArpRate{8, RateModifier::Triplet};
    c = generateArp(s, p).clip;
    ASSERT_EQ(c->notes.size(), 12u);
    EXPECT_EQ(c->notes[1].start, 1.0 / 3.0);
    EXPECT_EQ(c->notes[2].start, 2.0 / 3.0);
}

TEST(ArpGenerator, PoolRhythm)
{
    // Onsets on 0 (held to the next onset), 3 (accent), 6 (ghost) and 10
    // (double); the set rate gives way to sixteenths.
    ArpGenParams p = plain(ArpDirection::Up, kQuarter);
    p.poolRhythm = {{0x0449, 0x0008, 0x0001, 0x0040, 0x0400}};
    const ArpGenResult r = generateArp(onChord(), p);
    EXPECT_EQ(r.rate, kSixteenth);
    const Clip& c = r.clip;
    EXPECT_EQ(pitchesOf(c), (std::vector<int32_t>{60, 64, 67, 60, 60}));
    EXPECT_EQ(startsOf(c), (std::vector<double>{0.0, 0.75, 1.5, 2.5, 2.625}));
    EXPECT_EQ(velocitiesOf(c), (std::vector<int32_t>{100, 115, 60, 100, 100}));
    EXPECT_EQ(c->notes[0].length, 0.375);
    EXPECT_EQ(c->notes[1].length, 0.125);
    EXPECT_EQ(c->notes[2].length, 0.125);
    EXPECT_EQ(c->notes[3].length, 0.0625);
    // Not used in 3/4 or without onsets.
    SongSettings waltz = onChord();
    waltz.numerator = 3;
    EXPECT_EQ(generateArp(waltz, p).rate, kQuarter);
    p.poolRhythm = {{0, 0xFFFF, 0, 0, 0}};
    EXPECT_EQ(generateArp(onChord(), p).clip->notes.size(), 4u);
}

TEST(ArpGenerator, SamePitchGapAndClipEnd)
{
    // One pool note at gate 400: each note ends 1/480 before the next; the
    // last is cut at the clip end.
    ArpGenParams p = plain(ArpDirection::Up, kQuarter);
    p.toneMask = 1;
    p.gatePct = 400.0;
    const Clip c = generateArp(onChord(), p).clip;
    ASSERT_EQ(c->notes.size(), 4u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(c->notes[k].length, 1.0 - 1.0 / 480.0, 1e-12);
    EXPECT_EQ(c->notes[3].length, 1.0);
}

TEST(ArpGenerator, UnsanitisedParametersStayBounded)
{
    ArpGenParams p;
    p.direction = static_cast<ArpDirection>(250);
    p.rate = ArpRate{INT_MAX, static_cast<RateModifier>(200)};
    p.octaves = 1000;
    p.gatePct = std::numeric_limits<double>::infinity();
    p.octave = INT_MIN;
    p.lo = INT_MIN;
    p.hi = INT_MAX;
    p.velocity = INT_MAX;
    p.velocityJitter = 5000;
    p.accentAmount = std::nan("");
    p.accentPattern.assign(200, INT_MIN);
    p.channel = -5;
    p.bars = 100000;
    p.swing = std::nan("");
    p.skipProb = std::nan("");
    p.ratchet = 1000;
    p.passingProb = 7.0;
    p.octaveJumpProb = -1.0;
    p.toneMask = -1;
    SongSettings s = song({progressionChord(0, 250, 0.0, 1.0), progressionChord(9, 1, 1.0, 1.0)});
    s.key = INT_MIN;
    s.scale = 200;
    const ArpGenResult r = generateArp(s, p);
    EXPECT_EQ(r.octaves, 4);
    EXPECT_EQ(r.clip->length, 256 * 4.0);
    for (const NoteEvent& n : r.clip->notes) {
        EXPECT_TRUE(n.start >= 0.0 && n.start + n.length <= r.clip->length + 1e-9);
        EXPECT_TRUE(n.pitch >= 0 && n.pitch <= 127);
        EXPECT_EQ(n.channel, 1);
    }
    p.direction = ArpDirection::Pattern;
    p.pattern.assign(100, decodeArpStep('x'));
    p.pattern[70].ratchet = 1000; // past 64 steps: never read
    p.pattern[3].ratchet = 1000;
    p.pattern[3].gatePct = std::numeric_limits<double>::infinity();
    p.bars = 1;
    EXPECT_FALSE(generateArp(s, p).clip->notes.empty());
}

TEST(ArpGenerator, DeterminismAndVariation)
{
    SongSettings s = song({progressionChord(0, 8, 0.0), progressionChord(9, 10, 1.0)});
    ArpGenParams p;
    p.bars = 4;
    p.velocityJitter = 6;
    p.skipProb = 0.2;
    p.passingProb = 0.3;
    p.octaveJumpProb = 0.3;
    const uint64_t h = test::clipHash(generateArp(s, p).clip);
    EXPECT_EQ(test::clipHash(generateArp(s, p).clip), h);
    s.variation[0] = 5; // another layer's counter
    EXPECT_EQ(test::clipHash(generateArp(s, p).clip), h);
    s.variation[2] = 1;
    EXPECT_NE(test::clipHash(generateArp(s, p).clip), h);
}

TEST(ArpGenerator, MakeParams)
{
    const Clip chords = clipOf({note(0, 4, 60)}, 4.0);
    const Clip bass = clipOf({note(0, 4, 36)}, 4.0);
    const ArpGenParams d = makeArpGenParams(nullptr, 8, chords, bass);
    EXPECT_EQ(d.bars, 8);
    EXPECT_EQ(d.lo, ArpGenParams{}.lo);
    EXPECT_TRUE(d.chordsClip.sharesDataWith(chords));
    EXPECT_TRUE(d.bassClip.sharesDataWith(bass));
    builder::LayerParams own;
    own.arp.octave = 1;
    own.arp.pattern = {decodeArpStep('X')};
    const ArpGenParams m = makeArpGenParams(&own, 2, chords, bass);
    EXPECT_EQ(m.octave, 1);
    EXPECT_EQ(m.pattern.size(), 1u);
    EXPECT_EQ(m.bars, 2);
    EXPECT_TRUE(m.bassClip.sharesDataWith(bass));
}

// D dorian, Dm7 (two bars), G7, C; eight bars with hand-made Chords and Bass
// clips for the arp to follow.
struct GoldenLoop {
    SongSettings settings;
    Clip chords;
    Clip bass;
};

GoldenLoop goldenLoop()
{
    GoldenLoop g;
    g.settings = song({progressionChord(0, theory::kChordMinor7, 0.0, 2.0),
                       progressionChord(5, theory::kChordDominant7, 2.0, 1.0),
                       progressionChord(10, theory::kChordMajor, 3.0, 1.0)});
    g.settings.key = 2;
    g.settings.scale = theory::kScaleDorian;
    g.settings.swing = 58.0;
    g.settings.energy = 0.7;
    g.settings.seed = 1234;
    g.settings.variation[2] = 2;
    std::vector<NoteEvent> chords;
    std::vector<NoteEvent> bass;
    for (double rep : {0.0, 16.0}) {
        for (int p : {50, 53, 57, 60})
            chords.push_back(note(rep + 0.0, 8.0, p));
        for (int p : {53, 55, 59, 62})
            chords.push_back(note(rep + 8.0, 4.0, p));
        for (int p : {52, 55, 60})
            chords.push_back(note(rep + 12.0, 4.0, p));
        for (const auto& [at, p] : {std::pair{0.0, 38}, {2.0, 45}, {4.0, 38}, {6.0, 62}, {8.0, 43},
                                    {10.0, 50}, {12.0, 36}, {14.0, 43}})
            bass.push_back(note(rep + at, 2.0, p));
    }
    g.chords = clipOf(std::move(chords), 32.0);
    g.bass = clipOf(std::move(bass), 32.0);
    return g;
}

std::string spell(const NoteEvent& n)
{
    return std::to_string(beatsToTicks(n.start)) + ":" + std::to_string(beatsToTicks(n.length)) + ":" +
           std::to_string(n.pitch) + ":" + std::to_string(n.velocity);
}

// The note count, the clip hash and the first eight notes as
// "start ticks:length ticks:pitch:velocity".
void expectGolden(const Clip& c, size_t count, uint64_t hash, const std::vector<std::string>& first)
{
    EXPECT_EQ(c->notes.size(), count);
    EXPECT_EQ(test::clipHash(c), hash);
    ASSERT_GE(c->notes.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k)
        EXPECT_EQ(spell(c->notes[k]), first[k]) << k;
}

// Checked by hand: in the first clip the steps at 0 and 0.25 are skipped
// (second draws 0.063 and 0.009 below 0.1); at 0.5 the first pool note 62
// passes toward 65 on E (64, factor 0.8): (1 - 0.65 x 0.21) x 96 + 4 = 86.9,
// x 0.8 + jitter 3 = 73; gate 70 of a sixteenth swung at 58 % lasts 0.203
// beat. In the pattern clip the tie at 0.75 extends the note at 0.5, and the
// ratchet at beat 1 splits into 1.0 and 1.145 (swung).
TEST(ArpGenerator, Golden)
{
    const GoldenLoop g = goldenLoop();
    builder::LayerParams project;
    ArpGenParams& a = project.arp;
    a.direction = ArpDirection::UpDown;
    a.rate = kSixteenth;
    a.octaves = 2;
    a.gatePct = 70.0;
    a.lo = 57;
    a.hi = 81;
    a.velocity = 96;
    a.velocityJitter = 4;
    a.accentAmount = 0.6;
    a.skipProb = 0.1;
    a.passingProb = 0.35;
    a.octaveJumpProb = 0.15;
    a.syncReset = ArpSyncReset::Never;
    const ArpGenParams p = makeArpGenParams(&project, 8, g.chords, g.bass);
    const Clip c = generateArp(g.settings, p).clip;
    expectGolden(c, 114u, 0x171c8c140ee47a59ULL, {"480:195:64:73", "758:141:77:81", "960:195:69:90", "1238:141:60:86",
                    "1440:195:62:90", "1920:195:65:94", "2198:141:67:65", "2400:195:77:89"});

    // A step pattern with accents, rests, ties, ratchets and gates, restarted
    // every bar, played in Converge order over the chords' own tones.
    ArpGenParams q = p;
    q.direction = ArpDirection::Pattern;
    q.patternOrder = ArpDirection::Converge;
    for (char letter : std::string_view("X.x-2xo-sx3lx-x."))
        q.pattern.push_back(decodeArpStep(letter));
    q.syncReset = ArpSyncReset::Bar;
    q.chordFollow = false;
    q.accentPattern = {6, 0, -4, 0};
    const Clip d = generateArp(g.settings, q).clip;
    expectGolden(d, 100u, 0xc6fc6c3ae97ae9d1ULL, {"480:420:62:99", "960:97:69:104", "1099:97:69:104", "1238:141:65:103",
                    "1440:420:65:70", "1920:97:81:104", "2198:141:62:99", "2400:65:60:98"});

    // Random (no repeat) over a two-bar pool rhythm, per chord, automatic
    // rate and octaves.
    ArpGenParams r = p;
    r.direction = ArpDirection::RandomNoRepeat;
    r.rate.reset();
    r.octaves = 0;
    r.syncReset = ArpSyncReset::Chord;
    r.poolRhythm = {{0x9249, 0x0001, 0x0200, 0x0040, 0x1000}, {0x4491, 0x0010, 0x0001, 0x0400, 0x0004}};
    const Clip e = generateArp(g.settings, r).clip;
    expectGolden(e, 46u, 0xad90f5278aca93ceULL, {"758:141:62:81", "1440:139:69:48", "2198:500:69:81", "2880:97:65:91",
                    "3019:97:65:91", "3638:141:81:81", "3840:703:62:100", "4800:195:60:104"});
}

} // namespace
} // namespace qv::gen
