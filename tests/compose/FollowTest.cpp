/*
 * Exercises followEdit, which refits the other layers of a loop around a hand-edited layer.
 * Followers come in the fixed order Chords, Bass, Arp, leaving out the edited layer and any
 * excluded one. Locked, kept or silent loops give the caller's clips back untouched. The refit
 * runs in passes of the requested candidate count, up to four, and ends once a pass fits at 70 or
 * better. When the anchors clash with the chords, later passes can use a progression changed by
 * searchFollowProgression or retouchChordsForAnchors, both also tested directly.
 */
#include "compose/Follow.h"

#include "compose/AnchorSnapshot.h"
#include "compose/CandidateSearch.h"
#include "generators/LoopPlan.h"
#include "generators/ProgressionTemplates.h"
#include "plugin/MusicalTime.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace qv::engine {
namespace {

// A composed loop of the song: every layer has notes.
LoopLayers composedLoop(const SongSettings& s)
{
    // Two candidates and no memory: a quick searchCandidates run that leaves every layer with
    // notes to refit.
    ComposeRequest r;
    r.seed = 77;
    r.candidates = 2;
    return searchCandidates(s, r, nullptr).layers;
}

// A melody edited by hand: these pitches, one per bar on its downbeat and
// one on beat three.
Clip editedMelody(const std::vector<int32_t>& pitches)
{
    // Notes start every two beats, so eight pitches give two per bar over the 16-beat loop. The
    // edited flag, not a lock, marks them hand-made.
    std::vector<NoteEvent> notes;
    for (size_t i = 0; i < pitches.size(); ++i) {
        NoteEvent n = test::note(double(i) * 2.0, 1.0, pitches[i]);
        n.edited = true;
        notes.push_back(n);
    }
    return test::clipOf(std::move(notes), 16.0);
}

AnchorSnapshot snapshotOf(const LoopLayers& layers)
{
    AnchorSnapshotOptions options;
    // Bars of four beats, matching the four-bar, 16-beat clips.
    options.barBeats = 4.0;
    return buildAnchorSnapshot(layers.clips, options);
}

FollowRequest melodyEdit(uint32_t seed, int32_t candidates = 3)
{
    FollowRequest r;
    r.sourceLayer = static_cast<uint8_t>(kMelody);
    r.candidates = candidates;
    r.seed = seed;
    // planSeed 1234 is the seed these tests pass to planFromSettings when they measure the plan's
    // harmony with followHarmony.
    r.planSeed = 1234;
    return r;
}

// A one-bar plan on one chord, in C major.
gen::LoopPlan oneChordPlan(int32_t root, uint8_t type)
{
    gen::LoopPlan plan;
    plan.bars = 1;
    plan.chords = {test::progressionChord(root, type, 0.0)};
    return plan;
}

// Anchors of these pitches, all at the start of the loop.
AnchorSnapshot anchorsAtStart(const std::vector<int32_t>& pitches, double loopBeats = 4.0)
{
    std::vector<NoteEvent> notes;
    for (const int32_t p : pitches) {
        NoteEvent n = test::note(0.0, 1.0, p);
        // The notes are locked, so buildAnchorSnapshot takes them as anchors. All of them sit at
        // beat 0, under the plan's first chord.
        n.locked = true;
        notes.push_back(n);
    }
    LayerClips clips = makeEmptyLayerClips();
    clips[kMelody] = test::clipOf(std::move(notes), loopBeats);
    AnchorSnapshotOptions options;
    options.barBeats = 4.0;
    return buildAnchorSnapshot(clips, options);
}

// --- Follower layers ----------------------------------------------------

TEST(Follow, FollowerLayersInFixedOrder)
{
    // Followers are listed only while a follow is pending. Chords comes before Bass even though
    // Bass holds the lower index in the refit arrays.
    FollowTarget target;
    target.pending = true;
    target.editedLayer = static_cast<uint8_t>(kBass);
    std::array<bool, kNumLayers> excluded{};
    excluded[kMelody] = true;
    const FollowerLayers a = target.followerLayers(excluded);
    ASSERT_EQ(a.count, 2);
    EXPECT_EQ(a.layers[0], LayerId::Chords);
    EXPECT_EQ(a.layers[1], LayerId::Arp);

    target.editedLayer = static_cast<uint8_t>(kMelody);
    const FollowerLayers b = target.followerLayers({});
    ASSERT_EQ(b.count, 3);
    EXPECT_EQ(b.layers[0], LayerId::Chords);
    EXPECT_EQ(b.layers[1], LayerId::Bass);
    EXPECT_EQ(b.layers[2], LayerId::Arp);

    target.pending = false;
    EXPECT_EQ(target.followerLayers({}).count, 0);
}

// --- Nothing to follow --------------------------------------------------

TEST(Follow, NothingToFollowGivesTheLayersBack)
{
    const SongSettings s = test::fourBarSong();
    LoopLayers layers = composedLoop(s);
    layers.clips[kMelody] = editedMelody({72, 76, 79, 77, 72, 74, 76, 72});
    LoopLayers lockedOthers = layers;
    for (const size_t l : {kBass, kChords, kArp}) {
        ClipData d = *lockedOthers.clips[l];
        d.locked = true;
        lockedOthers.clips[l] = makeClip(std::move(d));
    }
    FollowRequest keepAll = melodyEdit(5);
    // Keeps every layer other than the edited melody.
    keepAll.keep = {true, true, true, false};
    // Every clip is empty, so there are no anchors and nothing to fit around.
    LoopLayers silent;
    for (Clip& c : silent.clips)
        c = test::clipOf({}, 16.0);

    struct Case {
        const char* what;
        LoopLayers layers;
        FollowRequest request;
    };
    const std::vector<Case> cases{
        {"every other layer locked", lockedOthers, melodyEdit(5)},
        {"every other layer kept", layers, keepAll},
        {"no notes anywhere", silent, melodyEdit(5)},
    };
    for (const Case& c : cases) {
        // In each case followEdit must return without building any candidate, handing back the
        // caller's clip data for every layer.
        const FollowResult result = followEdit(s, c.layers, snapshotOf(c.layers), c.request);
        EXPECT_EQ(result.refit, (std::array<bool, kNumLayers>{})) << c.what;
        EXPECT_EQ(result.candidateCount, 0) << c.what;
        EXPECT_FALSE(result.progressionChanged) << c.what;
        for (size_t l = 0; l < kNumLayers; ++l)
            EXPECT_TRUE(result.layers.clips[l].sharesDataWith(c.layers.clips[l])) << c.what << " layer " << l;
    }
}

// --- Followers and passes -----------------------------------------------

TEST(Follow, FollowersAreRefittedAroundTheEdit)
{
    const SongSettings s = test::fourBarSong();
    LoopLayers layers = composedLoop(s);
    layers.clips[kMelody] = editedMelody({72, 76, 79, 77, 72, 74, 76, 72}); // chord tones and scale steps
    FollowRequest request = melodyEdit(11);
    // With Arp off, only Bass and Chords are refitted, and the Arp comes back as the caller's
    // clip.
    request.off[kArp] = true;
    const FollowResult result = followEdit(s, layers, snapshotOf(layers), request);

    EXPECT_EQ(result.refit, (std::array<bool, kNumLayers>{true, true, false, false}));
    EXPECT_TRUE(result.layers.clips[kMelody].sharesDataWith(layers.clips[kMelody]));
    EXPECT_TRUE(result.layers.clips[kArp].sharesDataWith(layers.clips[kArp])); // the caller's, not the emptied one
    EXPECT_FALSE(result.layers.clips[kBass].sharesDataWith(layers.clips[kBass]));
    EXPECT_GT(result.layers.clips[kBass].noteCount(), 0u);
    EXPECT_GT(result.layers.clips[kChords].noteCount(), 0u);
    // Passes hold three candidates each, so whatever number of passes runs, the count is a
    // multiple of 3.
    EXPECT_EQ(result.candidateCount % 3, 0);
    EXPECT_LT(result.chosenIndex, result.candidateCount);
    EXPECT_TRUE(result.novel);
    EXPECT_EQ(result.similarity, 0.0);

    // A second run with equal inputs must give identical notes and the same pick.
    const FollowResult again = followEdit(s, layers, snapshotOf(layers), request);
    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_EQ(test::clipHash(again.layers.clips[l]), test::clipHash(result.layers.clips[l]));
    EXPECT_EQ(again.chosenIndex, result.chosenIndex);
}

TEST(Follow, AGoodFitInThePassEndsTheRun)
{
    // The edited notes all sit in the song's chords: the first pass fits well.
    const SongSettings s = test::fourBarSong();
    LoopLayers layers = composedLoop(s);
    layers.clips[kMelody] = editedMelody({72, 76, 69, 72, 77, 81, 79, 74});
    const AnchorSnapshot snapshot = snapshotOf(layers);
    // A followHarmony of 100 on the starting plan means every anchor sits in its chord.
    EXPECT_DOUBLE_EQ(followHarmony(planFromSettings(s, 1234), snapshot), 100.0);
    const FollowResult result = followEdit(s, layers, snapshot, melodyEdit(3, 4));
    EXPECT_GE(result.grooveFit.fit, 70.0);
    // A single pass of four: the first pass fit well enough, so no second pass runs and the
    // progression does not change.
    EXPECT_EQ(result.candidateCount, 4);
    EXPECT_FALSE(result.progressionChanged);
    EXPECT_EQ(result.progression, s.progression);
    // No template index is reported when the progression is unchanged.
    EXPECT_EQ(result.progressionIndex, -1);
}

TEST(Follow, NotesOutsideTheKeyRunEveryPassWithoutAChange)
{
    // No diatonic chord holds C# or F#: the harmony stays 0 whatever the
    // progression, so neither the search nor the retouch finds a change.
    const SongSettings s = test::fourBarSong();
    LoopLayers layers = composedLoop(s);
    layers.clips[kMelody] = editedMelody({73, 78, 73, 78, 73, 78, 73, 78});
    // Two candidates a pass; a fit that stays below 70 makes all four passes run.
    const FollowResult result = followEdit(s, layers, snapshotOf(layers), melodyEdit(3, 2));
    EXPECT_LT(result.grooveFit.fit, 70.0);
    EXPECT_EQ(result.candidateCount, 8); // 4 x M
    EXPECT_FALSE(result.progressionChanged);
    EXPECT_EQ(result.progression, s.progression);
}

// Anchors that fit none of the song's chords: F over C and Am, C-sharp over
// F, C over G. The first pass cannot fit well; other chords hold F and C.
LoopLayers clashingEdit(const SongSettings& s)
{
    LoopLayers layers = composedLoop(s);
    layers.clips[kMelody] = editedMelody({77, 65, 77, 65, 73, 73, 72, 72});
    return layers;
}

TEST(Follow, AChangedProgressionServesTheLaterPasses)
{
    const SongSettings s = test::fourBarSong();
    const LoopLayers layers = clashingEdit(s);
    const AnchorSnapshot snapshot = snapshotOf(layers);
    const gen::LoopPlan plan = planFromSettings(s, 1234);
    // The harmony on the song's own plan, which every changed progression must beat.
    const double before = followHarmony(plan, snapshot);
    ASSERT_LT(before, 100.0);

    ASSERT_EQ(before, 0.0);

    const int32_t m = 2;
    int32_t changes = 0;
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        const FollowResult result = followEdit(s, layers, snapshot, melodyEdit(seed, m));
        // The first pass fits badly against a harmony of 0, so more than one pass must run.
        EXPECT_GT(result.candidateCount, m) << seed; // the first pass fits badly
        changes += result.progressionChanged ? 1 : 0;
        // With m candidates a pass, indices 0 to m-1 come from the first pass on the song's
        // progression. A change is reported exactly when the chosen candidate comes from a later
        // pass.
        EXPECT_EQ(result.progressionChanged, result.chosenIndex >= m) << seed;
        if (!result.progressionChanged) {
            EXPECT_EQ(result.progression, s.progression);
            EXPECT_EQ(result.progressionIndex, -1);
            continue;
        }
        gen::LoopPlan changed = plan;
        changed.chords = result.progression;
        EXPECT_GT(followHarmony(changed, snapshot), before);
        // A template index means the progression is that template tiled over four bars. A negative
        // index with a change means the chords came from no template, so only the harmony gain is
        // checked.
        if (result.progressionIndex >= 0) {
            const auto& t = gen::progressionTemplates[static_cast<size_t>(result.progressionIndex)];
            EXPECT_EQ(result.progression, gen::tileProgression(buildChordTimeline(t), 4));
        }
    }
    // At least one of the four seeds must change the progression, so the changed branch is
    // exercised.
    EXPECT_GT(changes, 0);
}

TEST(Follow, LockedChordsKeepTheProgression)
{
    const SongSettings s = test::fourBarSong();
    LoopLayers layers = clashingEdit(s);
    ClipData chords = *layers.clips[kChords];
    // Locking the chord clip keeps the song's progression, even though the clashing anchors would
    // otherwise allow a change.
    chords.locked = true;
    layers.clips[kChords] = makeClip(std::move(chords));
    const FollowResult result = followEdit(s, layers, snapshotOf(layers), melodyEdit(2, 2));
    EXPECT_FALSE(result.refit[kChords]);
    EXPECT_TRUE(result.layers.clips[kChords].sharesDataWith(layers.clips[kChords]));
    EXPECT_FALSE(result.progressionChanged);
    EXPECT_EQ(result.progression, s.progression);
}

TEST(Follow, Golden)
{
    const SongSettings s = test::fourBarSong();
    const LoopLayers layers = clashingEdit(s);
    FollowRequest request = melodyEdit(42, 3);
    // The golden values below are recorded for this salt and seed.
    request.salt = 5;
    const FollowResult result = followEdit(s, layers, snapshotOf(layers), request);
    std::array<uint64_t, kNumLayers> hashes{};
    for (size_t l = 0; l < kNumLayers; ++l)
        hashes[l] = test::clipHash(result.layers.clips[l]);
    EXPECT_EQ(hashes, (std::array<uint64_t, kNumLayers>{1562350787174567629ULL, 17552928892120117710ULL,
                                                        12955796248779440453ULL, 13883083947756063129ULL}));
    EXPECT_EQ(result.chosenIndex, 4); // from the second pass, on the changed progression
    // Two passes of three: the pick at index 4 lies in the second pass, which covers indices 3 to
    // 5.
    EXPECT_EQ(result.candidateCount, 6);
    EXPECT_TRUE(result.progressionChanged);
    EXPECT_EQ(result.progressionIndex, 17);
    EXPECT_NEAR(result.score.total, 65.920380007610646, 1e-9);
    EXPECT_NEAR(result.grooveFit.fit, 88.235294117647058, 1e-9);
    ASSERT_EQ(result.layers.clips[kBass].noteCount(), 19u);
    const NoteEvent& first = result.layers.clips[kBass]->notes[0];
    EXPECT_EQ(first.pitch, 26); // D under the new Dm7
    EXPECT_EQ(first.velocity, 98);
    EXPECT_EQ(test::pitchesOf(result.layers.clips[kBass])[6], 31); // G under G7
    ASSERT_EQ(result.progression.size(), 4u);
    // Root 2 at bar 0 and root 9 at bar 3, both minor sevenths: the new progression replaces both
    // ends of the song's.
    EXPECT_EQ(result.progression[0], test::progressionChord(2, theory::kChordMinor7, 0.0));
    EXPECT_EQ(result.progression[3], test::progressionChord(9, theory::kChordMinor7, 3.0));
}

// --- Progression search -------------------------------------------------

TEST(Follow, ProgressionSearchSkipsItsOwnAndNonTilingTemplates)
{
    const SongSettings s = test::fourBarSong();
    const LoopLayers layers = clashingEdit(s);
    const AnchorSnapshot snapshot = snapshotOf(layers);
    gen::LoopPlan plan = planFromSettings(s, 1234);
    // The harmony that every returned template must strictly beat.
    const double h = followHarmony(plan, snapshot);

    std::vector<int32_t> found;
    for (uint64_t seed = 0; seed < 24; ++seed) {
        std::vector<ProgressionChord> chords;
        // Returns a template index and fills chords with its tiling over the plan. The same seed
        // must give the same index and chords.
        const int32_t k = searchFollowProgression(plan, snapshot, h, seed, chords);
        ASSERT_GE(k, 0);
        const int32_t bars = gen::templateBars(gen::progressionTemplates[static_cast<size_t>(k)]);
        EXPECT_EQ(4 % bars, 0) << k; // never a three-bar template in a four-bar loop
        gen::LoopPlan trial = plan;
        trial.chords = chords;
        EXPECT_GT(followHarmony(trial, snapshot), h + 1e-9);
        std::vector<ProgressionChord> again;
        EXPECT_EQ(searchFollowProgression(plan, snapshot, h, seed, again), k);
        EXPECT_EQ(again, chords);
        found.push_back(k);
    }
    // Every pick has the same (best) harmony.
    for (const int32_t k : found) {
        gen::LoopPlan a = plan;
        a.chords = gen::tileProgression(buildChordTimeline(gen::progressionTemplates[size_t(k)]), 4);
        gen::LoopPlan b = plan;
        b.chords = gen::tileProgression(buildChordTimeline(gen::progressionTemplates[size_t(found[0])]), 4);
        EXPECT_NEAR(followHarmony(a, snapshot), followHarmony(b, snapshot), 1e-9);
    }
    // The plan's own template is never the answer.
    plan.progressionIndex = found[0];
    // Once a found template is marked as the plan's own, no seed may return it.
    for (uint64_t seed = 0; seed < 24; ++seed) {
        std::vector<ProgressionChord> chords;
        EXPECT_NE(searchFollowProgression(plan, snapshot, h, seed, chords), found[0]);
    }
    // Nothing better than the best: no answer, chords untouched.
    std::vector<ProgressionChord> none{test::progressionChord(0, 0, 0.0)};
    // A current harmony of 100 leaves nothing to improve: the result is -1, and the chords vector
    // keeps its one entry.
    EXPECT_EQ(searchFollowProgression(plan, snapshot, 100.0, 1, none), -1);
    EXPECT_EQ(none.size(), 1u);
}

// --- Chord retouch --------------------------------------------------------

TEST(Follow, PaletteIsTriadsThenSevenths)
{
    // Fourteen entries: seven three-note chords followed by seven four-note chords, told apart
    // here by their pitch-class count.
    const std::vector<theory::DiatonicChord> palette = followChordPalette(oneChordPlan(0, theory::kChordMajor));
    ASSERT_EQ(palette.size(), 14u);
    for (size_t i = 0; i < palette.size(); ++i)
        EXPECT_EQ(theory::chordPitchClasses(palette[i].chord.root, palette[i].chord.type).size(), i < 7 ? 3u : 4u);
}

TEST(Follow, RetouchPrefersMoreCommonTonesOnEqualHarmony)
{
    // F over C does not fit (a semitone above E). Of the chords that hold it,
    // Dm shares no tone with C, F one, Fmaj7 two: Fmaj7.
    const gen::LoopPlan plan = oneChordPlan(0, theory::kChordMajor);
    const AnchorSnapshot anchors = anchorsAtStart({65});
    const double h = followHarmony(plan, anchors);
    ASSERT_EQ(h, 0.0);
    std::vector<ProgressionChord> chords;
    ASSERT_TRUE(retouchChordsForAnchors(plan, anchors, h, chords));
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0].root, 5);
    EXPECT_EQ(chords[0].type, theory::kChordMajor7);
    // Only root and type change; the start bar stays 0 and the bass stays -1.
    EXPECT_EQ(chords[0].startBar, 0.0);
    EXPECT_EQ(chords[0].bass, -1);
}

TEST(Follow, RetouchNeverEndsBelowTheBestChord)
{
    // The palette's harmonies run up and down; the retouch must end on the
    // best one a single chord reaches. Lowering the bar after every palette
    // chord would end on 50 in the first and fourth cases, on 0 in the second.
    struct Case {
        int32_t root;
        uint8_t type;
        std::vector<int32_t> pitches;
    };
    const std::vector<Case> cases{
        {0, theory::kChordMajor, {65, 72}},
        {7, theory::kChordMajor, {60, 61}},
        {7, theory::kChordMajor, {72, 65, 64}},
        {9, theory::kChordMinor, {60, 65}},
        {9, theory::kChordMinor, {65, 77, 71, 72}},
        {4, theory::kChordMinor, {60, 65, 62}},
    };
    for (const Case& c : cases) {
        const gen::LoopPlan plan = oneChordPlan(c.root, c.type);
        const AnchorSnapshot anchors = anchorsAtStart(c.pitches);
        const double h = followHarmony(plan, anchors);
        // bestSingle is the highest harmony any single palette chord reaches in place of the
        // plan's chord, starting from the plan's own harmony.
        double bestSingle = h;
        for (const theory::DiatonicChord& p : followChordPalette(plan)) {
            gen::LoopPlan trial = plan;
            trial.chords[0].root = p.chord.root;
            trial.chords[0].type = p.chord.type;
            bestSingle = std::max(bestSingle, followHarmony(trial, anchors));
        }
        std::vector<ProgressionChord> chords;
        const bool changed = retouchChordsForAnchors(plan, anchors, h, chords);
        // A change is expected only when some palette chord beats the current harmony by more than
        // 1e-9, and then the retouch must land on that best harmony.
        EXPECT_EQ(changed, bestSingle > h + 1e-9) << c.root;
        if (changed) {
            gen::LoopPlan after = plan;
            after.chords = chords;
            EXPECT_NEAR(followHarmony(after, anchors), bestSingle, 1e-9) << c.root;
        }
    }
}

TEST(Follow, RetouchWithNothingToWorkOn)
{
    std::vector<ProgressionChord> chords;
    gen::LoopPlan empty = oneChordPlan(0, theory::kChordMajor);
    // A plan with no chords leaves nothing to retouch.
    empty.chords.clear();
    EXPECT_FALSE(retouchChordsForAnchors(empty, anchorsAtStart({65}), 0.0, chords));
    // An empty snapshot has no anchors to fit.
    EXPECT_FALSE(retouchChordsForAnchors(oneChordPlan(0, theory::kChordMajor), AnchorSnapshot{}, 0.0, chords));
    // Already at 100: nothing to gain.
    EXPECT_FALSE(retouchChordsForAnchors(oneChordPlan(0, theory::kChordMajor), anchorsAtStart({64}), 100.0, chords));
    // Every refusal leaves the output vector as it was.
    EXPECT_TRUE(chords.empty());
}

} // namespace
} // namespace qv::engine
