#include "compose/Novelty.h"

#include "compose/AnchorSnapshot.h"
#include "plugin/LayerId.h"
#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv::engine {
namespace {

using test::clipOf;
using test::note;
using test::locked;

LoopLayers layersOf(std::vector<NoteEvent> bass, std::vector<NoteEvent> chords, std::vector<NoteEvent> arp,
                    std::vector<NoteEvent> melody, double length = 32.0)
{
    LoopLayers layers;
    layers.clips = {clipOf(std::move(bass), length), clipOf(std::move(chords), length), clipOf(std::move(arp), length),
                    clipOf(std::move(melody), length)};
    return layers;
}

// A melody of these pitches, one per beat.
std::vector<NoteEvent> melodyOf(std::initializer_list<int> pitches)
{
    std::vector<NoteEvent> notes;
    double t = 0.0;
    for (int p : pitches)
        notes.push_back(note(t++, 0.5, p));
    return notes;
}

NoveltyFingerprint withContour(std::initializer_list<uint64_t> codes)
{
    NoveltyFingerprint f;
    for (uint64_t c : codes)
        f.contour |= c << (2 * f.contourLength++);
    return f;
}

TEST(Novelty, OnsetsFoldOntoSixtyFourSixteenths)
{
    const struct {
        double start;
        int bit;
    } cases[] = {
        {0.0, 0},
        {16.0, 0}, // beat 16 of an 8-bar loop folds onto beat 0
        {0.25, 1},
        {0.125, 1},   // half a sixteenth rounds away from zero
        {0.12, 0},
        {15.875, 0},  // 63.5 rounds to 64
        {15.75, 63},
        {1e30, 0},    // too large for 64 bits: a multiple of 64
    };
    for (const auto& c : cases) {
        const LoopLayers layers = layersOf({note(c.start, 0.1, 40)}, {}, {}, {}, 64.0);
        const NoveltyFingerprint f = fingerprintLoop(layers, gen::LoopPlan{});
        EXPECT_EQ(f.onsets[kBass], uint64_t{1} << c.bit) << c.start;
        EXPECT_EQ(f.onsets[kChords] | f.onsets[kArp] | f.onsets[kMelody], 0u);
    }
}

TEST(Novelty, MelodyContourTakesAtMostThirtyTwoSteps)
{
    gen::LoopPlan plan;
    plan.progressionIndex = 42;
    plan.skeleton.archetype = 5;

    NoveltyFingerprint f = fingerprintLoop(layersOf({}, {}, {}, melodyOf({60, 62, 62, 59})), plan);
    EXPECT_EQ(f.contourLength, 3);
    EXPECT_EQ(f.contour, 2u | 1u << 2 | 0u << 4); // up, same, down
    EXPECT_EQ(f.progression, 42);
    EXPECT_EQ(f.archetype, 5);

    f = fingerprintLoop(layersOf({}, {}, {}, melodyOf({60})), plan);
    EXPECT_EQ(f.contourLength, 0); // one note has no contour
    EXPECT_EQ(f.contour, 0u);

    std::vector<NoteEvent> rising;
    for (int i = 0; i < 40; ++i)
        rising.push_back(note(i * 0.5, 0.25, 40 + i));
    rising[33].pitch = 10; // the 34th note is past the 32 steps
    f = fingerprintLoop(layersOf({}, {}, {}, rising), plan);
    EXPECT_EQ(f.contourLength, 32);
    EXPECT_EQ(f.contour, 0xAAAAAAAAAAAAAAAAULL);

    // A chord in the melody: its notes step up in clip order.
    f = fingerprintLoop(layersOf({}, {}, {}, {note(0, 1, 67), note(0, 1, 64), note(1, 1, 60)}), plan);
    EXPECT_EQ(f.contourLength, 2);
    EXPECT_EQ(f.contour, 2u | 0u << 2);
}

// The melody mask and contour were worked out from the fixture's notes
// outside this code.
TEST(Novelty, GoldenFingerprintOfTheDenseLoop)
{
    const test::TestLoop loop = test::denseLoop8Bars();
    LoopLayers layers;
    layers.clips = loop.clips;
    gen::LoopPlan plan;
    plan.progressionIndex = 3;
    plan.skeleton.archetype = 2;
    const NoveltyFingerprint f = fingerprintLoop(layers, plan);
    EXPECT_EQ(f.onsets[kBass], 0x5555555555555555ULL);   // eighths
    EXPECT_EQ(f.onsets[kChords], 0x1111111111111111ULL); // beats
    EXPECT_EQ(f.onsets[kArp], ~0ULL);                    // sixteenths
    EXPECT_EQ(f.onsets[kMelody], 0x75D575D575D575D5ULL); // sixteenths 0, 2, 4, 6, 7, 8, 10, 12, 13, 14
    EXPECT_EQ(f.contourLength, 32);
    EXPECT_EQ(f.contour, 0x1582A0560A81582AULL);
    EXPECT_EQ(f.anchorHash | f.anchorRelations | uint64_t(f.keptMask), 0u);
}

TEST(Novelty, ContourSimilarity)
{
    const NoveltyFingerprint upUpSame = withContour({2, 2, 1});
    const NoveltyFingerprint upDown = withContour({2, 0});
    const NoveltyFingerprint none;
    EXPECT_DOUBLE_EQ(contourSimilarity(upUpSame, upDown), 1.0 / 3.0); // 0.5 x 2 / 3
    EXPECT_DOUBLE_EQ(contourSimilarity(upDown, upUpSame), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(contourSimilarity(none, none), 1.0);
    EXPECT_DOUBLE_EQ(contourSimilarity(none, upDown), 0.0);
    EXPECT_DOUBLE_EQ(contourSimilarity(upUpSame, withContour({2, 0, 1})), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(contourSimilarity(upUpSame, upUpSame), 1.0);

    // Full contours: every one of the 32 steps counts; bits past a contour's length do not.
    NoveltyFingerprint allUp;
    allUp.contour = 0xAAAAAAAAAAAAAAAAULL;
    allUp.contourLength = 32;
    NoveltyFingerprint lastDown = allUp;
    lastDown.contour &= ~(3ULL << 62);
    EXPECT_DOUBLE_EQ(contourSimilarity(allUp, lastDown), 31.0 / 32.0);
    NoveltyFingerprint upUpSameWithStrayBits = upUpSame;
    upUpSameWithStrayBits.contour |= 3ULL << 40;
    EXPECT_DOUBLE_EQ(contourSimilarity(upUpSame, upUpSameWithStrayBits), 1.0);
}

TEST(Novelty, BaseSimilarityWeighsOnsetsProgressionArchetypeAndContour)
{
    const NoveltyFingerprint empty;
    EXPECT_DOUBLE_EQ(baseSimilarity(empty, empty), 1.0); // no notes: J = 1

    NoveltyFingerprint a = withContour({2, 2, 1});
    NoveltyFingerprint b = withContour({2, 0});
    a.onsets[kBass] = 0b1111;
    b.onsets[kBass] = 0b0011;
    a.onsets[kMelody] = 0b1;
    b.onsets[kMelody] = 0b1; // J = 3 / 5 over the layers together
    a.progression = 4;
    b.progression = 5;
    a.archetype = b.archetype = 2;
    EXPECT_DOUBLE_EQ(baseSimilarity(a, b), 0.4 * 0.6 + 0.1 + 0.3 / 3.0);

    // Both kept their Melody: the contour drops out.
    a.keptMask = b.keptMask = kKeptMelodyBit;
    EXPECT_DOUBLE_EQ(baseSimilarity(a, b), (0.4 * 0.6 + 0.1) / 0.7);
    b.keptMask = 0;
    EXPECT_DOUBLE_EQ(baseSimilarity(a, b), 0.4 * 0.6 + 0.1 + 0.3 / 3.0);

    // Every onset of every layer: 256 shared of 256, then 128 of 256.
    NoveltyFingerprint full;
    full.onsets.fill(~0ULL);
    NoveltyFingerprint half = full;
    half.onsets.fill(0x00000000FFFFFFFFULL);
    EXPECT_DOUBLE_EQ(baseSimilarity(full, full), 1.0);
    EXPECT_DOUBLE_EQ(baseSimilarity(full, half), 0.4 * 0.5 + 0.2 + 0.1 + 0.3);
}

TEST(Novelty, SimilarityByAnchorHashAndKeptLayers)
{
    NoveltyFingerprint n = withContour({2, 2, 1});
    NoveltyFingerprint e = withContour({2, 0});
    n.onsets[kArp] = 0b1111;
    e.onsets[kArp] = 0b0011; // J = 0.5
    n.anchorRelations = 0b11;
    e.anchorRelations = 0b01; // R = 0.5
    n.progression = e.progression = 1;
    n.archetype = 1;
    e.archetype = 2;
    const double c = 1.0 / 3.0;
    const double base = 0.4 * 0.5 + 0.2 + 0.3 * c;

    const struct {
        uint64_t hashN, hashE;
        int32_t keptN, keptE;
        double expected;
    } cases[] = {
        {0, 0, 0, 0, base},
        {5, 0, 0, 0, 0.85 * base},
        {5, 6, 1, 1, 0.85 * base},
        {5, 5, 0, 0, 0.75 * base + 0.25 * 0.5},
        {5, 5, 1, 2, 0.75 * base + 0.25 * 0.5},
        {5, 5, 1, 1, 0.3 * c + 0.45 * 0.5 + 0.25 * 0.5},
        {5, 5, 9, 9, (0.55 * 0.5 + 0.25 * 0.5) / 0.8}, // Melody kept: no contour, progression or archetype
    };
    for (const auto& k : cases) {
        n.anchorHash = k.hashN;
        e.anchorHash = k.hashE;
        n.keptMask = k.keptN;
        e.keptMask = k.keptE;
        EXPECT_DOUBLE_EQ(fingerprintSimilarity(n, e), k.expected) << k.hashN << " " << k.keptN << " " << k.keptE;
    }

    // Two loops fitted around the same anchors with Melody kept ignore the contour entirely.
    NoveltyFingerprint other = n;
    other.contour = 0;
    other.contourLength = 20;
    other.progression = 77;
    EXPECT_DOUBLE_EQ(fingerprintSimilarity(other, e), fingerprintSimilarity(n, e));
}

// A snapshot of locked Melody notes at the given beats.
AnchorSnapshot melodyAnchors(const std::vector<double>& beats, double loopBeats)
{
    std::vector<NoteEvent> notes;
    for (double b : beats)
        notes.push_back(locked(note(b, 0.5, 72)));
    const Clip melody = clipOf(notes, loopBeats);
    const LayerClipRefs refs{nullptr, nullptr, nullptr, &melody};
    return buildAnchorSnapshot(refs, AnchorSnapshotOptions{4.0, loopBeats});
}

TEST(Novelty, AnchorRelationsMarkLayersStartingWithinASixteenth)
{
    const AnchorSnapshot snapshot = melodyAnchors({1.0}, 16.0); // tick 960
    ASSERT_EQ(snapshot.notes.size(), 1u);
    const LoopLayers candidate = layersOf({note(1.25, 0.5, 40)},  // tick 1200: 240 away, related
                                          {note(1.3, 0.5, 60)},   // tick 1248: 288 away, not
                                          {note(0.75, 0.25, 70)}, // tick 720: 240 before, related
                                          {note(1.0, 0.5, 72)});  // the anchor's own layer never counts
    const NoveltyFingerprint plain = fingerprintLoop(candidate, gen::LoopPlan{});
    const NoveltyFingerprint f = fingerprintAgainstSnapshot(candidate, gen::LoopPlan{}, snapshot);
    EXPECT_EQ(f.anchorHash, snapshot.hash);
    EXPECT_NE(f.anchorHash, 0u);
    EXPECT_EQ(f.anchorRelations, 0b0101u);
    EXPECT_EQ(f.keptMask, 0);
    EXPECT_EQ(f.onsets, plain.onsets);
    EXPECT_EQ(f.contour, plain.contour);

    // Without anchors the snapshot adds nothing.
    EXPECT_EQ(fingerprintAgainstSnapshot(candidate, gen::LoopPlan{}, AnchorSnapshot{}), plain);
}

TEST(Novelty, SeventeenthAnchorReusesTheFirstAnchorsBits)
{
    std::vector<double> beats;
    for (int b = 0; b < 17; ++b)
        beats.push_back(b);
    const AnchorSnapshot snapshot = melodyAnchors(beats, 20.0);
    ASSERT_EQ(snapshot.notes.size(), 17u);
    // A bass note near anchor 16 (beat 16) only.
    const LoopLayers candidate = layersOf({note(16.0, 0.5, 40)}, {}, {}, {}, 20.0);
    EXPECT_EQ(fingerprintAgainstSnapshot(candidate, gen::LoopPlan{}, snapshot).anchorRelations, 0b1u);
}

TEST(Novelty, KeptLayersCountAsEmpty)
{
    const AnchorSnapshot snapshot = melodyAnchors({1.0}, 16.0);
    const LoopLayers candidate = layersOf({note(1.0, 0.5, 40)}, {note(1.0, 0.5, 60)}, {note(1.0, 0.5, 70)},
                                          melodyOf({72, 74, 76}));
    const gen::LoopPlan plan;

    const NoveltyFingerprint keepMelody = fingerprintWithAnchors(candidate, plan, snapshot, {false, false, false, true});
    EXPECT_EQ(keepMelody.keptMask, 8);
    EXPECT_EQ(keepMelody.onsets[kMelody], 0u);
    EXPECT_EQ(keepMelody.contourLength, 0);
    EXPECT_NE(keepMelody.onsets[kBass], 0u);
    EXPECT_EQ(keepMelody.anchorRelations, 0b0111u);
    EXPECT_EQ(keepMelody.anchorHash, snapshot.hash);

    const NoveltyFingerprint keepBassArp = fingerprintWithAnchors(candidate, plan, snapshot, {true, false, true, false});
    EXPECT_EQ(keepBassArp.keptMask, 0b0101);
    EXPECT_EQ(keepBassArp.onsets[kBass] | keepBassArp.onsets[kArp], 0u);
    EXPECT_EQ(keepBassArp.anchorRelations, 0b0010u);
    EXPECT_EQ(keepBassArp.contourLength, 2);

    // Nothing kept: as against the snapshot alone.
    EXPECT_EQ(fingerprintWithAnchors(candidate, plan, snapshot, {}),
              fingerprintAgainstSnapshot(candidate, plan, snapshot));
}

// Fingerprints told apart by their progression only: any two differ with
// similarity 0.4 + 0.1 + 0.3 = 0.8.
NoveltyFingerprint numbered(int32_t n)
{
    NoveltyFingerprint f;
    f.progression = n;
    return f;
}

TEST(Novelty, SimilarityLooksAtTheNewest64AndRepeatsAtAll)
{
    const NoveltyMemory empty;
    EXPECT_DOUBLE_EQ(maxSimilarity(empty, numbered(1)), 0.0);
    EXPECT_FALSE(isExactRepeat(empty, numbered(1)));

    NoveltyMemory memory;
    for (int32_t n = 0; n < 300; ++n)
        memory.push(numbered(n));
    ASSERT_EQ(memory.size(), NoveltyMemory::kCapacity); // loops 44..299; the newest 64 are 236..299

    const struct {
        int32_t loop;
        double similarity;
        bool repeat;
    } cases[] = {
        {299, 1.0, true}, {236, 1.0, true}, {235, 0.8, true}, {100, 0.8, true},
        {44, 0.8, true},  {43, 0.8, false}, {-1, 0.8, false},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(maxSimilarity(memory, numbered(c.loop)), c.similarity) << c.loop;
        EXPECT_EQ(isExactRepeat(memory, numbered(c.loop)), c.repeat) << c.loop;
    }

    // A field past the similarity's reach still tells a repeat apart.
    NoveltyFingerprint almost = numbered(299);
    almost.contour = 1; // contour bits past its length of 0
    EXPECT_DOUBLE_EQ(maxSimilarity(memory, almost), 1.0);
    EXPECT_FALSE(isExactRepeat(memory, almost));
}

} // namespace
} // namespace qv::engine
