#include "generators/MelodySearch.h"

#include "generators/Critic.h"
#include "generators/MelodyGenerator.h"
#include "plugin/LayerId.h"
#include "plugin/Rng.h"
#include "tests/support/ClipHash.h"
#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/ChordTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace qv::gen {
namespace {

using qv::test::clipOf;
using qv::test::note;
using qv::test::progressionChord;

// C major, I vi IV V one bar each, 4/4.
SongSettings fourChordSong()
{
    SongSettings s;
    s.progression = {progressionChord(0, theory::kChordMajor, 0), progressionChord(9, theory::kChordMinor, 1),
                     progressionChord(5, theory::kChordMajor, 2), progressionChord(7, theory::kChordMajor, 3)};
    return s;
}

MelodyResult takeOf(std::vector<NoteEvent> notes, double length, double restShare = 0.5, double restTarget = 0.5)
{
    MelodyResult r;
    r.clip = clipOf(std::move(notes), length);
    r.restShare = restShare;
    r.restTarget = restTarget;
    r.rangeLow = 60;
    r.rangeHigh = 84;
    return r;
}

// Notes at these starts, a sixteenth long, on one pitch.
std::vector<NoteEvent> onsets(std::initializer_list<double> starts, int pitch = 72)
{
    std::vector<NoteEvent> out;
    for (double t : starts)
        out.push_back(note(t, 0.25, pitch));
    return out;
}

LayerClips layers(Clip bass, Clip chords, Clip arp)
{
    return {std::move(bass), std::move(chords), std::move(arp), Clip{}};
}

const qv::test::TestLoop& dense()
{
    static const qv::test::TestLoop loop = qv::test::denseLoop8Bars();
    return loop;
}

MelodyGenParams eightBars()
{
    MelodyGenParams p;
    p.bars = 8;
    return p;
}

void expectSameResult(const MelodyResult& a, const MelodyResult& b)
{
    EXPECT_EQ(a.clip.data(), b.clip.data());
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.formText, b.formText);
    EXPECT_EQ(a.tensionNotes, b.tensionNotes);
    EXPECT_EQ(a.restShare, b.restShare);
    EXPECT_EQ(a.restTarget, b.restTarget);
}

TEST(MelodySearch, OptionsFollowTheSmartSwitch)
{
    MelodyPostParams post;
    const MelodySearchOptions on = makeMelodySearchOptions(post);
    EXPECT_EQ(on.candidates, 16);
    EXPECT_EQ(on.keepBest, 3);
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.weights, (MelodyScoreWeights{3.0, 1.5, 1.0, 1.5, 1.5, 1.0, 1.0}));
    post.smart = false;
    EXPECT_FALSE(makeMelodySearchOptions(post).enabled);
}

TEST(MelodySearch, SearchOffIsOneGeneratorRunWithTheBassAsReference)
{
    const SongSettings& s = dense().settings;
    MelodySearchOptions off;
    off.enabled = false;

    // No reference of its own: the Bass clip is attached.
    MelodyGenParams withBass = eightBars();
    withBass.referenceClip = dense().clips[kBass];
    expectSameResult(generateMelodyLayer(s, eightBars(), dense().clips, off), generateMelody(s, withBass));
    // An empty reference counts as none.
    MelodyGenParams emptyRef = eightBars();
    emptyRef.referenceClip = Clip{};
    expectSameResult(generateMelodyLayer(s, emptyRef, dense().clips, off), generateMelody(s, withBass));
    // A reference with notes is kept.
    MelodyGenParams own = eightBars();
    own.referenceClip = clipOf({note(0, 2, 41), note(2, 2, 43)}, 4.0);
    expectSameResult(generateMelodyLayer(s, own, dense().clips, off), generateMelody(s, own));
    // No bass notes: nothing is attached.
    LayerClips noBass = dense().clips;
    noBass[kBass] = Clip{};
    expectSameResult(generateMelodyLayer(s, eightBars(), noBass, off), generateMelody(s, eightBars()));
}

TEST(MelodySearch, TakeCountersComeFromTheSeedHash)
{
    for (auto [seed, counter, take] : {std::tuple{1ull, 0u, 1}, {7ull, 3u, 5}, {0xFFFFFFFFFFull, 0xFFFFFFFFu, 23}}) {
        const uint64_t h = hash3(seed, 0x4D534D52, uint64_t(counter) * 256 + uint64_t(take));
        EXPECT_EQ(detail::melodyTakeCounter(seed, counter, take), uint32_t(h ^ (h >> 32)) | 1u);
    }
}

TEST(MelodySearch, TakesAreGeneratorRunsWithDerivedCounters)
{
    SongSettings s = dense().settings;
    s.variation[kMelody] = 5;
    MelodyGenParams p = eightBars();
    p.referenceClip = dense().clips[kBass];
    MelodySearchOptions o;
    o.candidates = 5; // below the least: 12 takes
    const std::vector<MelodyCandidate> takes = detail::melodyCandidates(s, p, dense().clips, o);
    ASSERT_EQ(takes.size(), 12u);

    const SongSettings S = sanitizeSongSettings(s);
    const MelodyConstraints budget = engine::energyProfile(0.2 + 0.6 * (1.0 - S.simplicity), 1.0);
    for (size_t i = 0; i < takes.size(); ++i) {
        SongSettings copy = s;
        if (i > 0)
            copy.variation[kMelody] = detail::melodyTakeCounter(s.seed, 5, int32_t(i));
        const MelodyResult expected = generateMelody(copy, p);
        EXPECT_EQ(takes[i].index, int32_t(i));
        expectSameResult(takes[i].result, expected);
        const MelodyScore score = scoreMelodyCandidate(expected, S, dense().clips, budget, o.weights);
        EXPECT_EQ(takes[i].breakdown, score) << i;
        EXPECT_EQ(takes[i].score, score.total) << i;
        EXPECT_GT(takes[i].score, 0.0);
    }

    o.candidates = 40; // above the most: 24 takes
    EXPECT_EQ(detail::melodyCandidates(s, p, dense().clips, o).size(), 24u);
    o.candidates = 17;
    EXPECT_EQ(detail::melodyCandidates(s, p, dense().clips, o).size(), 17u);
}

TEST(MelodySearch, SetBudgetIsTheDensityReference)
{
    MelodyGenParams p = eightBars();
    MelodyConstraints budget;
    budget.maxNotesPerBar = 1;
    p.budget = budget;
    const std::vector<MelodyCandidate> takes =
        detail::melodyCandidates(dense().settings, p, dense().clips, MelodySearchOptions{});
    const MelodyScore expected =
        scoreMelodyCandidate(takes[3].result, dense().settings, dense().clips, budget, kMelodyScoreWeights);
    EXPECT_EQ(takes[3].breakdown.density, expected.density);
}

TEST(MelodySearch, PickTable)
{
    using Scores = std::vector<double>;
    struct Case {
        Scores scores;
        int32_t keepBest;
        int32_t index;
        bool drew;
    };
    const std::vector<Case> cases{
        {{0.2, 0.9, 0.5}, 1, 1, false},
        {{0.2, 0.9, 0.5}, 0, 1, false},  // at least one
        {{0.2, 0.9, 0.5}, -4, 1, false},
        {{0.0, 0.0, 0.0}, 3, 0, false},  // best score 0: order alone decides
        {{0.5, 0.8, 0.8, 0.8}, 1, 1, false}, // equal scores: the lower number first
        {{0.0, 0.6, 0.0, 0.0}, 3, 1, true},  // the only positive weight
        {{0.7}, 3, 0, false},                // one take: no draw
    };
    for (const Case& c : cases) {
        const detail::MelodyPick pick = detail::pickMelodyCandidate(c.scores, c.keepBest, 11, 2);
        EXPECT_EQ(pick.index, c.index) << c.scores.size() << " " << c.keepBest;
        EXPECT_EQ(pick.drew, c.drew) << c.scores.size() << " " << c.keepBest;
    }
}

TEST(MelodySearch, DrawWeighsTheBestByTheFourthPower)
{
    // Sorted: take 0 (0.9), take 3 (0.85), take 1 (0.8); take 2 is not among the best three.
    const std::vector<double> scores{0.9, 0.8, 0.3, 0.85, 0.1};
    const std::array<int32_t, 3> order{0, 3, 1};
    std::array<double, 3> w{};
    for (size_t i = 0; i < 3; ++i)
        w[i] = std::pow(scores[size_t(order[i])], 4.0);
    const double sum = w[0] + w[1] + w[2];

    std::map<int32_t, int> counts;
    constexpr int kSeeds = 4000;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        const detail::MelodyPick pick = detail::pickMelodyCandidate(scores, 3, seed, 9);
        ASSERT_TRUE(pick.drew);
        // The stream: 'MSKP' over the seed and hash3(seed, 3, counter).
        const double u = Rng(hash3(seed, 0x4D534B50, hash3(seed, 3, 9))).uniform();
        const double r = u * sum;
        const int32_t expected = r < w[0] ? order[0] : r < w[0] + w[1] ? order[1] : order[2];
        ASSERT_EQ(pick.index, expected) << seed;
        ++counts[pick.index];
    }
    EXPECT_EQ(counts.count(2), 0u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(counts[order[i]] / double(kSeeds), w[i] / sum, 0.03);
    // Equal scores: the draw walks them in take order, so it is reproducible.
    const std::vector<double> equal{0.6, 0.6, 0.6};
    EXPECT_EQ(detail::pickMelodyCandidate(equal, 3, 5, 1).index, detail::pickMelodyCandidate(equal, 3, 5, 1).index);
}

TEST(MelodySearch, SearchReturnsThePickedTake)
{
    SongSettings s = dense().settings;
    MelodyGenParams p = eightBars();
    p.referenceClip = dense().clips[kBass];
    for (int32_t keepBest : {1, 3}) {
        MelodySearchOptions o;
        o.keepBest = keepBest;
        const std::vector<MelodyCandidate> takes = detail::melodyCandidates(s, p, dense().clips, o);
        std::vector<double> scores;
        for (const MelodyCandidate& c : takes)
            scores.push_back(c.score);
        const detail::MelodyPick pick = detail::pickMelodyCandidate(scores, keepBest, s.seed, s.variation[kMelody]);
        expectSameResult(generateMelodyLayer(s, eightBars(), dense().clips, o), takes[size_t(pick.index)].result);
        if (keepBest == 1) {
            EXPECT_EQ(scores[size_t(pick.index)], *std::max_element(scores.begin(), scores.end()));
        }
    }
}

TEST(MelodySearch, SeedAndCounterChangeEveryTake)
{
    const SongSettings base = dense().settings;
    MelodyGenParams p = eightBars();
    p.referenceClip = dense().clips[kBass];
    const MelodySearchOptions o;
    const std::vector<MelodyCandidate> a = detail::melodyCandidates(base, p, dense().clips, o);
    SongSettings reseeded = base;
    reseeded.seed = 2;
    SongSettings counted = base;
    counted.variation[kMelody] = 1;
    for (const SongSettings& other : {reseeded, counted}) {
        const std::vector<MelodyCandidate> b = detail::melodyCandidates(other, p, dense().clips, o);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NE(a[i].result.clip.data(), b[i].result.clip.data()) << i;
        EXPECT_NE(generateMelodyLayer(base, p, dense().clips, o).clip.data(),
                  generateMelodyLayer(other, p, dense().clips, o).clip.data());
    }
    // Other layers' counters leave the takes alone.
    SongSettings arpCounted = base;
    arpCounted.variation[kArp] = 4;
    const std::vector<MelodyCandidate> c = detail::melodyCandidates(arpCounted, p, dense().clips, o);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].result.clip.data(), c[i].result.clip.data()) << i;
}

TEST(MelodySearch, MedianPitch)
{
    EXPECT_EQ(medianPitch(Clip{}), -1.0);
    EXPECT_EQ(medianPitch(clipOf({note(0, 1, 60), note(1, 1, 64), note(2, 1, 62)})), 62.0);
    EXPECT_EQ(medianPitch(clipOf({note(0, 1, 72), note(1, 1, 60), note(2, 1, 61), note(3, 1, 70)})), 65.5);
    EXPECT_EQ(medianPitch(clipOf({note(0, 1, 60), note(1, 1, 60), note(2, 1, 60), note(3, 1, 72)})), 60.0);
    EXPECT_EQ(medianPitch(clipOf({note(0, 1, 0), note(1, 1, 127)})), 63.5);
}

TEST(MelodySearch, ClipOnsetStepsFoldIntoTheClip)
{
    const Clip c = clipOf({note(0, 0.2, 60), note(0, 0.2, 64), note(1.25, 0.2, 60), note(4.25, 0.2, 60),
                           note(3.9, 0.2, 60)},
                          4.0);
    EXPECT_EQ(clipOnsetSteps(c, 8.0), (std::vector<int64_t>{0, 1, 5, 16}));
}

TEST(MelodySearch, Repetition)
{
    // 8 bars: bars 0 and 2 share their steps, bar 5 has the same count but
    // other steps, bar 7 is empty; a note just before bar 3 counts in bar 3.
    const MelodyResult r = takeOf(onsets({0, 1, 2,             // bar 0: 0 4 8
                                          4, 5,                // bar 1: 0 4
                                          8, 9, 10,            // bar 2: 0 4 8
                                          11.9999999, 13.5,    // bar 3: 0 6
                                          16, 18, 19,          // bar 4
                                          20, 21, 22.25,       // bar 5: 0 4 9
                                          24.5}),              // bar 6
                                  32.0);
    EXPECT_DOUBLE_EQ(barRhythmRepeatShare(r, 4.0), 2.0 / 3.5);
    // Every bar alike: clamped to 1.
    EXPECT_EQ(barRhythmRepeatShare(takeOf(onsets({0, 1, 4, 5, 8, 9, 12, 13}), 16.0), 4.0), 1.0);
    // Three of four bars alike among four: 3 / max(2, 2).
    EXPECT_EQ(barRhythmRepeatShare(takeOf(onsets({0, 4, 8.5, 12}), 16.0), 4.0), 1.0);
    // Two bars with notes, different: 0 / 2.
    EXPECT_EQ(barRhythmRepeatShare(takeOf(onsets({0, 4.5}), 16.0), 4.0), 0.0);
    // Notes in one bar only.
    EXPECT_EQ(barRhythmRepeatShare(takeOf(onsets({0, 1, 2}), 16.0), 4.0), 0.5);
    // One bar, no notes, no bar length.
    EXPECT_EQ(barRhythmRepeatShare(takeOf(onsets({0, 1, 2.5}), 4.0), 4.0), 1.0);
    EXPECT_EQ(barRhythmRepeatShare(takeOf({}, 16.0), 4.0), 1.0);
    EXPECT_EQ(barRhythmRepeatShare(takeOf(onsets({0, 4}), 16.0), 0.0), 1.0);
    // 6/8 bars of 3 beats; a note past the last bar counts in the last bar.
    EXPECT_EQ(barRhythmRepeatShare(takeOf(onsets({0, 1.5, 3, 4.5}), 6.0), 3.0), 1.0);
    EXPECT_EQ(barRhythmRepeatShare(takeOf(onsets({0, 1.5, 3, 4.5, 6}), 6.0), 3.0), 0.0);
}

TEST(MelodySearch, Independence)
{
    const MelodyResult m = takeOf(onsets({0, 0.5, 1, 1.5}), 4.0);
    const Clip arp = clipOf(onsets({0, 1, 2, 3}, 60), 4.0);
    const Clip bass = clipOf(onsets({0.5}, 36), 4.0);
    // Arp: 2 of 4 shared, t = 0.5; bass: 1 of 4, t = 0.25.
    const double v = 1.0 - 0.15 / 0.65;
    EXPECT_DOUBLE_EQ(rhythmIndependence(m, layers(bass, Clip{}, arp)), (v + 0.05 + 0.7) / 1.7);
    EXPECT_DOUBLE_EQ(rhythmIndependence(m, layers(Clip{}, Clip{}, arp)), v + 0.05);
    EXPECT_EQ(rhythmIndependence(m, layers(bass, Clip{}, Clip{})), 1.0);
    EXPECT_EQ(rhythmIndependence(m, layers(Clip{}, clipOf(onsets({0}, 48)), Clip{})), 1.0);
    EXPECT_EQ(rhythmIndependence(takeOf({}, 4.0), layers(bass, Clip{}, arp)), 1.0);
    // Melody starts fold into a shorter layer: 4 and 6 land on its 0 and 2.
    const MelodyResult longer = takeOf(onsets({4, 5.5, 6, 7.5}), 8.0);
    const Clip all = clipOf(onsets({0, 2, 4}, 36), 4.0); // 4 folds to step 0
    EXPECT_DOUBLE_EQ(rhythmIndependence(longer, layers(all, Clip{}, Clip{})), v);
    // Every onset shared with the arp: v = 0, the arp term keeps nothing.
    EXPECT_EQ(rhythmIndependence(takeOf(onsets({0, 1}), 4.0), layers(Clip{}, Clip{}, arp)), 0.0);
}

TEST(MelodySearch, Register)
{
    double sum = 0.0;
    double w = 0.0;
    addRegisterGap(72.0, clipOf(onsets({0, 1, 2}, 70)), 1.0, sum, w);  // 2 above: 1
    addRegisterGap(72.0, clipOf(onsets({0, 1}, 74)), 0.6, sum, w);     // 2 below: 0.5
    addRegisterGap(72.0, Clip{}, 5.0, sum, w);                         // no notes: nothing
    EXPECT_DOUBLE_EQ(sum, 1.3);
    EXPECT_DOUBLE_EQ(w, 1.6);
    addRegisterGap(60.0, clipOf(onsets({0}, 67)), 1.0, sum, w); // 7 below: 0
    EXPECT_DOUBLE_EQ(sum, 1.3);
    EXPECT_DOUBLE_EQ(w, 2.6);

    const SongSettings s = fourChordSong();
    const MelodyResult m = takeOf({note(0, 1, 71), note(1, 1, 72), note(2, 1, 74)}, 4.0);
    const Clip arp = clipOf(onsets({0, 1}, 71), 4.0);      // median 71: d = 1, 0.875
    const Clip chords = clipOf(onsets({0, 0, 0}, 60), 4.0); // far below: 1
    const auto registerOf = [&](const LayerClips& c) {
        return scoreMelodyCandidate(m, s, c, MelodyConstraints{}, kMelodyScoreWeights).registerGap;
    };
    EXPECT_DOUBLE_EQ(registerOf(layers(Clip{}, chords, arp)), (0.875 + 0.6) / 1.6);
    EXPECT_EQ(registerOf(layers(clipOf(onsets({0}, 80)), Clip{}, Clip{})), 1.0); // the bass does not count
}

TEST(MelodySearch, RangeAndLeapsAndEnding)
{
    const SongSettings s = fourChordSong();
    const auto score = [&](std::vector<NoteEvent> notes, double length) {
        return scoreMelodyCandidate(takeOf(std::move(notes), length), s, LayerClips{}, MelodyConstraints{},
                                    kMelodyScoreWeights);
    };

    // One note: no range or leaps to judge; chord tone, whole beat, one-note bonus, last bar.
    const MelodyScore one = score({note(0, 1, 72)}, 4.0);
    EXPECT_EQ(one.rangeAndLeaps, 1.0);
    EXPECT_DOUBLE_EQ(one.ending, 0.4 + 0.25 + 0.1 + 0.15);
    EXPECT_EQ(one.repetition, 1.0); // one bar

    // 60 64 74 72 71: one leap over 9 semitones in 4 moves, range 14.
    EXPECT_DOUBLE_EQ(score({note(0, 0.5, 60), note(0.5, 0.5, 64), note(1, 0.5, 74), note(1.5, 0.5, 72),
                            note(2, 0.5, 71)},
                           4.0)
                         .rangeAndLeaps,
                     0.35 * 0.25 + 0.65);
    // Range 16 (0.8), every move a leap (0).
    EXPECT_DOUBLE_EQ(score({note(0, 0.5, 60), note(1, 0.5, 72), note(2, 0.5, 62), note(3, 0.5, 76)}, 4.0)
                         .rangeAndLeaps,
                     0.65 * 0.8);

    struct EndCase {
        double start, length;
        int pitch, previous;
        double clipLength, expected;
    };
    const std::vector<EndCase> ends{
        {3.0, 1.0, 64, 62, 4.0, 0.4 + 0.25 + 0.2 + 0.15},  // chord tone by step, whole beat: capped at 1
        {3.0, 0.5, 65, 65, 4.0, 0.12 + 0.08 + 0.15},       // off the chord, repeated, half beat
        {2.0, 0.25, 67, 60, 8.0, 0.4},                      // a fifth away, not in the last bar
        {6.0, 0.5, 72, 69, 8.0, 0.4 + 0.12 + 0.08 + 0.15},  // A minor bar: C a third above A
        {6.0, 0.499, 71, 67, 8.0, 0.08 + 0.15},             // B is no tone of A minor
        {4.0, 1.0, 76, 72, 8.0, 0.4 + 0.25 + 0.08 + 0.15},  // starts exactly on the last bar
    };
    for (const EndCase& e : ends)
        EXPECT_DOUBLE_EQ(
            score({note(e.start - 1.0, 0.5, e.previous), note(e.start, e.length, e.pitch)}, e.clipLength).ending,
            std::min(e.expected, 1.0))
            << e.start << " " << e.pitch;
    // Last in clip order is the higher note of a final dyad.
    EXPECT_DOUBLE_EQ(score({note(2, 1, 60), note(3, 1, 65), note(3, 1, 64)}, 4.0).ending, 0.25 + 0.2 + 0.15);
}

TEST(MelodySearch, Density)
{
    const SongSettings s = fourChordSong();
    MelodyConstraints budget;
    const auto density = [&](const MelodyResult& r, int32_t perBar) {
        budget.maxNotesPerBar = perBar;
        return scoreMelodyCandidate(r, s, LayerClips{}, budget, kMelodyScoreWeights).density;
    };
    // 8 notes over 2 bars against 2 a bar: C = 0; rests 0.5 against 0.4: 0.8.
    const MelodyResult busy = takeOf(onsets({0, 1, 2, 3, 4, 5, 6, 7}), 8.0, 0.5, 0.4);
    EXPECT_DOUBLE_EQ(density(busy, 2), 0.4);
    EXPECT_DOUBLE_EQ(density(busy, 3), 0.5 * (2.0 / 3.0) + 0.4); // 4 against 3: 1 - 1/3
    EXPECT_DOUBLE_EQ(density(busy, 4), 0.5 + 0.4);
    // One note in 2 bars against 4 a bar: sparse, C = 2 x 0.5 / 4 + 0.5; a
    // negative rest target counts as 0.
    EXPECT_DOUBLE_EQ(density(takeOf(onsets({0}), 8.0, 0.5, -1.0), 4), 0.375);
    // A budget of 0 notes counts as 1; a clip shorter than a bar counts as one bar.
    EXPECT_DOUBLE_EQ(density(takeOf(onsets({0, 1}), 2.0, 0.5, 0.5), 0), 0.5 * 0.0 + 0.5);
}

TEST(MelodySearch, CriticAndTotal)
{
    const SongSettings s = fourChordSong();
    // A tritone over the bass on beat 1 (and an F# outside the scale).
    const Clip bass = clipOf({note(0, 4, 36)}, 4.0);
    MelodyResult r = takeOf({note(0, 1, 66), note(1, 1, 64), note(2, 1, 62), note(3, 1, 60)}, 4.0, 0.0, 0.0);
    const LayerClips clips = layers(bass, Clip{}, Clip{});
    const MelodyScore plain = scoreMelodyCandidate(r, s, clips, MelodyConstraints{}, kMelodyScoreWeights);

    engine::CriticOptions o;
    o.restShareMin = r.restTarget;
    o.rangeLow = r.rangeLow;
    o.rangeHigh = r.rangeHigh;
    LayerClips loop = clips;
    loop[kMelody] = r.clip;
    const engine::CriticReport report = engine::critiqueLoop(loop, s, o);
    EXPECT_FALSE(report.checks[engine::kRuleClash].ok);
    EXPECT_EQ(plain.failedChecks, report.failed);
    EXPECT_DOUBLE_EQ(plain.critic, std::clamp(report.score - 0.15 * report.failed, 0.0, 1.0));

    // The tension notes are exempt from the clash rule.
    r.tensionNotes = {0};
    const MelodyScore exempt = scoreMelodyCandidate(r, s, clips, MelodyConstraints{}, kMelodyScoreWeights);
    EXPECT_EQ(exempt.failedChecks, plain.failedChecks - 1);
    EXPECT_GT(exempt.critic, plain.critic);
    // The take's range goes to the critic.
    r.rangeLow = 62;
    EXPECT_EQ(scoreMelodyCandidate(r, s, clips, MelodyConstraints{}, kMelodyScoreWeights).failedChecks,
              exempt.failedChecks + 1);

    // The total is the weighted mean.
    const std::array<double, 7> parts{exempt.critic,       exempt.repetition,  exempt.rangeAndLeaps, exempt.ending,
                                      exempt.independence, exempt.registerGap, exempt.density};
    MelodyScoreWeights weights{2.0, 0.0, 1.0, 0.5, 0.0, 3.0, 1.0};
    r.rangeLow = 60;
    double expected = 0.0;
    for (size_t i = 0; i < 7; ++i)
        expected += weights[i] * parts[i];
    EXPECT_DOUBLE_EQ(scoreMelodyCandidate(r, s, clips, MelodyConstraints{}, weights).total, expected / 7.5);
    EXPECT_EQ(scoreMelodyCandidate(r, s, clips, MelodyConstraints{}, MelodyScoreWeights{}).total, 0.0);
    weights[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(scoreMelodyCandidate(r, s, clips, MelodyConstraints{}, weights).total, 0.0);
}

TEST(MelodySearch, TakeWithoutNotesScoresZero)
{
    const MelodyScore z =
        scoreMelodyCandidate(takeOf({}, 16.0), fourChordSong(), dense().clips, MelodyConstraints{}, kMelodyScoreWeights);
    EXPECT_EQ(z.total, 0.0);
    EXPECT_EQ(z.density, 0.0);
    for (double part : {z.repetition, z.rangeAndLeaps, z.ending, z.independence, z.registerGap})
        EXPECT_EQ(part, 1.0);

    // Every take without notes (a progression without chords): take 0 is returned.
    SongSettings s = dense().settings;
    s.progression.clear();
    const MelodyResult r = generateMelodyLayer(s, eightBars(), dense().clips, MelodySearchOptions{});
    EXPECT_EQ(r.clip.noteCount(), 0u);
    expectSameResult(r, generateMelody(s, [] {
                         MelodyGenParams p = eightBars();
                         p.referenceClip = dense().clips[kBass];
                         return p;
                     }()));
}

TEST(MelodySearch, Golden)
{
    SongSettings s = dense().settings;
    s.seed = 20240611;
    s.variation[kMelody] = 2;
    s.energy = 0.7;
    s.section = 7; // Chorus
    const MelodyGenParams p = eightBars();
    const MelodySearchOptions o = makeMelodySearchOptions(MelodyPostParams{});

    MelodyGenParams withBass = p;
    withBass.referenceClip = dense().clips[kBass];
    const std::vector<MelodyCandidate> takes = detail::melodyCandidates(s, withBass, dense().clips, o);
    ASSERT_EQ(takes.size(), 16u);
    std::vector<double> scores;
    for (const MelodyCandidate& c : takes)
        scores.push_back(c.score);
    // The best three are takes 11, 7 and 12; the draw picks the third.
    EXPECT_NEAR(scores[11], 0.88789249742056597, 1e-12);
    EXPECT_NEAR(scores[7], 0.8701234075360913, 1e-12);
    EXPECT_NEAR(scores[12], 0.86293982977806494, 1e-12);
    EXPECT_NEAR(scores[0], 0.83879134346046114, 1e-12);
    EXPECT_NEAR(scores[3], 0.80045918367346947, 1e-12);
    const detail::MelodyPick pick = detail::pickMelodyCandidate(scores, o.keepBest, s.seed, s.variation[kMelody]);
    EXPECT_TRUE(pick.drew);
    ASSERT_EQ(pick.index, 12);
    const MelodyScore& b = takes[12].breakdown;
    EXPECT_EQ(b.critic, 1.0);
    EXPECT_EQ(b.failedChecks, 0);
    EXPECT_EQ(b.repetition, 1.0);
    EXPECT_EQ(b.rangeAndLeaps, 1.0);
    EXPECT_NEAR(b.ending, 0.87, 1e-12);
    EXPECT_NEAR(b.independence, 0.18099547511312217, 1e-12); // the arp plays every sixteenth
    EXPECT_EQ(b.registerGap, 1.0);
    EXPECT_EQ(b.density, 0.984375);

    const MelodyResult r = generateMelodyLayer(s, p, dense().clips, o);
    expectSameResult(r, takes[12].result);
    EXPECT_EQ(r.style, uint8_t(MelodyStyle::FutureBassLead));
    EXPECT_EQ(r.restShare, 0.390625);
    EXPECT_EQ(r.restTarget, 0.375);
    EXPECT_EQ(r.tensionNotes.size(), 1u);
    ASSERT_EQ(r.clip.noteCount(), 28u);
    EXPECT_EQ(qv::test::clipHash(r.clip), 0xa4a071dda56e5e73ULL);
    // start, length, pitch, velocity
    const std::vector<std::tuple<size_t, double, double, int32_t, int32_t>> spelled{
        {0, 0.0, 0.75, 88, 109}, {1, 1.0, 0.5, 89, 99},   {2, 1.75, 0.75, 88, 97},
        {3, 4.0, 0.75, 88, 110}, {8, 9.5, 0.75, 83, 100}, {27, 30.25, 0.75, 83, 94},
    };
    for (const auto& [i, start, length, pitch, velocity] : spelled) {
        const NoteEvent& n = r.clip->notes[i];
        EXPECT_EQ(n.start, start) << i;
        EXPECT_EQ(n.length, length) << i;
        EXPECT_EQ(n.pitch, pitch) << i;
        EXPECT_EQ(n.velocity, velocity) << i;
    }
}

} // namespace
} // namespace qv::gen
