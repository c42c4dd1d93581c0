/*
 * Checks the records shared by compose runs and two helpers. Candidate, ComposeResult and
 * LayerRegenResult start from neutral defaults, and copying a candidate or result shares its clip
 * data. moveAssign takes the search fields of one result while the target keeps its own fit
 * fields. saltSeed mixes the song seed, request seed and salt, and settingsForPlan turns a song
 * and a plan into per-candidate settings with shifted variation counters.
 */
#include "compose/ComposeRun.h"

#include "plugin/LayerId.h"
#include "plugin/Rng.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv::engine {
namespace {

using test::clipOf;
using test::note;

TEST(ComposeRun, CandidateAndResultDefaults)
{
    const Candidate candidate;
    EXPECT_EQ(candidate.report.failed, 0);
    EXPECT_DOUBLE_EQ(candidate.report.score, 1.0);
    for (const CheckResult& check : candidate.report.checks) {
        EXPECT_FALSE(check.applicable);
        EXPECT_TRUE(check.ok);
    }
    EXPECT_DOUBLE_EQ(candidate.score.total, 0.0);
    EXPECT_EQ(candidate.fingerprint, NoveltyFingerprint{});
    EXPECT_EQ(candidate.fingerprint.progression, -1);
    EXPECT_DOUBLE_EQ(candidate.similarity, 0.0);
    EXPECT_FALSE(candidate.exactRepeat);
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        EXPECT_EQ(candidate.layers.clips[layer].noteCount(), 0u);
        EXPECT_FALSE(candidate.layers.mute[layer] || candidate.layers.solo[layer] || candidate.layers.off[layer]);
    }

    const ComposeResult result;
    EXPECT_TRUE(result.novel);
    EXPECT_EQ(result.poolIndex, (std::array<int32_t, kNumLayers>{-1, -1, -1, -1}));
    EXPECT_EQ(result.chosenIndex, 0);
    EXPECT_EQ(result.candidateCount, 0);
    EXPECT_EQ(result.fingerprint.progression, -1);
    EXPECT_DOUBLE_EQ(result.grooveFit.fit, 100.0);
    EXPECT_EQ(result.progressionPick, -1);
    EXPECT_EQ(result.progressionCandidates, 0);
    EXPECT_EQ(result.anchorNoteCount, 0);

    const LayerRegenResult regen;
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        EXPECT_FALSE(regen.regenerated[layer]);
        EXPECT_FALSE(regen.rhythm[layer].has_value());
    }
}

TEST(ComposeRun, CopiesShareTheClips)
{
    Candidate candidate;
    candidate.layers.clips[kMelody] = clipOf({note(0, 1, 60)});
    candidate.layers.mute[1] = true;

    std::vector<Candidate> candidates;
    candidates.push_back(candidate);
    EXPECT_TRUE(candidates[0].layers.clips[kMelody].sharesDataWith(candidate.layers.clips[kMelody]));

    ComposeResult result;
    // copyCandidateClips carries the mute flags as well as the clips, and the clips are shared,
    // not duplicated.
    copyCandidateClips(candidate, result);
    for (size_t layer = 0; layer < kNumLayers; ++layer)
        EXPECT_TRUE(result.layers.clips[layer].sharesDataWith(candidate.layers.clips[layer]));
    EXPECT_TRUE(result.layers.mute[1]);
}

TEST(ComposeRun, MoveAssignTakesTheSearchFieldsAndKeepsTheFitFields)
{
    ComposeResult search;
    search.layers.clips[kMelody] = clipOf({note(0, 1, 60)});
    const Clip melody = search.layers.clips[kMelody];
    search.plan.chords.resize(3);
    search.score.total = 71.5;
    search.report.failed = 2;
    search.fingerprint.progression = 17;
    search.chosenIndex = 5;
    search.candidateCount = 24;
    search.novel = false;
    search.similarity = 0.9;
    search.poolIndex = {3, -1, 8, 9};
    search.anchorNoteCount = 99; // not taken
    search.progressionPick = 99;

    // Fit fields set on the target before the move must survive it, while everything the search
    // fills in is replaced.
    ComposeResult target;
    target.grooveFit.fit = 55.0;
    target.anchorNoteCount = 4;
    target.progressionPick = 12;
    target.progressionCandidates = 7;
    target.moveAssign(std::move(search));

    EXPECT_TRUE(target.layers.clips[kMelody].sharesDataWith(melody));
    EXPECT_EQ(target.plan.chords.size(), 3u);
    EXPECT_DOUBLE_EQ(target.score.total, 71.5);
    EXPECT_EQ(target.report.failed, 2);
    EXPECT_EQ(target.fingerprint.progression, 17);
    EXPECT_EQ(target.chosenIndex, 5);
    EXPECT_EQ(target.candidateCount, 24);
    EXPECT_FALSE(target.novel);
    EXPECT_DOUBLE_EQ(target.similarity, 0.9);
    EXPECT_EQ(target.poolIndex, (std::array<int32_t, kNumLayers>{3, -1, 8, 9}));
    EXPECT_DOUBLE_EQ(target.grooveFit.fit, 55.0);
    EXPECT_EQ(target.anchorNoteCount, 4);
    EXPECT_EQ(target.progressionPick, 12);
    EXPECT_EQ(target.progressionCandidates, 7);
}

TEST(ComposeRun, SaltSeed)
{
    SongSettings s;
    s.seed = 0x0123456789ABCDEFULL;
    // A salt of 0 returns the request seed unchanged, with no hashing.
    EXPECT_EQ(saltSeed(s, 1234, 0), 1234u);
    // The song seed first, then the request seed, then the salt.
    EXPECT_EQ(saltSeed(s, 1234, 77), uint32_t(hash3(0x0123456789ABCDEFULL, 1234, 77)));
    EXPECT_NE(saltSeed(s, 1234, 77), uint32_t(hash3(1234, 0x0123456789ABCDEFULL, 77)));
    // A salt of -1 is widened to all 64 bits set before hashing.
    EXPECT_EQ(saltSeed(s, 1234, -1), uint32_t(hash3(0x0123456789ABCDEFULL, 1234, ~0ULL)));
    EXPECT_NE(saltSeed(s, 1234, 77), saltSeed(s, 1234, 78));
}

// Key, scale, progression and bar count are what settingsForPlan must copy; swing 80 lies above
// the range it allows.
gen::LoopPlan testPlan()
{
    gen::LoopPlan plan;
    plan.keyRoot = 7;
    plan.scale = 5;
    plan.progressionIndex = 12;
    plan.chords.resize(2);
    plan.chords[1].root = 5;
    plan.chords[1].startBar = 4.0;
    plan.bars = 8;
    plan.swing = 80.0;
    plan.energy.bars = 4;
    plan.energy.perBar = {0.2, 0.3, 0.5, 0.8, 1.0, 1.0}; // entries past the curve's bars are not read
    return plan;
}

TEST(ComposeRun, SettingsForPlanTakeThePlanAndRaiseTheCounters)
{
    SongSettings s;
    s.tempo = std::nan(""); // the settings are sanitised first
    s.swing = 60.0;
    s.energy = 0.9;
    s.variation = {10, 20, 30, 0xFFFFFFF0u};
    const gen::LoopPlan plan = testPlan();

    // Seed 1 and candidate index 2 drive the counter offsets; false means the plan's swing and
    // energy are used. Only the curve's four bars are averaged: (0.2 + 0.3 + 0.5 + 0.8) / 4 =
    // 0.45.
    const SongSettings w = settingsForPlan(s, plan, 1, 2, false);
    EXPECT_DOUBLE_EQ(w.tempo, 120.0);
    EXPECT_EQ(w.key, 7);
    EXPECT_EQ(w.scale, 5);
    EXPECT_EQ(w.progression, plan.chords);
    EXPECT_EQ(w.loopBars, 8);
    EXPECT_DOUBLE_EQ(w.swing, 75.0);  // the plan's 80 clamped
    EXPECT_DOUBLE_EQ(w.energy, 0.45); // mean of the four bars
    // d = 1 x 1009 + 2 x 31 = 1071, plus 7 per layer; the counters wrap.
    EXPECT_EQ(w.variation, (std::array<uint32_t, kNumLayers>{10 + 1071, 20 + 1078, 30 + 1085, 0xFFFFFFF0u + 1092}));

    // With the keep flag the song's swing and energy stay, but the key and the variation counters
    // still come from the plan and the indices.
    const SongSettings kept = settingsForPlan(s, plan, 1, 2, true);
    EXPECT_DOUBLE_EQ(kept.swing, 60.0);
    EXPECT_DOUBLE_EQ(kept.energy, 0.9);
    EXPECT_EQ(kept.variation, w.variation);
    EXPECT_EQ(kept.key, 7);

    // Every candidate index gives other counters; the seed wraps at 32 bits.
    EXPECT_NE(settingsForPlan(s, plan, 1, 3, false).variation, w.variation);
    // Seed 0xFFFFFFFF times 1009 wraps to minus 1009 modulo 2^32, so layer 0's counter becomes 10
    // - 1009 as an unsigned value.
    EXPECT_EQ(settingsForPlan(s, plan, 0xFFFFFFFFu, 0, false).variation[0], 10u - 1009u);
}

TEST(ComposeRun, SettingsForPlanEdgesOfSwingAndEnergy)
{
    SongSettings s;
    s.energy = 0.7;
    gen::LoopPlan plan = testPlan();
    // Swing 40 is raised to 50, and a zero-bar energy curve leaves the song's energy. Seed 0 and
    // index 0 add only the step of 7 per layer.
    plan.swing = 40.0;
    plan.energy.bars = 0;
    SongSettings w = settingsForPlan(s, plan, 0, 0, false);
    EXPECT_DOUBLE_EQ(w.swing, 50.0);
    EXPECT_DOUBLE_EQ(w.energy, 0.7); // no curve: the song's energy
    EXPECT_EQ(w.variation, (std::array<uint32_t, kNumLayers>{0, 7, 14, 21}));

    plan.energy.bars = 2;
    // Curve energy above 1 is clamped to 1.0. A NaN plan swing falls back to the song's swing,
    // whose default the test expects to be 50.
    plan.energy.perBar = {1.5, 1.5};
    plan.swing = std::nan("");
    w = settingsForPlan(s, plan, 0, 0, false);
    EXPECT_DOUBLE_EQ(w.energy, 1.0);
    EXPECT_DOUBLE_EQ(w.swing, 50.0); // not a number: the song's swing
}

} // namespace
} // namespace qv::engine
