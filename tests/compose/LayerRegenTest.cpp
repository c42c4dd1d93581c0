/*
 * Tests recomposeLayer, which recomposes one target layer of a four-layer loop, and optionally the
 * layers built after it, into a result holding new clips, per-layer regenerated flags, optional
 * rhythm entries, candidate count, anchor count and groove fit. denseLoop and regenRequest give
 * every test the same loop and a small request. A layer left alone is checked with sharesDataWith,
 * meaning the result holds the caller's own clip object. A regenerated layer is checked by note
 * count or by hash. regeneratedLayers and pickRegenCandidate are tested directly to pin down layer
 * selection and candidate choice.
 */
#include "compose/LayerRegen.h"

#include "plugin/SongSettings.h"
#include "tests/support/ClipHash.h"
#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "tests/theory/pool/PoolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qv::engine {
namespace {

using Flags = std::array<bool, kNumLayers>;

// The dense eight-bar loop of the shared fixture, as loop layers.
struct Loop {
    SongSettings settings;
    LoopLayers layers;
};

Loop denseLoop()
{
    test::TestLoop t = test::denseLoop8Bars();
    Loop loop;
    loop.settings = t.settings;
    // A fixed song seed makes every recomposition in these tests repeatable.
    loop.settings.seed = 77;
    loop.layers.clips = t.clips;
    loop.layers.mute[kArp] = true; // mix bytes travel untouched
    return loop;
}

// The layer is stored as a raw uint8_t index, so a test can overwrite it with an index outside the
// four layers. The default of 3 candidates is what RegeneratesOnlyItsLayers expects back as
// candidateCount.
LayerRegenRequest regenRequest(LayerId layer, uint32_t seed = 5, int32_t candidates = 3)
{
    LayerRegenRequest r;
    r.layer = static_cast<uint8_t>(layerIndex(layer));
    r.seed = seed;
    r.candidates = candidates;
    return r;
}

// One hash per layer clip lets a whole loop be compared in one EXPECT, as the determinism and
// golden tests do.
std::array<uint64_t, kNumLayers> hashes(const LoopLayers& layers)
{
    std::array<uint64_t, kNumLayers> out{};
    for (size_t l = 0; l < kNumLayers; ++l)
        out[l] = test::clipHash(layers.clips[l]);
    return out;
}

// Every clip of the result is the caller's own object.
void expectUnchanged(const LayerRegenResult& result, const LoopLayers& layers)
{
    for (size_t l = 0; l < kNumLayers; ++l) {
        EXPECT_TRUE(result.layers.clips[l].sharesDataWith(layers.clips[l])) << l;
        EXPECT_FALSE(result.regenerated[l]) << l;
        EXPECT_FALSE(result.rhythm[l].has_value()) << l;
    }
    EXPECT_EQ(result.layers.mute, layers.mute);
    // A count of 0 shows that no candidate was judged at all, which tells a no-op apart from a
    // real recomposition.
    EXPECT_EQ(result.candidateCount, 0);
}

// --- Nothing to do --------------------------------------------------------------

TEST(LayerRegen, KeptOffOrEmptyTargetLeavesTheLoop)
{
    const Loop loop = denseLoop();

    // A kept target blocks the request even though the layer index is valid.
    LayerRegenRequest kept = regenRequest(LayerId::Arp);
    kept.keep[kArp] = true;
    expectUnchanged(recomposeLayer(loop.settings, loop.layers, kept), loop.layers);

    LayerRegenRequest offByRequest = regenRequest(LayerId::Melody);
    offByRequest.off[kMelody] = true;
    expectUnchanged(recomposeLayer(loop.settings, loop.layers, offByRequest), loop.layers);

    // Off in the song settings blocks the target just as off in the request does.
    SongSettings offBySong = loop.settings;
    offBySong.off[kBass] = true;
    expectUnchanged(recomposeLayer(offBySong, loop.layers, regenRequest(LayerId::Bass)), loop.layers);

    // Layer index 7 names no layer, and the result is a no-op.
    LayerRegenRequest notALayer = regenRequest(LayerId::Bass);
    notALayer.layer = 7;
    expectUnchanged(recomposeLayer(loop.settings, loop.layers, notALayer), loop.layers);

    // With all four clips empty there is nothing to recompose, and groove fit and anchor count
    // stay at their defaults.
    LoopLayers empty;
    for (Clip& c : empty.clips)
        c = test::clipOf({}, 32.0);
    const LayerRegenResult none = recomposeLayer(loop.settings, empty, regenRequest(LayerId::Chords));
    expectUnchanged(none, empty);
    EXPECT_EQ(none.grooveFit, GrooveFitScore{});
    EXPECT_EQ(none.anchorNoteCount, 0);
}

// --- Which layers ---------------------------------------------------------------

TEST(LayerRegen, RegeneratedLayersFollowTheBuildOrder)
{
    const Loop loop = denseLoop();
    // These variants show that an empty layer built before the target is filled in, while an empty
    // layer built after it is not.
    LayerClips emptyBass = loop.layers.clips;
    emptyBass[kBass] = test::clipOf({}, 32.0);
    LayerClips emptyMelody = loop.layers.clips;
    emptyMelody[kMelody] = test::clipOf({}, 32.0);
    Flags keepArp{};
    keepArp[kArp] = true;
    Flags keepChords{};
    keepChords[kChords] = true;

    // Each case holds clips by reference, which is sound because the locals it names outlive the
    // case vector.
    struct Case {
        const char* what;
        LayerId target;
        Flags keep;
        bool following;
        const LayerClips& clips;
        Flags expected; // Bass, Chords, Arp, Melody
    };
    // The results imply the build order Chords, Bass, Arp, Melody, unlike the flag order. "chords
    // and the following" regenerates all four layers. "bass and the following" leaves Chords
    // alone. Melody over an empty bass also fills Bass, while Bass over an empty melody does not
    // fill Melody.
    const std::vector<Case> cases{
        {"chords alone", LayerId::Chords, {}, false, loop.layers.clips, {false, true, false, false}},
        {"chords and the following", LayerId::Chords, {}, true, loop.layers.clips, {true, true, true, true}},
        {"a kept layer stays", LayerId::Chords, keepArp, true, loop.layers.clips, {true, true, false, true}},
        {"bass and the following", LayerId::Bass, {}, true, loop.layers.clips, {true, false, true, true}},
        {"melody over an empty bass", LayerId::Melody, {}, false, emptyBass, {true, false, false, true}},
        {"bass over an empty melody", LayerId::Bass, {}, false, emptyMelody, {true, false, false, false}},
        {"kept target", LayerId::Chords, keepChords, true, loop.layers.clips, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regeneratedLayers(c.target, c.keep, c.following, c.clips), c.expected) << c.what;
}

TEST(LayerRegen, RegeneratesOnlyItsLayers)
{
    const Loop loop = denseLoop();
    LayerRegenRequest r = regenRequest(LayerId::Chords);
    // Chords with the following layers would cover all four, but keeping Arp takes it out while
    // Melody after it is still regenerated.
    r.regenerateFollowing = true;
    r.keep[kArp] = true;
    const LayerRegenResult result = recomposeLayer(loop.settings, loop.layers, r);
    EXPECT_EQ(result.regenerated, (Flags{true, true, false, true}));
    EXPECT_TRUE(result.layers.clips[kArp].sharesDataWith(loop.layers.clips[kArp]));
    for (size_t l : {kBass, kChords, kMelody}) {
        EXPECT_FALSE(result.layers.clips[l].sharesDataWith(loop.layers.clips[l])) << l;
        EXPECT_GT(result.layers.clips[l].noteCount(), 0u) << l;
    }
    EXPECT_EQ(result.layers.mute, loop.layers.mute);
    // This is the default of 3 from regenRequest, within the clamp range checked further down.
    EXPECT_EQ(result.candidateCount, 3);
    EXPECT_EQ(result.anchorNoteCount, 0);
    EXPECT_EQ(result.grooveFit, GrooveFitScore{}); // no anchors: fit 100

    // Target Melody while the Bass clip is empty fills the bass in.
    LoopLayers noBass = loop.layers;
    noBass.clips[kBass] = test::clipOf({}, 32.0);
    // Melody alone, with no regenerateFollowing, still regenerates Bass because that clip is
    // empty.
    const LayerRegenResult filled = recomposeLayer(loop.settings, noBass, regenRequest(LayerId::Melody));
    EXPECT_EQ(filled.regenerated, (Flags{true, false, false, true}));
    EXPECT_GT(filled.layers.clips[kBass].noteCount(), 0u);
}

TEST(LayerRegen, OffLayerComesBackAsTheCallersClip)
{
    const Loop loop = denseLoop();
    LayerRegenRequest r = regenRequest(LayerId::Chords);
    r.regenerateFollowing = true;
    // Off removes Melody from the following layers, so only Bass, Chords and Arp are regenerated.
    r.off[kMelody] = true;
    r.off[kChords] = true; // Chords is never off
    const LayerRegenResult result = recomposeLayer(loop.settings, loop.layers, r);
    EXPECT_EQ(result.regenerated, (Flags{true, true, true, false}));
    EXPECT_TRUE(result.layers.clips[kMelody].sharesDataWith(loop.layers.clips[kMelody]));
    EXPECT_FALSE(result.rhythm[kMelody].has_value());
}

// --- Request values -------------------------------------------------------------

TEST(LayerRegen, CandidateCountAndSpiceDefault)
{
    const Loop loop = denseLoop();
    // The candidate count is clamped: 0 becomes 1 and 100 becomes kMaxCandidates.
    LayerRegenRequest r = regenRequest(LayerId::Bass, 9, 0);
    EXPECT_EQ(recomposeLayer(loop.settings, loop.layers, r).candidateCount, 1);
    r.candidates = 100;
    EXPECT_EQ(recomposeLayer(loop.settings, loop.layers, r).candidateCount, kMaxCandidates);

    // A negative spice keeps the compose default 0.35; no spice differs.
    const LayerRegenRequest negative = regenRequest(LayerId::Melody, 9, 2);
    LayerRegenRequest dflt = negative;
    dflt.spice = 0.35;
    LayerRegenRequest none = negative;
    none.spice = 0.0;
    // Only the Melody hash is compared, so any spice effect must show in the target clip.
    const auto melodyOf = [&](const LayerRegenRequest& q) {
        return test::clipHash(recomposeLayer(loop.settings, loop.layers, q).layers.clips[kMelody]);
    };
    EXPECT_EQ(melodyOf(negative), melodyOf(dflt));
    EXPECT_NE(melodyOf(negative), melodyOf(none));
}

TEST(LayerRegen, RhythmOfRegeneratedLayers)
{
    const Loop loop = denseLoop();
    const pool::PoolIndex index = pool::testing::makeSmallIndex();
    LayerRegenRequest r = regenRequest(LayerId::Bass, 3, 4);
    r.regenerateFollowing = true;
    r.pool = &index;
    // The pinned bass entry is a local copy, so the later EXPECT compares by value, not by pointer
    // identity.
    const pool::PoolEntry pinnedBass = index.layers[kBass][0];
    r.pinned[kBass] = &pinnedBass;
    r.pinned[kChords] = &index.layers[kChords][0]; // not regenerated: no rhythm
    const LayerRegenResult result = recomposeLayer(loop.settings, loop.layers, r);
    ASSERT_TRUE(result.rhythm[kBass].has_value());
    EXPECT_EQ(*result.rhythm[kBass], pinnedBass);
    EXPECT_FALSE(result.rhythm[kChords].has_value());
    // Every candidate takes a bank idea (share 1): the arp and melody rhythms
    // are the idea's entries.
    ASSERT_TRUE(result.rhythm[kArp].has_value());
    EXPECT_EQ(*result.rhythm[kArp], index.layers[kArp][0]);
    ASSERT_TRUE(result.rhythm[kMelody].has_value());
    EXPECT_EQ(*result.rhythm[kMelody], index.layers[kMelody][0]);

    // With bankShare 0 no candidate takes a bank idea. Only the pinned Bass keeps a rhythm entry.
    r.bankShare = 0.0;
    const LayerRegenResult plain = recomposeLayer(loop.settings, loop.layers, r);
    EXPECT_TRUE(plain.rhythm[kBass].has_value());
    EXPECT_FALSE(plain.rhythm[kArp].has_value());
    EXPECT_FALSE(plain.rhythm[kMelody].has_value());
}

// --- Around anchors -------------------------------------------------------------

TEST(LayerRegen, PickAroundAnchors)
{
    // A NaN total checks that a blend which is not a number never displaces an earlier candidate.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // total feeds the candidate score, fit and problems feed the groove fit (missingHard), and
    // failed feeds the report's failed checks.
    struct Judged {
        double total;
        double fit;
        int32_t problems = 0;
        int32_t failed = 0;
    };
    struct Case {
        const char* what;
        std::vector<Judged> list;
        int32_t best;
    };
    // The cases rank fewer missingHard first, then fewer failed checks, then fit of at least 70
    // over fit below it. After that the higher blend wins, as in {80, 72} against {75, 95}, where
    // the lower total wins on fit. A tie keeps the earlier index, and an empty list gives 0.
    const std::vector<Case> cases{
        {"empty", {}, 0},
        {"fewer fit problems", {{99, 99, 1, 0}, {10, 10, 0, 5}}, 1},
        {"fewer failed checks", {{99, 99, 0, 2}, {10, 10, 0, 1}}, 1},
        {"fit 70.0 beats 69.9 whatever the blends", {{100, 69.9}, {0, 70.0}}, 1},
        {"a higher blend", {{80, 72}, {75, 95}}, 1},
        {"a tie keeps the earlier", {{80, 70}, {80, 70}}, 0},
        {"a blend that is not a number keeps the earlier", {{kNaN, 80}, {90, 90}}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Candidate> candidates;
        std::vector<GrooveFitScore> fits;
        for (const Judged& j : c.list) {
            Candidate cand;
            cand.score.total = j.total;
            cand.report.failed = j.failed;
            cand.similarity = 1.0; // a regeneration ignores novelty
            // Only the first candidate is marked an exact repeat, yet it wins the tie and NaN
            // cases, so the pick ignores repeats.
            cand.exactRepeat = candidates.empty();
            candidates.push_back(cand);
            GrooveFitScore f;
            f.fit = j.fit;
            f.missingHard = j.problems;
            fits.push_back(f);
        }
        EXPECT_EQ(pickRegenCandidate(candidates, fits), c.best) << c.what;
    }
}

TEST(LayerRegen, FitsRegeneratedLayersAroundAnchors)
{
    Loop loop = denseLoop();
    // Lock two melody notes and one bass note of the loop.
    ClipData melody = *loop.layers.clips[kMelody];
    melody.notes[0].locked = true;
    melody.notes[5].edited = true;
    // makeClip builds a new clip from the edited data, so the fixture's shared clip is not
    // altered.
    loop.layers.clips[kMelody] = makeClip(melody);
    ClipData bass = *loop.layers.clips[kBass];
    bass.notes[3].locked = true;
    // This copy of the locked note is what the search below looks for in the new bass.
    const NoteEvent lockedBass = bass.notes[3];
    loop.layers.clips[kBass] = makeClip(bass);

    const LayerRegenResult result = recomposeLayer(loop.settings, loop.layers, regenRequest(LayerId::Bass, 11, 4));
    EXPECT_EQ(result.anchorNoteCount, 3);
    // Anchors on Melody do not pull it into the regeneration; only the Bass target is rebuilt.
    EXPECT_EQ(result.regenerated, (Flags{true, false, false, false}));
    EXPECT_EQ(result.grooveFit.anchorCount, 3);
    // A missingHard of 0 means the chosen bass meets every hard anchor.
    EXPECT_EQ(result.grooveFit.missingHard, 0);
    const auto& notes = result.layers.clips[kBass]->notes;
    // The locked bass note must come back still locked, with its start and pitch unchanged.
    EXPECT_NE(std::find_if(notes.begin(), notes.end(),
                           [&](const NoteEvent& n) {
                               return n.locked && n.start == lockedBass.start && n.pitch == lockedBass.pitch;
                           }),
              notes.end());
    EXPECT_TRUE(result.layers.clips[kMelody].sharesDataWith(loop.layers.clips[kMelody]));

    // Equal inputs, equal loop.
    const LayerRegenResult again = recomposeLayer(loop.settings, loop.layers, regenRequest(LayerId::Bass, 11, 4));
    EXPECT_EQ(hashes(again.layers), hashes(result.layers));
    EXPECT_EQ(again.chosenIndex, result.chosenIndex);
}

// --- Golden ---------------------------------------------------------------------

TEST(LayerRegen, Golden)
{
    Loop loop = denseLoop();
    // The golden values below hold only for this fixture, song seed, energy and request. Any
    // change to composing or scoring moves them.
    loop.settings.energy = 0.6;
    LayerRegenRequest r = regenRequest(LayerId::Arp, 20240611, 6);
    r.regenerateFollowing = true;
    const LayerRegenResult plain = recomposeLayer(loop.settings, loop.layers, r);
    EXPECT_EQ(plain.chosenIndex, 4);
    EXPECT_DOUBLE_EQ(plain.score.total, 86.722995736896749);
    EXPECT_EQ(plain.report.failed, 0);
    EXPECT_EQ(hashes(plain.layers), (std::array<uint64_t, kNumLayers>{4775079394400828861ULL, 17462590434498066885ULL,
                                                                      8495950327727447634ULL, 6218333828605468609ULL}));

    // Locking the first four chord notes adds anchors, so the same request picks another candidate
    // with another score and hashes.
    ClipData chords = *loop.layers.clips[kChords];
    for (int i = 0; i < 4; ++i)
        chords.notes[static_cast<size_t>(i)].locked = true;
    loop.layers.clips[kChords] = makeClip(chords);
    const LayerRegenResult fitted = recomposeLayer(loop.settings, loop.layers, r);
    EXPECT_EQ(fitted.anchorNoteCount, 4);
    EXPECT_EQ(fitted.chosenIndex, 2);
    EXPECT_DOUBLE_EQ(fitted.score.total, 92.492447392852071);
    EXPECT_DOUBLE_EQ(fitted.grooveFit.fit, 100.0);
    EXPECT_EQ(fitted.grooveFit.missingHard, 0);
    EXPECT_EQ(hashes(fitted.layers), (std::array<uint64_t, kNumLayers>{4775079394400828861ULL, 5690244025071712125ULL,
                                                                       10760044445249340869ULL, 3704624787572771086ULL}));
    // The first two arp notes are checked field by field, so a hash mismatch can be traced to
    // concrete notes.
    const auto& arp = fitted.layers.clips[kArp]->notes;
    ASSERT_GE(arp.size(), 2u);
    EXPECT_DOUBLE_EQ(arp[0].start, 0.0);
    EXPECT_NEAR(arp[0].length, 0.15, 1e-12);
    EXPECT_EQ(arp[0].pitch, 60);
    EXPECT_EQ(arp[0].velocity, 91);
    EXPECT_DOUBLE_EQ(arp[1].start, 0.25);
    EXPECT_NEAR(arp[1].length, 0.15, 1e-12);
    EXPECT_EQ(arp[1].pitch, 72);
    EXPECT_EQ(arp[1].velocity, 79);
}

} // namespace
} // namespace qv::engine
