/*
 * Exercises repitchLayers, which regenerates one target layer while keeping the rhythm captured
 * from its current clip, and reports the outcome in a RepitchResult. Each test builds the same
 * eight-bar fixture through loop(), calls repitchLayers with a request from repitchRequest(), and
 * checks the result against an independent route: critiqueClips for the warning counts,
 * captureRhythmIdea plus recomposeLayer for the regenerated melody, and rhythmEntryFromClip for
 * which bass steps may survive. A final golden case pins the hashes of every layer after a run
 * that also regenerates the following layers.
 */
#include "compose/Repitch.h"

#include "compose/LayerRegen.h"
#include "plugin/BitCount.h"
#include "tests/support/ClipHash.h"
#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv::engine {
namespace {

// Pairs the song settings with the layer clips so a test can copy and alter both together.
struct RepitchLoop {
    SongSettings settings;
    LoopLayers layers;
};

// The dense eight-bar loop with a sparser bass: roots on beats 1, 2 and 3.
RepitchLoop loop()
{
    test::TestLoop t = test::denseLoop8Bars();
    RepitchLoop l;
    l.settings = t.settings;
    // A fixed seed keeps the critic and the regeneration deterministic from run to run.
    l.settings.seed = 31;
    l.layers.clips = t.clips;
    std::vector<NoteEvent> bass;
    for (int bar = 0; bar < 8; ++bar)
        for (int beat = 0; beat < 3; ++beat)
            bass.push_back(test::note(bar * 4.0 + beat, 0.9, 36 + (bar % 2 == 0 ? 0 : 9), 3));
    // Replaces the fixture's bass with this sparser clip of 32 beats, eight bars of four.
    l.layers.clips[kBass] = test::clipOf(bass, 32.0);
    return l;
}

RepitchRequest repitchRequest(uint32_t seed = 7)
{
    RepitchRequest r;
    r.seed = seed;
    // Three candidates per regeneration; the test that compares against recomposeLayer uses the
    // same count and seed.
    r.candidates = 3;
    return r;
}

TEST(Repitch, NothingForAKeptOffOrEmptyTarget)
{
    const RepitchLoop l = loop();
    // A no-op must leave every clip sharing its data with the input, report no capture and no
    // dropped notes, and leave the warning count unchanged.
    const auto expectNothing = [&](const RepitchResult& result, const LoopLayers& layers) {
        EXPECT_FALSE(result.targetRegenerated);
        EXPECT_FALSE(result.rhythmCaptured);
        for (size_t i = 0; i < kNumLayers; ++i)
            EXPECT_TRUE(result.layers.clips[i].sharesDataWith(layers.clips[i]));
        EXPECT_EQ(result.warningsAfter, result.warningsBefore);
        EXPECT_EQ(result.notesDropped, 0);
    };
    RepitchRequest kept = repitchRequest();
    kept.keep[kMelody] = true;
    expectNothing(repitchLayers(l.settings, l.layers, LayerId::Melody, nullptr, kept), l.layers);
    RepitchRequest off = repitchRequest();
    off.off[kBass] = true;
    expectNothing(repitchLayers(l.settings, l.layers, LayerId::Bass, nullptr, off), l.layers);
    // A melody clip with no notes leaves nothing to capture, so the target is left alone as well.
    LoopLayers empty = l.layers;
    empty.clips[kMelody] = test::clipOf({}, 32.0);
    expectNothing(repitchLayers(l.settings, empty, LayerId::Melody, nullptr, repitchRequest()), empty);

    // The warnings are the critic's verdict on the loop as it stands.
    const gen::LoopPlan plan = planFromSettings(sanitizeSongSettings(l.settings), 7);
    // The plan and the critic use the request's seed 7, so warningsBefore must equal the critic's
    // failure count on the untouched clips.
    EXPECT_EQ(repitchLayers(l.settings, l.layers, LayerId::Melody, nullptr, kept).warningsBefore,
              critiqueClips(l.settings, plan, 7, l.layers.clips).failed);
}

TEST(Repitch, MelodyOnItsRhythmWithoutSpice)
{
    const RepitchLoop l = loop();
    builder::LayerParams params;
    // Full triplet spice is requested so the test can see the repitch turn it off once a rhythm is
    // captured.
    params.melodyPost.tripletSpice = 1.0;
    const RepitchResult result = repitchLayers(l.settings, l.layers, LayerId::Melody, &params, repitchRequest());
    EXPECT_TRUE(result.targetRegenerated);
    EXPECT_TRUE(result.rhythmCaptured);
    EXPECT_TRUE(result.spiceSuppressed);
    EXPECT_FALSE(result.storedIdeaKept);
    // Only the melody slot is set, because without regenerateFollowing no other layer is rebuilt.
    EXPECT_EQ(result.regeneratedLayers, (std::array<bool, kNumLayers>{false, false, false, true}));

    // The same as a regeneration pinned to the captured rhythm with no spice.
    const pool::RhythmIdea idea =
        captureRhythmIdea(LayerId::Melody, l.layers.clips[kMelody], nullptr, 8, 4.0, 0.0, 50.0);
    // The capture uses eight bars of 4.0 beats, no swing step, 50 percent swing and no stored
    // idea; the result's rhythm must be exactly that entry.
    ASSERT_TRUE(result.rhythm[kMelody].has_value());
    EXPECT_EQ(*result.rhythm[kMelody], idea.entry);
    builder::LayerParams unspiced = params;
    unspiced.melodyPost.tripletSpice = 0.0;
    LayerRegenRequest regen;
    regen.layer = static_cast<uint8_t>(kMelody);
    regen.candidates = 3;
    regen.seed = 7;
    regen.layerParams = &unspiced;
    regen.pinned[kMelody] = &idea.entry;
    // Zero spice plus the pinned entry should make this the same regeneration repitchLayers runs,
    // so the clip hash, note count and score must all match.
    regen.spice = 0.0;
    const LayerRegenResult direct = recomposeLayer(l.settings, l.layers, regen);
    EXPECT_EQ(result.notesDropped, 0);
    EXPECT_EQ(test::clipHash(result.layers.clips[kMelody]), test::clipHash(direct.layers.clips[kMelody]));
    EXPECT_EQ(result.noteCount, static_cast<int32_t>(direct.layers.clips[kMelody].noteCount()));
    EXPECT_DOUBLE_EQ(result.scoreTotal, direct.score.total);
    // Every captured onset is either kept or lost, so the two counts add up to the onsets across
    // the eight masks.
    int32_t onsets = 0;
    for (int b = 0; b < 8; ++b)
        onsets += countBits16(idea.entry.masks[static_cast<size_t>(b)].onsets);
    EXPECT_EQ(result.hitsKept + result.hitsLost, onsets);

    // No captured rhythm (a loop of 16 bars): the spice stays.
    RepitchLoop three = l;
    // With loopBars set to 16, nothing is captured from the fixture's clips, so no rhythm is
    // reported and the spice is left in place.
    three.settings.loopBars = 16;
    const RepitchResult uncaptured = repitchLayers(three.settings, three.layers, LayerId::Melody, &params, repitchRequest());
    EXPECT_FALSE(uncaptured.rhythmCaptured);
    EXPECT_FALSE(uncaptured.spiceSuppressed);
    EXPECT_FALSE(uncaptured.rhythm[kMelody].has_value());
}

TEST(Repitch, NotesOffTheKeptRhythmAreDroppedWithoutAnchors)
{
    const RepitchLoop l = loop();
    // Seed 3 is also passed to the plan below so that the critic's verdict lines up.
    const RepitchResult result = repitchLayers(l.settings, l.layers, LayerId::Bass, nullptr, repitchRequest(3));
    ASSERT_TRUE(result.targetRegenerated);
    // The closing bass note on the last beat lies off the old rhythm.
    EXPECT_GT(result.notesDropped, 0);
    // A repitch keeps to the captured rhythm, so it never adds hits.
    EXPECT_EQ(result.hitsAdded, 0);
    // 24 is the fixture's eight bars times three roots.
    EXPECT_EQ(result.hitsKept + result.hitsLost, 24);
    EXPECT_EQ(result.rhythmExact, result.hitsLost == 0);
    EXPECT_EQ(result.noteCount, static_cast<int32_t>(result.layers.clips[kBass].noteCount()));
    // Every surviving note must start on an onset of the rhythm captured before the repitch.
    const CapturedRhythm before = rhythmEntryFromClip(l.layers.clips[kBass], LayerId::Bass, 8, 4.0, 0.0, 50.0);
    for (const NoteEvent& n : result.layers.clips[kBass]->notes)
        EXPECT_TRUE(capturedOnset(before, stepIndexOf(n, 8, 0.0, 50.0))) << n.start;
    const gen::LoopPlan plan = planFromSettings(sanitizeSongSettings(l.settings), 3);
    EXPECT_EQ(result.warningsAfter, critiqueClips(l.settings, plan, 3, result.layers.clips).failed);

    // With an anchor note about, nothing is removed.
    RepitchLoop anchored = l;
    // Copies the chord clip data, locks its first note and wraps it again with makeClip, leaving
    // exactly one anchor note.
    ClipData chords = *anchored.layers.clips[kChords];
    chords.notes[0].locked = true;
    anchored.layers.clips[kChords] = makeClip(chords);
    const RepitchResult kept = repitchLayers(anchored.settings, anchored.layers, LayerId::Bass, nullptr, repitchRequest(3));
    EXPECT_EQ(kept.anchorNoteCount, 1);
    EXPECT_TRUE(kept.targetRegenerated);
    // With an anchor present, no note is dropped even though the bass rhythm is the same.
    EXPECT_EQ(kept.notesDropped, 0);
}

// The stored two-bar idea's masks match the fixture's bass roots; storedIdeaKept then follows the
// picked flag, not the masks.
TEST(Repitch, StoredBankIdeaKept)
{
    const RepitchLoop l = loop();
    pool::RhythmIdea stored;
    stored.valid = true;
    stored.entry.role = static_cast<uint8_t>(kBass);
    stored.entry.bars = 2;
    stored.entry.masks[0].onsets = 0x0111; // steps 0, 4, 8 of every bar
    stored.entry.masks[1].onsets = 0x0111;
    stored.bankIndex = 3;
    stored.picked = true;
    RepitchRequest r = repitchRequest();
    r.storedIdea = &stored;
    EXPECT_TRUE(repitchLayers(l.settings, l.layers, LayerId::Bass, nullptr, r).storedIdeaKept);
    stored.picked = false; // not a bank idea
    EXPECT_FALSE(repitchLayers(l.settings, l.layers, LayerId::Bass, nullptr, r).storedIdeaKept);
}

// Regenerating the arp with following layers switched on keeps all 128 arp hits and clears the
// critic's three warnings.
TEST(Repitch, Golden)
{
    const RepitchLoop l = loop();
    RepitchRequest r = repitchRequest(20240611);
    r.candidates = 4;
    // With the arp as target, regenerateFollowing also rebuilds the melody, the slot after it.
    r.regenerateFollowing = true;
    const RepitchResult result = repitchLayers(l.settings, l.layers, LayerId::Arp, nullptr, r);
    EXPECT_TRUE(result.targetRegenerated);
    EXPECT_EQ(result.regeneratedLayers, (std::array<bool, kNumLayers>{false, false, true, true}));
    EXPECT_EQ(result.hitsKept, 128);
    EXPECT_EQ(result.hitsLost, 0);
    EXPECT_EQ(result.hitsAdded, 0);
    EXPECT_TRUE(result.rhythmExact);
    EXPECT_EQ(result.notesDropped, 0);
    EXPECT_EQ(result.warningsBefore, 3);
    EXPECT_EQ(result.warningsAfter, 0);
    EXPECT_EQ(result.noteCount, 128);
    EXPECT_DOUBLE_EQ(result.scoreTotal, 85.246756958181066);
    std::array<uint64_t, kNumLayers> hashes{};
    for (size_t i = 0; i < kNumLayers; ++i)
        hashes[i] = test::clipHash(result.layers.clips[i]);
    // Hashes of all four clips pin the exact output for this seed and candidate count.
    EXPECT_EQ(hashes, (std::array<uint64_t, kNumLayers>{7056859344742104861ULL, 17462590434498066885ULL,
                                                       6126025568670878504ULL, 12027594869778787409ULL}));
    const auto& arp = result.layers.clips[static_cast<size_t>(layerIndex(LayerId::Arp))]->notes;
    ASSERT_GE(arp.size(), 2u);
    EXPECT_DOUBLE_EQ(arp[0].start, 0.0);
    EXPECT_NEAR(arp[0].length, 0.15, 1e-12);
    EXPECT_EQ(arp[0].pitch, 84);
    EXPECT_EQ(arp[0].velocity, 89);
    EXPECT_DOUBLE_EQ(arp[1].start, 0.25);
    EXPECT_EQ(arp[1].pitch, 60);
    EXPECT_EQ(arp[1].velocity, 79);
}

} // namespace
} // namespace qv::engine
