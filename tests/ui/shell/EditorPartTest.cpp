// The editor's side of the Part roles: the Part view filled by the role view
// and its commits, the Part settings stored from it, a Part's dice queued in
// the group, and a Hub's handling of the queued re-roll requests. Several
// processors meet in one group of this test process, as instances in one
// host do.

#include "tests/ui/shell/EditorFixture.h"

#include "tests/support/LoopFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

class EditorPartTest : public EditorTest {
protected:
    // The editor's processor becomes the Hub of `group`, with the dense loop.
    void hubWithLoop(const char* group)
    {
        editor->setRoleAndGroup(PluginRole::Hub, group);
        processor->lastSeed = 99;
        processor->setProject(denseProject8Bars());
        flushMessages();
    }

    const std::shared_ptr<engine::LoopGroup>& group() const { return processor->group(); }
};

TEST_F(EditorPartTest, ThePartsDiceQueuesAtMost64RequestsForItsLayer)
{
    QuorvandelProcessor hub;
    hub.setRoleAndGroup(PluginRole::Hub, "Dice band");
    editor->setRoleAndGroup(PluginRole::Bass, "Dice band");
    ASSERT_EQ(group(), hub.group());

    for (int i = 0; i < 65; ++i)
        editor->partView.onDice();
    EXPECT_EQ(group()->pendingRerolls(), 64u);
    const std::vector<engine::RerollRequest> queued = group()->takeRerolls();
    ASSERT_EQ(queued.size(), 64u);
    for (const engine::RerollRequest& r : queued)
        EXPECT_EQ(r, (engine::RerollRequest{static_cast<std::uint8_t>(kBass), 1}));

    // The hidden dice button asks the same; a Hub asks nothing.
    editor->partView.diceButton.triggerClick();
    flushMessages();
    EXPECT_EQ(group()->pendingRerolls(), 1u);
    group()->takeRerolls();
    editor->setRoleAndGroup(PluginRole::Hub, "Dice band");
    editor->requestPartReroll();
    EXPECT_EQ(group()->pendingRerolls(), 0u);
}

TEST_F(EditorPartTest, TheHubsTimerRaisesTheCountersAndRegeneratesInQueueOrder)
{
    hubWithLoop("Reroll band");
    QuorvandelProcessor arpPart;
    QuorvandelProcessor bassPart;
    arpPart.setRoleAndGroup(PluginRole::Arp, "Reroll band");
    bassPart.setRoleAndGroup(PluginRole::Bass, "Reroll band");
    ASSERT_TRUE(arpPart.requestReroll());
    ASSERT_TRUE(arpPart.requestReroll());
    ASSERT_TRUE(bassPart.requestReroll());
    const Project before = processor->project;

    processor->timerCallback(); // the Hub's 50 ms group tick
    flushMessages();

    EXPECT_EQ(group()->pendingRerolls(), 0u);
    const SongSettings& now = processor->project.settings;
    EXPECT_EQ(now.variation[kArp], before.settings.variation[kArp] + 2);
    EXPECT_EQ(now.variation[kBass], before.settings.variation[kBass] + 1);
    EXPECT_EQ(now.variation[kChords], before.settings.variation[kChords]);
    EXPECT_EQ(now.variation[kMelody], before.settings.variation[kMelody]);

    // Three regenerations, one undo step each: Arp, Arp again, then Bass.
    ASSERT_EQ(editor->undoStack.size(), 3u);
    const auto sameClip = [](const Project& a, const Project& b, std::size_t layer) {
        return a.clips[layer]->sharesDataWith(*b.clips[layer]);
    };
    EXPECT_TRUE(sameClip(editor->undoStack[0], before, kArp));
    EXPECT_FALSE(sameClip(editor->undoStack[1], before, kArp));
    EXPECT_FALSE(sameClip(editor->undoStack[2], editor->undoStack[1], kArp));
    EXPECT_TRUE(sameClip(editor->undoStack[2], before, kBass));
    EXPECT_FALSE(sameClip(processor->project, before, kBass));
    EXPECT_TRUE(sameClip(processor->project, before, kChords));
    EXPECT_TRUE(editor->statusText.startsWith("Bass regenerated: score ")) << editor->statusText;
}

TEST_F(EditorPartTest, RequestsFromOtherInstancesAreCheckedBeforeUse)
{
    hubWithLoop("Checked band");
    Project project = denseProject8Bars();
    project.settings.variation[kBass] = 5;
    processor->setProject(std::move(project));
    flushMessages();

    editor->applyRerollRequests({{7, 1}, {255, -3}, {static_cast<std::uint8_t>(kArp), INT32_MAX},
                                 {static_cast<std::uint8_t>(kBass), -6}});
    const SongSettings& now = processor->project.settings;
    EXPECT_EQ(now.variation[kArp], 0x7FFFFFFFu);
    EXPECT_EQ(now.variation[kBass], 0xFFFFFFFFu); // 5 - 6 wraps
    EXPECT_EQ(now.variation[kChords], 0u);
    EXPECT_EQ(now.variation[kMelody], 0u);
    EXPECT_EQ(editor->undoStack.size(), 2u); // the layers 7 and 255 were skipped

    editor->applyRerollRequests({{static_cast<std::uint8_t>(kArp), INT32_MAX}, {static_cast<std::uint8_t>(kArp), 2}});
    EXPECT_EQ(processor->project.settings.variation[kArp], 0x7FFFFFFFu + 0x7FFFFFFFu + 2u);
}

TEST_F(EditorPartTest, PartSettingsAreClampedAndPlayAtOnceInAPartRole)
{
    QuorvandelProcessor hub;
    hub.setRoleAndGroup(PluginRole::Hub, "Settings band");
    hub.setProject(denseProject8Bars());
    editor->setRoleAndGroup(PluginRole::Bass, "Settings band");

    const engine::PlaybackLoop* playing = processor->currentPlaybackLoop();
    editor->partView.onPartSettings({true, 9, 500});
    EXPECT_EQ(processor->partSettings, (PartSettings{true, 3, 200}));
    EXPECT_NE(processor->currentPlaybackLoop(), playing);

    editor->partView.onPartSettings({false, -9, 1});
    EXPECT_EQ(processor->partSettings, (PartSettings{false, -3, 10}));

    // A Hub stores them for later and publishes nothing.
    editor->setRoleAndGroup(PluginRole::Hub, "Settings band");
    playing = processor->currentPlaybackLoop();
    editor->storePartSettings({false, 1, 120});
    EXPECT_EQ(processor->partSettings, (PartSettings{false, 1, 120}));
    EXPECT_EQ(processor->currentPlaybackLoop(), playing);
}

TEST_F(EditorPartTest, TheRoleViewFillsTheViewAndItsCommitsReachTheProcessor)
{
    processor->partSettings = {true, -1, 90};
    editor->setRoleAndGroup(PluginRole::Melody, "Fill band");
    const ui::PartView& view = editor->partView;
    EXPECT_EQ(view.roleChooser.getSelectedId(), 5);
    EXPECT_TRUE(view.muteButton.getToggleState());
    EXPECT_EQ(view.octaveLabel.getText(), "Oct -1");
    EXPECT_EQ(view.velocitySlider.getValue(), 90.0);
    EXPECT_TRUE(view.diceButton.isEnabled());
    EXPECT_EQ(view.settings, processor->partSettings);

    editor->partView.roleChooser.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(processor->role(), PluginRole::Arp);
    EXPECT_EQ(processor->groupName(), "Fill band");

    flushMessages(); // the role change's own change message
    editor->partView.groupField.setText("Other band", false);
    editor->partView.groupField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    flushMessages();
    EXPECT_EQ(processor->groupName(), "Other band");
    EXPECT_EQ(processor->role(), PluginRole::Arp);

    // Back to the Hub: the composer shows again.
    editor->partView.roleChooser.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(processor->role(), PluginRole::Hub);
    EXPECT_FALSE(editor->partView.isVisible());
    EXPECT_TRUE(editor->loopView.isVisible());
}

TEST_F(EditorPartTest, TypingInTheGroupFieldSurvivesARefreshWhileItHasTheFocus)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    editor->setRoleAndGroup(PluginRole::Bass, "Typing band");
    editor->addToDesktop(0);
    editor->setVisible(true);
    pumpMessages(2000, [this] { return editor->isShowing(); });
    ui::PartView& view = editor->partView;
    view.groupField.grabKeyboardFocus();
    pumpMessages(2000, [&view] { return view.groupField.hasKeyboardFocus(true); });
    ASSERT_TRUE(view.groupField.hasKeyboardFocus(true));

    view.groupField.setText("Typing ba", false);
    editor->updateRoleView();
    EXPECT_EQ(view.groupField.getText(), "Typing ba");

    // Leaving the field commits what was typed, before any refresh can put
    // the stored name back.
    view.groupField.giveAwayKeyboardFocus();
    EXPECT_EQ(processor->groupName(), "Typing ba");
    EXPECT_EQ(view.groupField.getText(), "Typing ba");
    editor->removeFromDesktop();
}

} // namespace
} // namespace qv::test
