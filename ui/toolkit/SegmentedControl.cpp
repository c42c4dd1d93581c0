/*
 * Implements two pill selectors that share hit testing, hover tracking and outline drawing through
 * the helpers in the unnamed namespace. Mouse moves and exits set hoveredIndex through setHovered,
 * which repaints only on a change. Clicks and plain arrow keys go through select, the one place
 * that changes the choice, repaints and calls onChange. Painting fills the pills first and then
 * draws the labels from labelLines, so the measured labels are the painted ones. SegmentedControl
 * stores the selected id and finds its index by search; StrumDirStack stores a value 1 to 3, one
 * above its row.
 */
#include "ui/toolkit/SegmentedControl.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr float outlineWidth = 1.5f;
// The narrowest horizontal squeeze drawFittedText may apply to a segment label before it shortens
// the label.
constexpr float minimumLabelScale = 0.75f;

// The pill under a position along a row of `count` pills that share `length`
// less 2 px at each end; -1 with no pills or no room.
int pillAt(float position, float length, int count)
{
    // The negated comparison also rejects a NaN length. A NaN position is rejected because
    // clamping keeps NaN, and converting NaN to int is undefined.
    if (count <= 0 || !(length > 4.0f) || std::isnan(position))
        return -1;
    // Clamping to -1..count before the cast keeps huge or infinite positions within int's range.
    // Example: length 104 with 4 pills gives 25 px each, so x = 54 gives (54 - 2) / 25 = 2.08,
    // which is pill 2, and x = 1 gives -0.04, which truncates to pill 0.
    const float index = std::clamp((position - 2.0f) / ((length - 4.0f) / static_cast<float>(count)), -1.0f,
                                   static_cast<float>(count));
    // Positions in the 2 px margins or past either end land on the first or last pill, so only an
    // empty or too-small row answers -1.
    return std::clamp(static_cast<int>(index), 0, count - 1);
}

// Stores the hovered pill and repaints when it changed.
void setHovered(juce::Component& component, std::int32_t& hoveredIndex, int index)
{
    // Returning early on an unchanged index avoids a repaint on every mouse move within one pill.
    if (hoveredIndex == index)
        return;
    hoveredIndex = index;
    component.repaint();
}

bool plainKey(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
}

// A rounded-rectangle outline inset by 0.75 px, 1.5 px wide.
void drawInsetOutline(juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour colour)
{
    g.setColour(colour);
    // The 0.75 px inset is half the 1.5 px stroke, so the stroke lies wholly inside r. The max
    // calls keep the size and radius from going negative on tiny rectangles.
    g.drawRoundedRectangle(r.getX() + 0.75f, r.getY() + 0.75f, std::max(r.getWidth() - 1.5f, 0.0f),
                           std::max(r.getHeight() - 1.5f, 0.0f), std::max(radius - 0.75f, 0.0f), outlineWidth);
}

juce::Rectangle<int> roundedToPixels(float x, float y, float w, float h)
{
    return {juce::roundToInt(x), juce::roundToInt(y), juce::roundToInt(w), juce::roundToInt(h)};
}

} // namespace

SegmentedControl::SegmentedControl()
{
    setWantsKeyboardFocus(true);
}

SegmentedControl::~SegmentedControl() = default;

int SegmentedControl::segmentAt(float x) const
{
    return pillAt(x, static_cast<float>(getWidth()), static_cast<int>(segments.size()));
}

void SegmentedControl::select(int index)
{
    // Also catches the -1 that segmentAt gives with no segments, so a click on an empty control
    // does nothing.
    if (!isEnabled() || index < 0 || index >= static_cast<int>(segments.size()))
        return;
    const std::int32_t id = segments[static_cast<std::size_t>(index)].id;
    // Reselecting the current segment neither repaints nor calls onChange, so onChange fires only
    // on a real change.
    if (id == selectedId)
        return;
    selectedId = id;
    repaint();
    if (onChange)
        onChange();
}

void SegmentedControl::mouseMove(const juce::MouseEvent& e)
{
    setHovered(*this, hoveredIndex, segmentAt(e.position.x));
}

void SegmentedControl::mouseExit(const juce::MouseEvent&)
{
    setHovered(*this, hoveredIndex, -1);
}

void SegmentedControl::mouseDown(const juce::MouseEvent& e)
{
    select(segmentAt(e.position.x));
}

bool SegmentedControl::keyPressed(const juce::KeyPress& key)
{
    const int n = static_cast<int>(segments.size());
    if (n == 0)
        return false;
    int current = -1;
    // When ids repeat, the last segment carrying selectedId wins; current stays -1 when no segment
    // carries it.
    for (int i = 0; i < n; ++i)
        if (segments[static_cast<std::size_t>(i)].id == selectedId)
            current = i;
    // With current at -1, Left gives max(-2, 0) = 0 and Right gives min(0, n - 1) = 0. At either
    // end the target equals current, so select does nothing, yet the key still counts as handled.
    int target = 0;
    if (key.getKeyCode() == juce::KeyPress::leftKey)
        target = std::max(current - 1, 0);
    else if (key.getKeyCode() == juce::KeyPress::rightKey)
        target = std::min(current + 1, n - 1);
    else
        return false;
    // Tested after the key code, so every other key returns false either way and a modified arrow
    // is left for other handlers.
    if (!plainKey(key))
        return false;
    select(target);
    return true;
}

juce::String SegmentedControl::getTooltip()
{
    const juce::String own = juce::SettableTooltipClient::getTooltip();
    // Checking against the current size keeps an index stored before the segments shrank from
    // reading past the end.
    if (hoveredIndex < 0 || hoveredIndex >= static_cast<int>(segments.size()))
        return own;
    // Example: a segment with full text "Quarter notes" on a control whose own tip is "Grid" gives
    // "Quarter notes", a line break, then "Grid".
    juce::String tip = segments[static_cast<std::size_t>(hoveredIndex)].fullText;
    if (own.isNotEmpty())
        tip << "\n" << own;
    return tip;
}

void SegmentedControl::paint(juce::Graphics& g)
{
    // false asks about this component's own focus only, not a child's.
    paintControl(g, hasKeyboardFocus(false) && isEnabled());
}

void SegmentedControl::paintControl(juce::Graphics& g, bool focused)
{
    const bool enabled = isEnabled();
    const float alpha = enabled ? 1.0f : palette::disabledAlpha;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The whole bounds are filled first as the track, dimmed to disabledAlpha when disabled.
    fillPill(g, {0.0f, 0.0f, w, h}, colourAt(palette::control, alpha).getARGB(), palette::transparent);

    if (!segments.empty()) {
        const int n = static_cast<int>(segments.size());
        // Each segment gets an equal share m of the width less 2 px at each end, and inner is the
        // height less 2 px at the top and bottom. Example: 204 by 24 with 4 segments gives 50 by
        // 20 spans at x = 2, 52, 102 and 152.
        const float m = (w - 4.0f) / static_cast<float>(n);
        const float inner = h - 4.0f;
        const auto span = [m, inner](int i) {
            return juce::Rectangle<float>(2.0f + static_cast<float>(i) * m, 2.0f, m, inner);
        };
        for (int i = 0; i < n; ++i) {
            const bool selected = segments[static_cast<std::size_t>(i)].id == selectedId;
            // Guarding m and inner skips the selected pill when the control is too small to draw
            // it.
            if (selected && m > 0.0f && inner > 0.0f) {
                const float radius = inner / 2.0f;
                g.setColour(colourAt(palette::control, alpha));
                g.fillRoundedRectangle(span(i), radius);
                drawInsetOutline(g, span(i), radius, colourAt(palette::accent, alpha));
            } else if (!selected && i == hoveredIndex && enabled) {
                fillPill(g, span(i), colourAt(palette::hover, alpha).getARGB(), palette::transparent);
            }
        }
        // Labels are drawn in a second pass so that no pill fill covers a neighbour's text; lines
        // holds one entry per segment.
        const std::vector<TextLine> lines = labelLines();
        for (int i = 0; i < n; ++i) {
            const auto& segment = segments[static_cast<std::size_t>(i)];
            g.setColour(colourAt(segment.id == selectedId ? palette::lightAccent : palette::text, alpha));
            drawLines(g, {lines[static_cast<std::size_t>(i)]});
        }
    }

    // A 1 px ring inset by half a pixel so it sits on whole pixels, with a radius of h/2 - 0.5 for
    // round ends.
    if (focused && enabled && w > 0.0f && h > 0.0f) {
        g.setColour(juce::Colour(palette::text));
        g.drawRoundedRectangle(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f),
                               std::max(h / 2.0f - 0.5f, 0.0f), 1.0f);
    }
}

std::vector<TextLine> SegmentedControl::labelLines() const
{
    std::vector<TextLine> lines;
    const int n = static_cast<int>(segments.size());
    if (n == 0)
        return lines;
    // Uses the same m and inner as paintControl, so each label box lies in its segment. Example: m
    // = 50 gives the first label a box 42 px wide at x = 6.
    const float m = (static_cast<float>(getWidth()) - 4.0f) / static_cast<float>(n);
    const float inner = static_cast<float>(getHeight()) - 4.0f;
    for (int i = 0; i < n; ++i) {
        const float x = 2.0f + static_cast<float>(i) * m;
        lines.push_back({segments[static_cast<std::size_t>(i)].label, uiFont(12.0f, true),
                         roundedToPixels(x + 4.0f, 2.0f, std::max(m - 8.0f, 0.0f), std::max(inner, 0.0f)).toFloat(),
                         minimumLabelScale, juce::Justification::centred});
    }
    return lines;
}

StrumDirStack::StrumDirStack()
{
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(false);
}

StrumDirStack::~StrumDirStack() = default;

int StrumDirStack::rowAt(float y) const
{
    // Three fixed rows. Example: a height of 64 gives 20 px per row after the margins, so y = 30
    // gives (30 - 2) / 20 = 1.4, which is row 1.
    return pillAt(y, static_cast<float>(getHeight()), 3);
}

void StrumDirStack::select(int row)
{
    // Rows 0..2 map to values 1..3; choosing the row already set does nothing, so onChange fires
    // only on a change.
    if (!isEnabled() || row < 0 || row > 2 || row + 1 == value)
        return;
    value = row + 1;
    repaint();
    if (onChange)
        onChange();
}

void StrumDirStack::mouseMove(const juce::MouseEvent& e)
{
    setHovered(*this, hoveredIndex, rowAt(e.position.y));
}

void StrumDirStack::mouseExit(const juce::MouseEvent&)
{
    setHovered(*this, hoveredIndex, -1);
}

void StrumDirStack::mouseDown(const juce::MouseEvent& e)
{
    select(rowAt(e.position.y));
}

bool StrumDirStack::keyPressed(const juce::KeyPress& key)
{
    if (!plainKey(key))
        return false;
    // Up from value v picks row v - 2 and Down picks row v, clamped to 0..2. At the ends the
    // target is the current row, so select ignores it while the key is still consumed. Example:
    // value 3 with Up gives row 1, which is value 2.
    if (key.getKeyCode() == juce::KeyPress::upKey)
        select(std::max(value - 2, 0));
    else if (key.getKeyCode() == juce::KeyPress::downKey)
        select(std::min(value, 2));
    else
        return false;
    return true;
}

std::vector<TextLine> StrumDirStack::labelLines() const
{
    const float w = static_cast<float>(getWidth());
    // Each of the three slots is d high. Pills are 1.5 px shorter and start 0.75 px into their
    // slot, which leaves 1.5 px between neighbours.
    const float d = static_cast<float>(getHeight()) / 3.0f;
    const float p = std::max(d - 1.5f, 0.0f);
    // The text keeps clear of the pill's round ends, and so of its outline.
    const float room = std::max(w - p, 0.0f);
    std::vector<TextLine> lines;
    for (int i = 0; i < 3; ++i) {
        const float y = static_cast<float>(i) * d + 0.75f;
        // Only the font is used from this layout. One line at scale 1 makes layoutWords step the
        // height down until the label fits room, and the label is drawn unbroken.
        const WordLayout layout = layoutWords(labels[i], uiFont(10.0f, true), room, 1, 1.0f);
        // Example: a stack of 90 by 60 gives d = 20, p = 18.5 and room = 71.5, so each box starts
        // at x = 9.25 before rounding to whole pixels.
        lines.push_back({labels[i], layout.font, roundedToPixels((w - room) / 2.0f, y, room, p).toFloat(), 1.0f,
                         juce::Justification::centred});
    }
    return lines;
}

void StrumDirStack::paint(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    const float alpha = enabled ? 1.0f : palette::disabledAlpha;
    const float w = static_cast<float>(getWidth());
    const float d = static_cast<float>(getHeight()) / 3.0f;
    const float p = std::max(d - 1.5f, 0.0f);
    const std::vector<TextLine> lines = labelLines();
    for (int i = 0; i < 3; ++i) {
        const float y = static_cast<float>(i) * d + 0.75f;
        const bool selected = value == i + 1;
        const bool hovered = i == hoveredIndex && enabled;
        // Pills are skipped when the stack has no width or a slot is 1.5 px or less, but the
        // labels are still drawn.
        if (w > 0.0f && p > 0.0f) {
            const juce::Rectangle<float> pill(0.0f, y, w, p);
            g.setColour(colourAt(hovered && !selected ? palette::hoverTile : palette::panel, alpha));
            g.fillRoundedRectangle(pill, p / 2.0f);
            if (selected)
                drawInsetOutline(g, pill, p / 2.0f, colourAt(palette::accent, alpha));
        }
        const TextLine& line = lines[static_cast<std::size_t>(i)];
        g.setColour(colourAt(selected ? palette::lightAccent : palette::text, alpha));
        g.setFont(line.font);
        // Drawn at the size labelLines chose, without ellipsis shortening.
        g.drawText(line.text, line.box, line.justification, false);
    }
}

} // namespace qv::ui
