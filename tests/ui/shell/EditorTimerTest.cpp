/*
 * Tests the editor's status line and timer tick against the fixture's controllable platform:
 * platform.ms times status holds, delayed regeneration and footer-bar drags, platform.hiResMs
 * times automatic Follow, and platform.mouseDown postpones work while a button is held. advance
 * moves both clocks at once. Each test sets processor or editor fields directly, calls showStatus
 * or timerCallback, and reads back the label, the playhead, the control bar or the timerRuns
 * counters.
 */
#include "tests/ui/shell/EditorFixture.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// ---------------------------------------------------------------- status line

TEST_F(EditorTest, AHeldTextStaysFiveSeconds)
{
    // A held text lasts 5000 ms: at 4999 ms an unheld text is ignored, at 5000 ms it replaces the
    // held one.
    const juce::uint32 t = platform.ms;
    editor->showStatus("Composed: score 71", true);
    EXPECT_EQ(editor->statusLabel.getText(), "Composed: score 71");

    platform.ms = t + 4999;
    editor->showStatus("idle", false);
    EXPECT_EQ(editor->statusLabel.getText(), "Composed: score 71");
    platform.ms = t + 5000;
    editor->showStatus("idle", false);
    EXPECT_EQ(editor->statusLabel.getText(), "idle");
    EXPECT_EQ(editor->statusText, "idle");
}

TEST_F(EditorTest, ASecondHeldTextReplacesTheFirstAndRestartsTheHold)
{
    const juce::uint32 t = platform.ms;
    // The second held text at t + 1000 restarts the hold, which then lasts until t + 6000 rather
    // than t + 5000.
    editor->showStatus("first", true);
    platform.ms = t + 1000;
    editor->showStatus("second", true);
    EXPECT_EQ(editor->statusLabel.getText(), "second");
    platform.ms = t + 5999;
    editor->showStatus("idle", false);
    EXPECT_EQ(editor->statusLabel.getText(), "second");
    platform.ms = t + 6000;
    editor->showStatus("idle", false);
    EXPECT_EQ(editor->statusLabel.getText(), "idle");

    // An unheld text equal to the shown one changes nothing.
    editor->statusLabel.setText("changed behind the editor's back", juce::dontSendNotification);
    editor->showStatus("idle", false);
    EXPECT_EQ(editor->statusLabel.getText(), "changed behind the editor's back");
}

TEST_F(EditorTest, TheHoldSurvivesTheWrapOfTheMillisecondCounter)
{
    // 0xFFFFF000 is 4096 ms before the wrap, so a 5000 ms hold ends 904 ms after it, at 0x388.
    platform.ms = 0xFFFFF000u;
    editor->showStatus("held", true); // protected until 0x00000388 after the wrap
    platform.ms = 0x00000387u;
    editor->showStatus("idle", false);
    EXPECT_EQ(editor->statusLabel.getText(), "held");
    platform.ms = 0x00000388u;
    editor->showStatus("idle", false);
    EXPECT_EQ(editor->statusLabel.getText(), "idle");
}

TEST_F(EditorTest, NothingIsHeldBeforeTheFirstHeldText)
{
    // With the counter past 2^31, a hold time of 0 must not read as a hold
    // still running.
    platform.ms = 0x90000000u;
    // No held text has been shown, so the tick writes the idle text for an empty loop.
    editor->timerCallback();
    EXPECT_EQ(editor->statusLabel.getText(),
              "Empty loop. Press Compose, draw notes in the piano roll, or open a project.");
}

TEST_F(EditorTest, TheIdleTextNamesTheCurrentLayerOnceTheLoopHasNotes)
{
    // The host restores a loop whose only notes are in Melody; Chords is current.
    QuorvandelProcessor other;
    other.setProject(projectWithNotesIn(LayerId::Melody));
    juce::MemoryBlock chunk;
    other.getStateInformation(chunk);
    // The loop arrives through a state chunk saved by another processor, as a host would restore
    // it, rather than being set directly.
    processor->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    flushMessages();

    editor->timerCallback();
    // Chords, the current layer, is named although only Melody has notes; a playing host adds the
    // suffix.
    EXPECT_EQ(editor->statusLabel.getText(), "Loop: Chords");
    processor->hostPlaying = true;
    editor->timerCallback();
    EXPECT_EQ(editor->statusLabel.getText(), "Loop: Chords  (host playing)");
}

// ---------------------------------------------------------------- timer

TEST_F(EditorTest, ThePlayheadWrapsAtTheCurrentLayersClip)
{
    // A 6-beat Chords clip, which is current, and a 16-beat Melody clip: 13.5 beats wrap to 1.5 on
    // Chords, where Melody would give 13.5.
    processor->project = projectWithNotesIn(LayerId::Chords, 6.0);
    processor->project.clips[kMelody] = clipOf({note(0.0, 1.0, 72)}, 16.0);
    processor->beatPosition = 13.5;

    struct Case {
        bool hostPlaying;
        bool ownClock;
        double playhead;
    };
    // The playhead shows while the host plays or the own clock runs, and -1 hides it when neither
    // does; the play button follows the own clock.
    const Case cases[] = {{true, false, 1.5}, {false, true, 1.5}, {false, false, -1.0}};
    for (const Case& c : cases) {
        processor->hostPlaying = c.hostPlaying;
        processor->playWhenStopped = c.ownClock;
        editor->timerCallback();
        EXPECT_DOUBLE_EQ(editor->clipEditorHost.view.playhead, c.playhead) << c.hostPlaying << c.ownClock;
        EXPECT_EQ(editor->controlBar.playButton.getToggleState(), c.ownClock);
    }

    processor->hostPlaying = true;
    processor->beatPosition = -3.0; // before the loop's start
    // A position before the start is clamped to 0 rather than wrapped.
    editor->timerCallback();
    EXPECT_DOUBLE_EQ(editor->clipEditorHost.view.playhead, 0.0);

    // No clip hides it.
    processor->beatPosition = 13.5;
    // Without a clip on the current layer there is nothing to wrap at, so the playhead is hidden.
    processor->project.clips[kChords].reset();
    editor->timerCallback();
    EXPECT_DOUBLE_EQ(editor->clipEditorHost.view.playhead, -1.0);
}

TEST_F(EditorTest, AutomaticFollowWaitsForTheMouseAndThenRunsOnce)
{
    processor->project = projectWithNotesIn(LayerId::Melody);
    auto& target = editor->followTarget;
    target.liveFollow = true;
    target.pending = true;
    target.editedLayer = 3;
    target.lastEditMs = platform.hiResMs;

    // A held button keeps Follow waiting however long: 2500 ms pass without a run.
    platform.mouseDown = true;
    for (int i = 0; i < 5; ++i) {
        platform.advance(500);
        editor->timerCallback();
    }
    EXPECT_EQ(editor->timerRuns.follow, 0);
    EXPECT_TRUE(target.mouseHeld);

    platform.mouseDown = false;
    platform.advance(33);
    editor->timerCallback(); // the release counts as the edit's time
    EXPECT_FALSE(target.mouseHeld);
    EXPECT_EQ(target.lastEditMs, platform.hiResMs);
    const double released = platform.hiResMs;
    EXPECT_EQ(editor->timerRuns.follow, 0);

    // The run comes 400 ms after the release, not after the edit: at 399 ms nothing runs, at 400
    // ms it runs once and ends the pending edit.
    platform.advance(399);
    editor->timerCallback();
    EXPECT_EQ(editor->timerRuns.follow, 0);
    platform.advance(1);
    editor->timerCallback();
    EXPECT_EQ(editor->timerRuns.follow, 1);
    EXPECT_EQ(target.lastEditMs, released);
    EXPECT_FALSE(target.pending);

    // A later tick finds nothing pending, so the count stays at 1.
    platform.advance(1000);
    editor->timerCallback();
    EXPECT_EQ(editor->timerRuns.follow, 1);
}

TEST_F(EditorTest, AutomaticFollowNeedsLiveFollowAndALayerToFit)
{
    struct Case {
        bool live;
        bool othersLocked;
        int runs;
    };
    // Live Follow with a free layer runs; without live Follow, or with Bass, Chords and Arp all
    // locked, nothing runs.
    const Case cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        processor->project = projectWithNotesIn(LayerId::Melody);
        for (size_t l : {kBass, kChords, kArp})
            processor->project.settings.layerLocks[l] = c.othersLocked;
        editor->timerRuns = {};
        editor->followTarget = {};
        editor->followTarget.liveFollow = c.live;
        editor->followTarget.pending = true;
        // An edit 400 ms old is due on the very next tick.
        editor->followTarget.lastEditMs = platform.hiResMs - 400.0;
        editor->timerCallback();
        EXPECT_EQ(editor->timerRuns.follow, c.runs) << c.live << c.othersLocked;
    }
}

TEST_F(EditorTest, DelayedWorkWaitsForItsTimeAndAReleasedMouse)
{
    // A knob's regeneration: due 250 ms after the move.
    editor->regenPending = true;
    editor->regenLayer = 2;
    // Regeneration waits until platform.ms reaches regenDue and then for the button to be
    // released; it runs once and clears the pending flag.
    editor->regenDue = platform.ms + 250;
    platform.advance(249);
    editor->timerCallback();
    EXPECT_EQ(editor->timerRuns.regeneration, 0);
    platform.advance(1);
    platform.mouseDown = true;
    editor->timerCallback();
    EXPECT_EQ(editor->timerRuns.regeneration, 0);
    platform.mouseDown = false;
    editor->timerCallback();
    EXPECT_EQ(editor->timerRuns.regeneration, 1);
    EXPECT_FALSE(editor->regenPending);
    editor->timerCallback();
    EXPECT_EQ(editor->timerRuns.regeneration, 1);

    // A footer-bar drag ends more than 400 ms after its last move.
    editor->barGesture.active = true;
    editor->barGesture.lastMoveMs = platform.ms;
    // At 400 ms after the last move the drag is kept; at 401 ms it still waits for the button and
    // ends on the first tick after the release.
    platform.advance(400);
    editor->timerCallback();
    EXPECT_TRUE(editor->barGesture.active);
    platform.advance(1);
    platform.mouseDown = true;
    editor->timerCallback();
    EXPECT_TRUE(editor->barGesture.active);
    platform.mouseDown = false;
    editor->timerCallback();
    EXPECT_FALSE(editor->barGesture.active);
}

TEST_F(EditorTest, TheTempoReachesTheControlBarWhenItMoves)
{
    processor->syncToHost = true;
    processor->effectiveTempo = 97.0;
    editor->timerCallback();
    EXPECT_EQ(editor->controlBar.tempo, 97.0);
    EXPECT_EQ(editor->lastShownBpm, 97.0);

    // The bar's value is changed behind the editor's back; a tempo change of 1e-7 does not count
    // as a move, so the 50 stays.
    editor->controlBar.tempo = 50.0; // the bar is told again only when the tempo moves
    processor->effectiveTempo = 97.0 + 1e-7;
    editor->timerCallback();
    EXPECT_EQ(editor->controlBar.tempo, 50.0);

    // Without host sync the control bar shows the global tempo instead.
    processor->syncToHost = false;
    processor->globalBpm = 140.0;
    editor->timerCallback();
    EXPECT_EQ(editor->controlBar.tempo, 140.0);
}

} // namespace
} // namespace qv::test
