/*
 * Paints and lays out the rhythm-idea bar and its icon buttons. The constructor wires each button
 * click to its owner callback; the pin button flips its own toggle first. resized sets labelArea
 * and the bounds of the buttons and side component, and paint and textLines read labelArea as the
 * last layout left it. IconTextButton's iconLeft places the icon, and both painting and the text
 * box use it.
 */
#include "ui/layer_panels/IdeaBar.h"

#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

const char* layerDisplayName(LayerId layer)
{
    static constexpr const char* names[4] = {"Bass", "Chords", "Arp", "Melody"};
    // The unsigned cast turns a negative code large, so it also yields "Melody".
    const auto index = static_cast<unsigned>(layer);
    return names[index < 3u ? index : 3u];
}

IdeaBar::IconTextButton::IconTextButton(const juce::String& buttonText, IconKind iconKind)
    : juce::TextButton(buttonText), icon(iconKind)
{
}

void IdeaBar::IconTextButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground(
        g, *this, findColour(getToggleState() ? buttonOnColourId : buttonColourId), highlighted, down);

    const int h = getHeight();
    const float alpha = isEnabled() ? 1.0f : 0.5f;
    const juce::Colour textColour = colourAt(palette::text, alpha);
    const juce::Colour iconColour = getToggleState() ? colourAt(palette::lightAccent, alpha) : textColour;

    // The icon is 14 px and centred vertically. Its 20 px slot (icon plus 6 px gap) is the offset
    // textLines adds before the text.
    drawIcon(g, icon, juce::Rectangle<float>(static_cast<float>(iconLeft()), static_cast<float>((h - 14) / 2), 14.0f, 14.0f),
             iconColour.getARGB());
    g.setColour(textColour);
    for (const TextLine& line : textLines()) {
        g.setFont(line.font);
        g.drawText(line.text, line.box, line.justification, true);
    }
}

int IdeaBar::IconTextButton::iconLeft() const
{
    // The icon and the text centred as a group, the icon at least 6 px in.
    const int tw = static_cast<int>(std::ceil(textWidth(uiFont(12.0f, true), getButtonText())));
    // The group is the text width plus 20. A 100 px button with 40 px text gives x 20; a 50 px one
    // gives -5, raised to 6.
    const int x = (getWidth() - tw - 20) / 2;
    return x < 7 ? 6 : x;
}

std::vector<TextLine> IdeaBar::IconTextButton::textLines() const
{
    const int x = iconLeft();
    // The text box stops 4 px short of the right edge and never goes below zero width.
    return {{getButtonText(), uiFont(12.0f, true),
             juce::Rectangle<int>(x + 20, 0, std::max(getWidth() - x - 24, 0), getHeight()).toFloat(), 1.0f,
             juce::Justification::centredLeft}};
}

IdeaBar::IdeaBar()
{
    diceButton.setTooltip("A new random rhythm idea for this layer. One undo step.");
    similarButton.setTooltip("A rhythm close to the current one. One undo step.");
    mutateButton.setTooltip("The current rhythm with a few small changes. One undo step.");
    pinButton.setTooltip("Keep this rhythm: Compose and the knobs leave it as it is.");
    for (IconTextButton* button : {&diceButton, &similarButton, &mutateButton, &pinButton}) {
        setFill(*button, palette::hover);
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }
    diceButton.onClick = [this] {
        if (onDice)
            onDice();
    };
    similarButton.onClick = [this] {
        if (onSimilar)
            onSimilar();
    };
    mutateButton.onClick = [this] {
        if (onMutate)
            onMutate();
    };
    pinButton.onClick = [this] {
        // The new toggle state is set without notification and reported to onPinChanged.
        const bool on = !pinButton.getToggleState();
        pinButton.setToggleState(on, juce::dontSendNotification);
        if (onPinChanged)
            onPinChanged(on);
    };
}

IdeaBar::~IdeaBar() = default;

void IdeaBar::setSideComponent(juce::Component* component)
{
    sideComponent = component;
    // The width is also set for null, but then resized places nothing, since it checks
    // sideComponent.
    sideWidth = 268;
    if (component != nullptr)
        addAndMakeVisible(*component);
    resized();
}

void IdeaBar::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int h = std::max(height - 20, 0);
    int free = std::max(width - 32, 0);

    // The right end is laid out first. At width 800, free starts at 768; the side component takes
    // 268 at x 516, the 8 px gap leaves 492, and the pin takes 118 at x 390.
    if (sideComponent != nullptr) {
        const int w = std::min(sideWidth, free);
        free -= w;
        sideComponent->setBounds(free + 16, 10, w, h);
    }
    free -= std::min(free, 8);

    const int p = std::min(free, 118);
    free -= p;
    pinButton.setBounds(free + 16, 10, p, h);

    // The label room takes up to 120 px. With less, the 120 px box shifts left by half the
    // shortfall. Its 34 px height is centred vertically on bars at least 20 px tall.
    const int l = std::min(free, 120);
    free -= l;
    const int e = height > 20 ? height - 54 : -34;
    labelArea = {(l - 120) / 2 + 16, e / 2 + 10, 120, 34};

    // Each piece takes min(free, its size), so the pieces never overlap and a narrow bar starves
    // the last ones. With 254 px left, dice is 92 px at x 156, similar 100 px at x 258, and mutate
    // only 22 px at x 368.
    const int g1 = std::min(free, 20);
    free -= g1;
    const int d = std::min(free, 92);
    free -= d;
    diceButton.setBounds(l + g1 + 16, 10, d, h);

    const int g2 = std::min(free, 10);
    free -= g2;
    const int s = std::min(free, 100);
    free -= s;
    similarButton.setBounds(l + g1 + d + g2 + 16, 10, s, h);

    const int g3 = std::min(free, 10);
    free -= g3;
    mutateButton.setBounds(similarButton.getX() + s + g3, 10, std::min(free, 100), h);
}

void IdeaBar::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));

    const juce::Colour colour(palette::layerColours[std::min(static_cast<int>(layer), 3)]);
    const auto area = labelArea.toFloat();
    fillCircle(g, area.getX() + 6.0f, area.getY() + area.getHeight() / 2.0f, 8.0f, colour.getARGB());

    g.setColour(colour);
    drawLines(g, textLines());
}

std::vector<TextLine> IdeaBar::textLines() const
{
    return {{juce::String(layerDisplayName(layer)).toUpperCase(), displayFont(12.0f).withExtraKerningFactor(0.12f),
             juce::Rectangle<int>(labelArea.getX() + 20, labelArea.getY(), std::max(labelArea.getWidth() - 20, 0),
                                  labelArea.getHeight())
                 .toFloat(),
             0.85f, juce::Justification::centredLeft}};
}

} // namespace qv::ui
