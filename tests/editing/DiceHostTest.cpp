/*
 * Drives `DiceHost`, which is opened on a layer of a loop and keeps a seed, controls, judges, a
 * region hook and a memory of recent results. Each `press` takes the model, the selection and an
 * `UndoHistory`. It either reports a fixed outcome and status text or executes one command and
 * prunes deleted ids from the selection. The tests check how the seed starts per layer and steps
 * per press, and which path a press takes: the density road, the roll, or the bass region hook.
 * They also check that ids stay paired, that reopening repeats results and that the golden presses
 * stay stable.
 */
#include "editing/DiceHost.h"
#include "plugin/Rng.h"
#include "tests/support/ClipHash.h"
#include "tests/support/EditModelFixtures.h"
#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::editor {
namespace {

using engine::DiceTiming;
using test::modelOf;
using test::note;

// The host of a clip of the layer, opened in the dense loop (C major, 4/4).
DiceHost openedHost(LayerId layer, const LayerClips& clips)
{
    // Opening sets the layer and loop; tests below show that it also resets the seed and the
    // recent memory.
    DiceHost host;
    DiceLoop loop;
    loop.clips = clips;
    host.open(layer, loop);
    return host;
}

DiceHost openedHost(LayerId layer)
{
    return openedHost(layer, test::denseLoop8Bars().clips);
}

NoteSelection selectionOf(std::vector<uint32_t> ids)
{
    NoteSelection s;
    s.set(std::move(ids));
    return s;
}

std::vector<uint32_t> idsOf(const EditModel& m)
{
    std::vector<uint32_t> ids;
    for (const NoteEntry& e : m.data()->notes)
        ids.push_back(e.id);
    return ids;
}

// The changes of the history's last command.
const std::vector<NoteChange>& lastChanges(const UndoHistory& h)
{
    // Assumes the history is non-empty and its last command is a `DeltaCommand`; otherwise the
    // reference cast throws.
    return dynamic_cast<const DeltaCommand&>(h.command(h.size() - 1)).changes();
}

TEST(DiceHost, SeedsStartPerLayerAndStepOncePerPress)
{
    for (LayerId l : {LayerId::Bass, LayerId::Chords, LayerId::Arp, LayerId::Melody})
        EXPECT_EQ(DiceHost::openingSeed(l), splitmix64(uint64_t(layerIndex(l)) + 1));
    // Each step mixes the current seed with a fixed constant before hashing.
    EXPECT_EQ(DiceHost::nextSeed(42), splitmix64(42 ^ 0x5E1EC7));

    EditModel m = modelOf({note(0, 1, 60), note(1, 1, 64)});
    UndoHistory h;
    NoteSelection none;
    DiceHost closed;
    EXPECT_EQ(closed.press(m, none, h).outcome, DicePressOutcome::NoClip);

    DiceHost host = openedHost(LayerId::Melody);
    const DicePressResult empty = host.press(m, none, h);
    EXPECT_EQ(empty.outcome, DicePressOutcome::EmptySelection);
    EXPECT_EQ(empty.status, "Select some notes first, then press the dice");
    // An empty selection returns before stepping the seed.
    EXPECT_EQ(host.seed(), DiceHost::openingSeed(LayerId::Melody));

    NoteSelection sel = selectionOf({1, 2});
    EXPECT_EQ(host.press(m, sel, h).outcome, DicePressOutcome::Changed);
    // A successful press steps the seed exactly once.
    EXPECT_EQ(host.seed(), DiceHost::nextSeed(DiceHost::openingSeed(LayerId::Melody)));
    // Reopening on another layer restarts its seed and clears the recent memory.
    host.open(LayerId::Arp, {});
    EXPECT_EQ(host.seed(), DiceHost::openingSeed(LayerId::Arp));
    EXPECT_EQ(host.recent().count, 0);
}

TEST(DiceHost, KeepRhythmAndPitchWithNothingFreeFailsAllAttemptsAndStillSteps)
{
    EditModel m = modelOf({note(0, 0.5, 60), note(1, 0.5, 64), note(2, 0.5, 67)});
    UndoHistory h;
    NoteSelection sel = selectionOf(idsOf(m));
    DiceHost host = openedHost(LayerId::Melody);
    DiceControls keepBoth;
    keepBoth.keepRhythm = keepBoth.keepPitch = true;
    // Density is ignored here, so no note can be added to give the press something to change.
    keepBoth.density = 1.0; // ignored while the rhythm is kept
    host.setControls(keepBoth);
    const uint64_t seed = host.seed();
    const DicePressResult r = host.press(m, sel, h);
    EXPECT_EQ(r.outcome, DicePressOutcome::NothingChanged);
    EXPECT_EQ(r.status,
              "Nothing to regenerate (notes locked or edited, or the Keep options leave nothing to change)");
    // Even when every attempt fails, the seed steps, so the next press tries new material.
    EXPECT_EQ(host.seed(), DiceHost::nextSeed(seed));
    // A press that changes nothing leaves the history untouched.
    EXPECT_EQ(h.size(), 0u);
    EXPECT_EQ(m.data()->notes.size(), 3u);

    // A note running into the next onset is cut there: that is a change, and
    // the roll never adds notes.
    EditModel overlapping = modelOf({note(0, 1.5, 60), note(1, 0.5, 64), note(2, 0.5, 67)});
    NoteSelection all = selectionOf(idsOf(overlapping));
    EXPECT_EQ(host.press(overlapping, all, h).outcome, DicePressOutcome::Changed);
    ASSERT_EQ(lastChanges(h).size(), 1u);
    EXPECT_EQ(lastChanges(h)[0].id, 1u);
    EXPECT_DOUBLE_EQ(lastChanges(h)[0].after->length, 1.0);
}

TEST(DiceHost, LockedOrMutedSelectionOnlyGivesTheMessage)
{
    NoteEvent lockedNote = note(0, 1, 60);
    lockedNote.locked = true;
    NoteEvent mutedNote = note(1, 1, 64);
    mutedNote.muted = true;
    // Both density 0 and the negative density road show the same "nothing" message.
    for (const double density : {0.0, -1.0}) {
        EditModel m = modelOf({lockedNote, mutedNote, note(2, 1, 67)});
        UndoHistory h;
        NoteSelection sel = selectionOf({1, 2});
        DiceHost host = openedHost(LayerId::Melody);
        DiceControls c;
        c.density = density;
        host.setControls(c);
        EXPECT_EQ(host.press(m, sel, h).status, kDiceNothingText);
        EXPECT_EQ(host.seed(), DiceHost::nextSeed(DiceHost::openingSeed(LayerId::Melody)));
    }
    EditModel lockedClip = modelOf({note(0, 1, 60), note(1, 1, 64)}, 4.0, true);
    UndoHistory h;
    NoteSelection sel = selectionOf({1, 2});
    DiceHost host = openedHost(LayerId::Melody);
    // Selected notes in a locked clip also end with nothing changed.
    EXPECT_EQ(host.press(lockedClip, sel, h).outcome, DicePressOutcome::NothingChanged);
}

TEST(DiceHost, DensityTakesTheDensityRoadAndPrunesTheSelection)
{
    // The same layout as the density test: −1 removes ids 3 and 5.
    EditModel m = modelOf({note(0, 0.25, 60), note(1, 0.25, 62), note(1.25, 0.25, 64), note(2, 0.25, 65),
                           note(2.5, 0.25, 67), note(3, 0.25, 69)});
    UndoHistory h;
    NoteSelection sel = selectionOf(idsOf(m));
    DiceHost host = openedHost(LayerId::Melody);
    DiceControls fewer;
    fewer.density = -1.0;
    host.setControls(fewer);
    const DicePressResult r = host.press(m, sel, h);
    EXPECT_EQ(r.outcome, DicePressOutcome::Changed);
    EXPECT_TRUE(r.status.empty());
    EXPECT_EQ(m.data()->notes.size(), 4u);
    // The selection loses the two deleted ids, leaving 4.
    EXPECT_EQ(sel.ids().size(), 4u); // the deleted ids are gone
    EXPECT_EQ(host.recent().count, 0); // the density road leaves the roll's memory alone

    DiceControls more;
    more.density = 1.0;
    host.setControls(more);
    EditModel longNotes = modelOf({note(0, 1, 60), note(1, 1, 64)});
    NoteSelection both = selectionOf(idsOf(longNotes));
    EXPECT_EQ(host.press(longNotes, both, h).outcome, DicePressOutcome::Changed);
    // Density 1 splits both long notes: 2 + 2 = 4.
    EXPECT_EQ(longNotes.data()->notes.size(), 4u);
}

TEST(DiceHost, RollsPairClipNotesWithTheirIds)
{
    // Two equal notes (ids 1 and 2) and a note added later that sorts first
    // (id 4): each replacement lands on the note that was selected.
    EditModel m = modelOf({note(1, 0.5, 64), note(1, 0.5, 64), note(2, 0.5, 67)});
    UndoHistory h;
    // A creation with id 0 and no before side adds a note at beat 0 that gets id 4 yet sorts
    // first.
    ASSERT_TRUE(h.execute(m, makeRegenerateSelectionCommand({{0, std::nullopt, note(0, 0.5, 60)}}), false));
    ASSERT_NE(m.findNote(4), nullptr);
    DiceHost host = openedHost(LayerId::Melody);
    for (const uint32_t id : {2u, 4u}) {
        NoteSelection sel = selectionOf({id});
        const NoteEvent before = m.findNote(id)->note;
        // Pressing one of two identical notes, or the note that sorts first, must change only that
        // id, and its before side must equal the note as it was.
        ASSERT_EQ(host.press(m, sel, h).outcome, DicePressOutcome::Changed) << id;
        ASSERT_EQ(lastChanges(h).size(), 1u);
        EXPECT_EQ(lastChanges(h)[0].id, id);
        EXPECT_EQ(*lastChanges(h)[0].before, before);
        EXPECT_NE(m.findNote(id)->note.pitch, before.pitch);
    }
    EXPECT_EQ(m.findNote(1)->note.pitch, 64); // the twin stays
    EXPECT_EQ(m.findNote(3)->note.pitch, 67);
}

TEST(DiceHost, PressesRepeatAfterReopeningAndAvoidRecentResults)
{
    const test::TestLoop loop = test::denseLoop8Bars();
    const auto twoPresses = [&loop](DiceHost& host, std::vector<uint32_t> ids) {
        EditModel m = modelOf(loop.clips[3]);
        UndoHistory h;
        NoteSelection sel = selectionOf(std::move(ids));
        std::vector<uint64_t> hashes;
        // Each press is undone, so both presses see the same notes; the memory must push the
        // second press away from the first.
        for (int press = 0; press < 2; ++press) {
            EXPECT_EQ(host.press(m, sel, h).outcome, DicePressOutcome::Changed);
            EXPECT_TRUE(h.undo(m)); // the same selection pressed again on the same notes
            hashes.push_back(host.recent().hashes[size_t(press)]);
        }
        return hashes;
    };
    const std::vector<uint32_t> bar2{12, 13, 14, 15, 16};
    DiceHost host = openedHost(LayerId::Melody, loop.clips);
    const std::vector<uint64_t> first = twoPresses(host, bar2);
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(host.recent().count, 2);

    host.open(LayerId::Melody, {loop.clips, 0, theory::kScaleIonian, 4.0});
    // Reopening with the same clips restarts the seed, so the same two results come back.
    EXPECT_EQ(twoPresses(host, bar2), first);

    // Selecting other notes starts the memory over.
    EditModel m = modelOf(loop.clips[3]);
    UndoHistory h;
    NoteSelection other = selectionOf({20, 21, 22});
    EXPECT_EQ(host.press(m, other, h).outcome, DicePressOutcome::Changed);
    // A new selection clears the memory before recording the new result.
    EXPECT_EQ(host.recent().count, 1);
}

TEST(DiceHost, JudgesSeeTheOpenLayer)
{
    const test::TestLoop loop = test::denseLoop8Bars();
    DiceHost host = openedHost(LayerId::Arp, loop.clips);
    std::vector<LayerId> asked;
    // The first judge rejects every candidate and the second scores by note count; the press must
    // still change something.
    host.setJudges(
        [&asked](LayerId l, const std::vector<NoteEvent>&) {
            asked.push_back(l);
            return false;
        },
        [&asked](LayerId l, const std::vector<NoteEvent>& notes) {
            asked.push_back(l);
            return double(notes.size());
        });
    EditModel m = modelOf(loop.clips[2]);
    UndoHistory h;
    NoteSelection sel = selectionOf({3, 4, 5, 6});
    EXPECT_EQ(host.press(m, sel, h).outcome, DicePressOutcome::Changed); // valid candidates still serve
    ASSERT_FALSE(asked.empty());
    // Every judge call must receive the open layer, Arp.
    for (LayerId l : asked)
        EXPECT_EQ(l, LayerId::Arp);
    EXPECT_FALSE(host.chordSpans().empty());
    host.open(LayerId::Chords, {loop.clips, 0, theory::kScaleIonian, 4.0});
    EXPECT_TRUE(host.chordSpans().empty()); // the chords layer itself is open
}

TEST(DiceHost, RegionRoadForBassWithAHook)
{
    LayerClips clips = makeEmptyLayerClips();
    // The C# held across the bar makes any C in the bass clash.
    clips[size_t(layerIndex(LayerId::Chords))] = test::clipOf({note(0, 4, 49)}); // a C# throughout
    std::vector<uint32_t> variations;
    const auto hook = [&variations](LayerId layer, uint32_t variation) {
        EXPECT_EQ(layer, LayerId::Bass);
        variations.push_back(variation);
        return test::clipOf({note(0, 1, 36), note(1, 0.5, 48), note(1.5, 0.5, 43), note(2, 1, 45), note(3, 1, 41)});
    };
    ClipData opened = *test::clipOf({note(0, 1, 36), note(1, 1, 38), note(2, 1, 40), note(3, 1, 41)});
    // The clip's variation is 10, so the hook must be asked for variation 11.
    opened.genVariation = 10;
    EditModel m = test::modelOf(makeClip(opened));
    UndoHistory h;
    DiceHost host = openedHost(LayerId::Bass, clips);
    host.setRegionHook(hook);
    // Ids 2 and 3 start at beats 1 and 2, so the region covers beats 1 to 3.
    NoteSelection sel = selectionOf({2, 3});
    EXPECT_EQ(host.press(m, sel, h).outcome, DicePressOutcome::Changed);
    EXPECT_EQ(h.command(0).name(), "Regenerate region");
    EXPECT_EQ(variations, std::vector<uint32_t>{11});
    EXPECT_EQ(host.regionCounter(), 1);
    // Beats 1..3 replaced by G and A: the C clashing with the C# is dropped,
    // the notes outside the region are not taken; the selection is pruned.
    std::vector<int32_t> pitches;
    for (const NoteEntry& e : m.data()->notes)
        pitches.push_back(e.note.pitch);
    // The survivors 36 and 41 come first, followed by the created 43 and 45. The hook's 48 clashes
    // with the C#; its 36 and 41 fall outside the region.
    EXPECT_EQ(pitches, (std::vector<int32_t>{36, 41, 43, 45}));
    // Both selected notes were deleted, so the selection is empty.
    EXPECT_TRUE(sel.empty());
    EXPECT_EQ(host.seed(), DiceHost::nextSeed(DiceHost::openingSeed(LayerId::Bass)));

    // Selected ids that no longer exist give no region and no counter step.
    NoteSelection gone = selectionOf({2});
    // Id 2 no longer exists, so no region forms and the hook counter does not step.
    EXPECT_EQ(host.press(m, gone, h).outcome, DicePressOutcome::NothingChanged);
    EXPECT_EQ(host.regionCounter(), 1);

    // Another layer, or no hook: the main road.
    DiceHost melody = openedHost(LayerId::Melody, clips);
    melody.setRegionHook(hook);
    EditModel mm = test::modelOf(makeClip(opened));
    NoteSelection all = selectionOf({1, 2, 3, 4});
    // On the melody layer the hook is ignored and the main road is used.
    EXPECT_EQ(melody.press(mm, all, h).outcome, DicePressOutcome::Changed);
    EXPECT_EQ(h.command(h.size() - 1).name(), "Regenerate selection");
    EXPECT_EQ(variations.size(), 1u);
}

TEST(DiceHost, FigureLimitFollowsTheEnergyWithinOneToEight)
{
    SongSettings settings;
    for (const uint32_t seed : {0u, 1u, 77u, 123456u}) {
        settings.energy = 0.0;
        const int32_t calm = diceFigureLimit(settings, seed);
        settings.energy = 1.0;
        const int32_t busy = diceFigureLimit(settings, seed);
        EXPECT_GE(calm, 1);
        EXPECT_LE(busy, 8);
        // For each seed, full energy allows exactly two more figures than no energy, within 1..8.
        EXPECT_EQ(busy - calm, 2) << seed; // 2 + 2 x energy, the same style's bias
    }
    EXPECT_EQ(DiceLoop{}.figureLimit, DiceHost::kTripletBudget);
}

TEST(DiceHost, RollTimingForEachDiceTiming)
{
    EXPECT_EQ(rollTimingOf(DiceTiming::SameTiming), engine::RollTiming::Keep);
    EXPECT_EQ(rollTimingOf(DiceTiming::Straight), engine::RollTiming::Straight);
    // Triplet and Mixed both map to the triplet-mix roll timing.
    EXPECT_EQ(rollTimingOf(DiceTiming::Triplet), engine::RollTiming::TripletMix);
    EXPECT_EQ(rollTimingOf(DiceTiming::Swing), engine::RollTiming::Swing);
    EXPECT_EQ(rollTimingOf(DiceTiming::Mixed), engine::RollTiming::TripletMix);
}

// Golden: two presses on two bars of the dense loop's melody with the Triplet
// timing, pinned by the clip hash, the first press's first beat spelled out.
TEST(DiceHost, GoldenMelodyPresses)
{
    const test::TestLoop loop = test::denseLoop8Bars();
    DiceHost host = openedHost(LayerId::Melody, loop.clips);
    DiceControls c;
    c.timing = DiceTiming::Triplet;
    host.setControls(c);
    EditModel m = modelOf(loop.clips[3]);
    std::vector<uint32_t> ids;
    for (const NoteEntry& e : m.data()->notes)
        if (e.note.start >= 4.0 && e.note.start < 12.0)
            ids.push_back(e.id);
    NoteSelection sel = selectionOf(ids);
    UndoHistory h;
    ASSERT_EQ(host.press(m, sel, h).outcome, DicePressOutcome::Changed);
    const Clip first = m.snapshot();
    // The second press works on the first press's result, not on the original clip.
    ASSERT_EQ(host.press(m, sel, h).outcome, DicePressOutcome::Changed);
    EXPECT_EQ(test::clipHash(first), 0xE06A675380627D1AULL);
    EXPECT_EQ(test::clipHash(m.snapshot()), 0x8F44FB619054A197ULL);
    std::vector<NoteEvent> firstBeat;
    for (const NoteEvent& n : first->notes)
        if (n.start >= 4.0 && n.start < 5.0)
            firstBeat.push_back(n);
    ASSERT_EQ(firstBeat.size(), 2u); // were 81 and 84
    // The notes at 4 and 4.5 keep their start, length 0.5 and velocities 90 and 96; only the
    // pitches 81 and 84 become 74 and 72.
    EXPECT_EQ(firstBeat[0], (NoteEvent{4.0, 0.5, 74, 90, 4, false, false, false, true}));
    EXPECT_EQ(firstBeat[1], (NoteEvent{4.5, 0.5, 72, 96, 4, false, false, false, true}));
}

} // namespace
} // namespace qv::editor
