#pragma once

// A collapsible side strip gathering in one column the routing of the four
// layers (channel, mute, solo), the pitch-bend output (a bend range per layer
// row, poly bend (MPE) and its member count) and the options of the selection
// dice (density, timing, keep rhythm, keep pitch). It edits its own copies of
// the three records and reports each whole after a change; the owner writes
// them and calls the matching refresh to show its own.

#include "editing/DiceHost.h"
#include "plugin/LayerId.h"
#include "plugin/MidiSetup.h"
#include "plugin/RoutingState.h"
#include "ui/layer_panels/RoutingPanel.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace qv::ui {

// The dice options the strip edits: timing, density (-1..1 in quarters),
// keep rhythm and keep pitch, as the dice takes them.
using RegenerateOptions = editor::DiceControls;

// The bend ranges of the bend knobs' steps, in semitones.
inline constexpr std::array<double, 7> bendRangeSteps{1.0, 2.0, 5.0, 7.0, 12.0, 24.0, 48.0};

class LayerStrip : public juce::Component {
public:
    // One layer's row: its routing controls and its bend range knob.
    struct Row {
        RoutingRow routing;
        Knob bend{"Bend"};
    };

    LayerStrip();

    // Shows routing and bend without notifications; the bend knobs are
    // enabled only while MPE is off, the members knob only while it is on.
    void refreshRouting();
    // Shows the dice options without notifications; density and timing are
    // enabled only while keep rhythm is off.
    void refreshRegenerateOptions();

    void resized() override;
    void paint(juce::Graphics& g) override;

    std::function<void(const RoutingState&)> onRoutingChange;
    std::function<void(const engine::BendSettings&)> onBendChange;
    std::function<void(bool)> onCollapsedChange; // true: collapsed
    std::function<void(const RegenerateOptions&)> onRegenerateOptionsChange;

    RoutingState routing;
    engine::BendSettings bend;
    std::array<Row, kNumLayers> rows;
    juce::TextButton mpeButton{"Poly bend (MPE)"};
    Knob membersKnob{"Members"};
    RegenerateOptions options;
    Knob densityKnob{"Density"};
    juce::ComboBox timingCombo;
    juce::TextButton keepRhythmButton{"Keep rhythm"};
    juce::TextButton keepPitchButton{"Keep pitch"};
    IconButton collapseButton{icon::chevronLeft, "Hide layer settings", {}};
    bool collapsed = false;

    // Set by the layout, used by the painting.
    juce::Rectangle<int> titleArea;
    juce::Rectangle<int> warningArea;
    juce::Rectangle<int> diceTitleArea;
    std::array<juce::Rectangle<int>, kNumLayers> rowAreas;
    std::array<juce::Rectangle<int>, kNumLayers> nameAreas;

private:
    void reportRouting();
    void reportBend();
    void reportOptions();
    void toggleCollapsed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LayerStrip)
};

} // namespace qv::ui
