// A renewal never takes a layer's notes away and calls that a success: when
// the new notes would leave the renewed layer empty (a song without a chord
// progression, or new notes that all land on the layer's own hand-made
// notes), nothing is renewed and the caller's layers come back whole.

#include "compose/AnchorSnapshot.h"
#include "compose/Follow.h"
#include "compose/LayerRegen.h"
#include "compose/Repitch.h"
#include "compose/Variation.h"
#include "generators/LoopPlan.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace qv::engine::empty_renewal_test {
namespace {

constexpr double kLoopBeats = 16.0; // four bars of 4/4

// Sixteen melody notes, one a beat; `edited` marks them hand-made.
Clip melodyOnEveryBeat(bool edited)
{
    std::vector<NoteEvent> notes;
    for (int beat = 0; beat < 16; ++beat) {
        NoteEvent n = test::note(beat, 0.9, 72 + beat % 5, 4);
        n.edited = edited;
        notes.push_back(n);
    }
    return test::clipOf(std::move(notes), kLoopBeats);
}

// Twelve hand-made chord notes: a triad on every downbeat (C, G, Am, F).
Clip editedChords()
{
    std::vector<NoteEvent> notes;
    constexpr std::array<int, 4> kRoots{0, 7, 9, 5};
    for (int bar = 0; bar < 4; ++bar)
        for (int interval : {0, bar == 2 ? 3 : 4, 7}) {
            NoteEvent n = test::note(bar * 4.0, 3.9, 60 + kRoots[size_t(bar)] + interval, 1);
            n.edited = true;
            notes.push_back(n);
        }
    return test::clipOf(std::move(notes), kLoopBeats);
}

enum class LoopKind { EditedMelody, PlainMelody, EditedChordsPlainMelody };

LoopLayers loopOf(LoopKind kind)
{
    LoopLayers layers;
    for (Clip& c : layers.clips)
        c = test::clipOf({}, kLoopBeats);
    layers.clips[kMelody] = melodyOnEveryBeat(kind == LoopKind::EditedMelody);
    if (kind == LoopKind::EditedChordsPlainMelody)
        layers.clips[kChords] = editedChords();
    return layers;
}

// A four-bar song in C; its progression empty (never composed, reset, or
// only imported) or four chords.
SongSettings songWith(bool chords)
{
    SongSettings s = chords ? test::fourBarSong() : SongSettings{};
    s.loopBars = 4;
    return s;
}

enum class Op { Repitch, Regenerate, RegenerateWithFollowing };

// One renewal as the editor's callers make it: no pool, three candidates,
// the generators' default layer parameters.
struct Outcome {
    LoopLayers layers;
    std::array<bool, kNumLayers> renewed{};
    bool targetRenewed = false;
    bool emptyRenewal = false;
    int32_t noteCount = -1; // re-pitch only
};

Outcome run(Op op, const SongSettings& song, const LoopLayers& layers, LayerId target)
{
    Outcome out;
    if (op == Op::Repitch) {
        RepitchRequest r;
        r.candidates = 3;
        r.seed = 7;
        const RepitchResult result = repitchLayers(song, layers, target, nullptr, r);
        out.layers = result.layers;
        out.renewed = result.regeneratedLayers;
        out.targetRenewed = result.targetRegenerated;
        out.emptyRenewal = result.emptyRenewal;
        out.noteCount = result.noteCount;
        return out;
    }
    LayerRegenRequest r;
    r.layer = static_cast<uint8_t>(layerIndex(target));
    r.candidates = 3;
    r.seed = 7;
    r.regenerateFollowing = op == Op::RegenerateWithFollowing;
    const LayerRegenResult result = recomposeLayer(song, layers, r);
    out.layers = result.layers;
    out.renewed = result.regenerated;
    out.targetRenewed = result.regenerated[size_t(layerIndex(target))];
    out.emptyRenewal = result.emptyRenewal;
    return out;
}

TEST(EmptyRenewal, NoSingleLayerOperationEmptiesALayerOrReportsARenewalWithoutNotes)
{
    struct Row {
        const char* what;
        LoopKind loop;
        Op op;
        LayerId target;
        bool chords;  // the song's progression holds four chords
        bool renewed; // expected: the target gets new notes
    };
    const std::vector<Row> rows{
        {"edited melody, Apply, no progression", LoopKind::EditedMelody, Op::Repitch, LayerId::Melody, false, false},
        // The new notes sit on the rhythm of the hand-made ones, the fit
        // drops each on its own anchor's tick and only locked notes come back.
        {"edited melody, Apply, four chords", LoopKind::EditedMelody, Op::Repitch, LayerId::Melody, true, false},
        {"edited melody, regeneration, no progression", LoopKind::EditedMelody, Op::Regenerate, LayerId::Melody,
         false, false},
        {"plain melody, Apply, no progression", LoopKind::PlainMelody, Op::Repitch, LayerId::Melody, false, false},
        {"edited chords, regeneration, no progression", LoopKind::EditedChordsPlainMelody, Op::Regenerate,
         LayerId::Chords, false, false},
        {"edited chords, regeneration, four chords", LoopKind::EditedChordsPlainMelody, Op::Regenerate,
         LayerId::Chords, true, false},
        {"edited chords and the following, four chords", LoopKind::EditedChordsPlainMelody,
         Op::RegenerateWithFollowing, LayerId::Chords, true, false},
        {"plain melody, Apply, four chords", LoopKind::PlainMelody, Op::Repitch, LayerId::Melody, true, true},
        {"plain melody, regeneration, four chords: the empty layers filled in", LoopKind::PlainMelody,
         Op::Regenerate, LayerId::Melody, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const LoopLayers before = loopOf(row.loop);
        const size_t t = size_t(layerIndex(row.target));
        const Outcome out = run(row.op, songWith(row.chords), before, row.target);

        EXPECT_EQ(out.targetRenewed, row.renewed);
        EXPECT_EQ(out.emptyRenewal, !row.renewed);
        for (size_t l = 0; l < kNumLayers; ++l) {
            if (before.clips[l].noteCount() > 0)
                EXPECT_GT(out.layers.clips[l].noteCount(), 0u) << "layer " << l << " lost its notes";
            if (out.renewed[l] && l == t)
                EXPECT_GT(out.layers.clips[l].noteCount(), 0u) << "a renewal without notes";
            if (!row.renewed) {
                EXPECT_FALSE(out.renewed[l]) << l;
                EXPECT_TRUE(out.layers.clips[l].sharesDataWith(before.clips[l])) << l;
            }
        }
        if (row.op == Op::Repitch)
            EXPECT_EQ(out.noteCount, row.renewed ? int32_t(out.layers.clips[t].noteCount()) : 0);
    }
    // Filling in: the empty layers built before the melody got notes.
    const Outcome filled = run(Op::Regenerate, songWith(true), loopOf(LoopKind::PlainMelody), LayerId::Melody);
    EXPECT_EQ(filled.renewed, (std::array<bool, kNumLayers>{true, true, true, true}));
}

TEST(EmptyRenewal, FollowNeverEmptiesAFollower)
{
    LoopLayers layers = loopOf(LoopKind::EditedChordsPlainMelody);
    layers.clips[kBass] = test::clipOf({test::note(0, 1, 36, 3), test::note(4, 1, 43, 3)}, kLoopBeats);
    AnchorSnapshotOptions options;
    options.barBeats = 4.0;
    const AnchorSnapshot snapshot = buildAnchorSnapshot(layers.clips, options);
    FollowRequest request;
    request.sourceLayer = static_cast<uint8_t>(kMelody);
    request.candidates = 3;
    request.seed = 3;
    request.planSeed = 7;

    for (bool chords : {false, true}) {
        SCOPED_TRACE(chords ? "four chords" : "no progression");
        // The hand-made chords follow: every new chord lands on one of them
        // and goes, which would leave the Chords layer empty.
        const FollowResult refused = followEdit(songWith(chords), layers, snapshot, request);
        EXPECT_TRUE(refused.emptyRenewal);
        EXPECT_EQ(refused.refit, (std::array<bool, kNumLayers>{}));
        EXPECT_FALSE(refused.progressionChanged);
        for (size_t l = 0; l < kNumLayers; ++l)
            EXPECT_TRUE(refused.layers.clips[l].sharesDataWith(layers.clips[l])) << l;

        // With the chords kept, Bass and Arp follow and keep notes.
        FollowRequest keepChords = request;
        keepChords.keep[kChords] = true;
        const FollowResult followed = followEdit(songWith(chords), layers, snapshot, keepChords);
        EXPECT_FALSE(followed.emptyRenewal);
        EXPECT_EQ(followed.refit, (std::array<bool, kNumLayers>{true, false, true, false}));
        EXPECT_GT(followed.layers.clips[kBass].noteCount(), 0u);
    }
}

TEST(EmptyRenewal, VariationLeavesEveryVariedLayerSomeNotes)
{
    // A lone arp note and a lone short off-beat bass note: the arp's and the
    // bass's menus can each delete theirs.
    LoopLayers layers = loopOf(LoopKind::PlainMelody);
    layers.clips[kArp] = test::clipOf({test::note(1.5, 0.5, 67, 2)}, kLoopBeats);
    layers.clips[kBass] = test::clipOf({test::note(2.5, 0.25, 40, 3)}, kLoopBeats);
    const SongSettings song = songWith(true);
    int32_t varied = 0;
    for (uint32_t seed = 0; seed < 60; ++seed) {
        VariationOptions options;
        options.seed = seed;
        options.stronger = seed % 2 == 1;
        const VariationResult result = varyLoop(layers, planFromSettings(song, int32_t(seed)), song, options);
        varied += result.varied ? 1 : 0;
        for (size_t l = 0; l < kNumLayers; ++l)
            if (layers.clips[l].noteCount() > 0)
                EXPECT_GT(result.layers.clips[l].noteCount(), 0u) << "seed " << seed << ", layer " << l;
    }
    EXPECT_GT(varied, 0); // the check is not empty: variations were still found
}

} // namespace
} // namespace qv::engine::empty_renewal_test
