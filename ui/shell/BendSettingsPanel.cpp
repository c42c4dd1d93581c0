/*
 * The panel edits the `settings` pitch-bend record: an MPE toggle, a member-channel count of
 * 1..15, and two bend ranges chosen from bendRangeSteps. Every control handler writes into
 * settings and then calls report, which hands the whole record to onChange. refresh shows the
 * record without notifications; it enables the member box only with MPE on and the range boxes
 * only with MPE off. paint draws the header and range labels into the areas that resized stored.
 */
#include "ui/shell/BendSettingsPanel.h"

#include "ui/layer_panels/LayerStrip.h"
#include "ui/layer_panels/SettingsPanelFrame.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

// Items 1..15 of the member box; refresh clamps the shown count into this range.
constexpr int kMaxMembers = 15;
constexpr int kBendMargin = 8;
constexpr int kControlHeight = 24;
constexpr int kHeaderHeight = 24;
constexpr int kBendRowHeight = 28;
constexpr int kBendToggleWidth = 150;
constexpr int kMemberWidth = 170;
constexpr int kLabelWidth = 110;
constexpr int kRangeWidth = 100;

const char* const kRangeTooltip = "Bend range sent as RPN 0 on the channel(s) of this layer group";

// Example: 1 gives "1 member channel" and 3 gives "3 member channels".
juce::String memberText(int count)
{
    return juce::String(count) + (count == 1 ? " member channel" : " member channels");
}

// A control of fixed width placed at `x` in a room of `room` pixels: at its
// start while it fits, centred on the room when the room is narrower.
int placeInRoom(int x, int room, int width)
{
    // Example: room 100 for width 150 gives x - 25, so the control overhangs both ends equally;
    // with room 200 it stays at x.
    return x + (std::min(room, width) - width) / 2;
}

} // namespace

BendSettingsPanel::BendSettingsPanel()
{
    mpeButton.setClickingTogglesState(true);
    mpeButton.setTooltip("Poly bend (MPE): one note per member channel, every note can bend on its own (master "
                         "channel 1, members 2..)");
    // refresh runs before report, so the enabling and the label dimming follow the new MPE state
    // at once.
    mpeButton.onClick = [this] {
        settings.mpe = mpeButton.getToggleState();
        refresh();
        report();
    };

    for (int count = 1; count <= kMaxMembers; ++count)
        memberBox.addItem(memberText(count), count);
    memberBox.setTooltip("How many member channels poly bend (MPE) may use: one per sounding note, up to 15.");
    memberBox.onChange = [this] {
        // The item id is the member count itself, since the items were added with id = count.
        settings.mpeMembers = memberBox.getSelectedId();
        report();
    };

    for (juce::ComboBox* box : {&bassRangeBox, &otherRangeBox}) {
        // Step i gets id i + 1; the label shows the step truncated to an integer, e.g. "+-2 st"
        // for 2.
        for (std::size_t i = 0; i < bendRangeSteps.size(); ++i)
            box->addItem("+-" + juce::String(static_cast<int>(bendRangeSteps[i])) + " st", static_cast<int>(i) + 1);
        box->setTooltip(kRangeTooltip);
        // Both boxes share one handler, which rereads both ranges whichever box changed.
        box->onChange = [this] { rangeChosen(); };
    }

    for (juce::Component* c : {static_cast<juce::Component*>(&mpeButton), static_cast<juce::Component*>(&memberBox),
                               static_cast<juce::Component*>(&bassRangeBox),
                               static_cast<juce::Component*>(&otherRangeBox)})
        addAndMakeVisible(c);

    // Shows the record's initial values without reporting them.
    refresh();
}

// Ties go to the earlier step, and ids are one-based.
int BendSettingsPanel::rangeItemId(double semitones)
{
    return nearestIndex(bendRangeSteps, semitones) + 1;
}

// An id outside 1..n is clamped to the first or last step.
double BendSettingsPanel::rangeOfItem(int id)
{
    return entryAt(bendRangeSteps, id - 1);
}

void BendSettingsPanel::refresh()
{
    mpeButton.setToggleState(settings.mpe, juce::dontSendNotification);
    // An out-of-range count is shown as 1 or 15 while settings keeps its own value.
    memberBox.setSelectedId(std::clamp(settings.mpeMembers, 1, kMaxMembers), juce::dontSendNotification);
    bassRangeBox.setSelectedId(rangeItemId(settings.bassRange), juce::dontSendNotification);
    otherRangeBox.setSelectedId(rangeItemId(settings.otherRange), juce::dontSendNotification);
    memberBox.setEnabled(settings.mpe);
    bassRangeBox.setEnabled(!settings.mpe);
    otherRangeBox.setEnabled(!settings.mpe);
    // Repaints for the range labels, which dim with MPE on.
    repaint();
}

void BendSettingsPanel::report()
{
    if (onChange)
        onChange(settings);
}

void BendSettingsPanel::rangeChosen()
{
    // An unselected chooser (id 0) counts as item 1.
    settings.bassRange = rangeOfItem(std::max(bassRangeBox.getSelectedId(), 1));
    settings.otherRange = rangeOfItem(std::max(otherRangeBox.getSelectedId(), 1));
    repaint();
    report();
}

void BendSettingsPanel::resized()
{
    // The inner width and height left after the 8 px margins on each side.
    const int a = std::max(0, getWidth() - 2 * kBendMargin);
    const int b = std::max(0, getHeight() - 2 * kBendMargin);

    // The header takes up to 24 px, and less when the panel is shorter.
    const int c = std::min(b, kHeaderHeight);
    headerArea = {kBendMargin, kBendMargin, a, c};

    // The MPE row: the toggle, a gap and the member chooser.
    const int m = std::min(b - c, kBendRowHeight);
    // Centred in the row: with a full 28 px row, y = 8 + 24 + 2 = 34.
    const int y = kBendMargin + c + (m - kControlHeight) / 2;
    const int toggleRoom = std::min(a, kBendToggleWidth);
    mpeButton.setBounds(placeInRoom(kBendMargin, toggleRoom, kBendToggleWidth), y, kBendToggleWidth, kControlHeight);
    const int gap = std::min(a - toggleRoom, kBendMargin);
    const int memberRoom = a - toggleRoom - gap;
    // Example at width 400: a 384, toggle room 150, gap 8, so the member box sits at x 166 with
    // width 170.
    memberBox.setBounds(placeInRoom(kBendMargin + toggleRoom + gap, memberRoom, kMemberWidth), y, kMemberWidth,
                        kControlHeight);

    // The two range rows: a label and its chooser.
    int rowY = kBendMargin + c + m;
    // The height still free below the MPE row, shared by the two range rows.
    int left = b - c - m;
    const int labelWidth = std::min(a, kLabelWidth);
    const int chooserRoom = a - labelWidth;
    // Each range row takes up to 28 px of what is left, so rows below the panel's height get
    // height 0.
    const auto placeRow = [&](juce::Rectangle<int>& label, juce::ComboBox& box) {
        const int h = std::min(left, kBendRowHeight);
        left -= h;
        label = {kBendMargin, rowY, labelWidth, h};
        box.setBounds(placeInRoom(kBendMargin + labelWidth, chooserRoom, kRangeWidth), rowY + (h - kControlHeight) / 2,
                      kRangeWidth, kControlHeight);
        rowY += h;
    };
    placeRow(bassLabelArea, bassRangeBox);
    placeRow(otherLabelArea, otherRangeBox);
}

void BendSettingsPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));

    g.setColour(juce::Colour(palette::dimText));
    g.setFont(uiFont(11.0f, false));
    g.drawText("Pitch bend", headerArea, juce::Justification::centredLeft, true);

    // The range labels dim with their choosers while MPE is on.
    g.setColour(juce::Colour(settings.mpe ? palette::dimText : palette::text));
    g.setFont(uiFont(12.0f, false));
    g.drawText("Bass range", bassLabelArea, juce::Justification::centredLeft, false);
    g.drawText("Other layers", otherLabelArea, juce::Justification::centredLeft, false);

    g.setColour(juce::Colour(palette::panelOutline));
    // A 1 px outline on the panel's edge, drawn last over the fill.
    g.drawRect(getLocalBounds(), 1);
}

} // namespace qv::ui
