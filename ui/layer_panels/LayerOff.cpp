/*
 * Gives a switched-off layer's controls their dimmed, disabled look and draws the placeholder that
 * covers its clip editor. While a component is off, setOffLook keeps its own enabled state and
 * tooltip in the component's property set under the two identifiers below. It puts them back on
 * the next call with off false, so off and on calls pair up per component. OffPlaceholder paints
 * its two text lines and places its button around contentCentre, and it forwards the button's
 * clicks to onTurnOn.
 */
#include "ui/layer_panels/LayerOff.h"

#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace qv::ui::layeroff {

const juce::Identifier& savedTipProperty()
{
    // Built once on first use and returned by reference, so saving, reading and removing all use
    // the same key.
    static const juce::Identifier id("offSavedTip");
    return id;
}

const juce::Identifier& savedEnabledProperty()
{
    static const juce::Identifier id("offSavedEnabled");
    return id;
}

void setOffLook(juce::Component& component, bool off)
{
    auto& properties = component.getProperties();
    auto* tipClient = dynamic_cast<juce::SettableTooltipClient*>(&component);
    if (off) {
        // Only the first off saves. For an enabled component, the first off saves true; a second
        // off would otherwise save false, and the following on would leave the component disabled.
        if (!properties.contains(savedEnabledProperty())) {
            // isEnabled() also reads the parents; under a disabled parent the
            // component's own flag cannot be read and is taken as enabled.
            const auto* parent = component.getParentComponent();
            const bool parentEnabled = parent == nullptr || parent->isEnabled();
            const bool ownEnabled = !parentEnabled || component.isEnabled();
            properties.set(savedEnabledProperty(), ownEnabled);
        }
        component.setEnabled(false);
        component.setAlpha(0.4f);
        if (tipClient != nullptr) {
            if (!properties.contains(savedTipProperty()))
                properties.set(savedTipProperty(), tipClient->getTooltip());
            tipClient->setTooltip("Layer is off");
        }
        return;
    }

    if (properties.contains(savedEnabledProperty())) {
        component.setEnabled(static_cast<bool>(properties[savedEnabledProperty()]));
        properties.remove(savedEnabledProperty());
    }
    component.setAlpha(1.0f);
    if (tipClient != nullptr && properties.contains(savedTipProperty())) {
        tipClient->setTooltip(properties[savedTipProperty()].toString());
        properties.remove(savedTipProperty());
    }
}

OffPlaceholder::OffPlaceholder()
{
    turnOnButton.setButtonText("Turn on");
    setFill(turnOnButton, palette::hover);
    turnOnButton.setTooltip("Switch this layer on again: it plays and can be composed.");
    turnOnButton.onClick = [this] {
        if (onTurnOn)
            onTurnOn();
    };
    addAndMakeVisible(turnOnButton);
    setVisible(false);
}

int OffPlaceholder::contentCentre() const
{
    // A negative centreX falls back to the middle: with width 600 and centreX -1, the text and
    // button centre on x 300.
    return centreX < 0 ? getWidth() / 2 : centreX;
}

void OffPlaceholder::resized()
{
    turnOnButton.setBounds(contentCentre() - 48, getHeight() / 2 + 23, 96, 26);
}

void OffPlaceholder::paint(juce::Graphics& g)
{
    const int cx = contentCentre();
    const int m = getHeight() / 2;
    g.fillAll(juce::Colour(palette::panel).withAlpha(static_cast<juce::uint8>(240)));
    g.setColour(juce::Colour(palette::dimText));
    g.setFont(uiFont(15.0f, true));
    g.drawText((layerName.isEmpty() ? juce::String("Layer") : layerName) + " is off", cx - 240, m - 48, 480, 24,
               juce::Justification::centred, true);
    g.setFont(uiFont(11.0f, false));
    g.drawText("No notes are played, exported or considered by the other layers.", cx - 240, m - 12, 480, 18,
               juce::Justification::centred, true);
}

} // namespace qv::ui::layeroff
