#pragma once

// The settings popup of the editor's footer: the instance-wide settings that
// are not part of the loop. The MIDI routing of the four layers, the pitch-bend
// settings, the role and group of this instance (the Hub strip), the loop
// length for the next Compose, automatic Follow, MIDI Machine Control, sending
// auditions to the MIDI output, a test note and MIDI import.
//
// Like every panel it only reports: the editor fills it from the processor
// without notifications, connects its callbacks and hands it to a call-out
// box, which owns it from then on. Message thread only.

#include "plugin/MidiSetup.h"
#include "plugin/PluginRole.h"
#include "plugin/RoutingState.h"
#include "ui/layer_panels/RoutingPanel.h"
#include "ui/shell/BendSettingsPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace qv::ui {

// The strip of the role, the group name, "Hub plays" and the audible layers.
// Its reports are silent while `updating` is set, except the group editor's
// Return key, which always commits.
class HubStrip : public juce::Component {
public:
    HubStrip();

    // Reports the role of the role box (Hub for an id below 2) and the group
    // editor's text, when onRoleGroupChanged is set.
    void commitRoleGroup();

    void resized() override;
    void paint(juce::Graphics& g) override;

    std::function<void(PluginRole, const juce::String&)> onRoleGroupChanged;
    std::function<void(bool)> onHubPlaysChanged;
    juce::ComboBox roleBox;          // "Hub", "Chords", "Bass", "Arp", "Melody": id = role + 1
    juce::TextEditor groupEditor;
    juce::TextButton hubPlaysButton{"Hub plays"};
    juce::Label audibleLabel;        // which layers sound
    bool updating = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HubStrip)
};

class SettingsPopup : public juce::Component {
public:
    static constexpr int kWidth = 676;
    static constexpr int kHeight = 390;

    SettingsPopup();

    void resized() override;
    void paint(juce::Graphics& g) override;

    // The loop length of a loop-length item id (1..5: 1, 2, 4, 8, 16 bars); an
    // id below 1 counts as 1, above 5 as 5.
    static int loopBarsOfItem(int id);
    // The item id of a loop length: that of the nearest of 1, 2, 4, 8, 16.
    static int loopBarsItemId(int bars);

    std::function<void(const RoutingState&)> onRoutingChanged;
    std::function<void(const engine::BendSettings&)> onBendChanged;
    std::function<void(int)> onLoopBarsChanged;
    std::function<void(bool)> onLiveFollowChanged;
    std::function<void(bool)> onSendMmcChanged;
    std::function<void(bool)> onAuditionChanged;
    std::function<void()> onTestNote;
    std::function<void()> onImportMidi;

    RoutingPanel routing;
    BendSettingsPanel bend;
    juce::ComboBox loopBarsBox;
    HubStrip hubStrip;
    juce::TextButton sendMmcButton{"Send MMC"};
    juce::TextButton auditionButton{"Audition to MIDI"};
    juce::TextButton testNoteButton{"Test note"};
    juce::TextButton importButton{"Import MIDI..."};
    juce::TextButton liveFollowButton{"Off"};

    // Set by the layout, used by the painting.
    juce::Rectangle<int> titleArea;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions; // "Loop length", "Live follow"

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPopup)
};

} // namespace qv::ui
