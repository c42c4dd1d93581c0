/*
 * Builds and lays out the rail of layer rows and paints its custom buttons. The constructor wires
 * each row's select, mute, solo, lock and power buttons to the public callbacks by layer number.
 * The toggles report their own flipped state, while the select button only reports its layer and
 * leaves its highlight to the owner. resized stacks the rows in rowOrder, and paint draws a marker
 * bar left of the row named by selectedLayer, dimmed like that row's select button.
 */
#include "ui/layer_panels/LayerRail.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr const char* layerNames[kNumLayers] = {"Bass", "Chords", "Arp", "Melody"};
constexpr int chordsLayer = layerIndex(LayerId::Chords);

juce::Colour railWithAlpha(std::uint32_t argb, float alpha)
{
    return juce::Colour(argb).withMultipliedAlpha(alpha);
}

IconKind layerIcon(int layer)
{
    switch (layer) {
    case 0: return icon::wave;
    case 1: return icon::bars;
    case 2: return icon::staircase;
    default: return icon::notes;
    }
}

// Calls the callback with the layer and the button's toggle state, which the
// button has already flipped when onClick runs.
void reportToggle(juce::Button& button, int layer, const std::function<void(int, bool)>& callback)
{
    // The lambda holds a reference to the callback member, not a copy, so a callback the owner
    // assigns after the rail is built is still the one called.
    button.onClick = [&button, layer, &callback] {
        if (callback)
            callback(layer, button.getToggleState());
    };
}

} // namespace

LayerRail::RailButton::RailButton() : juce::Button({}) {}

void LayerRail::RailButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float>(std::max(getWidth() - 1, 0));
    const float h = static_cast<float>(std::max(getHeight() - 1, 0));
    // Disabled halves the alpha, and a switched-off layer multiplies it by 0.4, so a row that is
    // both disabled and off draws at 0.2.
    float alpha = isEnabled() ? 1.0f : 0.5f;
    if (isOff)
        alpha *= 0.4f;

    std::uint32_t content = palette::dimText;
    // A toggled row (the owner's current layer) gets the filled background and its layer colour;
    // otherwise hover or press gives a fainter fill, and only while enabled.
    if (getToggleState()) {
        g.setColour(railWithAlpha(palette::hover, alpha));
        g.fillRoundedRectangle(0.5f, 0.5f, w, h, 22.0f);
        content = palette::layerColour(layer);
    } else if ((highlighted || down) && isEnabled()) {
        g.setColour(railWithAlpha(palette::hover, 0.6f * alpha));
        g.fillRoundedRectangle(0.5f, 0.5f, w, h, 22.0f);
    }

    const auto colour = railWithAlpha(content, alpha);
    drawIcon(g, layerIcon(layer), {w / 2.0f + 0.5f - 12.0f, 10.5f, 24.0f, 24.0f}, colour.getARGB());
    g.setColour(colour);
    g.setFont(uiFont(12.0f, true));
    // One line of text, squeezed horizontally down to 80 % before it is cut short.
    g.drawFittedText(label, 4, 38, static_cast<int>(w) - 8, 16, juce::Justification::centred, 1, 0.8f);
}

LayerRail::MiniButton::MiniButton() : juce::Button({})
{
    setClickingTogglesState(true);
}

void LayerRail::MiniButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const int w = getWidth();
    const int h = getHeight();
    const float alpha = isEnabled() ? 1.0f : palette::disabledAlpha;
    if (highlighted && isEnabled()) {
        const float d = static_cast<float>(std::min(w, h));
        g.setColour(juce::Colour(palette::hover));
        g.fillEllipse((static_cast<float>(w) - d) / 2.0f, (static_cast<float>(h) - d) / 2.0f, d, d);
    }
    const auto colour = railWithAlpha(getToggleState() ? palette::accent : palette::dimText, alpha);
    if (showIcon) {
        // icons[0] is drawn while the toggle is off and icons[1] while it is on; the lock buttons
        // set these to the open and the closed lock.
        drawIcon(g, icons[getToggleState() ? 1 : 0],
                 {static_cast<float>(w - 13) / 2.0f, static_cast<float>(h - 13) / 2.0f, 13.0f, 13.0f},
                 colour.getARGB());
        return;
    }
    g.setColour(colour);
    g.setFont(uiFont(11.0f, true));
    g.drawText(getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

LayerRail::PowerButton::PowerButton() : juce::Button({})
{
    setClickingTogglesState(true);
}

void LayerRail::PowerButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const float w = static_cast<float>(std::max(getWidth() - 1, 0));
    const float h = static_cast<float>(std::max(getHeight() - 1, 0));
    if (highlighted) {
        g.setColour(juce::Colour(palette::hover));
        g.fillEllipse(0.5f, 0.5f, w, h);
    }
    g.setColour(juce::Colour(getToggleState() ? palette::accent : palette::dimText));
    const float cx = w / 2.0f + 0.5f;
    const float cy = h / 2.0f + 0.5f;
    const float r = 0.34f * std::min(w, h);
    juce::Path arc;
    // Angles are radians clockwise from 12 o'clock; 0.62 to 2π - 0.62 leaves a symmetric gap at
    // the top, where the vertical stroke below is drawn.
    arc.addCentredArc(cx, cy + 0.5f, r, r, 0.0f, 0.62f, 5.6631856f, true);
    g.strokePath(arc, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine(cx, cy - r - 1.0f, cx, cy - 0.5f, 1.5f);
}

LayerRail::LayerRail()
{
    setOpaque(true);
    for (int layer = 0; layer < kNumLayers; ++layer) {
        auto& select = selectButtons[static_cast<std::size_t>(layer)];
        select.layer = layer;
        select.label = layerNames[layer];
        select.setTooltip(layerNames[layer]);
        select.onClick = [this, layer] {
            if (onSelect)
                onSelect(layer);
        };
        addAndMakeVisible(select);

        auto& mute = muteButtons[static_cast<std::size_t>(layer)];
        mute.setButtonText("M");
        mute.setTooltip("Mute this layer");
        reportToggle(mute, layer, onMute);

        auto& solo = soloButtons[static_cast<std::size_t>(layer)];
        solo.setButtonText("S");
        solo.setTooltip("Solo this layer");
        reportToggle(solo, layer, onSolo);

        auto& lock = lockButtons[static_cast<std::size_t>(layer)];
        lock.setButtonText("L");
        lock.setTooltip("Lock this layer: Compose / Variation never change it");
        lock.icons[0] = icon::lockOpen;
        lock.icons[1] = icon::lockClosed;
        lock.showIcon = true;
        // Repaints so the icon look set just above replaces the text look.
        lock.repaint();
        reportToggle(lock, layer, onLock);

        addAndMakeVisible(mute);
        addAndMakeVisible(solo);
        addAndMakeVisible(lock);

        auto& power = powerButtons[static_cast<std::size_t>(layer)];
        power.setTooltip(
            "Switch this layer off: no notes, no MIDI, ignored by Compose / Variation / Follow / Apply");
        reportToggle(power, layer, onPower);
        // Chords cannot be switched off: its power button is never shown.
        addChildComponent(power);
        power.setVisible(layer != chordsLayer);
    }
}

void LayerRail::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
    if (selectedLayer < 0)
        return;
    // Clamped so a selectedLayer above 3 marks the last row instead of indexing past the array.
    const int layer = std::min<int>(selectedLayer, 3);
    const auto& button = selectButtons[static_cast<std::size_t>(layer)];
    // Same dimming as RailButton, except that disabled wins outright: 0.5, else 0.4 when the layer
    // is off, else 1.
    const float alpha = !button.isEnabled() ? 0.5f : button.isOff ? 0.4f : 1.0f;
    g.setColour(railWithAlpha(palette::layerColour(layer), alpha));
    // The bar starts 22 px below the button's top and is 44 px shorter, but at least 4 px tall: a
    // 92 px row gets a 48 px bar.
    g.fillRoundedRectangle(0.0f, static_cast<float>(button.getY() + 22), 3.0f,
                           static_cast<float>(std::max(button.getHeight() - 44, 4)), 1.5f);
}

void LayerRail::resized()
{
    const int width = std::max(getWidth(), 16);
    const int inner = std::max(getWidth() - 16, 0);
    // Rows share the height left after 14 px at top and bottom, each taking up to 92 px plus a gap
    // of up to 10 px. With height 200, the 172 free px give the first row in rowOrder 92 + 10, the
    // second 70 with no gap, and the last two 0 px.
    int free = std::max(getHeight() - 28, 0);
    int y = 14;
    // The mute, solo and lock buttons span x m+8 to m+74. That 66 px group has its centre at m+41,
    // which is the rail's centre: width 100 gives m = 9.
    const int m = (width - 82) / 2;
    for (const int layer : rowOrder) {
        const auto i = static_cast<std::size_t>(layer);
        const int h = std::min(free, 92);
        selectButtons[i].setBounds(8, y, inner, h);
        muteButtons[i].setBounds(m + 8, y + h - 28, 20, 20);
        soloButtons[i].setBounds(m + 31, y + h - 28, 20, 20);
        lockButtons[i].setBounds(m + 54, y + h - 28, 20, 20);
        // The power button sits in the row's top-right corner; it is laid out for Chords too, but
        // that button stays hidden.
        powerButtons[i].setBounds(width - 30, y + 6, 16, 16);
        const int gap = std::min(free - h, 10);
        y += h + gap;
        free -= h + gap;
    }
}

} // namespace qv::ui
