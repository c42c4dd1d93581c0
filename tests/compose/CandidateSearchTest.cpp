/*
 * Tests the candidate search. pickBestCandidate is checked against hand-built judged candidates,
 * and searchCandidates is run end to end on fixture songs. Results are compared field by field,
 * with clips compared by content hash. The optional NoveltyMemory passed to each search gains one
 * fingerprint per run, and later runs are judged against it. The cases cover candidate-count
 * clamping, determinism and salting, repeat avoidance, off layers, style parameters, bank pool
 * indices and a pinned golden run.
 */
#include "compose/CandidateSearch.h"

#include "compose/Novelty.h"
#include "compose/StyleParams.h"
#include "plugin/NoveltyMemory.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "tests/theory/pool/PoolFixtures.h"
#include "theory/pool/RhythmBank.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qv::engine {
namespace {

// Only the seed and candidate count are set; every other request field keeps its default, so each
// test starts from the same baseline.
ComposeRequest searchRequest(uint32_t seed, int32_t candidates = 6)
{
    ComposeRequest r;
    r.seed = seed;
    r.candidates = candidates;
    return r;
}

// Clips are compared by hashing their notes, so clips from two separate runs count as equal when
// their contents match. Totals and similarities are compared exactly, because equal inputs must
// give bit-identical numbers.
void expectSameResult(const ComposeResult& a, const ComposeResult& b)
{
    EXPECT_EQ(a.chosenIndex, b.chosenIndex);
    EXPECT_EQ(a.candidateCount, b.candidateCount);
    EXPECT_EQ(a.plan, b.plan);
    EXPECT_EQ(a.fingerprint, b.fingerprint);
    EXPECT_EQ(a.score.total, b.score.total);
    EXPECT_EQ(a.report.failed, b.report.failed);
    EXPECT_EQ(a.similarity, b.similarity);
    EXPECT_EQ(a.novel, b.novel);
    EXPECT_EQ(a.poolIndex, b.poolIndex);
    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_EQ(test::clipHash(a.layers.clips[l]), test::clipHash(b.layers.clips[l])) << l;
}

// --- Pick ---------------------------------------------------------------

Candidate judgedCandidate(int32_t failed, double total, double similarity, bool exactRepeat = false)
{
    // Only the four fields that the pick cases vary are set: failed checks, total score,
    // similarity and the exact-repeat flag.
    Candidate c;
    c.report.failed = failed;
    c.score.total = total;
    c.similarity = similarity;
    c.exactRepeat = exactRepeat;
    return c;
}

TEST(CandidateSearch, PickRulesInOrder)
{
    // A NaN total is used to show that a score that is not a number never displaces the current
    // best, whichever position it holds.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Candidate> candidates;
        int32_t best;
    };
    // The rules, traced with threshold 0.8: exact repeats lose first, then similarity at or above
    // 0.8 loses to similarity below it, then fewer failed checks win, then a higher total wins.
    // Last, above the threshold the lower similarity wins, while below it the earlier index stays.
    // For example, {0, 99, 0.8} against {4, 20, 0.79} picks index 1, because 0.8 is not below the
    // threshold. An empty list gives 0.
    const std::vector<Case> cases{
        {"empty", {}, 0},
        {"one", {judgedCandidate(3, 10, 0.99, true)}, 0},
        {"a repeat loses to anything else",
         {judgedCandidate(0, 99, 1.0, true), judgedCandidate(5, 1, 0.95)}, 1},
        {"below the threshold beats above it",
         {judgedCandidate(0, 99, 0.8), judgedCandidate(4, 20, 0.79)}, 1},
        {"fewer failed checks", {judgedCandidate(2, 99, 0.1), judgedCandidate(1, 50, 0.7)}, 1},
        {"higher total", {judgedCandidate(1, 60, 0.1), judgedCandidate(1, 61, 0.7)}, 1},
        {"above the threshold, the lower similarity wins", {judgedCandidate(0, 70, 0.9), judgedCandidate(0, 70, 0.85)}, 1},
        {"below the threshold similarities tie", {judgedCandidate(0, 70, 0.3), judgedCandidate(0, 70, 0.5)}, 0},
        {"below the threshold the earlier stays", {judgedCandidate(0, 70, 0.5), judgedCandidate(0, 70, 0.3)}, 0},
        {"complete tie keeps the earlier", {judgedCandidate(1, 70, 0.9), judgedCandidate(1, 70, 0.9)}, 0},
        {"a score that is not a number keeps the earlier",
         {judgedCandidate(0, kNaN, 0.9), judgedCandidate(0, 80, 0.85)}, 0},
        {"... either way", {judgedCandidate(0, 80, 0.9), judgedCandidate(0, kNaN, 0.85)}, 0},
        {"all repeats: failures, then total",
         {judgedCandidate(2, 90, 1.0, true), judgedCandidate(1, 40, 1.0, true), judgedCandidate(1, 45, 1.0, true), judgedCandidate(1, 45, 1.0, true)},
         2},
        {"the best so far is compared, not the neighbour",
         {judgedCandidate(0, 50, 0.1), judgedCandidate(0, 40, 0.1), judgedCandidate(0, 45, 0.1)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickBestCandidate(c.candidates, 0.8), c.best) << c.what;
}

// --- Search -------------------------------------------------------------

TEST(CandidateSearch, CandidateCountIsClamped)
{
    const SongSettings s = test::fourBarSong();
    // Asked counts below 1 are raised to 1 and counts above 64 are lowered to 64; 3 is kept as
    // asked.
    for (const auto& [asked, built] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {-5, 1}, {3, 3}, {200, 64}}) {
        // A null memory runs the search with no novelty history at all.
        const ComposeResult result = searchCandidates(s, searchRequest(11, asked), nullptr);
        EXPECT_EQ(result.candidateCount, built) << asked;
        EXPECT_GE(result.chosenIndex, 0);
        EXPECT_LT(result.chosenIndex, built);
    }
}

TEST(CandidateSearch, EqualInputsGiveEqualResultsAndTheSaltMovesTheSeed)
{
    const SongSettings s = test::fourBarSong();
    // Two separate empty memories give both runs the same starting history, so their recorded
    // entries must also match.
    NoveltyMemory memoryA;
    NoveltyMemory memoryB;
    const ComposeResult a = searchCandidates(s, searchRequest(77), &memoryA);
    const ComposeResult b = searchCandidates(s, searchRequest(77), &memoryB);
    expectSameResult(a, b);
    EXPECT_EQ(memoryA.entries(), memoryB.entries());

    // A salt runs the search on the salted seed.
    ComposeRequest salted = searchRequest(77);
    salted.salt = 5;
    const ComposeResult c = searchCandidates(s, salted, nullptr);
    const ComposeResult d = searchCandidates(s, searchRequest(saltSeed(s, 77, 5)), nullptr);
    expectSameResult(c, d);
    EXPECT_NE(c.fingerprint, a.fingerprint);
}

TEST(CandidateSearch, WithoutMemoryEveryCandidateIsNovel)
{
    const ComposeResult result = searchCandidates(test::fourBarSong(), searchRequest(5), nullptr);
    EXPECT_TRUE(result.novel);
    EXPECT_EQ(result.similarity, 0.0);
    // With no pool set, no layer takes a bank entry, so every pool index is -1.
    EXPECT_EQ(result.poolIndex, (std::array<int32_t, kNumLayers>{-1, -1, -1, -1}));
    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_GT(result.layers.clips[l].noteCount(), 0u) << l;
}

TEST(CandidateSearch, RepeatedRunsAvoidTheirEarlierLoops)
{
    // Three candidates: each repeat of the same run finds its earlier pick as
    // an exact repeat and takes another candidate, until all are repeats.
    const SongSettings s = test::fourBarSong();
    const ComposeRequest r = searchRequest(1234, 3);
    // One memory is shared across all four runs. Each run appends its chosen fingerprint, giving
    // four entries in the end.
    NoveltyMemory memory;
    std::vector<ComposeResult> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(searchCandidates(s, r, &memory));
    EXPECT_EQ(memory.size(), 4);
    EXPECT_NE(runs[1].chosenIndex, runs[0].chosenIndex);
    EXPECT_NE(runs[1].fingerprint, runs[0].fingerprint);
    EXPECT_NE(runs[2].chosenIndex, runs[0].chosenIndex);
    EXPECT_NE(runs[2].chosenIndex, runs[1].chosenIndex);
    // A default fingerprint would mean the search stored nothing meaningful, so each of the first
    // three picks must differ from it.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(runs[size_t(i)].fingerprint == NoveltyFingerprint{}) << i;
    EXPECT_TRUE(runs[0].novel);
    EXPECT_DOUBLE_EQ(runs[0].similarity, 0.0);
    EXPECT_LT(runs[1].similarity, 1.0);

    // All three are repeats now: the pick falls back on the critic and the
    // score, the same choice as the first run's, and the loop is not novel.
    EXPECT_FALSE(runs[3].novel);
    EXPECT_DOUBLE_EQ(runs[3].similarity, 1.0);
    EXPECT_EQ(runs[3].chosenIndex, runs[0].chosenIndex);
    EXPECT_EQ(runs[3].fingerprint, runs[0].fingerprint);
    // A result is novel exactly when its similarity is below the request's noveltyThreshold; 1.0
    // never is.
    EXPECT_EQ(runs[3].novel, runs[3].similarity < r.noveltyThreshold);
}

TEST(CandidateSearch, OffLayersComeBackAsTheCallersClips)
{
    const SongSettings s = test::fourBarSong();
    ComposeRequest r = searchRequest(31);
    const Clip melody = test::clipOf({test::note(0, 1, 72), test::note(2, 1, 74)});
    const Clip bass = test::clipOf({test::note(0, 4, 36)});
    r.layers.clips[kMelody] = melody;
    r.layers.clips[kBass] = bass;
    r.off[kMelody] = true;
    r.off[1] = true; // Chords are never off

    const ComposeResult result = searchCandidates(s, r, nullptr);
    EXPECT_TRUE(result.layers.clips[kMelody].sharesDataWith(melody));
    EXPECT_FALSE(result.layers.clips[kBass].sharesDataWith(bass)); // not off, not kept: generated
    EXPECT_GT(result.layers.clips[1].noteCount(), 0u);

    // Off in the song settings counts the same; the off layer is left out of
    // the fingerprint's onsets as an empty clip.
    SongSettings offSong = s;
    offSong.off[kMelody] = true;
    ComposeRequest plain = searchRequest(31);
    plain.layers.clips[kMelody] = melody;
    plain.layers.clips[kBass] = bass;
    // The off flag here comes only from the song settings, yet the result must equal the
    // request-flagged run in every compared field.
    const ComposeResult viaSong = searchCandidates(offSong, plain, nullptr);
    expectSameResult(viaSong, result);
    EXPECT_EQ(result.fingerprint.onsets[kMelody], 0u);
    EXPECT_EQ(result.fingerprint.contourLength, 0);
}

TEST(CandidateSearch, StyleParametersSetThePlanSwing)
{
    SongSettings s = test::fourBarSong();
    s.swing = 70.0;
    ComposeRequest r = searchRequest(808);
    // With style parameters on, the search draws layer parameters and the plan's swing from the
    // style, so the song's swing of 70 does not carry through.
    r.styleParams = true;
    builder::LayerParams user;
    user.bass.approachProb = 0.1;
    r.layerParams = &user;
    const ComposeResult result = searchCandidates(s, r, nullptr);

    // These are the swing values the style draw produced in this test; the chosen plan's swing
    // must be one of them.
    constexpr std::array<double, 7> kSwingValues{50, 52, 54, 56, 58, 62, 66};
    EXPECT_NE(std::find(kSwingValues.begin(), kSwingValues.end(), result.plan.swing), kSwingValues.end());
    // The plan's swing is the one the style draw gives for this run.
    gen::LoopPlan plan = gen::generateLoopPlan(sanitizeSongSettings(s), 808, false);
    // Repeats the style draw on a fresh plan with the same seed, so the plan the search returns
    // can be checked exactly.
    layerParamsFromStyle(sanitizeSongSettings(s), plan, &user, 808);
    EXPECT_EQ(result.plan, plan);
    // The caller's layer parameters keep the value set before the draw.
    EXPECT_DOUBLE_EQ(user.bass.approachProb, 0.1);

    // Without style parameters the search uses the parameters as given.
    r.styleParams = false;
    const ComposeResult plainResult = searchCandidates(s, r, nullptr);
    // Without the style draw, the plan is exactly the one generateLoopPlan gives for the seed.
    EXPECT_EQ(plainResult.plan, gen::generateLoopPlan(sanitizeSongSettings(s), 808, false));
}

TEST(CandidateSearch, PoolIndexOfTheChosenBankIdea)
{
    const pool::PoolIndex index = pool::testing::makeSmallIndex();
    const SongSettings s = test::fourBarSong();
    for (const double share : {1.0, 0.5, 0.0}) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            ComposeRequest r = searchRequest(seed, 8);
            r.pool = &index;
            r.bankShare = share;
            const ComposeResult result = searchCandidates(s, r, nullptr);
            // A candidate takes a bank idea when its index mod 4 is below round(share × 4). With
            // share 0.5 the limit is 2, so indices 0, 1, 4 and 5 take one while 2, 3, 6 and 7 do
            // not. Share 0 never takes one, and share 1 always does.
            const bool takesIdea = result.chosenIndex % 4 < std::lround(share * 4.0);
            SCOPED_TRACE(share);
            if (takesIdea)
                EXPECT_EQ(result.poolIndex, (std::array<int32_t, kNumLayers>{0, 0, 0, 0}));
            else
                EXPECT_EQ(result.poolIndex, (std::array<int32_t, kNumLayers>{-1, -1, -1, -1}));
        }
    }
}

TEST(CandidateSearch, Golden)
{
    SongSettings s = test::fourBarSong();
    s.key = 9;
    s.energy = 0.65;
    s.emotion = 0.6;
    s.tempo = 124.0;
    ComposeRequest r = searchRequest(20240611, 24);
    r.styleParams = true;
    NoveltyMemory memory;
    // The first run seeds the memory, so the second run, on seed + 1, is measured against a real
    // earlier loop.
    searchCandidates(s, r, &memory); // an earlier loop for the similarity
    r.seed += 1;
    const ComposeResult result = searchCandidates(s, r, &memory);

    EXPECT_EQ(result.candidateCount, 24);
    EXPECT_EQ(result.chosenIndex, 7);
    EXPECT_EQ(result.plan.progressionIndex, 40);
    EXPECT_DOUBLE_EQ(result.plan.swing, 54.0);
    EXPECT_TRUE(result.novel);
    EXPECT_DOUBLE_EQ(result.similarity, 0.15952380952380954);
    EXPECT_EQ(result.report.failed, 0);
    EXPECT_DOUBLE_EQ(result.score.total, 88.451169488436619);
    const std::array<uint64_t, kNumLayers> hashes{2314596579485782333ULL, 1897405114780284873ULL,
                                                  9057696919868711370ULL, 11439517619192455266ULL};
    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_EQ(test::clipHash(result.layers.clips[l]), hashes[l]) << l;
    // The memory holds one entry per run, and the last entry is the fingerprint of the result just
    // chosen.
    EXPECT_EQ(memory.size(), 2);
    EXPECT_EQ(memory.entries()[1], result.fingerprint);
}

} // namespace
} // namespace qv::engine
