/*
 * Reads the look properties from a component's property set and turns them, with the button's
 * role, size and state, into colours, painted pills, a text area, a font and a width. takesLed
 * decides whether a button is a role-less toggle; hasLed adds the 48 px width test, and
 * roleTextArea, and through it roleTextLine and drawRoleText, uses hasLed to leave room for the
 * LED. roleButtonWidth uses takesLed, so the width it reports for a role-less toggle is never
 * below 48 px and hasLed then holds at that width.
 */
#include "ui/toolkit/ButtonStyle.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

const juce::Identifier roleProperty{"qvRole"};
const juce::Identifier plateProperty{"qvPlate"};
const juce::Identifier fillProperty{"qvFill"};
const juce::Identifier barItemProperty{"qvBarItem"};

// Alpha is the top byte of an ARGB value, so 0x00FF0000 counts as transparent and its red is
// ignored.
bool isTransparent(std::uint32_t argb)
{
    return (argb >> 24) == 0;
}

} // namespace

ButtonRole roleOf(const juce::Component& component)
{
    // A missing property reads as a void var, which is not a string, so it falls through to
    // roleNone.
    const juce::var& role = component.getProperties()[roleProperty];
    if (!role.isString())
        return roleNone;
    const juce::String text = role.toString();
    if (text == "primary")
        return rolePrimary;
    if (text == "ghost")
        return roleGhost;
    return roleNone;
}

void setGhostRole(juce::Component& component)
{
    component.getProperties().set(roleProperty, "ghost");
}

bool hasPlate(const juce::Component& component)
{
    // A missing property converts to false.
    return static_cast<bool>(component.getProperties()[plateProperty]);
}

void setFill(juce::Component& component, std::uint32_t argb)
{
    // Widened to 64 bits because opaque colours such as 0xFF202020 (4280295456) do not fit a
    // signed 32-bit int.
    component.getProperties().set(fillProperty, static_cast<juce::int64>(argb));
}

std::uint32_t getFill(const juce::Component& component)
{
    // A missing property converts to 0, which isTransparent treats as no fill.
    return static_cast<std::uint32_t>(static_cast<juce::int64>(component.getProperties()[fillProperty]));
}

namespace {

constexpr int ledMinWidth = 48;
constexpr int textMargin = 6;
constexpr int ledRoom = 14;

bool takesLed(const juce::Button& button)
{
    // Either flag makes the button a toggle.
    const bool toggles = button.getClickingTogglesState() || dynamic_cast<const juce::ToggleButton*>(&button) != nullptr;
    return roleOf(button) == roleNone && toggles;
}

} // namespace

bool hasLed(const juce::Button& button)
{
    // A toggle narrower than 48 px gets no LED, and its text then keeps the full width.
    return takesLed(button) && button.getWidth() >= ledMinWidth;
}

std::uint32_t barItemColour(ButtonRole role, bool highlighted, bool down, bool enabled, bool plate,
                            std::uint32_t fill)
{
    const bool primary = role == rolePrimary;
    const bool hot = highlighted && enabled;
    // Any fill with alpha above 0 takes precedence over the role and the plate colours.
    if (!isTransparent(fill)) {
        const juce::Colour colour(fill);
        if (down)
            return (primary ? colour.darker(0.12f) : colour.brighter(0.35f)).getARGB();
        if (hot)
            return colour.brighter(primary ? 0.12f : 0.25f).getARGB();
        return fill;
    }
    // Primary ignores the plate flag.
    if (primary) {
        juce::Colour colour(palette::primary);
        if (hot)
            colour = colour.brighter(0.08f);
        if (down)
            colour = colour.darker(0.12f);
        return colour.getARGB();
    }
    if (plate)
        return down ? palette::plateDown : hot ? palette::plateHover : palette::plate;
    return (down || hot) ? palette::hover : palette::control;
}

void drawBarItem(juce::Graphics& g, juce::Rectangle<float> r, ButtonRole role, bool on, bool highlighted,
                 bool down, bool enabled, bool led, bool plate, std::uint32_t fill)
{
    // One layer halves the pill, outline and LED together.
    if (!enabled)
        g.beginTransparencyLayer(0.5f);
    const bool outlined = on && role == roleNone;
    fillPill(g, r, barItemColour(role, highlighted, down, enabled, plate, fill),
             outlined ? palette::accent : palette::transparent);
    // The LED sits 12 px in from the pill's left edge, vertically centred.
    if (led)
        fillCircle(g, r.getX() + 12.0f, r.getCentreY(), 8.0f, on ? palette::accent : palette::darkAccent);
    if (!enabled)
        g.endTransparencyLayer();
}

void drawGhostBackground(juce::Graphics& g, const juce::Button& button, bool highlighted)
{
    // Nothing is drawn unless the button is both hovered and enabled.
    if (!highlighted || !button.isEnabled())
        return;
    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    // Half-pixel inset, clamped at zero so a tiny button gives an empty pill, not a negative one.
    fillPill(g, {0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f)}, palette::control,
             palette::transparent);
}

std::uint32_t roleTextColour(const juce::Button& button, bool highlighted)
{
    std::uint32_t colour = palette::text;
    switch (roleOf(button)) {
    case rolePrimary:
        colour = palette::white;
        break;
    case roleGhost:
        // A ghost marked as a bar item keeps the full text colour.
        if (!highlighted && !static_cast<bool>(button.getProperties()[barItemProperty]))
            colour = palette::dimText;
        break;
    case roleNone:
        break;
    }
    const std::uint32_t alpha = button.isEnabled() ? 0xFFu : 0x80u;
    // Replaces only the alpha byte: a disabled button's colour keeps its RGB at alpha 0x80.
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

juce::Rectangle<int> roleTextArea(const juce::Button& button, bool down)
{
    // Example: a 60 px role-less toggle gives w = 48; with its LED, x = 6 + 14 = 20 and w = 34.
    int w = std::max(button.getWidth() - 2 * textMargin, 0);
    const int h = std::max(button.getHeight(), 0);
    int x = textMargin;
    const int y = (down && roleOf(button) == roleNone) ? 1 : 0;
    if (hasLed(button)) {
        // Clamped so that a narrow area never gets a negative width.
        const int m = std::min(w, ledRoom);
        x += m;
        w -= m;
    }
    return {x, y, w, h};
}

juce::Font roleTextFont(const juce::Button& button)
{
    return uiFont(12.0f, roleOf(button) == rolePrimary);
}

int roleButtonWidth(const juce::Button& button)
{
    const int text = static_cast<int>(std::ceil(textWidth(roleTextFont(button), button.getButtonText())));
    if (!takesLed(button))
        return text + 2 * textMargin;
    // Example: 20 px of text gives 20 + 12 + 14 = 46, raised to 48.
    return std::max(text + 2 * textMargin + ledRoom, ledMinWidth);
}

TextLine roleTextLine(const juce::Button& button, bool down)
{
    return {button.getButtonText(), roleTextFont(button), roleTextArea(button, down).toFloat(), 0.9f,
            juce::Justification::centred};
}

void drawRoleText(juce::Graphics& g, const juce::Button& button, bool highlighted, bool down)
{
    g.setColour(juce::Colour(roleTextColour(button, highlighted)));
    drawLines(g, {roleTextLine(button, down)});
}

} // namespace qv::ui
