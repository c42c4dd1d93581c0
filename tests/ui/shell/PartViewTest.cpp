// The Part view alone: its layout, status texts, the commits of role and
// group, the painted dot and preview, and the Part controls it builds and
// keeps but never shows.

#include "ui/shell/PartView.h"

#include "tests/support/NoteFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

using Rect = juce::Rectangle<int>;

// The rows (first and last) of the preview holding pixels of the colour.
std::optional<std::pair<int, int>> partPreviewInkRows(const juce::Image& image, Rect area, std::uint32_t argb)
{
    // Rows are scanned from top to bottom. The first hit sets both ends; each later hit moves only
    // the second, so gaps between notes do not matter. The result is empty when no row holds the
    // colour within a tolerance of 40.
    std::optional<std::pair<int, int>> rows;
    for (int y = area.getY(); y < area.getBottom(); ++y) {
        if (!hasColour(image, {area.getX(), y, area.getWidth(), 1}, argb, 40))
            continue;
        rows = rows ? std::pair(rows->first, y) : std::pair(y, y);
    }
    return rows;
}

// The role and group the view last committed.
struct PartCommits {
    // One (role, group) pair per commit, in the order made.
    std::vector<std::pair<int, juce::String>> calls;
    void attach(ui::PartView& view)
    {
        // Replaces any handler the view held before.
        view.onRoleGroup = [this](int role, const juce::String& group) { calls.emplace_back(role, group); };
    }
};

TEST(PartViewLayout, FollowsTheRoomGiven)
{
    ui::PartView view;
    view.setSize(200, 100);
    // At 200 x 100: 12 px margins, a 110 px chooser, an 8 px gap, then the group field in the rest
    // (200 - 12 - 130 = 58). At y 48 come the dot and, to its right, the status. The preview runs
    // from y 76 to 12 px above the bottom, so it is 12 px high.
    EXPECT_EQ(view.roleChooser.getBounds(), Rect(12, 12, 110, 28));
    EXPECT_EQ(view.groupField.getBounds(), Rect(130, 12, 58, 28));
    EXPECT_EQ(view.dotArea, Rect(12, 48, 20, 22));
    EXPECT_EQ(view.statusArea, Rect(32, 48, 156, 22));
    EXPECT_EQ(view.previewArea, Rect(12, 76, 176, 12));

    // At 100 x 60 only the chooser fits. It takes the full inner width, 100 - 24 = 76.
    view.setSize(100, 60);
    EXPECT_EQ(view.roleChooser.getBounds(), Rect(12, 12, 76, 28));
    EXPECT_TRUE(view.groupField.getBounds().isEmpty());
    EXPECT_TRUE(view.dotArea.isEmpty());
    EXPECT_TRUE(view.statusArea.isEmpty());
    EXPECT_TRUE(view.previewArea.isEmpty());

    // The group field is at most 180 wide.
    view.setSize(1280, 860);
    EXPECT_EQ(view.groupField.getBounds(), Rect(130, 12, 180, 28));
    // The preview takes everything left: 1280 - 24 wide and 860 - 76 - 12 high.
    EXPECT_EQ(view.previewArea, Rect(12, 76, 1256, 772));
}

TEST(PartViewText, TellsWhetherTheHubAndItsLoopAreThere)
{
    // First argument: the Hub is connected. Second: a loop is there.
    EXPECT_EQ(ui::PartView::statusText(true, true), "Hub connected");
    EXPECT_EQ(ui::PartView::statusText(true, false), "Hub connected, no loop yet: press Compose in the Hub");
    EXPECT_EQ(ui::PartView::statusText(false, true), "Hub not connected: playing the last loop");
    EXPECT_EQ(ui::PartView::statusText(false, false), "No Hub found in this group, waiting");
    // The octave text always shows its sign, +0 included.
    EXPECT_EQ(ui::PartView::octaveText(0), "Oct +0");
    EXPECT_EQ(ui::PartView::octaveText(2), "Oct +2");
    EXPECT_EQ(ui::PartView::octaveText(-3), "Oct -3");
}

TEST(PartViewCommit, ChooserAndFocusLossUnlessUpdatingReturnAlways)
{
    ui::PartView view;
    view.setSize(400, 200);
    PartCommits commits;
    commits.attach(view);
    view.groupField.setText("Band", false);

    // The group is set without a notification, so this chooser change makes the first commit.
    // Chooser ids are role + 1, so id 3 commits role 2.
    view.roleChooser.setSelectedId(3, juce::sendNotificationSync); // Bass
    ASSERT_EQ(commits.calls.size(), 1u);
    EXPECT_EQ(commits.calls[0], std::pair(2, juce::String("Band")));

    // Focus loss commits asynchronously, hence the flush. It commits again even though nothing
    // changed.
    view.groupField.focusLost(juce::Component::focusChangedByMouseClick);
    flushMessages();
    ASSERT_EQ(commits.calls.size(), 2u);
    EXPECT_EQ(commits.calls[1], std::pair(2, juce::String("Band")));

    // While updating is set, neither the chooser nor focus loss commits.
    view.updating = true;
    view.roleChooser.setSelectedId(4, juce::sendNotificationSync);
    view.groupField.focusLost(juce::Component::focusChangedByMouseClick);
    flushMessages();
    EXPECT_EQ(commits.calls.size(), 2u);

    // Return commits also while the editor fills the view.
    view.groupField.setText("Other", false);
    // Return commits even while updating, with the role chosen during the update: id 4 gives role
    // 3.
    view.groupField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    flushMessages();
    ASSERT_EQ(commits.calls.size(), 3u);
    EXPECT_EQ(commits.calls[2], std::pair(3, juce::String("Other")));

    // Nothing chosen reads as the Hub.
    view.updating = false;
    // Id 0 (nothing chosen) commits role 0.
    view.roleChooser.setSelectedId(0, juce::dontSendNotification);
    view.groupField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    flushMessages();
    ASSERT_EQ(commits.calls.size(), 4u);
    EXPECT_EQ(commits.calls[3].first, 0);
}

TEST(PartViewControls, ReportTheSettingsAndTheDiceButAreNeverShown)
{
    ui::PartView view;
    view.setSize(400, 200);
    std::vector<PartSettings> reported;
    int dice = 0;
    view.onPartSettings = [&](const PartSettings& s) { reported.push_back(s); };
    view.onDice = [&] { ++dice; };

    // None of these controls has a parent, so they never appear on screen, although they still
    // work.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &view.muteButton, &view.octaveDownButton, &view.octaveUpButton, &view.octaveLabel,
             &view.velocitySlider, &view.diceButton})
        EXPECT_EQ(c->getParentComponent(), nullptr);
    EXPECT_EQ(view.octaveDownButton.getTooltip(), "Play this Part one octave lower (range -3..+3).");
    EXPECT_EQ(view.velocitySlider.getTextBoxWidth(), 52);
    // Velocity reads as a percentage.
    EXPECT_EQ(view.velocitySlider.getTextFromValue(120.0), "120 %");

    // The editor's filling shows the settings without a report.
    view.updating = true;
    view.role = PluginRole::Arp;
    view.settings = {false, 2, 80};
    view.showState();
    view.updating = false;
    // Arp shows as chooser id 4. Octave 2 and velocity 80 reach the label and the slider, and
    // nothing is reported.
    EXPECT_EQ(view.roleChooser.getSelectedId(), 4);
    EXPECT_EQ(view.octaveLabel.getText(), "Oct +2");
    EXPECT_EQ(view.velocitySlider.getValue(), 80.0);
    EXPECT_TRUE(reported.empty());

    // Button clicks are handled asynchronously here, so each click is followed by a flush.
    view.muteButton.triggerClick();
    flushMessages();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported.back().mute);

    // Three clicks up from +2: the first reaches +3, and the other two are held there.
    for (int i = 0; i < 3; ++i)
        view.octaveUpButton.triggerClick();
    flushMessages();
    EXPECT_EQ(reported.back().octave, 3); // held at +3
    EXPECT_EQ(view.octaveLabel.getText(), "Oct +3");
    view.octaveDownButton.triggerClick();
    flushMessages();
    EXPECT_EQ(reported.back().octave, 2);

    // The slider notifies synchronously, so the report comes at once. While updating, the same
    // kind of change reports nothing.
    view.velocitySlider.setValue(150.0, juce::sendNotificationSync);
    EXPECT_EQ(reported.back().velocityPct, 150);
    const std::size_t count = reported.size();
    view.updating = true;
    view.velocitySlider.setValue(60.0, juce::sendNotificationSync);
    view.updating = false;
    EXPECT_EQ(reported.size(), count);

    view.diceButton.triggerClick();
    flushMessages();
    EXPECT_EQ(dice, 1);
}

// A fixture that provides the fonts needed for painted snapshots.
class PartViewPaint : public UiFontsTest {};

TEST_F(PartViewPaint, TheDotShowsTheHubAndThePreviewScalesItsRows)
{
    ui::PartView view;
    // At 300 x 200 the preview runs from y 76 to 188 (76 + 112). The row numbers below count from
    // that bottom edge.
    view.setSize(300, 200); // preview (12, 76, 276, 112)
    ASSERT_EQ(view.previewArea, Rect(12, 76, 276, 112));
    view.role = PluginRole::Bass;
    const std::uint32_t bass = ui::palette::layerColours[kBass];
    // The 2 x 2 centre of the dot tells a filled dot from a hollow one.
    const Rect dotCentre = view.dotArea.withSizeKeepingCentre(2, 2);

    view.hubConnected = true;
    juce::Image image = snapshot(view);
    EXPECT_TRUE(hasColour(image, dotCentre, bass));

    // Disconnected: no layer colour, an amber outline, and the panel colour inside.
    view.hubConnected = false;
    image = snapshot(view);
    EXPECT_FALSE(hasColour(image, view.dotArea, bass, 40));
    EXPECT_TRUE(hasColour(image, view.dotArea, ui::palette::amber, 60));
    EXPECT_TRUE(hasColour(image, dotCentre, ui::palette::panel));

    // Notes spanning 3 semitones get rows of (112 - 4) / 12 = 9 pixels: the
    // lowest note's rectangle ends 2 above the bottom, the highest starts
    // 3 rows above the lowest one's top.
    view.loopBeats = 4.0;
    view.clip = clipOf({note(0.0, 1.0, 40), note(2.0, 1.0, 42)}, 4.0);
    auto rows = partPreviewInkRows(snapshot(view), view.previewArea, bass);
    ASSERT_TRUE(rows.has_value());
    // The top of the highest note: 188 - 2 - 27 = 159. The last inked row of the lowest note: 188
    // - 2 - 9 + 8 - 1 = 184.
    EXPECT_EQ(rows->first, 188 - 2 - 3 * 9);
    EXPECT_EQ(rows->second, 188 - 2 - 9 + 8 - 1);

    // Spanning 24 semitones: rows of 108 / 24 = 4.5 pixels.
    view.clip = clipOf({note(0.0, 1.0, 40), note(2.0, 1.0, 63)}, 4.0);
    rows = partPreviewInkRows(snapshot(view), view.previewArea, bass);
    ASSERT_TRUE(rows.has_value());
    // 188 - 2 - 108 = 78, two rows below the preview's top.
    EXPECT_EQ(rows->first, 188 - 2 - 24 * 9 / 2);
    EXPECT_NEAR(rows->second, 188 - 2 - 1, 1);

    // Each note starts at its share of the loop.
    const juce::Image two = snapshot(view);
    // The second note starts at beat 2 of 4, half of 276 px, which is x 12 + 138. The strip from x
    // 82 to 142 lies between the end of the first note (a quarter, 69 px) and that start, so it
    // holds no ink.
    EXPECT_TRUE(hasColour(two, {12 + 138, 76, 3, 112}, bass, 40));
    EXPECT_FALSE(hasColour(two, {12 + 70, 76, 60, 112}, bass, 40));
}

} // namespace
} // namespace qv::test
