/*
 * A pill button with a round light in the current layer's colour and a caption of up to
 * `kCaptionLines` bold wrapped lines. It starts hidden and takes no keyboard focus. It keeps its
 * own hover and press state and calls `onClick` only when a press is released inside its bounds.
 * `widthFor` wraps the caption with the same `layoutCaption` that painting uses, so the width it
 * gives matches the lines drawn.
 */
#include "ui/shell/FollowButton.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr std::uint32_t kFill = 0xFF0C0C0Fu;
constexpr std::uint32_t kHoverFill = 0xFF17171Au;
constexpr std::uint32_t kPressedFill = 0xFF222224u;
constexpr float kLightX = 14.5f;
constexpr float kLightDiameter = 8.0f;
constexpr int kTextLeft = 24;
constexpr int kTextRightRoom = 34; // the text's box is the width less this

} // namespace

FollowButton::FollowButton()
{
    setWantsKeyboardFocus(false);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setVisible(false);
}

FollowButton::~FollowButton() = default;

std::uint32_t FollowButton::lightColour() const
{
    // Layer values above 3 all take the fourth colour.
    return palette::layerColours[std::min<std::uint8_t>(layer, 3)];
}

WordLayout FollowButton::layoutCaption(const juce::String& caption, int width)
{
    // The caption is wrapped to the width less 34 px, and to 0 when the width is smaller.
    return layoutWords(caption, uiFont(12.0f, true), static_cast<float>(std::max(0, width - kTextRightRoom)),
                       kCaptionLines, 1.0f);
}

int FollowButton::widthFor(const juce::String& caption, int room)
{
    // One line when the room holds it, else the widest of the lines the
    // caption breaks into at the room's width.
    const juce::Font font = uiFont(12.0f, true);
    // For example, a caption 100 px wide needs 134; if the room is 150, that is the width.
    const int oneLine = static_cast<int>(std::ceil(textWidth(font, caption))) + kTextRightRoom;
    if (oneLine <= room)
        return oneLine;
    const WordLayout layout = layoutCaption(caption, room);
    float widest = 0.0f;
    for (const auto& line : layout.lines)
        widest = std::max(widest, textWidth(layout.font, line));
    // Never more than the room, even when a single word is wider.
    return std::min(room, static_cast<int>(std::ceil(widest)) + kTextRightRoom);
}

std::vector<TextLine> FollowButton::textLines() const
{
    // The box starts 24 px in but is only the width less 34, so it ends 10 px before the right
    // edge.
    const juce::Rectangle<float> box(static_cast<float>(kTextLeft), 0.0f,
                                     static_cast<float>(std::max(0, getWidth() - kTextRightRoom)),
                                     static_cast<float>(getHeight()));
    return placeLines(layoutCaption(text, getWidth()), box, juce::Justification::centredLeft, 1.0f);
}

void FollowButton::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    fillPill(g, {0.5f, 0.5f, w - 1.0f, h - 1.0f}, pressed ? kPressedFill : hover ? kHoverFill : kFill,
             palette::transparent);
    fillCircle(g, kLightX, (h - 1.0f) / 2.0f + 0.5f, kLightDiameter, lightColour());
    g.setColour(juce::Colour(palette::text));
    drawLines(g, textLines());
}

void FollowButton::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void FollowButton::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    // Leaving clears the press, so a release outside never clicks.
    pressed = false;
    repaint();
}

void FollowButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void FollowButton::mouseUp(const juce::MouseEvent& e)
{
    const juce::Point<float> p = e.position;
    // The release must fall inside the button's own bounds, with the right and bottom edges
    // excluded.
    const bool clicked = pressed && p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(getWidth())
                         && p.y < static_cast<float>(getHeight());
    pressed = false;
    repaint();
    if (clicked && onClick)
        onClick();
}

} // namespace qv::ui
