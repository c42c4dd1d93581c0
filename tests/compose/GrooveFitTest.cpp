#include "compose/GrooveFit.h"

#include "plugin/MusicalTime.h"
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
#include <ostream>
#include <vector>

namespace qv::engine {

// Readable failure messages.
void PrintTo(GrooveAction a, std::ostream* os)
{
    static constexpr const char* kNames[] = {"Unison", "KeepClear", "OctaveAnswer", "NextFreeStep", "StepBefore",
                                             "StepAfter"};
    *os << (uint8_t(a) < kGrooveActionCount ? kNames[uint8_t(a)] : "?");
}

namespace {

constexpr uint8_t kBassLayer = 0;
constexpr uint8_t kChordsLayer = 1;
constexpr uint8_t kArpLayer = 2;
constexpr uint8_t kMelodyLayer = 3;
constexpr double kLoopBeats = 16.0; // four bars of 4/4
constexpr int32_t kLoopTicks = 15360;

using Layers = std::array<std::vector<NoteEvent>, kNumLayers>;
using test::planInC;
using test::locked;
using test::pitchesOf;

NoteEvent at(int32_t tick, int32_t pitch, int32_t lengthTicks = 240, int32_t velocity = 100, int32_t channel = 1)
{
    return test::note(tick / 960.0, lengthTicks / 960.0, pitch, channel, velocity);
}

Clip grooveClip(std::vector<NoteEvent> notes)
{
    return test::clipOf(std::move(notes), kLoopBeats);
}

// The snapshot of these notes, every one of them locked, over four bars.
AnchorSnapshot anchorsOf(const Layers& layers)
{
    LayerClips clips;
    for (size_t l = 0; l < kNumLayers; ++l) {
        std::vector<NoteEvent> notes;
        for (const NoteEvent& n : layers[l])
            notes.push_back(locked(n));
        clips[l] = grooveClip(std::move(notes));
    }
    return buildAnchorSnapshot(clips, AnchorSnapshotOptions{4.0, kLoopBeats});
}

std::vector<int32_t> ticksOf(const Clip& clip)
{
    std::vector<int32_t> out;
    for (const NoteEvent& n : clip->notes)
        out.push_back(beatsToTicks(n.start));
    return out;
}

// The candidate of this action, or a relation with target -2 when there is none.
GrooveRelation candidate(const AnchorSnapshot& s, int32_t anchor, LayerId layer, GrooveAction action)
{
    for (const GrooveRelation& r : grooveCandidates(s, anchor, layer))
        if (r.action == action)
            return r;
    return GrooveRelation{anchor, uint8_t(layerIndex(layer)), action, -2, 0, 0, 0};
}

std::vector<GrooveAction> actionsOf(const std::vector<GrooveRelation>& relations)
{
    std::vector<GrooveAction> out;
    for (const GrooveRelation& r : relations)
        out.push_back(r.action);
    return out;
}

TEST(GrooveFit, NothingToFitReturnsTheSameClip)
{
    const Clip arp = grooveClip({at(0, 60), at(960, 66)});
    const AnchorSnapshot s = anchorsOf({{{}, {}, {}, {at(0, 61)}}});
    const GroovePlan plan = analyseGroove(s, 7, {true, true, true, false});
    const GrooveFeel feel{GrooveFeelKind::Push, 20};
    EXPECT_TRUE(applyGrooveFit(arp, LayerId::Arp, AnchorSnapshot{}, plan, feel, planInC()).sharesDataWith(arp));
    const Clip lockedArp = test::clipOf({at(0, 60), at(960, 66)}, kLoopBeats, true);
    EXPECT_TRUE(applyGrooveFit(lockedArp, LayerId::Arp, s, plan, feel, planInC()).sharesDataWith(lockedArp));
    EXPECT_TRUE(analyseGroove(AnchorSnapshot{}, 7, {true, true, true, true}).empty());
}

TEST(GrooveFit, CandidatesFollowTheActionTable)
{
    // A melody anchor on beat 2 (tick 960), F4 or F#4.
    const AnchorSnapshot f = anchorsOf({{{}, {}, {}, {at(960, 65)}}});
    const std::vector<GrooveRelation> arp = grooveCandidates(f, 0, LayerId::Arp);
    const std::vector<GrooveRelation> expected{
        {0, kArpLayer, GrooveAction::Unison, 960, 0, 0, 0},
        {0, kArpLayer, GrooveAction::KeepClear, -1, 0, 720, 1200},
        {0, kArpLayer, GrooveAction::OctaveAnswer, 960 + 480 + 240, 12, 0, 0}, // step 4 of the beat grid: 4 mod 3 = 1
        {0, kArpLayer, GrooveAction::NextFreeStep, 1200, 0, 0, 0},
        {0, kArpLayer, GrooveAction::StepBefore, 720, 0, 0, 0},
        {0, kArpLayer, GrooveAction::StepAfter, 1200, 0, 0, 0},
    };
    EXPECT_EQ(arp, expected);
    EXPECT_EQ(actionsOf(grooveCandidates(f, 0, LayerId::Bass)),
              (std::vector{GrooveAction::Unison, GrooveAction::KeepClear, GrooveAction::NextFreeStep,
                           GrooveAction::StepBefore}));
    EXPECT_EQ(actionsOf(grooveCandidates(f, 0, LayerId::Chords)),
              (std::vector{GrooveAction::Unison, GrooveAction::KeepClear, GrooveAction::StepBefore,
                           GrooveAction::StepAfter}));
    EXPECT_TRUE(grooveCandidates(f, 0, LayerId::Melody).empty()); // its own layer
    EXPECT_TRUE(grooveCandidates(f, 1, LayerId::Arp).empty());    // no such anchor

    // An octave up below 66, down from 66; the answer is 2, 3 or 4 sixteenths on.
    EXPECT_EQ(candidate(anchorsOf({{{}, {}, {}, {at(960, 66)}}}), 0, LayerId::Arp, GrooveAction::OctaveAnswer).octave,
              -12);
    EXPECT_EQ(candidate(anchorsOf({{{}, {}, {}, {at(720, 60)}}}), 0, LayerId::Arp, GrooveAction::OctaveAnswer)
                  .targetTick,
              720 + 480);
    EXPECT_EQ(candidate(anchorsOf({{{}, {}, {}, {at(1200, 60)}}}), 0, LayerId::Arp, GrooveAction::OctaveAnswer)
                  .targetTick,
              1200 + 480 + 480);

    // Windows are cut at the loop's ends; a step before tick 0 does not exist.
    const AnchorSnapshot ends = anchorsOf({{{}, {}, {}, {at(0, 60), at(kLoopTicks - 120, 60)}}});
    EXPECT_EQ(candidate(ends, 0, LayerId::Chords, GrooveAction::KeepClear).windowLo, 0);
    EXPECT_EQ(candidate(ends, 1, LayerId::Chords, GrooveAction::KeepClear).windowHi, kLoopTicks);
    EXPECT_EQ(candidate(ends, 0, LayerId::Chords, GrooveAction::StepBefore).targetTick, -2);
    EXPECT_EQ(candidate(ends, 1, LayerId::Chords, GrooveAction::StepAfter).targetTick, -2); // at the loop end
}

TEST(GrooveFit, TargetsAvoidAnchorsOfTheLayerAndFarOffNeighbours)
{
    // A melody anchor on 720 and a chord anchor on 960.
    const AnchorSnapshot own = anchorsOf({{{}, {at(960, 60)}, {}, {at(720, 65)}}});
    EXPECT_EQ(candidate(own, 0, LayerId::Chords, GrooveAction::StepAfter).targetTick, -2); // the chords' own anchor
    EXPECT_EQ(candidate(own, 0, LayerId::Chords, GrooveAction::StepBefore).targetTick, 480);
    EXPECT_EQ(candidate(own, 0, LayerId::Arp, GrooveAction::StepAfter).targetTick, 960);   // not the arp's
    EXPECT_EQ(candidate(own, 0, LayerId::Bass, GrooveAction::NextFreeStep).targetTick, 1200); // 960 is taken

    // An arp anchor far off the grid at 1010 (50 ticks from 960) closes 960; one at 1020 does not.
    const AnchorSnapshot far = anchorsOf({{{}, {}, {at(1010, 72)}, {at(720, 65)}}});
    ASSERT_EQ(far.notes[1].gridKind, kGridFarOff);
    EXPECT_EQ(candidate(far, 0, LayerId::Chords, GrooveAction::StepAfter).targetTick, -2);
    EXPECT_EQ(candidate(far, 0, LayerId::Bass, GrooveAction::NextFreeStep).targetTick, -2); // the first free step fails
    EXPECT_EQ(candidate(far, 0, LayerId::Arp, GrooveAction::OctaveAnswer).targetTick, 1200);
    const AnchorSnapshot farther = anchorsOf({{{}, {}, {at(1020, 72)}, {at(720, 65)}}});
    ASSERT_EQ(farther.notes[1].gridKind, kGridFarOff);
    EXPECT_EQ(candidate(farther, 0, LayerId::Chords, GrooveAction::StepAfter).targetTick, 960);
    // A far-off anchor's own onset is no neighbour of itself.
    EXPECT_EQ(candidate(far, 1, LayerId::Bass, GrooveAction::Unison).targetTick, 1010);
    EXPECT_EQ(candidate(far, 1, LayerId::Bass, GrooveAction::KeepClear).windowLo, 720);

    // Eight taken sixteenths after the anchor, or the loop end, leave no free step.
    Layers full{{{}, {}, {}, {at(0, 65)}}};
    for (int32_t n = 1; n <= 8; ++n)
        full[kChordsLayer].push_back(at(240 * n, 60));
    EXPECT_EQ(candidate(anchorsOf(full), 0, LayerId::Bass, GrooveAction::NextFreeStep).targetTick, -2);
    full[kChordsLayer].pop_back();
    EXPECT_EQ(candidate(anchorsOf(full), 0, LayerId::Bass, GrooveAction::NextFreeStep).targetTick, 1920);
    const AnchorSnapshot last = anchorsOf({{{}, {}, {}, {at(kLoopTicks - 240, 65)}}});
    EXPECT_EQ(candidate(last, 0, LayerId::Bass, GrooveAction::NextFreeStep).targetTick, -2);
    // Off the sixteenths only anchors of the fitted layer take a step: from a
    // triplet anchor on 160, 400 holds a bass anchor, 640 is free.
    const AnchorSnapshot triplet = anchorsOf({{{at(400, 36)}, {}, {}, {at(160, 65)}}});
    EXPECT_EQ(candidate(triplet, 0, LayerId::Bass, GrooveAction::NextFreeStep).targetTick, 640);
}

TEST(GrooveFit, PlanHoldsOneDrawnRelationPerAnchorAndFittedLayer)
{
    const AnchorSnapshot s = anchorsOf({{{at(1920, 36)}, {at(0, 60)}, {}, {at(960, 65), at(2640, 67)}}});
    const std::array<bool, kNumLayers> all{true, true, true, true};
    const GroovePlan plan = analyseGroove(s, 11, all);
    // Anchors in snapshot order (chord 0, melody 960, bass 1920, melody 2640),
    // each with the fitted layers other than its own.
    const std::vector<std::pair<int32_t, uint8_t>> pairs{{0, kBassLayer},   {0, kArpLayer},    {0, kMelodyLayer}, {1, kBassLayer},
                                                         {1, kChordsLayer}, {1, kArpLayer},    {2, kChordsLayer}, {2, kArpLayer},
                                                         {2, kMelodyLayer}, {3, kBassLayer},   {3, kChordsLayer}, {3, kArpLayer}};
    ASSERT_EQ(plan.size(), pairs.size());
    for (size_t k = 0; k < plan.size(); ++k) {
        EXPECT_EQ(plan[k].anchorIndex, pairs[k].first);
        EXPECT_EQ(plan[k].layer, pairs[k].second);
        const auto options = grooveCandidates(s, plan[k].anchorIndex, LayerId(plan[k].layer));
        EXPECT_NE(std::find(options.begin(), options.end(), plan[k]), options.end()) << k;
    }
    EXPECT_EQ(analyseGroove(s, 11, all), plan);

    // Each pair's draw depends on the seed, snapshot hash, anchor and layer
    // only: fitting the Arp alone picks what it picked among all four.
    GroovePlan arpOnly;
    std::copy_if(plan.begin(), plan.end(), std::back_inserter(arpOnly),
                 [](const GrooveRelation& r) { return r.layer == kArpLayer; });
    EXPECT_EQ(analyseGroove(s, 11, {false, false, true, false}), arpOnly);
    // The draw: one `below` from the pair's own generator.
    const auto options = grooveCandidates(s, 1, LayerId::Arp);
    Rng rng(hashCombine(hashCombine(hashCombine(11, s.hash), 1), kArpLayer));
    EXPECT_EQ(arpOnly[1], options[rng.below(uint32_t(options.size()))]);

    // Golden: the actions drawn for seed 11.
    EXPECT_EQ(actionsOf(plan), (std::vector<GrooveAction>{
                                   GrooveAction::KeepClear, GrooveAction::KeepClear, GrooveAction::KeepClear,
                                   GrooveAction::KeepClear, GrooveAction::StepAfter, GrooveAction::OctaveAnswer,
                                   GrooveAction::Unison, GrooveAction::StepAfter, GrooveAction::OctaveAnswer,
                                   GrooveAction::NextFreeStep, GrooveAction::StepAfter, GrooveAction::KeepClear}));
}

TEST(GrooveFit, FeelFromTheAnchors)
{
    struct Case {
        std::vector<int32_t> ticks;
        GrooveFeel feel;
    };
    const std::vector<Case> cases{
        {{640, 650}, {GrooveFeelKind::Swing, 170}},        // offsets 160 and 170: the upper median
        {{640}, {GrooveFeelKind::None, 0}},                // one swung anchor is no swing
        {{640, 1630}, {GrooveFeelKind::None, 0}},          // 160 and 190 disagree
        {{500, 1460}, {GrooveFeelKind::Swing, 20}},        // swing is tested before push
        {{484, 1444}, {GrooveFeelKind::Push, 4}},          // 4 ticks late is no swing
        {{680, 1640}, {GrooveFeelKind::Swing, 200}},       // the swing window's far edge
        {{681, 1641}, {GrooveFeelKind::Push, -39}},        // past it: pushed early toward 720
        {{20, 975, 2900}, {GrooveFeelKind::Push, 20}},     // offsets 15, 20, 20
        {{20, 250}, {GrooveFeelKind::None, 0}},            // 10 and 20 disagree
        {{1430, 2390}, {GrooveFeelKind::Push, -10}},       // early
        {{160, 320}, {GrooveFeelKind::Triplet, 0}},        // two triplet anchors
        {{160, 240}, {GrooveFeelKind::None, 0}},
    };
    for (const Case& c : cases) {
        Layers layers;
        for (int32_t t : c.ticks)
            layers[kMelodyLayer].push_back(at(t, 60 + int32_t(layers[kMelodyLayer].size())));
        EXPECT_EQ(grooveOffsets(anchorsOf(layers)), c.feel) << c.ticks.front() << ", " << c.ticks.back();
    }
}

TEST(GrooveFit, ShiftMovesGridTicksByTheFeel)
{
    struct Case {
        int32_t tick;
        GrooveFeel feel;
        int32_t shifted;
    };
    const std::vector<Case> cases{
        {480, {GrooveFeelKind::Swing, 170}, 650},  {240, {GrooveFeelKind::Swing, 170}, 240},
        {1440, {GrooveFeelKind::Swing, 170}, 1610}, {0, {GrooveFeelKind::Swing, 170}, 0},
        {480, {GrooveFeelKind::Swing, -500}, 0},   {240, {GrooveFeelKind::Push, -30}, 210},
        {10, {GrooveFeelKind::Push, -30}, 0},      {240, {GrooveFeelKind::Push, 20}, 260},
        {480, {GrooveFeelKind::Triplet, 0}, 480},  {-5, {GrooveFeelKind::None, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grooveShift(c.tick, c.feel), c.shifted) << c.tick;
}

TEST(GrooveFit, DropsNotesThatClashOrCollideWithAnAnchor)
{
    const AnchorSnapshot s = anchorsOf({{{}, {}, {}, {at(960, 60)}}});
    // Distances 6, 18, 30, 1, 13 and -1 and -6 clash; 11, 25 and 7 do not.
    std::vector<NoteEvent> arp;
    for (int32_t p : {66, 78, 90, 61, 73, 59, 54, 71, 85, 67})
        arp.push_back(at(960, p));
    arp.push_back(locked(at(960, 66)));
    arp.push_back(at(1200, 61)); // another tick
    const Clip fitted = applyGrooveFit(grooveClip(arp), LayerId::Arp, s, {}, {}, planInC());
    EXPECT_EQ(pitchesOf(fitted), (std::vector<int32_t>{66, 67, 71, 85, 61}));
    EXPECT_TRUE(fitted->notes[0].locked);

    // In the anchor's own layer every note on its tick goes, whatever the pitch.
    const Clip melody = applyGrooveFit(grooveClip({at(960, 72), at(961, 72)}), LayerId::Melody, s, {}, {}, planInC());
    EXPECT_EQ(ticksOf(melody), (std::vector<int32_t>{961}));

    EXPECT_TRUE(clashesWithAnchor(at(960, 66), s, LayerId::Arp));
    EXPECT_FALSE(clashesWithAnchor(locked(at(960, 66)), s, LayerId::Arp));
    EXPECT_FALSE(clashesWithAnchor(at(960, 71), s, LayerId::Arp));
    EXPECT_TRUE(clashesWithAnchor(at(960, 72), s, LayerId::Melody));
    EXPECT_FALSE(clashesWithAnchor(at(962, 66), s, LayerId::Arp));
}

TEST(GrooveFit, KeepClearWindowsExcludeTheirEdges)
{
    const std::array<GrooveWindow, 1> window{{{720, 1200}}};
    EXPECT_FALSE(inKeepClearWindow(at(720, 60), window));
    EXPECT_TRUE(inKeepClearWindow(at(721, 60), window));
    EXPECT_TRUE(inKeepClearWindow(at(1199, 60), window));
    EXPECT_FALSE(inKeepClearWindow(at(1200, 60), window));
    EXPECT_FALSE(inKeepClearWindow(locked(at(960, 60)), window));

    const AnchorSnapshot s = anchorsOf({{{}, {}, {}, {at(960, 60)}}});
    const GroovePlan plan{candidate(s, 0, LayerId::Arp, GrooveAction::KeepClear),
                          candidate(s, 0, LayerId::Bass, GrooveAction::KeepClear)};
    const Clip arp = grooveClip({at(720, 64), at(721, 64), at(960, 67), at(1199, 64), at(1200, 64), locked(at(900, 64))});
    EXPECT_EQ(ticksOf(applyGrooveFit(arp, LayerId::Arp, s, plan, {}, planInC())),
              (std::vector<int32_t>{720, 900, 1200}));
}

TEST(GrooveFit, OctaveAnswerNote)
{
    struct Case {
        int32_t pitch, velocity, lengthTicks;
        int32_t newPitch, newVelocity, newLengthTicks;
    };
    const std::vector<Case> cases{
        {65, 30, 60, 77, 30, 120},   // up an octave; 24 raised to 30; length raised to 120
        {66, 127, 960, 54, 101, 480}, // down an octave; length cut to 480
        {62, 100, 300, 74, 80, 300},
    };
    for (const Case& c : cases) {
        const AnchorSnapshot s = anchorsOf({{{}, {}, {}, {at(960, c.pitch, c.lengthTicks, c.velocity)}}});
        const GrooveRelation answer = candidate(s, 0, LayerId::Arp, GrooveAction::OctaveAnswer);
        const Clip fitted = applyGrooveFit(grooveClip({}), LayerId::Arp, s, GroovePlan{answer}, {}, planInC());
        ASSERT_EQ(fitted->notes.size(), 1u) << c.pitch;
        const NoteEvent& n = fitted->notes[0];
        EXPECT_EQ(beatsToTicks(n.start), 1680);
        EXPECT_EQ(n.pitch, c.newPitch);
        EXPECT_EQ(n.velocity, c.newVelocity);
        EXPECT_EQ(beatsToTicks(n.length), c.newLengthTicks);
        EXPECT_EQ(n.channel, 1); // no note left to take the channel from
        EXPECT_EQ(noteFlagBits(n), 1 << 3); // only the fourth flag
        EXPECT_EQ(fitted->length, kLoopBeats);
    }
}

TEST(GrooveFit, StepAnswersTakeTheNearestChordToneInTheLayersRange)
{
    // A melody anchor (G#5) on beat 3 of bar 1 over C major; the arp spans only 60..65.
    const AnchorSnapshot s = anchorsOf({{{}, {}, {}, {at(1920, 80)}}});
    const GrooveRelation after = candidate(s, 0, LayerId::Arp, GrooveAction::StepAfter);
    ASSERT_EQ(after.targetTick, 2160);
    const Clip arp = grooveClip({at(0, 60, 240, 100, 2), at(0, 65, 240, 100, 2)});
    // 60..65 widens to 56..68; its C major tones nearest 80 come first: 67.
    const Clip fitted = applyGrooveFit(arp, LayerId::Arp, s, GroovePlan{after}, {}, planInC());
    ASSERT_EQ(fitted->notes.size(), 3u);
    const NoteEvent& n = fitted->notes[2];
    EXPECT_EQ(beatsToTicks(n.start), 2160);
    EXPECT_EQ(n.pitch, 67);
    EXPECT_EQ(beatsToTicks(n.length), 240);
    EXPECT_EQ(n.velocity, 80);
    EXPECT_EQ(n.channel, 2);
    // Without chords the anchor's pitch folded into the range: 68.
    EXPECT_EQ(applyGrooveFit(arp, LayerId::Arp, s, GroovePlan{after}, {}, gen::LoopPlan{})->notes[2].pitch, 68);
    // In bar 2 (F major) the nearest tone is F: 65.
    const AnchorSnapshot bar2 = anchorsOf({{{}, {}, {}, {at(3840 + 1920, 80)}}});
    const GrooveRelation after2 = candidate(bar2, 0, LayerId::Arp, GrooveAction::StepAfter);
    EXPECT_EQ(applyGrooveFit(arp, LayerId::Arp, bar2, GroovePlan{after2}, {}, planInC())->notes[2].pitch, 65);
}

TEST(GrooveFit, UnisonFoldsIntoTheRangeAndAvoidsClashes)
{
    // Melody C6 on beat 3; the bass spans 36..48.
    const AnchorSnapshot s = anchorsOf({{{}, {}, {}, {at(1920, 84, 600)}}});
    const GrooveRelation unison = candidate(s, 0, LayerId::Bass, GrooveAction::Unison);
    const Clip bass = grooveClip({at(0, 36), at(3840, 48)});
    const Clip fitted = applyGrooveFit(bass, LayerId::Bass, s, GroovePlan{unison}, {}, planInC());
    EXPECT_EQ(ticksOf(fitted), (std::vector<int32_t>{0, 1920, 3840}));
    EXPECT_EQ(fitted->notes[1].pitch, 48);
    EXPECT_EQ(beatsToTicks(fitted->notes[1].length), 480);

    // A chord anchor a tritone from 48 on the same tick: the nearest chord tone that does not clash.
    const AnchorSnapshot two = anchorsOf({{{}, {at(1920, 54)}, {}, {at(1920, 84, 600)}}});
    const GrooveRelation unison2 = candidate(two, 1, LayerId::Bass, GrooveAction::Unison);
    EXPECT_EQ(applyGrooveFit(bass, LayerId::Bass, two, GroovePlan{unison2}, {}, planInC())->notes[1].pitch, 43);

    // With an empty clip the range is the layer's own anchors', when it has any.
    const AnchorSnapshot withBass = anchorsOf({{{at(0, 40), at(7680, 55)}, {}, {}, {at(1920, 84, 600)}}});
    const GrooveRelation unison3 = candidate(withBass, 1, LayerId::Bass, GrooveAction::Unison);
    EXPECT_EQ(applyGrooveFit(grooveClip({}), LayerId::Bass, withBass, GroovePlan{unison3}, {}, planInC())->notes[0].pitch,
              48);
}

TEST(GrooveFit, AnswersSkipOccupiedOrClosedTargets)
{
    const AnchorSnapshot s = anchorsOf({{{}, {}, {}, {at(1920, 84)}}});
    const GrooveRelation unison = candidate(s, 0, LayerId::Arp, GrooveAction::Unison);
    const GrooveRelation clear = candidate(s, 0, LayerId::Arp, GrooveAction::KeepClear);
    auto added = [&](std::vector<NoteEvent> notes, const GroovePlan& plan, GrooveFeel feel = {}) {
        const size_t before = notes.size();
        return applyGrooveFit(grooveClip(std::move(notes)), LayerId::Arp, s, plan, feel, planInC())->notes.size()
            - before;
    };
    // A note within |offset| + 2 ticks of the target blocks it.
    EXPECT_EQ(added({at(1922, 60)}, {unison}), 0u);
    EXPECT_EQ(added({at(1923, 60)}, {unison}), 1u);
    EXPECT_EQ(added({at(1941, 60)}, {unison}, {GrooveFeelKind::Triplet, -19}), 0u);
    // A target strictly inside a window of the layer is skipped, on its edge it is not.
    EXPECT_EQ(added({}, {clear, unison}), 0u);
    GrooveRelation edge = unison;
    edge.targetTick = clear.windowHi;
    EXPECT_EQ(added({}, {clear, edge}), 1u);
    // Targets outside the loop and relations to no anchor add nothing.
    GrooveRelation late = unison;
    late.targetTick = kLoopTicks;
    GrooveRelation stray = unison;
    stray.anchorIndex = 5;
    EXPECT_EQ(added({}, {late, stray}), 0u);
    // Relations of other layers are not this layer's.
    EXPECT_EQ(added({}, {candidate(s, 0, LayerId::Bass, GrooveAction::Unison)}), 0u);
    // A later answer sees an earlier one.
    EXPECT_EQ(added({}, {unison, unison}), 1u);
}

TEST(GrooveFit, FeelMovesUnlockedGridNotesAndAnswerTargets)
{
    const AnchorSnapshot s = anchorsOf({{{}, {}, {}, {at(7680, 72)}}});
    const Clip arp = grooveClip({at(240, 60), at(480, 60), at(485, 60), at(1440, 60), locked(at(2400, 60)),
                             at(kLoopTicks - 480, 60), at(kLoopTicks, 60)});
    EXPECT_EQ(ticksOf(applyGrooveFit(arp, LayerId::Arp, s, {}, {GrooveFeelKind::Swing, 170}, planInC())),
              (std::vector<int32_t>{240, 485, 650, 1610, 2400, kLoopTicks - 310, kLoopTicks}));
    EXPECT_EQ(ticksOf(applyGrooveFit(arp, LayerId::Arp, s, {}, {GrooveFeelKind::Push, 20}, planInC())),
              (std::vector<int32_t>{260, 485, 500, 1460, 2400, kLoopTicks - 460, kLoopTicks}));
    // A zero offset moves nothing.
    EXPECT_EQ(ticksOf(applyGrooveFit(arp, LayerId::Arp, s, {}, {GrooveFeelKind::Swing, 0}, planInC())),
              ticksOf(arp));

    // Answer targets on the grid move too, except a unison's.
    GroovePlan plan{candidate(s, 0, LayerId::Arp, GrooveAction::Unison),
                    candidate(s, 0, LayerId::Arp, GrooveAction::StepAfter)};
    EXPECT_EQ(ticksOf(applyGrooveFit(grooveClip({}), LayerId::Arp, s, plan, {GrooveFeelKind::Push, 20}, planInC())),
              (std::vector<int32_t>{7680, 7940}));
}

TEST(GrooveFit, MergeKeptNotesPutsLockedNotesBack)
{
    const Clip fitted = grooveClip({at(0, 72), at(960, 60), at(1920, 67), at(1921, 55)});
    const Clip noLocks = grooveClip({at(960, 64)});
    EXPECT_TRUE(mergeKeptNotes(noLocks, fitted).sharesDataWith(fitted));

    const Clip kept = grooveClip({at(0, 70), locked(at(960, 64)), locked(at(1920, 50, 480))});
    const Clip merged = mergeKeptNotes(kept, fitted);
    EXPECT_EQ(ticksOf(merged), (std::vector<int32_t>{0, 960, 1920, 1921}));
    EXPECT_EQ(pitchesOf(merged), (std::vector<int32_t>{72, 64, 50, 55}));
    EXPECT_TRUE(merged->notes[1].locked && merged->notes[2].locked);
    EXPECT_EQ(merged->length, kLoopBeats);
}

TEST(GrooveFit, GoldenFitOfADenseLoop)
{
    // The dense test loop keeps its chords and melody: four melody notes and
    // one chord note locked, the three of them on off-beat eighths moved 60
    // ticks late, so the anchors agree on a swing. Bass and Arp are fitted.
    const test::TestLoop loop = test::denseLoop8Bars();
    LayerClips kept = loop.clips;
    auto lockSome = [](const Clip& clip, std::vector<size_t> which, int32_t lateTicks) {
        std::vector<NoteEvent> notes = clip->notes;
        for (size_t i : which) {
            notes[i].locked = true;
            if (notes[i].start - std::floor(notes[i].start) == 0.5)
                notes[i].start += lateTicks / 960.0;
        }
        return replaceNotes(clip, std::move(notes));
    };
    kept[kMelodyLayer] = lockSome(loop.clips[kMelodyLayer], {1, 13, 23, 40}, 60);
    kept[kChordsLayer] = lockSome(loop.clips[kChordsLayer], {20}, 0);
    const AnchorSnapshot s = buildAnchorSnapshot(kept, AnchorSnapshotOptions{});
    ASSERT_EQ(s.notes.size(), 5u);
    const GrooveFeel feel = grooveOffsets(s);
    EXPECT_EQ(feel, (GrooveFeel{GrooveFeelKind::Swing, 60}));
    const std::array<bool, kNumLayers> fit{true, false, true, false};
    const GroovePlan plan = analyseGroove(s, hashCombine(1234, kTagM4b2), fit);
    EXPECT_EQ(plan.size(), 10u);

    gen::LoopPlan loopPlan;
    loopPlan.bars = 8;
    loopPlan.chords = loop.settings.progression;
    const Clip bass = mergeKeptNotes(kept[kBassLayer], applyGrooveFit(kept[kBassLayer], LayerId::Bass, s, plan, feel, loopPlan));
    const Clip arp = mergeKeptNotes(kept[kArpLayer], applyGrooveFit(kept[kArpLayer], LayerId::Arp, s, plan, feel, loopPlan));
    // Bass: the swung eighth at 540 and the notes at 4800 and 13980 fall in
    // keep-clear windows; a step before the melody anchor at 4800 adds the
    // A minor tone nearest 80 within the bass range 36..57.
    EXPECT_EQ(bass->notes.size(), 62u);
    const std::vector<int32_t> bassTicks = ticksOf(bass);
    EXPECT_EQ(std::vector<int32_t>(bassTicks.begin(), bassTicks.begin() + 11),
              (std::vector<int32_t>{0, 960, 1500, 1920, 2460, 2880, 3420, 3840, 4380, 4560, 5340}));
    const NoteEvent& added = bass->notes[9];
    EXPECT_EQ(added.pitch, 57);
    EXPECT_EQ(beatsToTicks(added.length), 240);
    EXPECT_EQ(added.velocity, 81);
    EXPECT_EQ(added.channel, 3);
    EXPECT_EQ(noteFlagBits(added), 1 << 3);
    // Arp: every off-beat eighth swung, the sixteenth at 4800 cleared, no answer with room.
    EXPECT_EQ(arp->notes.size(), 127u);
    EXPECT_EQ(test::clipHash(bass), 1275520623222721521u);
    EXPECT_EQ(test::clipHash(arp), 11867591300666990187u);
}

} // namespace
} // namespace qv::engine
