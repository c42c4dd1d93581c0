#pragma once

// What the editor window shows, across its whole area, in an instance whose
// role is one of the four Part roles: the role and group, whether the group's
// Hub is there, and the layer this Part plays. The editor fills it (inside
// `updating`) and handles its callbacks.

#include "plugin/ClipModel.h"
#include "plugin/PartSettings.h"
#include "plugin/PluginRole.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui {

class PartView : public juce::Component {
public:
    PartView();
    ~PartView() override;

    void paint(juce::Graphics& g) override;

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
    juce::TextEditor groupField; // the group name

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PartView)
};

} // namespace qv::ui
