#pragma once

// What the editor window shows, across its whole area, in an instance whose
// role is one of the four Part roles: the role chooser and the group field,
// a status dot and text that tell whether the group's Hub is there and has
// published a loop, and a small preview of the layer this Part plays. The
// editor fills it (inside `updating`) and handles its callbacks.
//
// The view also builds and keeps up to date the controls of the Part
// settings (mute, octave down and up with their label, velocity) and a dice
// that asks the Hub for a new variation of the layer; it never shows them.

#include "plugin/ClipModel.h"
#include "plugin/PartSettings.h"
#include "plugin/PluginRole.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qv::ui {

class PartView : public juce::Component {
public:
    // The group field. It reports the loss of the keyboard focus at once,
    // while it still holds what was typed (the framework's own report comes
    // later, after a refresh may have put the stored name back).
    class GroupField : public juce::TextEditor {
    public:
        void focusLost(FocusChangeType cause) override;
        std::function<void()> onFocusLeft;
    };

    PartView();
    ~PartView() override;

    // Chooser, group field, status row and preview, inset by 12 pixels.
    void resized() override;
    void paint(juce::Graphics& g) override;

    // Shows role and settings in the chooser and the hidden controls, without
    // notification. The editor calls it while filling the view.
    void showState();
    // The status text as it is drawn; nothing while the status row has no
    // room.
    std::vector<TextLine> textLines() const;
    // The status line for a Hub present or not and a loop published or not.
    static juce::String statusText(bool hubConnected, bool hasLoop);
    // "Oct +1", "Oct +0", "Oct -2".
    static juce::String octaveText(int octave);

    std::function<void(int, const juce::String&)> onRoleGroup; // role code, group name
    std::function<void(const PartSettings&)> onPartSettings;
    std::function<void()> onDice;

    PluginRole role = PluginRole::Melody;
    PartSettings settings;
    bool hubConnected = false;  // the group has a Hub
    bool hasLoop = false;       // the group holds a published loop
    bool updating = false;      // the editor is filling the view: edits are not reported
    Clip clip;                  // this Part's layer from the group's loop
    double loopBeats = 16.0;    // the group's loop length in beats

    juce::ComboBox roleChooser;  // "Hub", "Chords", "Bass", "Arp", "Melody": id = role code + 1
    GroupField groupField;      // the group name

    // Built, wired and kept up to date, never added to the view.
    juce::ToggleButton muteButton{"Mute"};
    juce::TextButton octaveDownButton{"-"};
    juce::TextButton octaveUpButton{"+"};
    juce::Label octaveLabel;
    juce::Slider velocitySlider; // 10..200 %, its text box to the right
    juce::TextButton diceButton{"Dice"};

    // Set by the layout.
    juce::Rectangle<int> dotArea;
    juce::Rectangle<int> statusArea;
    juce::Rectangle<int> previewArea;

private:
    // Hands the chosen role and the group field's text to onRoleGroup.
    void commitRoleGroup();
    void reportSettings();
    void stepOctave(int delta);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PartView)
};

} // namespace qv::ui
