// The settings popup and its Hub strip on their own: controls, texts and
// plates, the fixed layout, the reports of every control, the strip's
// `updating` guard and commit, and the painting.

#include "tests/support/UiTestSupport.h"
#include "ui/shell/SettingsPopup.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

// Every report of a popup and its strip, in order, as text.
struct PopupReports {
    // The lambdas capture this, so the reports object has to stay where it was built for as long
    // as the popup or its strip may fire a callback. Each report becomes one line of text in the
    // order it arrives.
    explicit PopupReports(SettingsPopup& popup)
    {
        popup.onRoutingChanged = [this](const RoutingState& r) {
            // Only the first channel and the second row's mute are written out, which is enough to
            // see below that a click on rows[1].mute reaches this report.
            add("routing " + std::to_string(r.channel[0]) + (r.mute[1] ? " mute" : ""));
        };
        // bassRange is printed with std::to_string, so a floating-point range comes out with six
        // decimals, as in "bend 48.000000" below.
        popup.onBendChanged = [this](const engine::BendSettings& b) { add("bend " + std::to_string(b.bassRange)); };
        popup.onLoopBarsChanged = [this](int bars) { add("bars " + std::to_string(bars)); };
        popup.onLiveFollowChanged = [this](bool on) { add(on ? "follow on" : "follow off"); };
        popup.onSendMmcChanged = [this](bool on) { add(on ? "mmc on" : "mmc off"); };
        popup.onAuditionChanged = [this](bool on) { add(on ? "audition on" : "audition off"); };
        popup.onTestNote = [this] { add("test note"); };
        popup.onImportMidi = [this] { add("import"); };
        popup.hubStrip.onRoleGroupChanged = [this](PluginRole role, const juce::String& group) {
            add("role " + std::string(pluginRoleName(role)) + " " + group.toStdString());
        };
        popup.hubStrip.onHubPlaysChanged = [this](bool on) { add(on ? "hub plays on" : "hub plays off"); };
    }
    void add(std::string text) { lines.push_back(std::move(text)); }
    // std::exchange hands back the lines gathered so far and leaves the list empty, so each check
    // sees only the reports since the previous take.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

// Every button and combo box below a component, depth first.
void popupControls(juce::Component& parent, std::vector<juce::Component*>& out)
{
    // The walk descends into every child whether or not it matched, so controls nested inside
    // panels or inside other controls are listed too, parents before their children.
    for (juce::Component* child : parent.getChildren()) {
        if (dynamic_cast<juce::Button*>(child) != nullptr || dynamic_cast<juce::ComboBox*>(child) != nullptr)
            out.push_back(child);
        popupControls(*child, out);
    }
}

using Lines = std::vector<std::string>;

class SettingsPopupTest : public test::UiFontsTest {};

TEST_F(SettingsPopupTest, BuildsItsControlsWithTheirTextsAndPutsEveryControlOnAPlate)
{
    SettingsPopup popup;
    // The popup sets its own fixed size on construction; the layout test below relies on it.
    EXPECT_EQ(popup.getWidth(), 676);
    EXPECT_EQ(popup.getHeight(), 390);

    ASSERT_EQ(popup.loopBarsBox.getNumItems(), 5);
    const char* const lengths[] = {"1 bar", "2 bars", "4 bars", "8 bars", "16 bars"};
    for (int i = 0; i < 5; ++i) {
        // Item ids start at 1 because a JUCE combo box uses id 0 for "nothing selected".
        EXPECT_EQ(popup.loopBarsBox.getItemId(i), i + 1);
        EXPECT_EQ(popup.loopBarsBox.getItemText(i), lengths[i]);
    }
    EXPECT_EQ(popup.loopBarsBox.getTooltip(), "Length of the loop in bars (the same for all four layers)");
    EXPECT_EQ(popup.sendMmcButton.getButtonText(), "Send MMC");
    EXPECT_EQ(popup.auditionButton.getButtonText(), "Audition to MIDI");
    EXPECT_EQ(popup.testNoteButton.getButtonText(), "Test note");
    EXPECT_EQ(popup.importButton.getButtonText(), "Import MIDI...");
    EXPECT_EQ(popup.liveFollowButton.getButtonText(), "Off");
    // The toggles flip their own state on a click; the test note button below is a plain push
    // button.
    for (juce::Button* toggle : {static_cast<juce::Button*>(&popup.sendMmcButton),
                                 static_cast<juce::Button*>(&popup.auditionButton),
                                 static_cast<juce::Button*>(&popup.liveFollowButton),
                                 static_cast<juce::Button*>(&popup.hubStrip.hubPlaysButton)})
        EXPECT_TRUE(toggle->getClickingTogglesState()) << toggle->getButtonText();
    EXPECT_FALSE(popup.testNoteButton.getClickingTogglesState());
    EXPECT_EQ(popup.testNoteButton.getTooltip(), "Sends one note (C4, channel 1) to the instrument in your DAW: checks "
                                                 "that MIDI arrives and you hear sound");
    EXPECT_TRUE(popup.liveFollowButton.getTooltip().startsWith("Off: after you edit notes a Follow button appears"));

    HubStrip& strip = popup.hubStrip;
    ASSERT_EQ(strip.roleBox.getNumItems(), 5);
    const char* const roles[] = {"Hub", "Chords", "Bass", "Arp", "Melody"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(strip.roleBox.getItemId(i), i + 1);
        EXPECT_EQ(strip.roleBox.getItemText(i), roles[i]);
    }
    EXPECT_EQ(strip.hubPlaysButton.getButtonText(), "Hub plays");
    EXPECT_FALSE(strip.groupEditor.isMultiLine());
    EXPECT_EQ(strip.groupEditor.getTooltip(), "Group name: a Hub and its Part instances with the same name belong "
                                              "together. Press Enter to confirm.");
    EXPECT_EQ(strip.audibleLabel.findColour(juce::Label::textColourId).getARGB(), palette::dimText);
    EXPECT_EQ(strip.audibleLabel.getFont().getHeight(), 11.0f);
    EXPECT_EQ(strip.audibleLabel.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_FALSE(strip.updating);

    // Every button and combo box at any depth: the popup's own, the strip's,
    // the routing panel's and the bend panel's.
    std::vector<juce::Component*> controls;
    // The walk starts at the popup, so its nested panels and the strip are searched as well.
    popupControls(popup, controls);
    // 6 of its own, 14 of the routing panel, 4 of the bend panel, 2 of the strip.
    EXPECT_EQ(controls.size(), 26u);
    for (juce::Component* c : controls)
        EXPECT_TRUE(hasPlate(*c)) << c->getName();
    for (juce::Component* c : {static_cast<juce::Component*>(&popup.routing.separateButton),
                               static_cast<juce::Component*>(&popup.routing.rows[2].solo),
                               static_cast<juce::Component*>(&popup.bend.mpeButton),
                               static_cast<juce::Component*>(&popup.bend.otherRangeBox),
                               static_cast<juce::Component*>(&popup.hubStrip.roleBox),
                               static_cast<juce::Component*>(&popup.hubStrip.hubPlaysButton)})
        EXPECT_TRUE(hasPlate(*c));
}

TEST_F(SettingsPopupTest, HasItsFixedLayout)
{
    SettingsPopup popup;
    // The popup keeps an 8 px margin: the title spans 676 - 2 * 8 = 660, the routing panel ends at
    // 308 and the bend panel starts 16 px later at 324.
    EXPECT_EQ(popup.titleArea, juce::Rectangle<int>(8, 8, 660, 24));
    EXPECT_EQ(popup.routing.getBounds(), juce::Rectangle<int>(8, 32, 300, 240));
    EXPECT_EQ(popup.bend.getBounds(), juce::Rectangle<int>(324, 32, 344, 168));
    EXPECT_EQ(popup.loopBarsBox.getBounds(), juce::Rectangle<int>(434, 210, 120, 24));
    EXPECT_EQ(popup.liveFollowButton.getBounds(), juce::Rectangle<int>(434, 238, 120, 24));
    EXPECT_EQ(popup.hubStrip.getBounds(), juce::Rectangle<int>(8, 280, 660, 30));
    // The bottom buttons sit 8 px apart: 8 + 112 + 8 = 128, 128 + 150 + 8 = 286, 286 + 96 + 8 =
    // 390.
    EXPECT_EQ(popup.sendMmcButton.getBounds(), juce::Rectangle<int>(8, 356, 112, 24));
    EXPECT_EQ(popup.auditionButton.getBounds(), juce::Rectangle<int>(128, 356, 150, 24));
    EXPECT_EQ(popup.testNoteButton.getBounds(), juce::Rectangle<int>(286, 356, 96, 24));
    EXPECT_EQ(popup.importButton.getBounds(), juce::Rectangle<int>(390, 356, 120, 24));
    ASSERT_EQ(popup.captions.size(), 2u);
    // Each caption is 110 wide from x 324, so it ends at 434 where its control begins, and it is 2
    // px taller above and below than the 24 px control.
    EXPECT_EQ(popup.captions[0], std::make_pair(juce::String("Loop length"), juce::Rectangle<int>(324, 208, 110, 28)));
    EXPECT_EQ(popup.captions[1], std::make_pair(juce::String("Live follow"), juce::Rectangle<int>(324, 236, 110, 28)));

    const HubStrip& strip = popup.hubStrip;
    // Inside the strip: a 12 px inset, then 8 px gaps (12 + 96 + 8 = 116, 116 + 140 + 8 = 264);
    // the 22 px toggle is centred in the 30 px height at y 4; the label starts 12 px after the
    // toggle and ends 12 px short of the right edge (660 - 12 - 360 = 288).
    EXPECT_EQ(strip.roleBox.getBounds(), juce::Rectangle<int>(12, 2, 96, 26));
    EXPECT_EQ(strip.groupEditor.getBounds(), juce::Rectangle<int>(116, 2, 140, 26));
    EXPECT_EQ(strip.hubPlaysButton.getBounds(), juce::Rectangle<int>(264, 4, 84, 22));
    EXPECT_EQ(strip.audibleLabel.getBounds(), juce::Rectangle<int>(360, 2, 288, 26));
}

TEST(HubStripLayout, CutsEveryItemToTheRoomLeft)
{
    HubStrip strip;
    // 200 x 40: 176 px inside; the role box 96, 8, the group editor the 72
    // left, then nothing for the toggle and the label.
    strip.setSize(200, 40);
    EXPECT_EQ(strip.roleBox.getBounds(), juce::Rectangle<int>(12, 2, 96, 36));
    EXPECT_EQ(strip.groupEditor.getBounds(), juce::Rectangle<int>(116, 2, 72, 36));
    // The toggle keeps its 22 px height centred in 40 ((40 - 22) / 2 = 9) but gets no width,
    // starting at 200 - 12 = 188.
    EXPECT_EQ(strip.hubPlaysButton.getBounds(), juce::Rectangle<int>(188, 9, 0, 22));
    EXPECT_EQ(strip.audibleLabel.getBounds(), juce::Rectangle<int>(188, 2, 0, 36));
    // Wider: the label takes the rest.
    strip.setSize(800, 30);
    // 800 - 12 - 360 = 428.
    EXPECT_EQ(strip.audibleLabel.getBounds(), juce::Rectangle<int>(360, 2, 428, 26));
}

TEST_F(SettingsPopupTest, ReportsEveryControl)
{
    SettingsPopup popup;
    PopupReports reports(popup);

    // Loop lengths by item id; an id below 1 counts as 1.
    for (int id = 1; id <= 5; ++id)
        popup.loopBarsBox.setSelectedId(id, juce::sendNotificationSync);
    EXPECT_EQ(reports.take(), (Lines{"bars 1", "bars 2", "bars 4", "bars 8", "bars 16"}));
    EXPECT_EQ(SettingsPopup::loopBarsOfItem(0), 1);
    EXPECT_EQ(SettingsPopup::loopBarsOfItem(-7), 1);
    EXPECT_EQ(SettingsPopup::loopBarsOfItem(9), 16);
    // A bar count maps to the item of the largest listed length not above it (3 to 2 bars, 6 to 4,
    // 12 to 8); anything below 1 gives the first item and anything past 16 the last.
    for (const auto& [bars, id] : {std::pair{1, 1}, {3, 2}, {4, 3}, {6, 3}, {8, 4}, {12, 4}, {16, 5}, {0, 1}, {99, 5}})
        EXPECT_EQ(SettingsPopup::loopBarsItemId(bars), id) << bars;

    // Live follow names its new state before it reports it.
    popup.onLiveFollowChanged = [&](bool on) {
        // Reading the button text inside the callback shows the text is already updated when the
        // report fires.
        reports.add(std::string(on ? "follow on " : "follow off ") + popup.liveFollowButton.getButtonText().toStdString());
    };
    test::click(popup.liveFollowButton);
    test::click(popup.liveFollowButton);
    EXPECT_EQ(reports.take(), (Lines{"follow on On", "follow off Off"}));

    test::click(popup.sendMmcButton);
    test::click(popup.auditionButton);
    test::click(popup.auditionButton);
    test::click(popup.testNoteButton);
    test::click(popup.importButton);
    EXPECT_EQ(reports.take(), (Lines{"mmc on", "audition on", "audition off", "test note", "import"}));

    // The panels' reports are passed on.
    test::click(popup.routing.rows[1].mute);
    popup.bend.bassRangeBox.setSelectedId(7, juce::sendNotificationSync);
    EXPECT_EQ(reports.take(), (Lines{"routing 3 mute", "bend 48.000000"}));

    // Nothing breaks without callbacks.
    SettingsPopup silent;
    test::click(silent.liveFollowButton);
    test::click(silent.testNoteButton);
    silent.loopBarsBox.setSelectedId(3, juce::sendNotificationSync);
    silent.hubStrip.commitRoleGroup();
    EXPECT_EQ(silent.liveFollowButton.getButtonText(), "On");
}

TEST_F(SettingsPopupTest, TheStripIsSilentWhileUpdatingExceptForReturn)
{
    SettingsPopup popup;
    PopupReports reports(popup);
    HubStrip& strip = popup.hubStrip;

    // While updating is set, the role box, the toggle and a lost focus stay silent, yet their
    // state still changes: the role becomes Bass (id 3) and Hub plays turns on.
    strip.updating = true;
    strip.roleBox.setSelectedId(3, juce::sendNotificationSync);
    test::click(strip.hubPlaysButton);
    strip.groupEditor.setText("Band 2", false);
    strip.groupEditor.onFocusLost();
    EXPECT_TRUE(reports.take().empty());
    // Return commits even while updating, with the role and group that were set silently above.
    strip.groupEditor.onReturnKey();
    EXPECT_EQ(reports.take(), (Lines{"role Bass Band 2"}));

    strip.updating = false;
    strip.roleBox.setSelectedId(5, juce::sendNotificationSync);
    test::click(strip.hubPlaysButton);
    strip.groupEditor.onFocusLost();
    // The role change commits with the current group, the click turns Hub plays back off after its
    // silent switch on above, and the lost focus commits the same pair again.
    EXPECT_EQ(reports.take(), (Lines{"role Melody Band 2", "hub plays off", "role Melody Band 2"}));

    // A role box without a selection, or on its first item, commits Hub.
    strip.roleBox.setSelectedId(0, juce::dontSendNotification);
    strip.commitRoleGroup();
    strip.roleBox.setSelectedId(1, juce::dontSendNotification);
    strip.commitRoleGroup();
    EXPECT_EQ(reports.take(), (Lines{"role Hub Band 2", "role Hub Band 2"}));
}

TEST_F(SettingsPopupTest, PaintsTitleAndCaptionsOverNoBackgroundAndTheStripOnThePanelColour)
{
    SettingsPopup popup;
    const juce::Image image = test::snapshot(popup);
    // Between the panels nothing is painted: the call-out box shows through.
    EXPECT_EQ(test::argbAt(image, 316, 100), 0u);
    EXPECT_EQ(test::argbAt(image, 600, 370), 0u);
    // Text on nothing: its most opaque pixels carry the text colour.
    EXPECT_TRUE(test::argbNear(test::strongestPixel(image, popup.titleArea), palette::dimText, 8));
    for (const auto& caption : popup.captions)
        EXPECT_TRUE(test::argbNear(test::strongestPixel(image, caption.second), palette::dimText, 8));

    // The strip's own background, around its controls.
    EXPECT_EQ(test::argbAt(image, 8 + 2, 280 + 15), palette::panel);
    EXPECT_EQ(test::argbAt(image, 8 + 655, 280 + 1), palette::panel);
}

} // namespace
} // namespace qv::ui
