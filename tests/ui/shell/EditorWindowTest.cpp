/*
 * Checks the plugin editor window against a processor and editor built by the EditorTest fixture.
 * Tests drive the editor directly, calling resized, timerCallback, setRoleAndGroup and setSize,
 * then read its members, child bounds and painted pixels. Layout tests pin exact rectangles at the
 * start size, the minimum size and sizes below any limit. Role tests switch between the Hub layout
 * and the full-window Part view. Processor tests cover change messages, follow state, reroll
 * requests after the editor is gone, and beats-per-bar arithmetic.
 */
#include "tests/ui/shell/EditorFixture.h"

#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

using Rect = juce::Rectangle<int>;

// Idle text the status line shows after a timer tick when the loop has no notes and nothing else
// holds the line.
const juce::String kEmptyLoop = "Empty loop. Press Compose, draw notes in the piano roll, or open a project.";

// ---------------------------------------------------------------- construction

TEST_F(EditorTest, OpensAtItsStartSizeWithItsLimitsAndFooterTexts)
{
    EXPECT_TRUE(processor->hasEditor());
    // Start size 1280 x 860 lies inside the constrainer's 1120..2400 by 760..1400 range checked
    // below, so no clamping happens on open.
    EXPECT_EQ(editor->getWidth(), 1280);
    EXPECT_EQ(editor->getHeight(), 860);
    EXPECT_TRUE(editor->isResizable());
    const auto* limits = editor->getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->getMinimumWidth(), 1120);
    EXPECT_EQ(limits->getMinimumHeight(), 760);
    EXPECT_EQ(limits->getMaximumWidth(), 2400);
    EXPECT_EQ(limits->getMaximumHeight(), 1400);
    EXPECT_TRUE(editor->isTimerRunning());
    // A 33 ms interval gives roughly 30 ticks per second (1000 / 33 ≈ 30.3).
    EXPECT_EQ(editor->getTimerInterval(), 33);

    EXPECT_EQ(editor->resetButton.getButtonText(), "Reset");
    EXPECT_EQ(editor->exportButton.getButtonText(), "Export");
    EXPECT_EQ(editor->saveButton.getButtonText(), "Save");
    EXPECT_EQ(editor->openButton.getButtonText(), "Open");
    EXPECT_EQ(editor->settingsButton.getButtonText(), "Settings");
    EXPECT_EQ(editor->uiScaleButton.getButtonText(), "100%");
    // The status line stays empty until the first timer tick; the final lines of this test show
    // that tick filling it.
    EXPECT_EQ(editor->statusLabel.getText(), "");

    // The state a window starts from.
    EXPECT_EQ(editor->currentLayer, 1);
    EXPECT_EQ(editor->lastShownBpm, -1.0);
    EXPECT_EQ(editor->uiScalePercent, 100);
    EXPECT_EQ(editor->regenLayer, 1);
    EXPECT_EQ(editor->followTarget.editedLayer, 3);
    EXPECT_FALSE(editor->followTarget.pending);
    // Every rhythm record starts without a valid idea, a bank index or a clip, and unpinned; bars
    // defaults to 1.
    for (const auto& record : editor->rhythmStates) {
        EXPECT_FALSE(record.idea.valid);
        EXPECT_EQ(record.idea.bankIndex, -1);
        EXPECT_EQ(record.idea.entry.bars, 1);
        EXPECT_FALSE(record.clip.has_value());
        EXPECT_FALSE(record.pinned);
    }
    EXPECT_EQ(editor->recentPicks.size, 0);
    EXPECT_EQ(editor->recentPicks.window, 32);
    EXPECT_EQ(editor->ideaPresses, 0);

    // Calling the timer callback directly runs one tick without waiting on the message loop.
    editor->timerCallback();
    EXPECT_EQ(editor->statusLabel.getText(), kEmptyLoop);
}

TEST_F(EditorTest, BuildsItsChildrenWhereTheWindowShowsThem)
{
    // The editor installs its own lookAndFeel member as its look and feel.
    EXPECT_EQ(&editor->getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_TRUE(editor->loopView.isVisible());
    EXPECT_TRUE(editor->ideaBar.isVisible());
    EXPECT_TRUE(editor->composeDock.isVisible());
    // Part view and Follow button start hidden in the Hub layout, but the Follow button is already
    // a child of the editor.
    EXPECT_FALSE(editor->partView.isVisible());
    EXPECT_FALSE(editor->followButton.isVisible());
    EXPECT_EQ(editor->followButton.getParentComponent(), editor.get());
    // The compose dock lies above the control bar.
    EXPECT_GT(editor->getIndexOfChildComponent(&editor->composeDock),
              editor->getIndexOfChildComponent(&editor->controlBar));
    EXPECT_EQ(editor->tooltipWindow.getParentComponent(), editor.get());
    // The Melody parameter panel is never shown.
    EXPECT_EQ(editor->melodyParams.getParentComponent(), nullptr);

    // The host's panels in the loop view, compact, and its clip bar at the
    // right end of the idea bar.
    auto& host = editor->clipEditorHost;
    // The clip editor host sits inside the loop view, yet its palette and shape bar are handed to
    // loop view slots and its clip bar to the idea bar's side slot, so each has a different
    // parent.
    EXPECT_EQ(host.getParentComponent(), &editor->loopView);
    EXPECT_EQ(editor->loopView.paletteSlot, &host.palette);
    EXPECT_EQ(editor->loopView.shapeBarSlot, &host.shapeBar);
    EXPECT_EQ(host.palette.getParentComponent(), &editor->loopView);
    EXPECT_EQ(host.shapeBar.getParentComponent(), &editor->loopView);
    EXPECT_TRUE(host.palette.compact);
    EXPECT_TRUE(host.shapeBar.compact);
    EXPECT_EQ(host.clipBar.getParentComponent(), &editor->ideaBar);
    EXPECT_EQ(editor->ideaBar.sideComponent, &host.clipBar);
    EXPECT_TRUE(editor->loopView.quickBar.tripletsReady);
    EXPECT_TRUE(editor->loopView.quickBar.spiceReady);
    EXPECT_EQ(editor->loopView.quickBar.spice.stepLabels.size(), 5u);

    // Footer styling.
    EXPECT_EQ(ui::roleOf(editor->resetButton), ui::roleGhost);
    // Only the Reset button lacks the qvBarItem flag; the four buttons in the loop below all carry
    // it.
    EXPECT_FALSE(static_cast<bool>(editor->resetButton.getProperties()["qvBarItem"]));
    for (const juce::TextButton* b :
         {&editor->exportButton, &editor->saveButton, &editor->openButton, &editor->settingsButton}) {
        EXPECT_EQ(ui::roleOf(*b), ui::roleGhost) << b->getButtonText();
        EXPECT_TRUE(static_cast<bool>(b->getProperties()["qvBarItem"])) << b->getButtonText();
    }
    EXPECT_EQ(editor->settingsButton.getTooltip(), "Global settings: MIDI routing, tempo, interface and bend options.");
    EXPECT_EQ(editor->uiScaleButton.getTooltip(), "Interface size");
    EXPECT_EQ(editor->statusLabel.findColour(juce::Label::textColourId).getARGB(), 0xFFA2A1B0u);
    EXPECT_EQ(editor->statusLabel.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ(editor->statusLabel.getFont().getHeight(), 12.0f);

    // Undo and redo start disabled (both lists are empty).
    EXPECT_FALSE(editor->controlBar.undoButton.isEnabled());
    EXPECT_FALSE(editor->controlBar.redoButton.isEnabled());
}

TEST_F(EditorTest, FooterBarsShowTheirCaptionAndAWholePercent)
{
    // One footer bar per case: its index, caption, double-click reset value, and a value with the
    // text it must format to.
    struct Case {
        size_t bar;
        const char* caption;
        double reset;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "Energy", 0.5, 0.125, "Energy 12 %"}, // 12.5 to even
        {1, "Swing", 0.0, 0.135, "Swing 14 %"},   // 13.5 to even
        {2, "Humanize", 0.0, 1.0, "Humanize 100 %"},
    };
    for (const Case& c : cases) {
        ui::LabeledBar& bar = editor->footerBars[c.bar];
        EXPECT_EQ(bar.caption, c.caption);
        EXPECT_EQ(bar.getMinimum(), 0.0);
        EXPECT_EQ(bar.getMaximum(), 1.0);
        EXPECT_EQ(bar.getInterval(), 0.0);
        EXPECT_TRUE(bar.isDoubleClickReturnEnabled());
        EXPECT_EQ(bar.getDoubleClickReturnValue(), c.reset);
        // Percent text rounds half to even, so 0.125 gives 12 and 0.135 gives 14, as the case
        // comments say.
        EXPECT_EQ(bar.getTextFromValue(c.value), c.text);
        EXPECT_TRUE(bar.getTooltip().startsWith(c.caption)) << c.caption;
        EXPECT_TRUE(bar.isVisible());
    }
}

TEST_F(EditorTest, RunsInAWindowOfItsOwn)
{
    // Needs a real desktop window, so the test is skipped on headless machines.
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    editor->addToDesktop(0);
    editor->setVisible(true);
    // Pumps messages, bounded by 2000, until the window is showing and the editor's own timer has
    // written the status line.
    pumpMessages(2000, [this] { return editor->isShowing() && editor->statusLabel.getText().isNotEmpty(); });
    EXPECT_TRUE(editor->isShowing());
    EXPECT_EQ(editor->statusLabel.getText(), kEmptyLoop); // the timer ticks on its own
    editor->removeFromDesktop();
}

// ---------------------------------------------------------------- layout

TEST_F(EditorTest, LaysTheHubOutAtTheStartSize)
{
    // Start-size layout. The frame is inset 8 px: 1280 - 16 = 1264 wide. Control bar 88 high
    // (8..96), idea bar 58 (96..154), loop view 154..800, footer 800..852. The button widths 64 +
    // 70 + 64 + 64 + 72 = 334. The buttons (38), scale button (30) and bars (34) are centred in
    // the 52-row footer: 800 + 7, 800 + 11 and 800 + 9.
    const struct {
        const juce::Component* component;
        Rect bounds;
    } placed[] = {
        {&editor->controlBar, {8, 8, 1264, 88}},
        {&editor->ideaBar, {8, 96, 1264, 58}},
        {&editor->loopView, {8, 154, 1264, 646}},
        {&editor->resetButton, {866, 807, 64, 38}},
        {&editor->exportButton, {930, 807, 70, 38}},
        {&editor->saveButton, {1000, 807, 64, 38}},
        {&editor->openButton, {1064, 807, 64, 38}},
        {&editor->settingsButton, {1128, 807, 72, 38}},
        {&editor->uiScaleButton, {1208, 811, 56, 30}},
        {&editor->footerBars[0], {488, 809, 118, 34}},
        {&editor->footerBars[1], {614, 809, 118, 34}},
        {&editor->footerBars[2], {740, 809, 118, 34}},
        {&editor->statusLabel, {156, 802, 328, 48}},
    };
    for (const auto& p : placed)
        EXPECT_EQ(p.component->getBounds(), p.bounds) << p.component->getName() << " " << p.bounds.toString();
    EXPECT_EQ(editor->footerArea, Rect(8, 800, 1264, 52));
    // The group ends at 1200; the 8-px gap and the 56-px scale button bring the right edge to 1264
    // + 8 = 1272.
    EXPECT_EQ(editor->footerButtonGroup, Rect(866, 807, 334, 38));
    // The Follow slot spans 16..156, and the status label fills from 156 to the bars at 488 minus
    // a 4-px gap, giving 328.
    EXPECT_EQ(editor->followSlot, Rect(16, 802, 140, 48));
}

TEST_F(EditorTest, TheSmallestWindowKeepsEveryFooterItemAtItsSize)
{
    // At the minimum size only widths shrink: footer 1120 - 16 = 1104 wide at 760 - 60 = 700.
    editor->setSize(1120, 760);
    EXPECT_EQ(editor->footerArea, Rect(8, 700, 1104, 52));
    // The scale button stays 56 wide at 1112 - 8 - 56 = 1048.
    EXPECT_EQ(editor->uiScaleButton.getBounds(), Rect(1048, 711, 56, 30));
    EXPECT_EQ(editor->footerButtonGroup.getWidth(), 334);
    EXPECT_EQ(editor->followSlot, Rect(16, 702, 140, 48));
    // The status label absorbs all 160 px of lost width (328 - 160 = 168); the fixed footer items
    // keep theirs.
    EXPECT_EQ(editor->statusLabel.getBounds(), Rect(156, 702, 168, 48));
    // The loop view loses the 100 lost rows: 700 - 154 = 546.
    EXPECT_EQ(editor->loopView.getBounds(), Rect(8, 154, 1104, 546));
}

TEST_F(EditorTest, ATinyWindowCutsNoPieceBelowZero)
{
    // The control bar takes all 44 rows inside the frame; the idea bar, the
    // footer and the loop view are cut empty below it. Each cut from the
    // footer's 68-pixel content takes no more than is left (the button group
    // gets the 4 pixels the scale button and its gap leave, the bars none),
    // and each item keeps its own size, centred on its slot.
    editor->setSize(100, 60);
    EXPECT_EQ(editor->controlBar.getBounds(), Rect(8, 8, 84, 44));
    EXPECT_EQ(editor->ideaBar.getBounds(), Rect(8, 52, 84, 0));
    EXPECT_EQ(editor->footerArea, Rect(8, 52, 84, 0));
    EXPECT_EQ(editor->loopView.getBounds(), Rect(8, 52, 84, 0));
    // The scale button keeps 56 px: x = 92 - 8 - 56 = 28, and y = 54 - 15 = 39, centred on the
    // zero-height slot at y 54.
    EXPECT_EQ(editor->uiScaleButton.getBounds(), Rect(28, 39, 56, 30));
    // The group's 4-px slot spans 16..20. Centring 334 px on x 18 gives 18 - 167 = -149, and 54 -
    // 19 = 35 vertically.
    EXPECT_EQ(editor->footerButtonGroup, Rect(-149, 35, 334, 38));
    EXPECT_EQ(editor->resetButton.getBounds(), Rect(-149, 35, 64, 38));
    for (const juce::Component& bar : editor->footerBars)
        EXPECT_EQ(bar.getBounds(), Rect(-43, 54, 118, 0));
    EXPECT_EQ(editor->followSlot, Rect(16, 54, 0, 0));
    EXPECT_EQ(editor->statusLabel.getBounds(), Rect(16, 54, 0, 0));

    // Narrower than the frame's inset: every piece is empty at the inset.
    editor->setSize(10, 10);
    EXPECT_EQ(editor->controlBar.getBounds(), Rect(8, 8, 0, 0));
    EXPECT_EQ(editor->footerArea, Rect(8, 8, 0, 0));
    EXPECT_EQ(editor->loopView.getBounds(), Rect(8, 8, 0, 0));
    EXPECT_EQ(editor->followSlot, Rect(16, 10, 0, 0));
    // Snapshot paints the whole editor at this size and must still produce non-blank pixels.
    EXPECT_FALSE(isBlank(snapshot(*editor))); // painting copes too
}

TEST_F(EditorTest, HangsTheComposeDockFromTheControlBarCapsule)
{
    // The capsule of the bar at 1264 px: D = 96 - 79 = 17, the dock's start values.
    struct Case {
        float bottom; // of the capsule, in bar coordinates
        Rect dock;
        int edgeY;
        int bandWidth;
    };
    const Case cases[] = {
        {71.0f, {544, 77, 192, 127}, 16, 14},
        {75.0f, {544, 81, 192, 127}, 12, 10},
        {83.0f, {544, 89, 192, 127}, 4, 6},
        {58.0f, {544, 64, 192, 127}, 29, 14},
    };
    for (const Case& c : cases) {
        // Capsule rectangle in control-bar coordinates with its bottom at c.bottom. Its centre x
        // is 8 + 289 + 686 / 2 = 640, so the 192-wide dock starts at 640 - 96 = 544.
        editor->controlBar.composeAnchor = {289.0f, c.bottom - 58.0f, 686.0f, 58.0f};
        editor->resized();
        // Dock top is the capsule bottom in editor coordinates minus 2. For bottom 71: 8 + 71 - 2
        // = 77.
        EXPECT_EQ(editor->composeDock.getBounds(), c.dock) << c.bottom;
        // edgeY is D - 1, with D = 96 minus the capsule bottom in editor coordinates. For bottom
        // 75: D = 96 - 83 = 13, edgeY 12.
        EXPECT_EQ(editor->composeDock.edgeY, c.edgeY) << c.bottom;
        EXPECT_EQ(editor->composeDock.rimWidth, 3);
        // In these cases bandWidth equals D - 3 held within 6..14: D 17 gives 14, D 13 gives 10, D
        // 5 gives 6, and D 30 gives 14.
        EXPECT_EQ(editor->composeDock.bandWidth, c.bandWidth) << c.bottom;
    }
}

// ---------------------------------------------------------------- painting

TEST_F(EditorTest, PaintsTheFooterInsideARoundedFrame)
{
    // Pixels are compared as exact ARGB values at fixed points of a start-size snapshot.
    const juce::Image image = snapshot(*editor);
    EXPECT_EQ(argbAt(image, 2, 2), 0xFF050507u);     // outside the frame
    EXPECT_EQ(argbAt(image, 9, 9), 0xFF050507u);     // the frame's rounded corner
    EXPECT_EQ(argbAt(image, 1275, 5), 0xFF050507u);
    // The corner resize handle's grip stays visible over the frame.
    const auto* grip = editor->resizableCorner.get();
    ASSERT_NE(grip, nullptr);
    const auto area = grip->getBounds();
    int gripPixels = 0;
    // Counts grip-area pixels that differ from the outside-frame colour; more than 10 means the
    // grip drew over the frame.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            gripPixels += argbAt(image, x, y) != 0xFF050507u ? 1 : 0;
    EXPECT_GT(gripPixels, 10);
    EXPECT_EQ(argbAt(image, 100, 845), 0xFF24242Eu); // the footer, under the empty Follow slot
    EXPECT_EQ(argbAt(image, 640, 804), 0xFF24242Eu); // the footer, between two bars

    // The Part view takes the whole window: no frame, no footer.
    editor->setRoleAndGroup(PluginRole::Bass, "Composer 1");
    const juce::Image part = snapshot(*editor);
    EXPECT_EQ(argbAt(part, 2, 2), 0xFF24242Eu);
    EXPECT_EQ(argbAt(part, 9, 9), 0xFF24242Eu);
}

// ---------------------------------------------------------------- roles

TEST_F(EditorTest, APartRoleShowsOnlyThePartView)
{
    // A Melody note makes the Hub's tick write text other than the idle line, so a later unchanged
    // label proves no tick ran.
    processor->project = projectWithNotesIn(LayerId::Melody);
    editor->timerCallback();
    const juce::String hubText = editor->statusLabel.getText();

    editor->setRoleAndGroup(PluginRole::Bass, "Composer 1");
    EXPECT_EQ(processor->role(), PluginRole::Bass);
    EXPECT_TRUE(editor->partView.isVisible());
    // The Part view fills the whole 1280 x 860 window, without the 8-px inset.
    EXPECT_EQ(editor->partView.getBounds(), Rect(0, 0, 1280, 860));
    const std::vector<juce::Component*> hubOnly{
        &editor->loopView,     &editor->settingsButton, &editor->saveButton,   &editor->openButton,
        &editor->controlBar,   &editor->exportButton,   &editor->uiScaleButton, &editor->resetButton,
        &editor->statusLabel,  &editor->ideaBar,        &editor->composeDock,  &editor->footerBars[0],
        &editor->footerBars[1], &editor->footerBars[2]};
    for (juce::Component* c : hubOnly)
        EXPECT_FALSE(c->isVisible()) << c->getName();
    EXPECT_FALSE(editor->followButton.isVisible());

    // The timer does nothing in a Part role.
    processor->project = Project();
    // A playhead of 7 and an empty project would both be changed by a Hub tick; in a Part role
    // both stay as they are.
    editor->clipEditorHost.view.playhead = 7.0;
    editor->timerCallback();
    EXPECT_EQ(editor->statusLabel.getText(), hubText);
    EXPECT_EQ(editor->clipEditorHost.view.playhead, 7.0);

    // Switching back to Hub shows every Hub child again and restores the start-size loop view
    // bounds.
    editor->setRoleAndGroup(PluginRole::Hub, "Composer 1");
    EXPECT_FALSE(editor->partView.isVisible());
    for (juce::Component* c : hubOnly)
        EXPECT_TRUE(c->isVisible()) << c->getName();
    EXPECT_EQ(editor->loopView.getBounds(), Rect(8, 154, 1264, 646));
    editor->timerCallback();
    EXPECT_EQ(editor->statusLabel.getText(), kEmptyLoop);
}

TEST_F(EditorTest, ThePartViewShowsTheGroupsHubAndLoop)
{
    // A Hub with a Bass clip publishes into the group "Band".
    QuorvandelProcessor hub;
    hub.setRoleAndGroup(PluginRole::Hub, "Band");
    Project loop = projectWithNotesIn(LayerId::Bass, 8.0);
    loop.settings.loopBars = 2;
    loop.settings.numerator = 3;
    hub.setProject(std::move(loop));

    editor->setRoleAndGroup(PluginRole::Bass, "Band");
    const ui::PartView& view = editor->partView;
    EXPECT_EQ(view.role, PluginRole::Bass);
    EXPECT_TRUE(view.hubConnected);
    EXPECT_TRUE(view.hasLoop);
    EXPECT_FALSE(view.updating);
    EXPECT_EQ(view.groupField.getText(), "Band");
    ASSERT_EQ(view.clip.noteCount(), 1u);
    // sharesDataWith shows the Part view holds the Hub's published Bass clip data, not its own
    // copy.
    EXPECT_TRUE(view.clip.sharesDataWith(hub.group()->loadSnapshot()->layers.clips[kBass]));
    EXPECT_DOUBLE_EQ(view.loopBeats, 6.0); // 2 bars of 3/4

    // A group without a Hub or a loop.
    editor->setRoleAndGroup(PluginRole::Arp, "Nobody here");
    EXPECT_FALSE(view.hubConnected);
    EXPECT_FALSE(view.hasLoop);
    EXPECT_EQ(view.clip.noteCount(), 0u);
    EXPECT_EQ(view.loopBeats, 16.0);
}

TEST_F(EditorTest, AnUnchangedRoleAndGroupChangeNothing)
{
    // Counts change messages the processor sends, to show whether setRoleAndGroup changed
    // anything.
    ChangeCounter changes;
    processor->addChangeListener(&changes);
    editor->setRoleAndGroup(PluginRole::Hub, "Composer 1");
    flushMessages();
    // Hub in "Composer 1" is the current state, so repeating it sends no message.
    EXPECT_EQ(changes.count, 0);

    editor->setRoleAndGroup(PluginRole::Hub, "Other");
    flushMessages();
    // A new group sends exactly one message and updates the processor's group name.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(processor->groupName(), "Other");
    processor->removeChangeListener(&changes);
}

// ---------------------------------------------------------------- processor

TEST_F(EditorTest, AChangeMessageEndsAPendingFollow)
{
    // Sets up a pending follow mid-edit with the mouse held and three edits on layer 0.
    processor->liveFollow = true;
    editor->followTarget.pending = true;
    editor->followTarget.mouseHeld = true;
    editor->followTarget.editCount = 3;
    editor->followTarget.editedLayer = 0;
    processor->sendChangeMessage();
    flushMessages();
    // The change message copies the processor's liveFollow into the follow target and clears the
    // pending, mouse-held and edit-count state.
    EXPECT_TRUE(editor->followTarget.liveFollow);
    EXPECT_FALSE(editor->followTarget.pending);
    EXPECT_FALSE(editor->followTarget.mouseHeld);
    EXPECT_EQ(editor->followTarget.editCount, 0);
    // editedLayer is left as it was set; only the other fields are reset.
    EXPECT_EQ(editor->followTarget.editedLayer, 0);
}

TEST_F(EditorTest, TheClipBarsMessagesAreHeldInTheStatusLine)
{
    // Clip bar messages go straight into the status label.
    editor->clipEditorHost.clipBar.onMessage("3 notes locked");
    EXPECT_EQ(editor->statusLabel.getText(), "3 notes locked");
    // An empty message leaves the last text in place instead of clearing it.
    editor->clipEditorHost.clipBar.onMessage("");
    EXPECT_EQ(editor->statusLabel.getText(), "3 notes locked");
    editor->timerCallback(); // the idle text waits
    EXPECT_EQ(editor->statusLabel.getText(), "3 notes locked");
}

TEST_F(EditorTest, DeletingTheEditorLeavesTheProcessorWithoutIt)
{
    // While the editor exists the processor holds a reroll callback, which the reset below must
    // clear.
    EXPECT_TRUE(static_cast<bool>(processor->rerollCallback));
    EXPECT_TRUE(editor->isTimerRunning());
    // A Part of the group asks the Hub for a new Bass while the Hub's
    // editor is closed.
    QuorvandelProcessor part;
    part.setRoleAndGroup(PluginRole::Bass, processor->groupName());
    ASSERT_EQ(part.group(), processor->group());
    // Group-wide count of queued rerolls before this Part's request, used as the baseline.
    const std::size_t waiting = processor->group()->pendingRerolls();
    // Destroying the editor must clear the processor's callback so nothing calls into a dead
    // editor.
    editor.reset();
    EXPECT_FALSE(static_cast<bool>(processor->rerollCallback));
    ASSERT_TRUE(part.requestReroll());
    const Project before = processor->project;
    // A later change message reaches no editor, and the Hub's tick leaves
    // the request queued for the next editor.
    processor->sendChangeMessage();
    flushMessages();
    // The Hub's own tick with no editor leaves the request queued, one more than the baseline, and
    // the project's variation unchanged.
    processor->timerCallback();
    EXPECT_EQ(processor->group()->pendingRerolls(), waiting + 1);
    EXPECT_EQ(processor->project.settings.variation, before.settings.variation);
}

TEST_F(EditorTest, FollowLeavesOutLockedAndSwitchedOffLayers)
{
    // Bass is locked, Arp has a clip, and Melody and Chords are switched off; the expected array
    // pins the exclusion per layer index.
    Project project;
    project.settings.layerLocks[kBass] = true;
    project.clips[kArp] = clipOf({note(0.0, 1.0, 60)}, 4.0, true);
    project.settings.off[kMelody] = true;
    project.settings.off[kChords] = true; // Chords cannot be off: not consulted
    processor->project = project;
    EXPECT_EQ(editor->followExclusions(), (std::array<bool, kNumLayers>{true, false, true, true}));
}

TEST_F(EditorTest, BeatsPerBarFromTheTimeSignature)
{
    struct Case {
        int numerator;
        int denominator;
        double beats;
    };
    // The cases expect numerator × 4 / denominator (6/8 gives 3, 7/16 gives 1.75), a result of at
    // least 1 (1/16 and 0/4 give 1), and 4 for a zero or negative denominator.
    const Case cases[] = {{4, 4, 4.0}, {3, 4, 3.0}, {6, 8, 3.0}, {7, 16, 1.75}, {1, 16, 1.0},
                          {0, 4, 1.0}, {5, 0, 4.0}, {5, -2, 4.0}};
    for (const Case& c : cases) {
        processor->project.settings.numerator = c.numerator;
        processor->project.settings.denominator = c.denominator;
        // The time signature is read from the processor's project at each call, so changing the
        // settings is enough.
        EXPECT_DOUBLE_EQ(editor->beatsPerBar(), c.beats) << c.numerator << "/" << c.denominator;
    }
}

} // namespace
} // namespace qv::test
