#include "generators/GrooveFitScore.h"

#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/ChordTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv::engine {
namespace {

using qv::test::note;
using qv::test::planInC;

constexpr uint8_t kBassLayer = layerIndex(LayerId::Bass);
constexpr uint8_t kChordsLayer = layerIndex(LayerId::Chords);
constexpr uint8_t kMelodyLayer = layerIndex(LayerId::Melody);
constexpr double kTol = 1e-9;

AnchorNote anchor(uint8_t layer, int32_t tick, int32_t pitch, double weight = 1.0, int32_t length = 480,
                  int32_t velocity = 100)
{
    AnchorNote a;
    a.layer = layer;
    a.onsetTick = tick;
    a.pitch = pitch;
    a.lengthTicks = length;
    a.velocity = velocity;
    a.weight = weight;
    return a;
}

AnchorSnapshot snapshotOf(std::vector<AnchorNote> notes)
{
    AnchorSnapshot s;
    s.notes = std::move(notes);
    return s;
}

// The candidate note that keeps an anchor as it is.
NoteEvent kept(const AnchorNote& a)
{
    NoteEvent n = note(a.onsetTick / 960.0, a.lengthTicks / 960.0, a.pitch, 1, a.velocity);
    n.locked = a.weight >= 1.0;
    n.edited = true;
    return n;
}

NoteEvent atTick(int32_t tick, int32_t pitch)
{
    return note(tick / 960.0, 0.25, pitch);
}

LayerClips clipsOf(std::array<std::vector<NoteEvent>, kNumLayers> layers)
{
    LayerClips clips;
    for (size_t l = 0; l < kNumLayers; ++l) {
        ClipData d;
        d.length = 16.0;
        d.notes = std::move(layers[l]);
        clips[l] = makeClip(std::move(d));
    }
    return clips;
}

GrooveRelation keepFree(uint8_t layer, int32_t from, int32_t to)
{
    return {0, layer, GrooveAction::KeepClear, -1, 0, from, to};
}

GrooveRelation onsetAt(uint8_t layer, int32_t tick)
{
    return {0, layer, GrooveAction::OctaveAnswer, tick, 0, 0, 0};
}

TEST(GrooveFitScore, NoAnchorsFitsFully)
{
    const std::vector<GrooveRelation> actions{onsetAt(kBassLayer, 0)};
    const GrooveFeel feel{GrooveFeelKind::Push, 20};
    const GrooveFitScore s =
        scoreGrooveFit(clipsOf({{{atTick(0, 36)}, {}, {}, {}}}), planInC(), AnchorSnapshot{}, actions, feel);
    EXPECT_EQ(s, GrooveFitScore{});
    EXPECT_EQ(s.fit, 100.0);
    EXPECT_EQ(s.missingHard, 0);
    EXPECT_EQ(s.applies, (std::array<bool, 4>{}));
}

TEST(GrooveFitScore, MissingHardAnchors)
{
    const AnchorNote hard = anchor(kBassLayer, 960, 36);
    const AnchorNote soft = anchor(kMelodyLayer, 0, 72, 0.5);
    const AnchorSnapshot snap = snapshotOf({soft, hard});
    auto missing = [&](std::vector<NoteEvent> bass) {
        return scoreGrooveFit(clipsOf({{bass, {}, {}, {}}}), planInC(), snap, {}, {}).missingHard;
    };
    EXPECT_EQ(missing({kept(hard)}), 0);
    NoteEvent revoiced = kept(hard);
    revoiced.pitch += 1;
    EXPECT_EQ(missing({revoiced}), 1);
    NoteEvent unlocked = kept(hard);
    unlocked.locked = false;
    EXPECT_EQ(missing({unlocked}), 1);
    NoteEvent louder = kept(hard);
    louder.velocity += 1;
    EXPECT_EQ(missing({louder}), 1);
    NoteEvent tickLonger = kept(hard);
    tickLonger.length += 1.0 / 960.0;
    EXPECT_EQ(missing({tickLonger}), 0);
    NoteEvent twoTicksLonger = kept(hard);
    twoTicksLonger.length += 2.0 / 960.0;
    EXPECT_EQ(missing({twoTicksLonger}), 1);
    // Among other notes on the same tick, the kept one is found.
    EXPECT_EQ(missing({atTick(960, 31), revoiced, kept(hard)}), 0);
    // The edited melody anchor is missing from the candidate and never counts.
    EXPECT_EQ(missing({}), 1);
}

TEST(GrooveFitScore, HarmonyFitOverThePlanChord)
{
    // Bar 0 holds C major: chord tones fit; scale tones fit unless a
    // semitone above a chord tone (F over E); tones off the scale do not.
    struct Case {
        int32_t pitch;
        int32_t tick;
        bool fits;
    };
    const std::vector<Case> cases{
        {65, 0, false},       // F: in the scale, a semitone above E
        {62, 0, true},        // D
        {64, 0, true},        // E, a chord tone
        {71, 0, true},        // B: in the scale, not above a chord tone
        {61, 0, false},       // C#: off the scale
        {65, 3840, true},     // F in bar 1 over F major
        {71, 7680, true},     // B in bar 2 over G major, a chord tone
        {65, 15360 + 0, false}, // bar 4 wraps onto bar 0
    };
    for (const Case& c : cases) {
        const GrooveFitScore s = scoreGrooveFit(LayerClips{}, planInC(),
                                                snapshotOf({anchor(kMelodyLayer, c.tick, c.pitch, 0.5)}), {}, {});
        EXPECT_EQ(s.harmonyFit, c.fits ? 100.0 : 0.0) << c.pitch << " at " << c.tick;
        EXPECT_TRUE(s.applies[kFitHarmony]);
    }
    // Without plan chords every anchor fits.
    gen::LoopPlan bare = planInC();
    bare.chords.clear();
    EXPECT_EQ(scoreGrooveFit(LayerClips{}, bare, snapshotOf({anchor(kMelodyLayer, 0, 61)}), {}, {}).harmonyFit, 100.0);
}

TEST(GrooveFitScore, ClearOfClash)
{
    const AnchorNote bassAnchor = anchor(kBassLayer, 0, 36);
    const AnchorNote chordAnchor = anchor(kChordsLayer, 960, 60);
    const AnchorSnapshot snap = snapshotOf({bassAnchor, chordAnchor});
    auto clear = [&](std::array<std::vector<NoteEvent>, kNumLayers> layers) {
        layers[kBassLayer].push_back(kept(bassAnchor));
        layers[kChordsLayer].push_back(kept(chordAnchor));
        return scoreGrooveFit(clipsOf(std::move(layers)), planInC(), snap, {}, {}).clearOfClash;
    };
    // Only the kept anchors, and consonant notes elsewhere on their ticks.
    EXPECT_EQ(clear({}), 100.0);
    EXPECT_EQ(clear({{{}, {}, {atTick(0, 67)}, {atTick(960, 72)}}}), 100.0);
    // A new bass note on the anchored bass tick collides, even a fifth away.
    EXPECT_EQ(clear({{{atTick(0, 43)}, {}, {}, {}}}), 50.0);
    // A melody note a tritone or a minor ninth from an anchor spoils it.
    EXPECT_EQ(clear({{{}, {}, {}, {atTick(960, 66)}}}), 50.0);
    EXPECT_EQ(clear({{{}, {}, {atTick(0, 49)}, {atTick(960, 61)}}}), 0.0);
    // A clashing note that starts elsewhere does not count.
    EXPECT_EQ(clear({{{}, {}, {}, {atTick(480, 61)}}}), 100.0);
}

TEST(GrooveFitScore, ActionsMet)
{
    const AnchorSnapshot snap = snapshotOf({anchor(kBassLayer, 0, 36)});
    auto met = [&](std::vector<GrooveRelation> actions, std::vector<NoteEvent> chords, int32_t shift = 0) {
        const GrooveFeel feel{GrooveFeelKind::Push, shift};
        return scoreGrooveFit(clipsOf({{{}, std::move(chords), {}, {}}}), planInC(), snap, actions, feel);
    };
    EXPECT_FALSE(met({}, {}).applies[kFitActionsMet]);
    // A span kept free: notes on its edges are fine, one strictly inside is not.
    EXPECT_EQ(met({keepFree(kChordsLayer, 960, 1920)}, {atTick(960, 60), atTick(1920, 60)}).actionsMet, 100.0);
    EXPECT_EQ(met({keepFree(kChordsLayer, 960, 1920)}, {atTick(961, 60)}).actionsMet, 0.0);
    EXPECT_EQ(met({keepFree(kChordsLayer, 960, 1920)}, {}).actionsMet, 100.0); // no notes keep it free
    // An onset asked for at a tick: within |shift| + 2 ticks.
    EXPECT_EQ(met({onsetAt(kChordsLayer, 960)}, {atTick(962, 60)}).actionsMet, 100.0);
    EXPECT_EQ(met({onsetAt(kChordsLayer, 960)}, {atTick(963, 60)}).actionsMet, 0.0);
    EXPECT_EQ(met({onsetAt(kChordsLayer, 960)}, {atTick(938, 60)}, -20).actionsMet, 100.0);
    EXPECT_EQ(met({onsetAt(kChordsLayer, 960)}, {atTick(937, 60)}, -20).actionsMet, 0.0);
    EXPECT_EQ(met({onsetAt(kChordsLayer, 960)}, {}).actionsMet, 0.0); // no notes cannot answer
    EXPECT_EQ(met({onsetAt(kChordsLayer, 960), keepFree(kChordsLayer, 0, 960), onsetAt(kChordsLayer, 0)}, {atTick(480, 60)})
                  .actionsMet,
              0.0);
    EXPECT_NEAR(met({onsetAt(kChordsLayer, 480), keepFree(kChordsLayer, 0, 480), onsetAt(kChordsLayer, 0)}, {atTick(480, 60)})
                    .actionsMet,
                100.0 * 2.0 / 3.0, kTol);
}

TEST(GrooveFitScore, FeelMatch)
{
    // The anchors (on ticks 20 and 500) are not judged.
    const AnchorSnapshot snap = snapshotOf({anchor(kBassLayer, 20, 36), anchor(kBassLayer, 500, 36)});
    const std::vector<NoteEvent> chords{atTick(260, 60), atTick(240, 64), atTick(100, 67), atTick(1460, 60)};
    auto feelOf = [&](uint8_t mode, int32_t shift, const std::vector<NoteEvent>& others) {
        std::vector<NoteEvent> bass{kept(snap.notes[0]), kept(snap.notes[1])};
        return scoreGrooveFit(clipsOf({{bass, others, {}, {}}}), planInC(), snap, {}, GrooveFeel{GrooveFeelKind(mode), shift});
    };
    // Mode 1, pushed 20 ticks: 260 and 1460 hit, 240 misses, 100 is neither.
    const GrooveFitScore pushed = feelOf(1, 20, chords);
    EXPECT_TRUE(pushed.applies[kFitFeelMatch]);
    EXPECT_NEAR(pushed.feelMatch, 100.0 * 2.0 / 3.0, kTol);
    // Mode 2, off-beat eighths 20 late: only 500 and 1460 would hit (500 is an anchor).
    const GrooveFitScore late = feelOf(2, 20, chords);
    EXPECT_EQ(late.feelMatch, 100.0);
    // 20 ticks after the last sixteenth of a beat is no late eighth: 1460
    // hits, 480 misses, 740 does not count.
    EXPECT_EQ(feelOf(2, 20, {atTick(1460, 60), atTick(480, 64), atTick(740, 67)}).feelMatch, 50.0);
    // Modes 0 and 3 and a zero shift never judge the feel.
    EXPECT_FALSE(feelOf(0, 20, chords).applies[kFitFeelMatch]);
    EXPECT_FALSE(feelOf(3, 20, chords).applies[kFitFeelMatch]);
    EXPECT_FALSE(feelOf(1, 0, chords).applies[kFitFeelMatch]);
    // A late feel with nothing on or near its grid has no notes that count.
    EXPECT_FALSE(feelOf(2, 7, chords).applies[kFitFeelMatch]);
}

TEST(GrooveFitScore, FitIsTheWeightedMeanOfWhatApplies)
{
    // Two melody anchors: F over C major does not fit (harmony 50); a new
    // melody note on the first anchor's tick collides (clear 50); one of two
    // actions met (50); feel mode 1 shift 20 with one hit and one miss (50).
    const AnchorNote f = anchor(kMelodyLayer, 0, 65, 0.5);
    const AnchorNote e = anchor(kMelodyLayer, 960, 64, 0.5);
    const std::vector<GrooveRelation> actions{onsetAt(kChordsLayer, 1940), onsetAt(kChordsLayer, 3000)};
    const LayerClips clips =
        clipsOf({{{}, {atTick(1940, 60), atTick(2880, 60)}, {}, {kept(f), atTick(0, 72), kept(e)}}});
    const GrooveFitScore s = scoreGrooveFit(clips, planInC(), snapshotOf({f, e}), actions, GrooveFeel{GrooveFeelKind::Push, 20});
    EXPECT_EQ(s.anchorCount, 2);
    EXPECT_EQ(s.missingHard, 0);
    EXPECT_EQ(s.harmonyFit, 50.0);
    EXPECT_EQ(s.clearOfClash, 50.0);
    EXPECT_EQ(s.actionsMet, 50.0);
    // Non-anchor notes: 1940 (hit), 2880 (miss), 0 (the melody's 72: a miss).
    EXPECT_NEAR(s.feelMatch, 100.0 / 3.0, kTol);
    EXPECT_NEAR(s.fit, (40 * 50.0 + 25 * 50.0 + 20 * 50.0 + 15 * 100.0 / 3.0) / 100.0, kTol);

    // Harmony and clash alone when there are no actions and no feel.
    const GrooveFitScore two = scoreGrooveFit(clips, planInC(), snapshotOf({f, e}), {}, {});
    EXPECT_EQ(two.applies, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_NEAR(two.fit, 50.0, kTol);
}

TEST(GrooveFitScore, AnchorsInAnyOrder)
{
    // Anchors listed out of order are still recognised among the candidate's notes.
    const AnchorNote a = anchor(kChordsLayer, 960, 60);
    const AnchorNote b = anchor(kChordsLayer, 960, 61, 0.5);
    const AnchorNote c = anchor(kBassLayer, 0, 36);
    const LayerClips clips = clipsOf({{{kept(c)}, {kept(a), kept(b)}, {}, {}}});
    const GrooveFitScore sorted = scoreGrooveFit(clips, planInC(), snapshotOf({c, a, b}), {}, {});
    const GrooveFitScore shuffled = scoreGrooveFit(clips, planInC(), snapshotOf({b, a, c}), {}, {});
    EXPECT_EQ(sorted, shuffled);
    EXPECT_EQ(sorted.clearOfClash, 100.0);
}

} // namespace
} // namespace qv::engine
