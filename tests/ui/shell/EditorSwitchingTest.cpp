// The editor's operations on the present loop: switching layers off and on,
// Follow, the melody re-tune to its shape curves and Variation, and the
// per-layer rhythm records they and Compose hand to the engines. The engines
// run for real, on the dense 8-bar test loop.

#include "tests/ui/shell/EditorFixture.h"

#include "compose/LayerRegen.h"
#include "generators/MelodyForm.h"
#include "generators/MelodyRetune.h"
#include "plugin/Rng.h"
#include "tests/support/LoopFixtures.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/RhythmBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// A valid rhythm record of the given bar count with onsets (or none).
QuorvandelEditor::LayerRhythmState switchingRecord(int bars, bool onsets, bool pinned)
{
    QuorvandelEditor::LayerRhythmState record;
    record.idea.valid = true;
    // The cast keeps the bar count in an 8-bit field; every count these tests pass (1, 3 and 4)
    // fits it.
    record.idea.entry.bars = static_cast<std::uint8_t>(bars);
    // Only the first mask is set; a record built with onsets false is the "no onsets" case of the
    // pinned-entries test.
    if (onsets)
        record.idea.entry.masks[0].onsets = 0x1111;
    record.pinned = pinned;
    return record;
}

// How many notes of `after` are found unchanged in `before`.
std::size_t switchingUnchangedNotes(const Clip& before, const Clip& after)
{
    // Matching is by NoteEvent equality, so a note that differs from `before` in any compared
    // field counts as changed; each note of `after` is searched for on its own, so two equal notes
    // both count when one match exists.
    std::size_t same = 0;
    for (const NoteEvent& n : after->notes)
        same += std::find(before->notes.begin(), before->notes.end(), n) != before->notes.end() ? 1u : 0u;
    return same;
}

// Fixture over EditorTest whose setters call flushMessages right after each change to the
// processor or editor, so every check runs after what that flush delivers; pendingEditOf writes
// the Follow fields directly and posts nothing.
class EditorSwitchingTest : public EditorTest {
protected:
    void setProject(Project project)
    {
        processor->setProject(std::move(project));
        flushMessages();
    }

    void setLayer(LayerId layer, bool off)
    {
        // The bool goes through as it is; throughout these tests true switches the layer off and
        // false on again.
        editor->setLayerEnabled(layer, off);
        flushMessages();
    }

    // An edit of one layer waiting for Follow.
    void pendingEditOf(LayerId layer)
    {
        // Leaves the state an edit would leave without making one, so no change message reaches
        // the editor; editCount 1 stands for a single edit.
        editor->followTarget.pending = true;
        editor->followTarget.editedLayer = static_cast<std::uint8_t>(layerIndex(layer));
        editor->followTarget.editCount = 1;
    }

    // Returns a reference into the processor, so each call shows the project as it is at that
    // moment.
    const Project& project() const { return processor->project; }
};

// ---------------------------------------------------------------- rhythm records

TEST_F(EditorSwitchingTest, PinnedEntriesAreTheValidPinsThatFitTheLoop)
{
    // Each case pairs a pinned Arp record with a loop length and whether pinnedPoolEntries hands
    // it on: only a valid, pinned record with onsets whose bar count fits the loop is handed, as 4
    // bars in loops of 4 and 8 and 1 bar in 16, while 4 bars in 2 and 3 bars, even in 16, are not.
    struct Case {
        const char* what;
        QuorvandelEditor::LayerRhythmState record;
        int loopBars;
        bool handed;
    };
    // Built valid and pinned first and then only the valid flag cleared, so this case differs from
    // the handed 8-bar one in nothing else.
    QuorvandelEditor::LayerRhythmState invalid = switchingRecord(4, true, true);
    invalid.idea.valid = false;
    const Case cases[] = {
        {"4 bars in a 2-bar loop", switchingRecord(4, true, true), 2, false},
        {"4 bars in an 8-bar loop", switchingRecord(4, true, true), 8, true},
        {"4 bars in a 4-bar loop", switchingRecord(4, true, true), 4, true},
        {"1 bar in a 16-bar loop", switchingRecord(1, true, true), 16, true},
        {"3 bars count as none", switchingRecord(3, true, true), 16, false},
        {"no onsets", switchingRecord(4, false, true), 8, false},
        {"not pinned", switchingRecord(4, true, false), 8, false},
        {"not valid", invalid, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every record is reset so that only Arp can hand anything; the other three layers must
        // come back null.
        editor->rhythmStates = {};
        editor->rhythmStates[kArp] = c.record;
        Project working;
        working.settings.loopBars = c.loopBars;
        const QuorvandelEditor::PinnedEntries pinned = editor->pinnedPoolEntries(working);
        // The handed pointer is the address of the editor's own stored entry, so the engines read
        // the record in place.
        EXPECT_EQ(pinned[kArp], c.handed ? &editor->rhythmStates[kArp].idea.entry : nullptr);
        EXPECT_EQ(pinned[kBass], nullptr);
        EXPECT_EQ(pinned[kChords], nullptr);
        EXPECT_EQ(pinned[kMelody], nullptr);
    }
}

TEST_F(EditorSwitchingTest, TheCurrentIdeaIsTheRecordsOnlyWhilePinnedOrOnItsOwnClip)
{
    // Three bass notes over 16 beats, the 4 bars of 4 beats the working project is set to.
    const Clip present = clipOf({note(0.0, 0.5, 40), note(1.0, 0.5, 43), note(2.5, 0.5, 45)}, 16.0);
    const Clip other = clipOf({note(0.0, 1.0, 40)}, 16.0);
    QuorvandelEditor::LayerRhythmState stored = switchingRecord(4, true, false);
    // An odd bank index marks the stored idea, so the comparison below shows which of the two
    // ideas came back.
    stored.idea.bankIndex = 17;

    Project working;
    working.settings.loopBars = 4;
    working.clips[kBass] = present;
    // The idea the editor falls back to: the one built from the present bass notes.
    const pool::RhythmIdea fromNotes = pool::makeRhythmIdea(present, 0, 4, 4.0);
    ASSERT_TRUE(fromNotes.valid);

    struct Case {
        const char* what;
        bool pinned;
        OptionalClip recordClip;
        bool recordsIdea;
    };
    // The record's idea comes back when it is pinned, whatever clip it names, or when its clip is
    // the present bass clip itself; another clip or none makes the editor rebuild the idea from
    // the notes.
    const Case cases[] = {
        {"pinned, on another clip", true, other, true},
        {"unpinned, on the present clip", false, present, true},
        {"unpinned, on another clip", false, other, false},
        {"unpinned, without a clip", false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stored.pinned = c.pinned;
        stored.clip = c.recordClip;
        editor->rhythmStates[kBass] = stored;
        EXPECT_EQ(editor->currentRhythmIdea(working, LayerId::Bass), c.recordsIdea ? stored.idea : fromNotes);
    }

    // Without a clip: nothing, even for a valid record; a clip that is not 1,
    // 2, 4 or 8 bars of 4 beats gives an invalid idea.
    editor->rhythmStates[kBass] = stored;
    // A default project has no bass clip, so the result is a default idea although the stored
    // record is valid.
    Project empty;
    EXPECT_EQ(editor->currentRhythmIdea(empty, LayerId::Bass), pool::RhythmIdea{});
    // Only the loop length changes here, so the invalid result comes from the 16 bars alone.
    Project sixteen = working;
    sixteen.settings.loopBars = 16;
    EXPECT_FALSE(editor->currentRhythmIdea(sixteen, LayerId::Bass).valid);
    Project waltz = working;
    // With 3 beats a bar the 16-beat clip is no longer whole bars of 4 beats, so the idea must
    // come back invalid.
    waltz.settings.numerator = 3;
    setProject(waltz); // the editor's bar length is the processor's
    EXPECT_FALSE(editor->currentRhythmIdea(waltz, LayerId::Bass).valid);
}

TEST_F(EditorSwitchingTest, OtherRhythmsArePinnedUnlessSkippedPinnedOrEmpty)
{
    // The dense loop gives Bass notes to capture, which come back as a valid 8-bar idea.
    const Project working = denseProject8Bars();
    setProject(working);
    pool::PoolEntry arpPin;
    QuorvandelEditor::PinnedEntries pinned{};
    pinned[kArp] = &arpPin;
    std::array<bool, kNumLayers> skip{};
    skip[kMelody] = true;
    std::array<pool::RhythmIdea, kNumLayers> out{};

    // Chords is the target, Melody is skipped and Arp already has a pin, which leaves only Bass;
    // its idea is written into out and its pin points into out, so out must live as long as pinned
    // is used.
    editor->captureOtherRhythms(working, LayerId::Chords, skip, out, pinned);
    ASSERT_TRUE(out[kBass].valid);
    EXPECT_EQ(pinned[kBass], &out[kBass].entry);
    EXPECT_EQ(out[kBass].entry.role, 0);
    EXPECT_EQ(out[kBass].entry.bars, 8);
    EXPECT_EQ(pinned[kChords], nullptr) << "the target";
    EXPECT_EQ(pinned[kArp], &arpPin) << "already pinned";
    EXPECT_EQ(pinned[kMelody], nullptr) << "skipped";
    // Only the captured layer's slot of out is filled; the target, the skipped and the already
    // pinned layers stay invalid.
    EXPECT_FALSE(out[kChords].valid);
    EXPECT_FALSE(out[kArp].valid);
    EXPECT_FALSE(out[kMelody].valid);
}

TEST_F(EditorSwitchingTest, TheRegenerationRequestKeepsLockedLayersAndHandsThePins)
{
    Project working = denseProject8Bars();
    // Arp is held by its layer lock and Melody by its clip's own locked flag; both show up as kept
    // in the request.
    working.settings.layerLocks[kArp] = true;
    ClipData lockedMelody = *working.clips[kMelody].value();
    lockedMelody.locked = true;
    working.clips[kMelody] = makeClip(std::move(lockedMelody));
    working.settings.loopBars = 8;
    processor->lastSeed = 4242;
    // A pinned 4-bar record fits the 8-bar loop, so its entry must reach the request.
    editor->rhythmStates[kBass] = switchingRecord(4, true, true);

    // The request for regenerating Chords is checked field by field; its keep array runs Bass,
    // Chords, Arp, Melody, so only the two locked layers are true.
    const engine::LayerRegenRequest request = editor->regenerationRequest(working, LayerId::Chords);
    EXPECT_EQ(request.layer, kChords);
    EXPECT_EQ(request.candidates, 6);
    EXPECT_EQ(request.seed, 4242u);
    // The request points at working's parameters rather than holding a copy, so working must
    // outlive the request.
    EXPECT_EQ(request.layerParams, &working.layerParams);
    EXPECT_EQ(request.keep, (std::array<bool, kNumLayers>{false, false, true, true}));
    EXPECT_FALSE(request.regenerateFollowing);
    EXPECT_EQ(request.bankShare, 1.0);
    EXPECT_EQ(request.bankParam, 12);
    EXPECT_EQ(request.pinned[kBass], &editor->rhythmStates[kBass].idea.entry);
    EXPECT_LT(request.spice, 0.0);
    EXPECT_EQ(request.off, (std::array<bool, kNumLayers>{}));
}

TEST_F(EditorSwitchingTest, ComposeHandsAPinnedRhythmThatFitsAndLinksItsRecordToTheNewNotes)
{
    const Clip bass = clipOf({note(0.0, 0.5, 40), note(1.5, 0.5, 43), note(2.0, 0.5, 45)}, 16.0);
    QuorvandelEditor::LayerRhythmState pin;
    // The pin is made from these bass notes and asserted valid before Compose runs.
    pin.idea = pool::makeRhythmIdea(bass, 0, 4, 4.0);
    ASSERT_TRUE(pin.idea.valid);
    pin.clip = bass;
    pin.pinned = true;
    editor->rhythmStates[kBass] = pin;

    // Compose hands the pin to the engine; after the flush the record keeps its pin and its idea,
    // but its clip is now the composed bass clip, which ties the record to the new notes.
    editor->compose();
    flushMessages();
    const auto& record = editor->rhythmStates[kBass];
    EXPECT_TRUE(record.pinned);
    EXPECT_EQ(record.idea, pin.idea);
    ASSERT_TRUE(record.clip.has_value());
    ASSERT_TRUE(project().clips[kBass].has_value());
    EXPECT_TRUE(record.clip->sharesDataWith(*project().clips[kBass])) << "the pin was handed to the engine";
}

// ---------------------------------------------------------------- layers off and on

TEST_F(EditorSwitchingTest, ALayerOffAndOnAgainWithNothingElseChangedGetsItsOldNotesBack)
{
    setProject(denseProject8Bars());
    const Clip bass = *project().clips[kBass];

    // Switching off keeps the clip and only sets the off flag and the rail button; wasOff stays 0
    // because nothing ran on the loop meanwhile.
    setLayer(LayerId::Bass, true);
    EXPECT_EQ(editor->statusText, "Bass is off");
    EXPECT_TRUE(project().settings.off[kBass]);
    EXPECT_TRUE(project().clips[kBass]->sharesDataWith(bass)) << "the notes stay in the project";
    EXPECT_TRUE(editor->layerRail.powerButtons[kBass].getToggleState());
    EXPECT_EQ(editor->wasOff[kBass], 0);

    // With nothing changed while it was off, switching on gives back the same clip and records no
    // undo step.
    setLayer(LayerId::Bass, false);
    EXPECT_EQ(editor->statusText, "Bass is on: the old notes are back");
    EXPECT_FALSE(project().settings.off[kBass]);
    EXPECT_TRUE(project().clips[kBass]->sharesDataWith(bass));
    EXPECT_FALSE(editor->layerRail.powerButtons[kBass].getToggleState());
    EXPECT_TRUE(editor->undoStack.empty());
}

TEST_F(EditorSwitchingTest, ALayerThatMissedALoopChangeIsFittedAnewUnlessItIsLocked)
{
    // The same sequence runs with Arp free and with Arp locked; only what happens on switching it
    // on differs.
    for (const bool lockArp : {false, true}) {
        SCOPED_TRACE(lockArp ? "Arp locked" : "Arp free");
        // The fixture serves both iterations, so the stack is emptied for the counts below to
        // start at zero.
        editor->undoStack.clear();
        Project start = denseProject8Bars();
        start.settings.layerLocks[kArp] = lockArp;
        setProject(start);
        // A pinned Arp record, so the free case can show that fitting anew clears it.
        editor->rhythmStates[kArp] = switchingRecord(4, true, true);

        setLayer(LayerId::Arp, true);
        // Compose while Arp is off is the loop change Arp misses: it records one undo step and
        // counts Arp in wasOff.
        editor->compose();
        flushMessages();
        ASSERT_EQ(editor->undoStack.size(), 1u);
        EXPECT_EQ(editor->wasOff[kArp], 1) << "Compose ran while Arp was off";
        const Clip oldArp = *project().clips[kArp];

        setLayer(LayerId::Arp, true); // already off: only the rail is refreshed
        EXPECT_EQ(editor->undoStack.size(), 1u);
        // Locked, Arp keeps its old clip, its pin and the single step; free, it gets a new clip
        // fitted to the loop, a second step whose snapshot still has Arp off, and a cleared
        // record.
        setLayer(LayerId::Arp, false);
        EXPECT_FALSE(project().settings.off[kArp]);
        EXPECT_EQ(editor->wasOff[kArp], 0);
        if (lockArp) {
            EXPECT_EQ(editor->statusText, "Arp is on (locked: the old notes are kept)");
            EXPECT_EQ(editor->undoStack.size(), 1u);
            EXPECT_TRUE(project().clips[kArp]->sharesDataWith(oldArp));
            EXPECT_TRUE(editor->rhythmStates[kArp].pinned);
        } else {
            EXPECT_EQ(editor->statusText, "Arp is on: new notes fitted to the loop");
            EXPECT_EQ(editor->undoStack.size(), 2u);
            EXPECT_FALSE(project().clips[kArp]->sharesDataWith(oldArp));
            EXPECT_GT(project().clips[kArp]->noteCount(), 0u);
            EXPECT_FALSE(editor->rhythmStates[kArp].pinned) << "the record starts afresh";
            EXPECT_FALSE(editor->rhythmStates[kArp].idea.valid);
            EXPECT_TRUE(editor->undoStack.back().settings.off[kArp]) << "the snapshot is the project as it was";
        }
    }
}

TEST_F(EditorSwitchingTest, AStaleLayerWithNothingToFitToKeepsItsNotes)
{
    // Only Melody has notes, so there is nothing for it to be fitted to when it comes back.
    setProject(projectWithNotesIn(LayerId::Melody));
    const Clip melody = *project().clips[kMelody];
    setLayer(LayerId::Melody, true);
    editor->markStaleOffLayers(); // as any loop operation would
    // Although marked stale, Melody keeps its clip and no step is recorded; the status asks for
    // Compose instead.
    setLayer(LayerId::Melody, false);
    EXPECT_EQ(editor->statusText, "Melody is on (nothing to fit it to yet: press Compose)");
    EXPECT_TRUE(project().clips[kMelody]->sharesDataWith(melody));
    EXPECT_TRUE(editor->undoStack.empty());
}

TEST_F(EditorSwitchingTest, ChordsCannotBeSwitchedOff)
{
    setProject(denseProject8Bars());
    // A held marker text; it is still shown afterwards only if the call set no status.
    editor->showStatus("before", true);
    // The published playback loop before the call; the same pointer afterwards means nothing new
    // was published.
    const auto* playing = processor->currentPlaybackLoop();
    setLayer(LayerId::Chords, true);
    EXPECT_FALSE(project().settings.off[kChords]);
    EXPECT_EQ(processor->currentPlaybackLoop(), playing) << "nothing published";
    EXPECT_EQ(editor->statusText, "before");
}

TEST_F(EditorSwitchingTest, SwitchingOffTheEditedLayerDropsItsPendingFollow)
{
    setProject(denseProject8Bars());
    // Bass holds the pending edit: switching Arp off leaves it, switching Bass off drops it,
    // clears the mouse and edit counters and hides the Follow button.
    pendingEditOf(LayerId::Bass);
    editor->setLayerEnabled(LayerId::Arp, true);
    EXPECT_TRUE(editor->followTarget.pending) << "another layer's edit stays";

    editor->setLayerEnabled(LayerId::Bass, true);
    EXPECT_FALSE(editor->followTarget.pending);
    EXPECT_FALSE(editor->followTarget.mouseHeld);
    EXPECT_EQ(editor->followTarget.editCount, 0);
    EXPECT_FALSE(editor->followButton.isVisible());
}

// ---------------------------------------------------------------- Follow

TEST_F(EditorSwitchingTest, FollowRefitsTheFreeLayersAroundTheEditedOne)
{
    Project start = denseProject8Bars();
    // Bass is locked and Melody is the edited anchor, so Chords and Arp are the two layers Follow
    // re-fits.
    start.settings.layerLocks[kBass] = true;
    setProject(start);
    processor->lastSeed = 77;
    pendingEditOf(LayerId::Melody);

    // The undo step and the status are checked before the flush, the project clips after it.
    editor->follow();
    EXPECT_FALSE(editor->followTarget.pending);
    EXPECT_EQ(editor->followRuns, 1);
    ASSERT_EQ(editor->undoStack.size(), 1u);
    // The undo snapshot holds the clips from before Follow ran.
    EXPECT_TRUE(editor->undoStack.back().clips[kArp]->sharesDataWith(start.clips[kArp].value()));
    const std::string status = editor->statusText.toStdString();
    EXPECT_EQ(status.rfind("Followed: 2 layers re-fitted, score ", 0), 0u) << status;
    flushMessages();
    EXPECT_TRUE(project().clips[kBass]->sharesDataWith(*start.clips[kBass])) << "locked";
    EXPECT_TRUE(project().clips[kMelody]->sharesDataWith(*start.clips[kMelody])) << "the anchor";
    EXPECT_FALSE(project().clips[kChords]->sharesDataWith(*start.clips[kChords]));
    EXPECT_FALSE(project().clips[kArp]->sharesDataWith(*start.clips[kArp]));
}

TEST_F(EditorSwitchingTest, FollowWithoutAFollowerOrAChangeEndsThePendingEdit)
{
    // Every other layer locked, its clip locked or switched off: silent.
    Project start = denseProject8Bars();
    // Bass by its layer lock, Chords by its clip lock and Arp switched off below leave Melody
    // without a follower.
    start.settings.layerLocks[kBass] = true;
    ClipData chords = *start.clips[kChords].value();
    chords.locked = true;
    start.clips[kChords] = makeClip(std::move(chords));
    setProject(start);
    setLayer(LayerId::Arp, true);
    editor->showStatus("before", true);
    pendingEditOf(LayerId::Melody);
    // Without a follower Follow only ends the pending edit: no run, no step, and the held status
    // stays.
    editor->follow();
    EXPECT_FALSE(editor->followTarget.pending);
    EXPECT_EQ(editor->followTarget.editCount, 0);
    EXPECT_EQ(editor->statusText, "before");
    EXPECT_EQ(editor->followRuns, 0);
    EXPECT_TRUE(editor->undoStack.empty());

    // Followers without notes to fit: the engine changes nothing.
    setProject(Project{});
    pendingEditOf(LayerId::Melody);
    editor->follow();
    EXPECT_EQ(editor->statusText, "Follow: nothing to change (the other layers are locked or empty)");
    EXPECT_FALSE(editor->followTarget.pending);
    EXPECT_TRUE(editor->undoStack.empty());

    // Pressed again right after: the pending edit is gone, so it is silent.
    editor->showStatus("after", true);
    editor->follow();
    EXPECT_EQ(editor->statusText, "after");
    EXPECT_EQ(editor->followRuns, 1);
}

TEST(EditorSwitchingStatus, FollowedAndVariedTexts)
{
    // Scores round halves to even, 80.5 to 80 and 81.5 to 82, and the layer count picks "layer" or
    // "layers".
    EXPECT_EQ(QuorvandelEditor::followedStatus(1, 80.5, false), "Followed: 1 layer re-fitted, score 80");
    EXPECT_EQ(QuorvandelEditor::followedStatus(2, 81.5, true),
              "Followed: 2 layers re-fitted, score 82, progression changed");
    // Fractions become whole percents, and 0.125 gives 12 by the same halves-to-even rule.
    EXPECT_EQ(QuorvandelEditor::variedStatus(0.2), "Varied: 20 % of the notes");
    EXPECT_EQ(QuorvandelEditor::variedStatus(0.125), "Varied: 12 % of the notes");
    // The seed grows by 8 per bar: 4 bars with letter 1 give 32 plus 2 over the fixed constant,
    // and 8 bars with letter -1 give 64 over it.
    EXPECT_EQ(QuorvandelEditor::retuneSeed(4, 1), 32u + 2u + 0x434F4E544F5552ULL);
    EXPECT_EQ(QuorvandelEditor::retuneSeed(8, -1), 64u + 0x434F4E544F5552ULL);
}

// ---------------------------------------------------------------- melody re-tune

TEST_F(EditorSwitchingTest, TheRetuneMovesOnlyTheUnlockedLettersAndOffersFollow)
{
    Project start = denseProject8Bars();
    gen::LetterShape low;
    low.curve = gen::ShapeCurve::fromPoints(std::array<double, 4>{0.0, 0.0, 0.0, 0.0});
    start.layerParams.melody.letterShape[1] = low; // letter B only
    setProject(start);
    const Clip melody = *start.clips[kMelody];

    // A curve lock on B blocks both the retune of B and the retune of every letter (-1), since B
    // is the only letter with a shape, and A has none; none of the three calls records a step,
    // changes the clip or offers Follow.
    editor->curveLocks[1] = 1;
    editor->retuneMelodyToCurve(1);
    editor->retuneMelodyToCurve(-1);
    editor->curveLocks[1] = 0;
    editor->retuneMelodyToCurve(0); // letter A has no shape
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_TRUE(project().clips[kMelody]->sharesDataWith(melody));
    EXPECT_FALSE(editor->followTarget.pending);

    // Unlocked, the retune of B records one step and offers Follow for Melody with a single edit.
    editor->retuneMelodyToCurve(1);
    EXPECT_EQ(editor->statusText, "Melody re-tuned to the curve");
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->followTarget.pending);
    EXPECT_EQ(editor->followTarget.editedLayer, kMelody);
    EXPECT_EQ(editor->followTarget.editCount, 1);

    // The clip as the re-tune of letter B over the AABA form of 8 bars, on
    // the chords, with its own seed.
    gen::RetuneContext context;
    // Rebuilt by hand from the same inputs: only B enabled with its shape, the form bars, the
    // chord spans of the start Chords clip, and a generator seeded by retuneSeed(8, 1).
    context.shapes[1] = low;
    context.enabled = {false, true, false};
    const std::vector<gen::FormBar> bars = gen::planFormBars(gen::formLettersFor(1, ""), 8);
    Rng rng(QuorvandelEditor::retuneSeed(8, 1));
    const Clip expected = gen::retuneNotesToShapes(melody, bars, gen::chordSpans(*start.clips[kChords]), context, rng);
    // The retune must build a new clip, so checking the notes is only meaningful once the result
    // no longer shares the old clip's data.
    ASSERT_FALSE(expected.sharesDataWith(melody));
    EXPECT_EQ((*project().clips[kMelody])->notes, expected->notes);

    // Its own change message ends the offer.
    flushMessages();
    EXPECT_FALSE(editor->followTarget.pending);
    EXPECT_FALSE(editor->followButton.isVisible());
}

TEST_F(EditorSwitchingTest, TheRetuneLeavesAnOffLockedOrEmptyMelodyAlone)
{
    Project base = denseProject8Bars();
    gen::LetterShape low;
    low.curve = gen::ShapeCurve::fromPoints(std::array<double, 4>{0.0, 0.0, 0.0, 0.0});
    // Every letter gets a shape and none is locked, so only the off flag, the clip lock or the
    // empty clip can stop the retune.
    base.layerParams.melody.letterShape = {low, low, low};
    Project off = base;
    off.settings.off[kMelody] = true;
    Project lockedClip = base;
    ClipData data = *base.clips[kMelody].value();
    data.locked = true;
    lockedClip.clips[kMelody] = makeClip(std::move(data));
    Project empty = base;
    empty.clips[kMelody] = clipOf({}, 32.0);
    // For each project: no step, and the melody clip is still the very one that was set.
    for (const Project* p : {&off, &lockedClip, &empty}) {
        setProject(*p);
        editor->retuneMelodyToCurve(-1);
        EXPECT_TRUE(editor->undoStack.empty());
        EXPECT_TRUE(project().clips[kMelody]->sharesDataWith(*p->clips[kMelody]));
    }
}

// ---------------------------------------------------------------- Variation

TEST_F(EditorSwitchingTest, VariationRefusesAnOffLayerAnEmptyLoopAndAFullyLockedOne)
{
    setProject(Project{});
    editor->variation();
    EXPECT_EQ(editor->statusText, "Nothing to vary: press Compose first");

    setProject(denseProject8Bars());
    // Index 0 is Bass; with Alt the variation is for the current layer only, so a switched-off
    // current layer is refused by name.
    editor->selectLayer(0);
    setLayer(LayerId::Bass, true);
    platform.modifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    editor->variation();
    EXPECT_EQ(editor->statusText, "Bass is off: turn it on first");

    platform.modifiers = {};
    Project locked = denseProject8Bars();
    // With every layer locked no candidate can change a note, so the search reports failure and
    // records no step.
    locked.settings.layerLocks = {true, true, true, true};
    setProject(locked);
    editor->variation();
    EXPECT_EQ(editor->statusText, "No acceptable variation found (locks, or too few notes)");
    EXPECT_TRUE(editor->undoStack.empty());
}

TEST_F(EditorSwitchingTest, VariationChangesAFewNotesOfTheFreeLayersAsOneUndoStep)
{
    Project start = denseProject8Bars();
    start.settings.layerLocks[kBass] = true;
    // The transpose is already part of the notes, and unchanged notes must equal the start notes
    // exactly, so applying it again would break the half count below.
    start.layerParams.tweak[kMelody].transpose = 12; // already in the stored notes
    setProject(start);

    editor->variation();
    const std::string status = editor->statusText.toStdString();
    EXPECT_EQ(status.rfind("Varied: ", 0), 0u) << status;
    EXPECT_NE(status.find(" % of the notes"), std::string::npos) << status;
    ASSERT_EQ(editor->undoStack.size(), 1u);
    flushMessages();
    EXPECT_TRUE(project().clips[kBass]->sharesDataWith(*start.clips[kBass])) << "locked";
    int changed = 0;
    // Each free layer must keep at least half its notes as they were, n/2 of n, and at least one
    // of them must change.
    for (const std::size_t i : {kChords, kArp, kMelody}) {
        const Clip& after = *project().clips[i];
        changed += after.sharesDataWith(*start.clips[i]) ? 0 : 1;
        // A few notes change; the rest stay as they were, tweak and all.
        EXPECT_GE(switchingUnchangedNotes(*start.clips[i], after) * 2, after.noteCount()) << i;
    }
    EXPECT_GT(changed, 0);
}

TEST_F(EditorSwitchingTest, VariationWithAltChangesOnlyTheCurrentLayer)
{
    const Project start = denseProject8Bars();
    setProject(start);
    // Index 2 is Arp; Alt with Shift also held still limits the variation to that layer.
    editor->selectLayer(2);
    platform.modifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
    editor->variation();
    flushMessages();
    ASSERT_EQ(editor->undoStack.size(), 1u) << editor->statusText;
    for (const std::size_t i : {kBass, kChords, kMelody})
        EXPECT_TRUE(project().clips[i]->sharesDataWith(*start.clips[i])) << i;
    EXPECT_FALSE(project().clips[kArp]->sharesDataWith(*start.clips[kArp]));
}

} // namespace
} // namespace qv::test
