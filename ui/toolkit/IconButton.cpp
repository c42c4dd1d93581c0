/*
 * Paints round icon buttons and defines a button class that paints itself this way.
 * iconButtonPlate fixes the circle for a given size, and paintIconButton draws the plate, the
 * optional ring and the centred icon inside it. IconButton only passes its size, kind, icon size,
 * toggle, hover and enabled state to paintIconButton.
 */
#include "ui/toolkit/IconButton.h"

#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cstdint>

namespace qv::ui {

namespace {

constexpr float ringWidth = 1.5f;
// Alpha bytes for the disabled look: 0x80 is about half opacity for plate and ring, 0x66 about 40%
// for the icon.
constexpr std::uint8_t disabledPlateAlpha = 0x80;
constexpr std::uint8_t disabledIconAlpha = 0x66;

juce::Colour withAlphaByte(std::uint32_t argb, std::uint8_t alpha)
{
    return juce::Colour(argb).withAlpha(alpha);
}

} // namespace

juce::Rectangle<float> iconButtonPlate(int width, int height)
{
    // Example: 30 by 24 gives w 29, h 23, e 23 and the square {3.5, 0.5, 23, 23}, centred
    // horizontally with a half-pixel offset.
    const float w = static_cast<float>(std::max(width - 1, 0));
    const float h = static_cast<float>(std::max(height - 1, 0));
    const float e = std::min(w, h);
    return {(w - e) / 2.0f + 0.5f, (h - e) / 2.0f + 0.5f, e, e};
}

void paintIconButton(juce::Graphics& g, int width, int height, IconKind kind, float iconSize, bool on,
                     bool highlighted, bool enabled)
{
    const auto plate = iconButtonPlate(width, height);
    g.setColour(enabled ? juce::Colour(highlighted ? palette::plateHover : palette::plate)
                        : withAlphaByte(palette::plate, disabledPlateAlpha));
    g.fillEllipse(plate);

    if (on) {
        // Insetting by 0.75 on each side and stroking 1.5 wide puts the ring's outer edge on the
        // plate's edge.
        const float e = std::max(plate.getWidth() - 2.0f * 0.75f, 0.0f);
        g.setColour(enabled ? juce::Colour(palette::accent) : withAlphaByte(palette::accent, disabledPlateAlpha));
        g.drawEllipse(plate.getX() + 0.75f, plate.getY() + 0.75f, e, e, ringWidth);
    }

    const std::uint32_t iconColour = on ? palette::white : palette::text;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The icon square is centred in the whole button, not in the plate, so it can be larger than
    // the plate.
    drawIcon(g, kind, {(w - iconSize) / 2.0f, (h - iconSize) / 2.0f, iconSize, iconSize},
             enabled ? iconColour : withAlphaByte(iconColour, disabledIconAlpha).getARGB());
}

IconButton::IconButton(IconKind iconKind, const juce::String& tooltipText, const juce::String& shortcut)
    : juce::Button(tooltipText), kind(iconKind)
{
    setTooltipWithShortcut(tooltipText, shortcut);
}

void IconButton::setTooltipWithShortcut(const juce::String& tooltipText, const juce::String& shortcut)
{
    // Example: "Undo" with shortcut "Cmd+Z" gives "Undo (Cmd+Z)"; an empty shortcut leaves the
    // text alone.
    setTooltip(shortcut.isEmpty() ? tooltipText : tooltipText + " (" + shortcut + ")");
}

void IconButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    paintIconButton(g, getWidth(), getHeight(), kind, iconSize, getToggleState(), highlighted, isEnabled());
}

} // namespace qv::ui
