// The operations that reshape existing notes: the footer's Energy, Swing and
// Humanize bars, the tweak row, the key and scale change and the key lock;
// each drag one undo step at most.

#include "tests/ui/shell/EditorFixture.h"

#include "editing/KeyRemap.h"
#include "generators/Humanize.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

NoteEvent tweaksNote(double start, int pitch, int velocity, int channel)
{
    // Every note is 0.4 beats long; note takes the length before pitch, channel and velocity.
    return note(start, 0.4, pitch, channel, velocity);
}

// A bass on the beats and their eighths, a three-note chord on each beat,
// offbeat sixteenths in Arp (so swing moves them), offbeat eighths in Melody,
// and a two-chord progression.
Project tweaksLoop()
{
    Project project;
    std::vector<NoteEvent> bass, chords, arp, melody;
    // Four beats give 8 bass, 12 chord, 4 Arp and 4 Melody notes, 28 in all, the count the key
    // change to D reports.
    for (int beat = 0; beat < 4; ++beat) {
        bass.push_back(tweaksNote(beat, 36, 90, 3));
        bass.push_back(tweaksNote(beat + 0.5, 43, 80, 3));
        for (const int pitch : {60, 64, 67})
            chords.push_back(tweaksNote(beat, pitch, 85, 1));
        arp.push_back(tweaksNote(beat + 0.75, 72, 70, 2));
        melody.push_back(tweaksNote(beat + 0.5, 76, 95, 4));
    }
    project.clips[kBass] = clipOf(bass);
    project.clips[kChords] = clipOf(chords);
    project.clips[kArp] = clipOf(arp);
    project.clips[kMelody] = clipOf(melody);
    ProgressionChord first;
    first.root = 0;
    first.lengthBars = 1.0;
    ProgressionChord second = first;
    second.root = 9; // vi
    second.type = theory::kChordMinor;
    second.startBar = 1.0;
    // Two one-bar chords, the first on root 0 at bar 0 and the minor one at bar 1, over the 2-bar
    // loop.
    project.settings.progression = {first, second};
    project.settings.loopBars = 2;
    return project;
}

bool sameNotes(const OptionalClip& a, const OptionalClip& b)
{
    // False when either clip is missing; otherwise only the note lists are compared, not the clip
    // length or lock, nor whether the data is shared.
    return a && b && (*a)->notes == (*b)->notes;
}

// Each test starts from tweaksLoop; setProject flushes after the processor change so the editor
// has handled it before any check.
class EditorTweaksTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        setProject(tweaksLoop());
    }

    void setProject(Project project)
    {
        processor->setProject(std::move(project));
        flushMessages();
    }

    // One drag over a footer bar: the moves, then the button up and the
    // timer's tick 401 ms after the last move.
    void dragBar(int bar, std::initializer_list<double> values)
    {
        platform.mouseDown = true;
        for (const double v : values) {
            editor->footerBarMoved(bar, v);
            flushMessages();
            platform.advance(30);
        }
        platform.mouseDown = false;
        // 401 ms puts the tick past the 400 ms a bar gesture waits, so the tick ends the gesture
        // and the next drag is a step of its own.
        platform.advance(401);
        editor->timerCallback();
    }

    const OptionalClip& clipOfLayer(std::size_t layer) const { return processor->project.clips[layer]; }
    const editor::LayerTweak& tweakOf(std::size_t layer) const { return processor->project.layerParams.tweak[layer]; }
};

// ---------------------------------------------------------------- footer bars

TEST_F(EditorTweaksTest, AnEnergyDragThereAndBackLeavesTheNotesAndRecordsOneStep)
{
    const Project before = processor->project;
    platform.mouseDown = true;
    // Energy 0.9 raises the velocities; moving back to 0.5 gives the exact start notes, so the way
    // back undoes the change in full.
    editor->footerBarMoved(0, 0.9);
    flushMessages();
    EXPECT_GT(clipOfLayer(kBass)->data().notes[0].velocity, before.clips[kBass]->data().notes[0].velocity);
    EXPECT_DOUBLE_EQ(processor->project.settings.energy, 0.9);
    editor->footerBarMoved(0, 0.5);
    flushMessages();
    platform.mouseDown = false;
    platform.advance(401);
    editor->timerCallback();

    for (std::size_t i = 0; i < kNumLayers; ++i)
        EXPECT_TRUE(sameNotes(clipOfLayer(i), before.clips[i])) << "layer " << i;
    EXPECT_DOUBLE_EQ(processor->project.settings.energy, 0.5);
    ASSERT_EQ(editor->undoStack.size(), 1u);
    // The single step holds the bass clip from before the drag.
    EXPECT_TRUE(editor->undoStack[0].clips[kBass]->sharesDataWith(*before.clips[kBass]));
    EXPECT_TRUE(editor->controlBar.undoButton.isEnabled());
    EXPECT_FALSE(editor->barGesture.active);

    // A second drag after the pause is a step of its own.
    dragBar(0, {0.7});
    EXPECT_EQ(editor->undoStack.size(), 2u);
}

TEST_F(EditorTweaksTest, BarStatusTextsGiveTheBarPositionHalvesToEven)
{
    struct Case {
        int bar;
        double value;
        const char* status;
    };
    // Percents round halves to even, 12.5 to 12 and 13.5 to 14, and 1.7 is clamped to 100 %; every
    // bar text is held for 5000 ms.
    const Case cases[] = {
        {1, 0.4, "Swing 40 %: existing notes re-timed, nothing regenerated"},
        {0, 0.125, "Energy 12 %: velocity of the existing notes shifted, nothing regenerated"},
        {0, 0.135, "Energy 14 %: velocity of the existing notes shifted, nothing regenerated"},
        {2, 0.5, "Humanize 50 %: written into the notes of every unlocked layer"},
        {1, 1.7, "Swing 100 %: existing notes re-timed, nothing regenerated"},
    };
    for (const Case& c : cases) {
        editor->footerBarMoved(c.bar, c.value);
        EXPECT_EQ(editor->statusText, c.status);
        EXPECT_EQ(editor->statusHoldUntil, platform.ms + 5000) << "held";
    }
    // The clamped 1.7 stores swing 75, and 0.4 below stores 60.
    EXPECT_DOUBLE_EQ(processor->project.settings.swing, 75.0);

    editor->footerBarMoved(1, 0.4);
    EXPECT_DOUBLE_EQ(processor->project.settings.swing, 60.0);
    const double offbeat = clipOfLayer(kArp)->data().notes[0].start;
    EXPECT_GT(offbeat, 0.75) << "the offbeat sixteenth swung later";

    // Other bars do nothing.
    const Project before = processor->project;
    // Bar indices other than 0, 1 and 2 change neither the notes nor the settings.
    editor->footerBarMoved(3, 0.2);
    editor->footerBarMoved(-1, 0.2);
    EXPECT_TRUE(sameNotes(processor->project.clips[kArp], before.clips[kArp]));
    EXPECT_EQ(processor->project.settings.swing, before.settings.swing);
}

TEST_F(EditorTweaksTest, ALockedArpKeepsItsNotesUnderEveryBar)
{
    Project project = tweaksLoop();
    project.settings.layerLocks[kArp] = true;
    // Melody gets the clip's own lock flag while Arp is held by its layer lock.
    project.clips[kMelody] = clipOf(project.clips[kMelody]->data().notes, 4.0, true); // clip lock
    setProject(std::move(project));
    const Clip arp = *clipOfLayer(kArp);
    const Clip melody = *clipOfLayer(kMelody);

    // Each bar is dragged up and back: Arp's clip stays the same object, Melody's notes stay
    // equal, and Bass ends up changed.
    for (const int bar : {0, 1, 2}) {
        dragBar(bar, {0.85, 0.2});
        EXPECT_TRUE(clipOfLayer(kArp)->sharesDataWith(arp)) << "bar " << bar;
        EXPECT_TRUE(sameNotes(clipOfLayer(kMelody), melody)) << "bar " << bar;
    }
    EXPECT_NE(clipOfLayer(kBass)->data().notes, tweaksLoop().clips[kBass]->data().notes);
    EXPECT_EQ(tweakOf(kArp).humanize, 0.0) << "a locked layer's tweak is skipped";
    EXPECT_EQ(tweakOf(kMelody).humanize, 0.2) << "a locked clip still takes the amount";
}

TEST_F(EditorTweaksTest, HumanizeWritesTheAmountAndHumanizesAgainFromThePlainNotes)
{
    Project project = tweaksLoop();
    project.settings.off[kBass] = true;
    // Stored amounts of 0.3 against notes humanized at 0.8: the move to 0 must still give back the
    // plain tweaksLoop notes.
    for (auto& tweak : project.layerParams.tweak)
        tweak.humanize = 0.3;
    for (const std::size_t i : {kChords, kArp, kMelody})
        project.clips[i] = editor::humanizeLayer(*project.clips[i], 0.8, static_cast<LayerId>(i), project.settings);
    setProject(std::move(project));
    const Clip bass = *clipOfLayer(kBass);
    // Cleared after loading, so the counts below show only what the bar moves do.
    editor->wasOff = {};

    editor->footerBarMoved(2, 0.0);
    flushMessages();
    for (const std::size_t i : {kChords, kArp, kMelody}) {
        EXPECT_EQ(tweakOf(i).humanize, 0.0) << "layer " << i;
        EXPECT_TRUE(sameNotes(clipOfLayer(i), tweaksLoop().clips[i])) << "offsets taken out, layer " << i;
    }
    EXPECT_EQ(tweakOf(kBass).humanize, 0.3) << "a switched-off layer is skipped";
    EXPECT_TRUE(clipOfLayer(kBass)->sharesDataWith(bass));
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_EQ(editor->wasOff[kBass], 0) << "Humanize records its step without marking off layers";

    // Energy marks them.
    platform.advance(500);
    editor->timerCallback();
    editor->footerBarMoved(0, 0.6);
    EXPECT_EQ(editor->wasOff[kBass], 1);
}

TEST_F(EditorTweaksTest, ABarGestureStartsAgainWhenTheLoopChangedUnderIt)
{
    platform.mouseDown = true;
    editor->footerBarMoved(0, 0.8);
    flushMessages();
    Project changed = processor->project;
    changed.clips[kArp] = clipOf({tweaksNote(0.0, 70, 60, 2)});
    // The loop is replaced in the middle of the Energy drag.
    setProject(std::move(changed));
    const Project beforeSecond = processor->project;

    // The next move sees the changed loop and starts over: a second step holding the new Arp clip,
    // and a baseline whose energy is the 0.8 the first move left.
    editor->footerBarMoved(0, 0.3);
    flushMessages();
    ASSERT_EQ(editor->undoStack.size(), 2u);
    EXPECT_TRUE(editor->undoStack[1].clips[kArp]->sharesDataWith(*beforeSecond.clips[kArp]));
    EXPECT_DOUBLE_EQ(editor->barGesture.baseline.settings.energy, 0.8) << "the new baseline";
}

TEST_F(EditorTweaksTest, ALoopWithNothingEditableRecordsNoStep)
{
    Project project = tweaksLoop();
    // With all four layers locked the energy value and the gesture are kept, but no note changes,
    // so no step is recorded.
    project.settings.layerLocks = {true, true, true, true};
    setProject(std::move(project));
    editor->footerBarMoved(0, 0.9);
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_TRUE(editor->barGesture.active);
    EXPECT_DOUBLE_EQ(processor->project.settings.energy, 0.9);
    EXPECT_TRUE(sameNotes(clipOfLayer(kBass), tweaksLoop().clips[kBass]));
}

TEST_F(EditorTweaksTest, RhythmRecordsFollowTheirClipOrTheirPin)
{
    const Clip bass = *clipOfLayer(kBass);
    editor->rhythmStates[kBass].idea.valid = true;
    editor->rhythmStates[kBass].clip = bass;           // belongs to the clip replaced
    editor->rhythmStates[kArp].idea.valid = true;
    editor->rhythmStates[kArp].clip = clipOf({});      // belongs to an older clip
    editor->rhythmStates[kMelody].idea.valid = true;
    editor->rhythmStates[kMelody].pinned = true;       // pinned: always follows
    const Clip chords = *clipOfLayer(kChords);
    editor->rhythmStates[kChords].clip = chords; // no valid idea: left alone
    const Clip arpRecord = *editor->rhythmStates[kArp].clip;

    // Swing replaces the bass clip: the record tied to the replaced clip and the pinned record
    // follow the new clips, the record on an older clip keeps it, and the one without a valid idea
    // is untouched.
    editor->footerBarMoved(1, 0.6);
    EXPECT_TRUE(editor->rhythmStates[kBass].clip->sharesDataWith(*clipOfLayer(kBass)));
    EXPECT_FALSE(clipOfLayer(kBass)->sharesDataWith(bass));
    EXPECT_TRUE(editor->rhythmStates[kArp].clip->sharesDataWith(arpRecord));
    EXPECT_TRUE(editor->rhythmStates[kMelody].clip->sharesDataWith(*clipOfLayer(kMelody)));
    EXPECT_TRUE(editor->rhythmStates[kChords].clip->sharesDataWith(chords));
}

TEST_F(EditorTweaksTest, TheFooterBarsReachTheOperationWithTheirIndex)
{
    // A footer slider set with synchronous notification reaches the same operation with its own
    // index: 0.4 on bar 1 stores swing 60, 0.25 on bar 2 sets the Chords humanize.
    editor->footerBars[1].setValue(0.4, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(processor->project.settings.swing, 60.0);
    editor->footerBars[2].setValue(0.25, juce::sendNotificationSync);
    EXPECT_EQ(tweakOf(kChords).humanize, 0.25);
}

// ---------------------------------------------------------------- tweak row

TEST_F(EditorTweaksTest, ALevelDragThereAndBackRestoresTheVelocitiesAsOneStep)
{
    // Held marker; a successful tweak sets no status, so it must remain.
    editor->showStatus("before", true);
    const Clip chords = *clipOfLayer(kChords);
    editor->beginTweakGesture(LayerId::Chords);
    // 10.4 rounds to level 10, which lifts the first chord velocity from 85 to 95.
    editor->tweakMoved(LayerId::Chords, ui::TweakKnob::Level, 10.4);
    EXPECT_EQ(tweakOf(kChords).level, 10);
    EXPECT_EQ(clipOfLayer(kChords)->data().notes[0].velocity, 95);
    editor->tweakMoved(LayerId::Chords, ui::TweakKnob::Level, -0.5); // rounds away from zero to -1
    EXPECT_EQ(tweakOf(kChords).level, -1);
    editor->tweakMoved(LayerId::Chords, ui::TweakKnob::Level, 0.0);
    // Ending the gesture leaves one step holding the original Chords clip and clears the last
    // result.
    editor->endTweakGesture(LayerId::Chords);
    flushMessages();

    EXPECT_TRUE(sameNotes(clipOfLayer(kChords), chords));
    EXPECT_EQ(tweakOf(kChords).level, 0);
    ASSERT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->undoStack[0].clips[kChords]->sharesDataWith(chords));
    EXPECT_FALSE(editor->tweakGesture.active);
    EXPECT_FALSE(editor->tweakGesture.lastResult.has_value());
    EXPECT_EQ(editor->statusText, "before") << "no status on success";
}

TEST_F(EditorTweaksTest, OffAndLockedLayersRefuseTheTweak)
{
    // Bass is off, Arp layer-locked and Melody clip-locked; each refusal names its reason, still
    // begins the gesture for that layer, and leaves tweaks and clips as they were.
    Project project = tweaksLoop();
    project.settings.off[kBass] = true;
    project.settings.layerLocks[kArp] = true;
    project.clips[kMelody] = clipOf(project.clips[kMelody]->data().notes, 4.0, true);
    setProject(std::move(project));
    const Project before = processor->project;
    struct Case {
        LayerId layer;
        const char* status;
    };
    const Case cases[] = {
        {LayerId::Bass, "Bass is off: the tweak is not applied"},
        {LayerId::Arp, "Arp is locked: the tweak is not applied"},
        {LayerId::Melody, "Melody is locked: the tweak is not applied"},
    };
    for (const Case& c : cases) {
        editor->tweakMoved(c.layer, ui::TweakKnob::Level, 12.0);
        EXPECT_EQ(editor->statusText, c.status);
        EXPECT_EQ(editor->tweakGesture.layer, static_cast<std::uint8_t>(layerIndex(c.layer))) << "begun";
    }
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_EQ(processor->project.layerParams.tweak, before.layerParams.tweak);
    for (std::size_t i = 0; i < kNumLayers; ++i)
        EXPECT_TRUE(clipOfLayer(i)->sharesDataWith(*before.clips[i]));
}

TEST_F(EditorTweaksTest, ALayerWithoutNotesStoresTheTweakWithoutAStep)
{
    Project project = tweaksLoop();
    project.clips[kArp].reset();
    project.clips[kMelody] = clipOf({});
    setProject(std::move(project));
    // Arp has no clip and Melody an empty one: the values are stored, Dynamics clamped from 9 to
    // 2, and no step is recorded.
    editor->tweakMoved(LayerId::Arp, ui::TweakKnob::Gate, 0.5);
    editor->tweakMoved(LayerId::Melody, ui::TweakKnob::Dynamics, 9.0);
    EXPECT_EQ(tweakOf(kArp).gate, 0.5);
    EXPECT_EQ(tweakOf(kMelody).dynamics, 2.0) << "sanitised";
    EXPECT_FALSE(clipOfLayer(kArp).has_value());
    EXPECT_TRUE(editor->undoStack.empty());
}

TEST_F(EditorTweaksTest, StrumTouchesOnlyTheChordsNotes)
{
    const Clip bass = *clipOfLayer(kBass);
    // Strum on Bass stores the milliseconds but moves no note.
    editor->tweakMoved(LayerId::Bass, ui::TweakKnob::Strum, 40.0);
    editor->endTweakGesture(LayerId::Bass);
    EXPECT_EQ(tweakOf(kBass).strumMs, 40.0);
    EXPECT_TRUE(sameNotes(clipOfLayer(kBass), bass));

    // The direction on Bass does nothing at all.
    const std::size_t steps = editor->undoStack.size();
    const Project before = processor->project;
    // The direction on Bass is ignored outright: the stored direction stays Up and no step is
    // added.
    editor->setStrumDirection(LayerId::Bass, editor::TweakStrumDir::Down);
    EXPECT_EQ(tweakOf(kBass).strumDir, editor::TweakStrumDir::Up);
    EXPECT_EQ(editor->undoStack.size(), steps);
    EXPECT_TRUE(clipOfLayer(kBass)->sharesDataWith(*before.clips[kBass]));

    // Chords strum with the time and then the direction, one step each.
    editor->tweakMoved(LayerId::Chords, ui::TweakKnob::Strum, 30.0);
    editor->endTweakGesture(LayerId::Chords);
    const Clip up = *clipOfLayer(kChords);
    EXPECT_EQ(up->notes[0].pitch, 60);
    EXPECT_LT(up->notes[0].start, up->notes[2].start) << "lowest first";
    editor->setStrumDirection(LayerId::Chords, editor::TweakStrumDir::Down);
    const auto& down = clipOfLayer(kChords)->data().notes;
    EXPECT_EQ(tweakOf(kChords).strumDir, editor::TweakStrumDir::Down);
    EXPECT_EQ(down[0].pitch, 67) << "highest first";
    EXPECT_EQ(editor->undoStack.size(), steps + 2);
    EXPECT_FALSE(editor->tweakGesture.active);
}

TEST_F(EditorTweaksTest, TheStrumDirectionOnLockedChordsEndsTheGestureSilently)
{
    Project project = tweaksLoop();
    project.settings.layerLocks[kChords] = true;
    setProject(std::move(project));
    editor->showStatus("before", true);
    // With Chords locked the direction is not stored, the gesture ends, and neither a status nor a
    // step appears.
    editor->setStrumDirection(LayerId::Chords, editor::TweakStrumDir::Random);
    EXPECT_EQ(tweakOf(kChords).strumDir, editor::TweakStrumDir::Up);
    EXPECT_FALSE(editor->tweakGesture.active);
    EXPECT_EQ(editor->statusText, "before");
    EXPECT_TRUE(editor->undoStack.empty());
}

TEST_F(EditorTweaksTest, ATweakGestureStartsAgainWhenTheLoopChangedUnderIt)
{
    editor->beginTweakGesture(LayerId::Melody);
    editor->tweakMoved(LayerId::Melody, ui::TweakKnob::Transpose, 2.0);
    Project changed = processor->project;
    // The loop is replaced mid-gesture with one Melody note at 79 while the stored transpose is
    // already +2.
    changed.clips[kMelody] = clipOf({tweaksNote(0.0, 79, 100, 4)});
    setProject(std::move(changed));

    // The move starts a new step from that baseline and shifts by the 1 between +2 and +3, so 79
    // becomes 80.
    editor->tweakMoved(LayerId::Melody, ui::TweakKnob::Transpose, 3.0);
    ASSERT_EQ(editor->undoStack.size(), 2u);
    EXPECT_EQ(pitchesOf(*clipOfLayer(kMelody)), std::vector<int32_t>{80}) << "+3 over +2, from the new baseline";
    EXPECT_EQ(tweakOf(kMelody).transpose, 3);
}

TEST_F(EditorTweaksTest, AFooterBarAfterATweakIsANewGestureAndATweakEndsABarGesture)
{
    editor->footerBarMoved(0, 0.7);
    // Beginning a tweak ends the bar gesture, so the Energy move and the Nudge are two steps; a
    // Nudge of 0.25 moves the first Arp note from 0.75 to 0.8125.
    editor->beginTweakGesture(LayerId::Arp);
    EXPECT_FALSE(editor->barGesture.active);
    editor->tweakMoved(LayerId::Arp, ui::TweakKnob::Nudge, 0.25);
    EXPECT_EQ(editor->undoStack.size(), 2u);
    EXPECT_DOUBLE_EQ(clipOfLayer(kArp)->data().notes[0].start, 0.75 + 0.0625);
}

// ---------------------------------------------------------------- key and scale

TEST_F(EditorTweaksTest, AKeyChangeMovesTheNotesAsOneStepEvenWhenNothingMoves)
{
    const Project before = processor->project;
    // Key 0 with Ionian moves no note in this loop, yet the change still records a step.
    editor->changeKeyScale(0, theory::kScaleIonian);
    flushMessages();
    EXPECT_EQ(editor->statusText, "0 notes moved to the new key");
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(sameNotes(clipOfLayer(kBass), before.clips[kBass]));

    // Key 2 shifts the notes by two semitones, bass 36 to 38 and melody 76 to 78, 28 notes in all.
    editor->changeKeyScale(2, theory::kScaleIonian);
    flushMessages();
    EXPECT_EQ(processor->project.settings.key, 2);
    EXPECT_EQ(pitchesOf(*clipOfLayer(kBass)).front(), 38);
    EXPECT_EQ(pitchesOf(*clipOfLayer(kMelody)).front(), 78);
    EXPECT_EQ(editor->statusText, "28 notes moved to the new key");
    EXPECT_EQ(editor->undoStack.size(), 2u);
    EXPECT_EQ(editor->controlBar.keyCell.valueText, "D");

    // A scale change moves the progression's degrees as well.
    editor->changeKeyScale(2, theory::kScaleAeolian);
    flushMessages();
    EXPECT_EQ(processor->project.settings.scale, theory::kScaleAeolian);
    EXPECT_EQ(processor->project.settings.progression,
              editor::remapProgression(before.settings.progression, theory::kScaleIonian, theory::kScaleAeolian));
    EXPECT_EQ(editor->controlBar.scaleCell.valueText, "Natural Minor");

    // Undo takes back only the scale change; the key stays at 2.
    editor->undoLoop();
    flushMessages();
    EXPECT_EQ(processor->project.settings.scale, theory::kScaleIonian);
    EXPECT_EQ(processor->project.settings.key, 2);
}

TEST_F(EditorTweaksTest, TheKeyLockIsStoredInPlaceWithItsTwoTexts)
{
    Project project = tweaksLoop();
    project.settings.key = 9;
    project.settings.scale = theory::kScaleDorian;
    setProject(std::move(project));
    // Counts change broadcasts, to show that the lock sends none.
    ChangeCounter changes;
    processor->addChangeListener(&changes);
    const auto* playing = processor->currentPlaybackLoop();

    // The button click and setKeyScaleLock both store the flag in place: no undo step, no new
    // playback loop and no broadcast.
    editor->controlBar.keyLockButton.triggerClick();
    flushMessages();
    EXPECT_TRUE(processor->project.settings.keyScaleLock);
    EXPECT_EQ(editor->statusText, "Key and scale locked: Compose keeps A Dorian");
    editor->setKeyScaleLock(false);
    flushMessages();
    EXPECT_FALSE(processor->project.settings.keyScaleLock);
    EXPECT_EQ(editor->statusText, "Key and scale unlocked: Compose may choose a new key and scale");

    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_EQ(processor->currentPlaybackLoop(), playing);
    EXPECT_EQ(changes.count, 0);
    processor->removeChangeListener(&changes);
}

} // namespace
} // namespace qv::test
