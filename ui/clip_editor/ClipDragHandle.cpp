/*
 * Paints the drag-out handle as a rounded plate with an icon and label, coloured by hover, press
 * and enabled state. `mouseDown` and `mouseUp` reset `dragStarted`, so each gesture gets at most
 * one attempt. The attempt happens in `mouseDrag` once the pointer has moved past the threshold:
 * it asks `getPayload` for the file, hands it to `glue` and reports the result text through
 * `onStatus`.
 */
#include "ui/clip_editor/ClipDragHandle.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr std::uint32_t kPlate = 0xFF4C3AA6u;
constexpr std::uint32_t kPlateHover = 0xFF5F4FAFu;
// Pressing darkens each channel by dividing it by 1.12. Red 76 (0x4C) becomes 67.
constexpr float kPressedShade = 1.0f / 1.12f;
constexpr int kDragThresholdPx = 4;
const char* const kLabel = "Drag & Drop MIDI";

std::uint32_t withHalfAlpha(std::uint32_t argb)
{
    return (argb & 0x00FFFFFFu) | 0x80000000u;
}

} // namespace

ClipDragHandle::ClipDragHandle()
{
    setTooltip("Drag this clip into your DAW as a MIDI file");
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

ClipDragHandle::~ClipDragHandle() = default;

std::uint32_t ClipDragHandle::plateColour() const
{
    // The hover colour is used only while the handle is enabled.
    juce::Colour plate(hover && isEnabled() ? kPlateHover : kPlate);
    if (pressed)
        plate = juce::Colour(static_cast<juce::uint8>(plate.getRed() * kPressedShade),
                             static_cast<juce::uint8>(plate.getGreen() * kPressedShade),
                             static_cast<juce::uint8>(plate.getBlue() * kPressedShade));
    // A disabled plate keeps its RGB at half alpha.
    return isEnabled() ? plate.getARGB() : withHalfAlpha(plate.getARGB());
}

int ClipDragHandle::contentLeft() const
{
    const int w = static_cast<int>(std::ceil(textWidth(uiFont(12.0f, false), kLabel)));
    // The label starts after a 16 px icon and a 6 px gap, 22 px in all. The group is centred and
    // kept at least 6 px from the left.
    return std::max((getWidth() - w - 22) / 2, 6);
}

std::vector<TextLine> ClipDragHandle::textLines() const
{
    const int left = contentLeft();
    const juce::Rectangle<float> box(static_cast<float>(left + 22), 0.0f,
                                     static_cast<float>(std::max(0, getWidth() - left - 26)),
                                     static_cast<float>(getHeight()));
    return {{kLabel, uiFont(12.0f, false), box, 1.0f, juce::Justification::centredLeft}};
}

void ClipDragHandle::paint(juce::Graphics& g)
{
    // The plate is inset by half a pixel and shrunk by one. Its corner radius is half its height,
    // so the ends are round.
    const float w = static_cast<float>(std::max(0, getWidth() - 1));
    const float h = static_cast<float>(std::max(0, getHeight() - 1));
    g.setColour(juce::Colour(plateColour()));
    g.fillRoundedRectangle(0.5f, 0.5f, w, h, h / 2.0f);

    const std::uint32_t content = isEnabled() ? 0xFFFFFFFFu : 0x80FFFFFFu;
    const int left = contentLeft();
    drawIcon(g, icon::dragClip,
             juce::Rectangle<float>(static_cast<float>(left), static_cast<float>((getHeight() - 16) / 2), 16.0f,
                                    16.0f),
             content);
    for (const TextLine& line : textLines()) {
        g.setFont(line.font);
        g.setColour(juce::Colour(content));
        g.drawText(line.text, line.box, line.justification, true);
    }
}

void ClipDragHandle::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void ClipDragHandle::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void ClipDragHandle::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    dragStarted = false;
    repaint();
}

void ClipDragHandle::mouseUp(const juce::MouseEvent&)
{
    pressed = false;
    dragStarted = false;
    repaint();
}

void ClipDragHandle::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled() || dragStarted)
        return;
    // Moving 4 px or less still counts as a click, not a drag.
    if (e.getDistanceFromDragStart() <= kDragThresholdPx)
        return;
    // One attempt per gesture, whatever becomes of it.
    dragStarted = true;
    // With no payload provider, the gesture's single attempt is spent and nothing is dragged or
    // reported.
    if (!getPayload)
        return;
    const Payload payload = getPayload();
    // The previous drag has not ended yet: this one is dropped quietly.
    if (glue.dragging)
        return;
    const auto result = glue.dragMidi(*this, payload.bytes, payload.fileName);
    // Whatever the glue returns is reported, including the empty text on success.
    if (onStatus)
        onStatus(io::DragDropGlue::resultText(result));
}

} // namespace qv::ui
