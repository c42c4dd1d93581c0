// The editor's settings popup: filled from the processor without a single
// report, each report reaching the processor and the editor, the audible
// layers text, the test note on the MIDI output, the group name's commit, the
// reports once the editor is gone, and the call-out box at the Settings
// button (under a display).

#include "tests/ui/shell/EditorFixture.h"

#include "tests/support/MidiLines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

class EditorSettingsPopupTest : public EditorTest {
protected:
    // A popup as the Settings button builds it, without the call-out box.
    std::unique_ptr<ui::SettingsPopup> openPopup()
    {
        auto popup = std::make_unique<ui::SettingsPopup>();
        editor->fillSettingsPopup(*popup);
        return popup;
    }

    void setProject(Project project)
    {
        processor->setProject(std::move(project));
        flushMessages();
    }

    // A project whose four layers hold a note each.
    static Project fullLoop()
    {
        Project project;
        for (auto& clip : project.clips)
            clip = clipOf({note(0.0, 1.0, 60)});
        return project;
    }
};

TEST_F(EditorSettingsPopupTest, TheFilledPopupShowsTheProcessorsSettingsAndReportsNothing)
{
    Project project = fullLoop();
    project.settings.loopBars = 8;
    setProject(std::move(project));
    processor->routing.channel = {5, 6, 7, 8};
    processor->routing.solo[kArp] = true;
    processor->bend = {true, 9, 24.0, 5.0};
    processor->sendMmc = true;
    processor->auditionToMidi = false;
    processor->liveFollow = true;
    processor->hubOutputAll = false;
    processor->setRoleAndGroup(PluginRole::Hub, "Band 7");
    editor->showStatus("before", true);

    ChangeCounter changes;
    processor->addChangeListener(&changes);
    const Project projectBefore = processor->project;
    const auto* playing = processor->currentPlaybackLoop();
    const auto popup = openPopup();
    flushMessages();
    processor->removeChangeListener(&changes);

    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(processor->currentPlaybackLoop(), playing) << "nothing published";
    EXPECT_EQ(processor->project.settings.loopBars, projectBefore.settings.loopBars);
    EXPECT_EQ(editor->statusText, "before");

    EXPECT_EQ(popup->routing.routing, processor->routing);
    EXPECT_EQ(popup->routing.rows[kBass].channel.getSelectedId(), 5);
    EXPECT_TRUE(popup->routing.rows[kArp].solo.getToggleState());
    EXPECT_EQ(popup->bend.settings, processor->bend);
    EXPECT_TRUE(popup->bend.mpeButton.getToggleState());
    EXPECT_EQ(popup->bend.memberBox.getSelectedId(), 9);
    EXPECT_EQ(popup->bend.bassRangeBox.getText(), "+-24 st");
    EXPECT_TRUE(popup->sendMmcButton.getToggleState());
    EXPECT_FALSE(popup->auditionButton.getToggleState());
    EXPECT_TRUE(popup->liveFollowButton.getToggleState());
    EXPECT_EQ(popup->liveFollowButton.getButtonText(), "On");
    EXPECT_EQ(popup->loopBarsBox.getText(), "8 bars");

    const ui::HubStrip& strip = popup->hubStrip;
    EXPECT_FALSE(strip.updating);
    EXPECT_EQ(strip.roleBox.getText(), "Hub");
    EXPECT_EQ(strip.groupEditor.getText(), "Band 7");
    EXPECT_FALSE(strip.hubPlaysButton.getToggleState());
    EXPECT_EQ(strip.audibleLabel.getText(), "Chords off, Bass off, Arp on, Melody off");

    // A loop length off the list shows as the nearest item; a Part role as
    // its own item.
    processor->project.settings.loopBars = 3;
    processor->setRoleAndGroup(PluginRole::Arp, "Band");
    const auto second = openPopup();
    EXPECT_EQ(second->loopBarsBox.getText(), "2 bars");
    EXPECT_EQ(second->hubStrip.roleBox.getText(), "Arp");
    EXPECT_EQ(second->hubStrip.groupEditor.getText(), "Band");
}

TEST_F(EditorSettingsPopupTest, TheLoopLengthIsStoredForTheNextComposeAndThePlayingLoopStays)
{
    setProject(fullLoop());
    const auto popup = openPopup();
    ChangeCounter changes;
    processor->addChangeListener(&changes);
    const auto* playing = processor->currentPlaybackLoop();

    popup->loopBarsBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(processor->project.settings.loopBars, 1);
    EXPECT_EQ(editor->statusText, "Loop length 1 bar: used by the next Compose");
    popup->loopBarsBox.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(processor->project.settings.loopBars, 8);
    EXPECT_EQ(editor->statusText, "Loop length 8 bars: used by the next Compose");
    // Held against the idle text of the timer.
    EXPECT_EQ(editor->controlBar.bars, 4) << "the bars cell shows it at the next full refresh";
    editor->timerCallback();
    EXPECT_EQ(editor->statusText, "Loop length 8 bars: used by the next Compose");

    flushMessages();
    processor->removeChangeListener(&changes);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(processor->currentPlaybackLoop(), playing) << "the playing loop keeps its length";

    editor->compose();
    flushMessages();
    EXPECT_EQ(processor->project.settings.loopBars, 8);
    ASSERT_TRUE(processor->project.clips[kChords].has_value());
    EXPECT_EQ((*processor->project.clips[kChords])->length, 32.0);
}

TEST_F(EditorSettingsPopupTest, TheAudibleLayersFollowTheMixRule)
{
    struct Case {
        const char* what;
        std::function<void(Project&, ui::RoutingState&)> change;
        const char* text;
    };
    const Case cases[] = {
        {"all four", [](Project&, ui::RoutingState&) {}, "Chords on, Bass on, Arp on, Melody on"},
        {"only Arp soloed", [](Project&, ui::RoutingState& r) { r.solo[kArp] = true; },
         "Chords off, Bass off, Arp on, Melody off"},
        {"Chords switched off: never off",
         [](Project& p, ui::RoutingState&) { p.settings.off[kChords] = true; },
         "Chords on, Bass on, Arp on, Melody on"},
        {"Bass off, Melody muted",
         [](Project& p, ui::RoutingState& r) {
             p.settings.off[kBass] = true;
             r.mute[kMelody] = true;
         },
         "Chords on, Bass off, Arp on, Melody off"},
        {"no clip, an empty clip",
         [](Project& p, ui::RoutingState&) {
             p.clips[kArp].reset();
             p.clips[kChords] = clipOf({});
         },
         "Chords off, Bass on, Arp off, Melody on"},
        {"solo wins over mute, and over nothing else",
         [](Project& p, ui::RoutingState& r) {
             r.mute[kBass] = true;
             r.solo[kBass] = true;
             r.solo[kMelody] = true;
             p.settings.off[kMelody] = true;
         },
         "Chords off, Bass on, Arp off, Melody off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project = fullLoop();
        ui::RoutingState routing;
        c.change(project, routing);
        processor->project = project; // as it stands, not sanitised
        processor->routing = routing;
        EXPECT_EQ(editor->audibleLayersText(), c.text);
    }

    // The text is made when the popup opens: soloing in an open popup shows
    // in the next one.
    setProject(fullLoop());
    processor->routing = {};
    const auto first = openPopup();
    click(first->routing.rows[kArp].solo);
    EXPECT_TRUE(processor->routing.solo[kArp]);
    EXPECT_EQ(first->hubStrip.audibleLabel.getText(), "Chords on, Bass on, Arp on, Melody on");
    EXPECT_EQ(openPopup()->hubStrip.audibleLabel.getText(), "Chords off, Bass off, Arp on, Melody off");

    // A second Hub in the group.
    {
        QuorvandelProcessor secondHub;
        ASSERT_EQ(secondHub.groupName(), processor->groupName());
        EXPECT_EQ(openPopup()->hubStrip.audibleLabel.getText(),
                  "Chords off, Bass off, Arp on, Melody off   |   2 Hubs in this group: the last one wins");
    }
    EXPECT_EQ(editor->audibleLayersText(), "Chords off, Bass off, Arp on, Melody off");
}

TEST_F(EditorSettingsPopupTest, EachReportReachesTheProcessorAndTheEditor)
{
    setProject(fullLoop());
    editor->selectLayer(0);
    const auto popup = openPopup();

    // Routing through the editor: stored, published, shown on the rail.
    const auto* before = processor->currentPlaybackLoop();
    click(popup->routing.rows[kMelody].mute);
    EXPECT_TRUE(processor->routing.mute[kMelody]);
    EXPECT_TRUE(editor->layerRail.muteButtons[kMelody].getToggleState());
    EXPECT_NE(processor->currentPlaybackLoop(), before);

    // Bend settings: stored, published, and the open Bass clip takes its range.
    before = processor->currentPlaybackLoop();
    popup->bend.bassRangeBox.setSelectedId(6, juce::sendNotificationSync);
    EXPECT_EQ(processor->bend.bassRange, 24.0);
    EXPECT_EQ(processor->bend.otherRange, 2.0);
    EXPECT_NE(processor->currentPlaybackLoop(), before);
    EXPECT_EQ(editor->clipEditorHost.bendRange, 24.0);

    // Live follow: the processor, the pending Follow's copy, and the Follow
    // button, which stays hidden while it is on.
    editor->followTarget.pending = true;
    editor->followTarget.editedLayer = 3;
    editor->refreshFollowButton();
    ASSERT_TRUE(editor->followButton.isVisible());
    click(popup->liveFollowButton);
    EXPECT_TRUE(processor->liveFollow.load());
    EXPECT_TRUE(editor->followTarget.liveFollow);
    EXPECT_FALSE(editor->followButton.isVisible());
    click(popup->liveFollowButton);
    EXPECT_FALSE(processor->liveFollow.load());
    EXPECT_TRUE(editor->followButton.isVisible());

    click(popup->sendMmcButton);
    EXPECT_TRUE(processor->sendMmc.load());
    click(popup->auditionButton);
    EXPECT_FALSE(processor->auditionToMidi.load());

    // Hub plays: stored and, in the Hub role, published.
    before = processor->currentPlaybackLoop();
    click(popup->hubStrip.hubPlaysButton);
    EXPECT_FALSE(processor->hubOutputAll);
    EXPECT_NE(processor->currentPlaybackLoop(), before);

    // The role box moves the instance into a Part role and the Part view.
    popup->hubStrip.roleBox.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(processor->role(), PluginRole::Bass);
    EXPECT_TRUE(editor->partView.isVisible());
    EXPECT_FALSE(editor->loopView.isVisible());

    // In a Part role Hub plays is stored and the view updated, nothing published.
    before = processor->currentPlaybackLoop();
    click(popup->hubStrip.hubPlaysButton);
    EXPECT_TRUE(processor->hubOutputAll);
    EXPECT_EQ(processor->currentPlaybackLoop(), before);
}

TEST_F(EditorSettingsPopupTest, TheTestNoteGoesOutAlsoWithAuditionOff)
{
    processor->prepareToPlay(44100.0, 480);
    processor->auditionToMidi = false;
    const auto popup = openPopup();
    click(popup->testNoteButton);

    // Every event of the following blocks, at its sample from the first block.
    std::vector<std::string> lines;
    for (int block = 0; block < 30; ++block) {
        juce::AudioBuffer<float> audio(2, 480);
        juce::MidiBuffer midi;
        processor->processBlock(audio, midi);
        for (const auto& line : midiLines(midi)) {
            const auto space = line.find(' ');
            lines.push_back(std::to_string(block * 480 + std::stoi(line.substr(0, space))) + line.substr(space));
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"0 90 3C 64", "13230 80 3C 00"}));
}

TEST_F(EditorSettingsPopupTest, ReturnCommitsTheGroupOnceAndTheFocusLossAfterItChangesNothing)
{
    const auto popup = openPopup();
    juce::TextEditor& group = popup->hubStrip.groupEditor;
    ChangeCounter changes;
    processor->addChangeListener(&changes);

    group.setText("Band 2", false);
    group.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    flushMessages();
    EXPECT_EQ(processor->groupName(), "Band 2");
    EXPECT_EQ(processor->role(), PluginRole::Hub);
    EXPECT_EQ(changes.count, 1);

    group.focusLost(juce::Component::focusChangedByMouseClick);
    flushMessages();
    EXPECT_EQ(processor->groupName(), "Band 2");
    EXPECT_EQ(changes.count, 1) << "the same values again change nothing";

    // A name the processor cleans (blanks, a character outside ASCII) is the
    // same name when it comes again with the focus loss.
    group.setText(juce::String::fromUTF8("  Cr\xc3\xa9w 3  "), false);
    group.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    flushMessages();
    EXPECT_EQ(processor->groupName(), "Cr w 3");
    EXPECT_EQ(changes.count, 2);
    group.focusLost(juce::Component::focusChangedByMouseClick);
    flushMessages();
    EXPECT_EQ(changes.count, 2);
    processor->removeChangeListener(&changes);
}

TEST_F(EditorSettingsPopupTest, ReportsAfterTheEditorIsGoneDoNothing)
{
    setProject(fullLoop());
    const auto popup = openPopup();
    editor.reset();

    const ui::RoutingState routing = processor->routing;
    const engine::BendSettings bend = processor->bend;
    const auto* playing = processor->currentPlaybackLoop();
    click(popup->routing.rows[kBass].mute);
    popup->bend.bassRangeBox.setSelectedId(7, juce::sendNotificationSync);
    popup->loopBarsBox.setSelectedId(5, juce::sendNotificationSync);
    for (juce::Button* b : {static_cast<juce::Button*>(&popup->liveFollowButton),
                            static_cast<juce::Button*>(&popup->sendMmcButton),
                            static_cast<juce::Button*>(&popup->auditionButton),
                            static_cast<juce::Button*>(&popup->testNoteButton),
                            static_cast<juce::Button*>(&popup->importButton),
                            static_cast<juce::Button*>(&popup->hubStrip.hubPlaysButton)})
        click(*b);
    popup->hubStrip.roleBox.setSelectedId(4, juce::sendNotificationSync);

    EXPECT_EQ(processor->routing, routing);
    EXPECT_EQ(processor->bend, bend);
    EXPECT_EQ(processor->project.settings.loopBars, 4);
    EXPECT_FALSE(processor->liveFollow.load());
    EXPECT_FALSE(processor->sendMmc.load());
    EXPECT_TRUE(processor->auditionToMidi.load());
    EXPECT_TRUE(processor->hubOutputAll);
    EXPECT_EQ(processor->role(), PluginRole::Hub);
    EXPECT_EQ(processor->currentPlaybackLoop(), playing);

    juce::AudioBuffer<float> audio(2, 480);
    juce::MidiBuffer midi;
    processor->processBlock(audio, midi);
    EXPECT_TRUE(midiLines(midi).empty()) << "no test note";
}

TEST_F(EditorSettingsPopupTest, TheCallOutOpensAtTheSettingsButtonAndGoesWithTheEditor)
{
    if (!hasDisplay()) {
        // Nowhere to place a call-out: the click opens nothing.
        click(editor->settingsButton);
        EXPECT_EQ(editor->settingsCallout, nullptr);
        GTEST_SKIP() << "needs a display";
    }
    editor->setTopLeftPosition(40, 40);
    editor->addToDesktop(0);
    editor->setVisible(true);
    pumpMessages(2000, [this] { return editor->isShowing(); });

    click(editor->settingsButton);
    juce::Component::SafePointer<juce::CallOutBox> box = editor->settingsCallout;
    ASSERT_NE(box, nullptr);
    pumpMessages(2000, [&] { return box != nullptr && box->isShowing(); });
    ASSERT_TRUE(box->isShowing());
    EXPECT_EQ(&box->getLookAndFeel(), &editor->lookAndFeel);
    ASSERT_EQ(box->getNumChildComponents(), 1);
    auto* popup = dynamic_cast<ui::SettingsPopup*>(box->getChildComponent(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getWidth(), 676);
    EXPECT_EQ(popup->getHeight(), 390);
    EXPECT_EQ(&popup->getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_EQ(popup->hubStrip.audibleLabel.getText(), "Chords off, Bass off, Arp off, Melody off");
    // The box points at the button: it sits above or below it (its arrow's
    // tip reaching a little into the button) and over it horizontally.
    const juce::Rectangle<int> button = editor->settingsButton.getScreenBounds();
    const juce::Rectangle<int> boxArea = box->getScreenBounds();
    EXPECT_TRUE(boxArea.getBottom() <= button.getY() + 8 || boxArea.getY() >= button.getBottom() - 8)
        << boxArea.toString() << " / " << button.toString();
    EXPECT_LT(std::abs(boxArea.getCentreX() - button.getCentreX()), boxArea.getWidth() / 2);

    // A report from the open popup reaches the processor.
    click(popup->sendMmcButton);
    EXPECT_TRUE(processor->sendMmc.load());

    editor.reset();
    pumpMessages(2000, [&] { return box == nullptr; });
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

} // namespace
} // namespace qv::test
