/*
 * Builds the settings popup and its Hub strip. Both only create, lay out and paint their controls,
 * and they forward user changes through their std::function members, each called only when set.
 * HubStrip combines its role box and group editor into one onRoleGroupChanged report and holds
 * back most reports while updating is set. The popup passes on routing and bend changes from its
 * two panels and maps loop-length item ids to bar counts through ControlBar's choices. Once its
 * children are in place, it marks every button and combo box for plate drawing. Its layout is
 * fixed for its fixed size.
 */
#include "ui/shell/SettingsPopup.h"

#include "plugin/MusicalTime.h"
#include "ui/shell/ControlBar.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <iterator>

namespace qv::ui {

namespace {

// Loop-length item ids run from 1 to kLoopLengthCount, one per entry of ControlBar::barChoices, in
// that order.
constexpr int kLoopLengthCount = static_cast<int>(std::size(ControlBar::barChoices));
// Indexed by PluginRole value; the role box gives each name the id role + 1.
const char* const kRoleNames[] = {"Hub", "Chords", "Bass", "Arp", "Melody"};

// The strip's layout.
constexpr int kStripMargin = 12;
constexpr int kRoleWidth = 96;
constexpr int kSettingsGroupWidth = 140;
constexpr int kSettingsToggleWidth = 84;
constexpr int kToggleHeight = 22;

// Marks every button and combo box below `parent`, depth first, to be drawn
// on a raised plate.
void setPlates(juce::Component& parent)
{
    // The recursion reaches controls nested inside child panels; only components present at the
    // time of the call are marked.
    for (juce::Component* child : parent.getChildren()) {
        if (dynamic_cast<juce::Button*>(child) != nullptr || dynamic_cast<juce::ComboBox*>(child) != nullptr)
            child->getProperties().set("qvPlate", true);
        setPlates(*child);
    }
}

const char* onOffText(bool on)
{
    return on ? "On" : "Off";
}

} // namespace

// ---------------------------------------------------------------- Hub strip

HubStrip::HubStrip()
{
    for (int role = 0; role < 5; ++role)
        roleBox.addItem(kRoleNames[role], role + 1);
    roleBox.setTooltip("Role of this plugin instance: Hub = the full composer; Chords / Bass / Arp / Melody = a Part "
                       "that plays only that layer of the Hub in the same group.");
    // A role change commits at once, carrying the group text as it currently stands in the editor.
    roleBox.onChange = [this] {
        if (!updating)
            commitRoleGroup();
    };

    groupEditor.setScrollbarsShown(false);
    groupEditor.setTooltip("Group name: a Hub and its Part instances with the same name belong together. Press Enter "
                           "to confirm.");
    groupEditor.onReturnKey = [this] { commitRoleGroup(); };
    // Leaving the editor also commits, so a name typed without pressing Enter still reaches
    // onRoleGroupChanged, unless updating is set.
    groupEditor.onFocusLost = [this] {
        if (!updating)
            commitRoleGroup();
    };

    hubPlaysButton.setClickingTogglesState(true);
    hubPlaysButton.setTooltip("Off = this Hub is silent and the Part instances play (use this in Ableton Live)");
    hubPlaysButton.onClick = [this] {
        if (!updating && onHubPlaysChanged)
            onHubPlaysChanged(hubPlaysButton.getToggleState());
    };

    audibleLabel.setColour(juce::Label::textColourId, juce::Colour(palette::dimText));
    audibleLabel.setFont(uiFont(11.0f, false));
    audibleLabel.setJustificationType(juce::Justification::centredLeft);
    audibleLabel.setTooltip("Which layers of the loop have notes and are audible in this instance.");

    for (juce::Component* c : {static_cast<juce::Component*>(&roleBox), static_cast<juce::Component*>(&groupEditor),
                               static_cast<juce::Component*>(&hubPlaysButton),
                               static_cast<juce::Component*>(&audibleLabel)})
        addAndMakeVisible(c);
}

void HubStrip::commitRoleGroup()
{
    if (!onRoleGroupChanged)
        return;
    const int id = roleBox.getSelectedId();
    // Ids 0 (nothing selected) and 1 (Hub) both give role 0; the other ids shift down by one, so
    // Bass, id 3, gives role 2.
    const auto role = static_cast<PluginRole>(id < 2 ? 0 : id - 1);
    onRoleGroupChanged(role, groupEditor.getText());
}

void HubStrip::resized()
{
    const int h = std::max(0, getHeight() - 4);
    int x = kStripMargin;
    int room = std::max(0, getWidth() - 2 * kStripMargin);
    // Cuts up to `width` from the left of the room.
    const auto take = [&](int width) {
        const int w = std::min(width, room);
        const int at = x;
        x += w;
        room -= w;
        return std::pair{at, w};
    };

    const auto [roleX, roleW] = take(kRoleWidth);
    roleBox.setBounds(roleX, 2, roleW, h);
    take(8);
    const auto [groupX, groupW] = take(kSettingsGroupWidth);
    groupEditor.setBounds(groupX, 2, groupW, h);
    take(8);
    const auto [toggleX, toggleW] = take(kSettingsToggleWidth);
    // The toggle keeps its 22 px height and is centred vertically; the other controls fill the
    // strip's height less 4 px.
    hubPlaysButton.setBounds(toggleX, (getHeight() - kToggleHeight) / 2, toggleW, kToggleHeight);
    take(12);
    // The audible label gets whatever room is left after the 12 px gap.
    audibleLabel.setBounds(x, 2, room, h);
}

void HubStrip::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
}

// ---------------------------------------------------------------- popup

SettingsPopup::SettingsPopup()
{
    routing.onChange = [this](const RoutingState& state) {
        if (onRoutingChanged)
            onRoutingChanged(state);
    };
    bend.onChange = [this](const engine::BendSettings& settings) {
        if (onBendChanged)
            onBendChanged(settings);
    };
    addAndMakeVisible(routing);
    addAndMakeVisible(bend);

    // The lengths of the control bar's bars menu, with its texts.
    for (int i = 0; i < kLoopLengthCount; ++i)
        loopBarsBox.addItem(ControlBar::barsText(ControlBar::barChoices[i]), i + 1);
    loopBarsBox.setTooltip("Length of the loop in bars (the same for all four layers)");
    loopBarsBox.onChange = [this] {
        if (onLoopBarsChanged)
            onLoopBarsChanged(loopBarsOfItem(loopBarsBox.getSelectedId()));
    };
    addAndMakeVisible(loopBarsBox);

    sendMmcButton.setClickingTogglesState(true);
    sendMmcButton.setTooltip("Optional: Play / Stop also send MIDI Machine Control to the MIDI output. Off = Play "
                             "only runs the plugin's own clock.");
    sendMmcButton.onClick = [this] {
        if (onSendMmcChanged)
            onSendMmcChanged(sendMmcButton.getToggleState());
    };
    auditionButton.setClickingTogglesState(true);
    auditionButton.setTooltip("On: clicking a chord or a piano key also sends the note to the MIDI output, so your "
                              "DAW instrument plays it. Off: clicking is silent.");
    auditionButton.onClick = [this] {
        if (onAuditionChanged)
            onAuditionChanged(auditionButton.getToggleState());
    };
    testNoteButton.setTooltip("Sends one note (C4, channel 1) to the instrument in your DAW: checks that MIDI "
                              "arrives and you hear sound");
    testNoteButton.onClick = [this] {
        if (onTestNote)
            onTestNote();
    };
    importButton.setTooltip("Load a MIDI file into the loop (or drop a .mid file on the plugin). Tracks become Bass "
                            "/ Chords / Arp / Melody; you choose hand notes or locked anchors.");
    importButton.onClick = [this] {
        if (onImportMidi)
            onImportMidi();
    };
    liveFollowButton.setClickingTogglesState(true);
    liveFollowButton.setTooltip("Off: after you edit notes a Follow button appears and you decide. On: the other "
                                "unlocked layers re-fit by themselves about 0.4 s after your last edit (one undo "
                                "step). Locked layers and notes are never touched.");
    // The button's own text follows its state, On or Off, before the change is reported.
    liveFollowButton.onClick = [this] {
        const bool on = liveFollowButton.getToggleState();
        liveFollowButton.setButtonText(onOffText(on));
        if (onLiveFollowChanged)
            onLiveFollowChanged(on);
    };

    for (juce::Component* c :
         {static_cast<juce::Component*>(&hubStrip), static_cast<juce::Component*>(&sendMmcButton),
          static_cast<juce::Component*>(&auditionButton), static_cast<juce::Component*>(&testNoteButton),
          static_cast<juce::Component*>(&importButton), static_cast<juce::Component*>(&liveFollowButton)})
        addAndMakeVisible(c);

    // Runs after every child has been added, because setPlates marks only components that already
    // exist.
    setPlates(*this);
    setSize(kWidth, kHeight);
}

int SettingsPopup::loopBarsOfItem(int id)
{
    // Example: id 0 clamps to 1 and gives barChoices[0]; id 9 clamps to kLoopLengthCount and gives
    // the last choice.
    return ControlBar::barChoices[std::clamp(id, 1, kLoopLengthCount) - 1];
}

int SettingsPopup::loopBarsItemId(int bars)
{
    // The bar count is snapped first so that any length can find an entry; if the snapped value
    // matches none, the first item is used.
    const int snapped = snapLoopBars(bars);
    for (int i = 0; i < kLoopLengthCount; ++i)
        if (ControlBar::barChoices[i] == snapped)
            return i + 1;
    return 1;
}

void SettingsPopup::resized()
{
    // A fixed layout for the popup's fixed size.
    titleArea = {8, 8, 660, 24};
    routing.setBounds(8, 32, 300, 240);
    bend.setBounds(324, 32, 344, 168);
    loopBarsBox.setBounds(434, 210, 120, 24);
    liveFollowButton.setBounds(434, 238, 120, 24);
    hubStrip.setBounds(8, 280, 660, 30);
    sendMmcButton.setBounds(8, 356, 112, 24);
    auditionButton.setBounds(128, 356, 150, 24);
    testNoteButton.setBounds(286, 356, 96, 24);
    importButton.setBounds(390, 356, 120, 24);
    captions = {{"Loop length", {324, 208, 110, 28}}, {"Live follow", {324, 236, 110, 28}}};
}

void SettingsPopup::paint(juce::Graphics& g)
{
    // No background: the call-out box's shows through.
    g.setColour(juce::Colour(palette::dimText));
    g.setFont(uiFont(11.0f, false));
    g.drawText("Settings", titleArea, juce::Justification::centredLeft, false);
    g.setFont(uiFont(12.0f, false));
    for (const auto& [text, area] : captions)
        g.drawText(text, area, juce::Justification::centredLeft, true);
}

} // namespace qv::ui
