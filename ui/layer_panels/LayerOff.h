#pragma once

// How a switched-off layer looks: its controls are dimmed and disabled with a
// tooltip saying so, and a placeholder over the clip editor offers to switch
// the layer on again.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace qv::ui::layeroff {

// Off: disables the component, draws it at 0.4 alpha and, for a tooltip
// client, replaces its tooltip with "Layer is off"; the component's own
// tooltip and enabled state are kept in properties (the first off keeps them,
// a second off does not overwrite them). On: alpha 1.0, and the saved tooltip
// and enabled state come back and the properties go. On for a component that
// was not switched off leaves its tooltip and enabled state as they are, so a
// component its owner disabled for another reason stays disabled.
void setOffLook(juce::Component& component, bool off);

// Property names of the saved tooltip and enabled state.
const juce::Identifier& savedTipProperty();
const juce::Identifier& savedEnabledProperty();

// Covers the clip editor of a switched-off layer: "<name> is off", a line on
// what that means, and a "Turn on" button. Starts hidden.
class OffPlaceholder : public juce::Component {
public:
    OffPlaceholder();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onTurnOn;
    juce::String layerName;      // empty reads "Layer"
    std::int32_t centreX = -1;   // x of the content's centre; -1 = the middle
    juce::TextButton turnOnButton;

    // The x the content is centred on.
    int contentCentre() const;
};

} // namespace qv::ui::layeroff
