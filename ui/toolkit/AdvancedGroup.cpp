/*
 * Lays out labelled rows of externally owned controls in one column. Where a row's single control
 * is a combo box with a few short items, it hides that combo and draws and drives it as a strip of
 * clickable segments. resized rebuilds the label cells and segment cells from rows on each layout,
 * and paint draws from those cells. The mouse handlers find the segment under the pointer with
 * segmentAt, keep a hover pair and set the hidden combo's selection. The combo keeps holding the
 * value, so its own listeners still hear each new choice.
 */
#include "ui/toolkit/AdvancedGroup.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr int stackedRowHeight = 43;
constexpr int rowHeight = 28;
constexpr int stackedLabelHeight = 14;
constexpr int sideLabelWidth = 88;
constexpr int controlHeight = 24;

juce::Font segmentFont(bool bold)
{
    return uiFont(11.0f, bold);
}

// True when the control is a combo that fits as a segmented strip `width` wide.
juce::ComboBox* stripCombo(juce::Component* control, int width)
{
    auto* combo = dynamic_cast<juce::ComboBox*>(control);
    if (combo == nullptr || width <= 0)
        return nullptr;
    const int n = combo->getNumItems();
    if (n < 2 || n > 7)
        return nullptr;
    int widest = 0;
    for (int i = 0; i < n; ++i) {
        if (combo->getItemId(i) == 0)
            return nullptr;
        widest = std::max(widest, static_cast<int>(std::ceil(textWidth(segmentFont(true), combo->getItemText(i)))));
    }
    // Each segment needs 10 px beyond the widest bold item text: three items in 210 px get 70 px
    // each, so the widest may be at most 60 px.
    return width / n >= widest + 10 ? combo : nullptr;
}

} // namespace

AdvancedGroup::AdvancedGroup(std::vector<Row> rowsToShow) : rows(std::move(rowsToShow))
{
    for (const auto& row : rows)
        for (auto* control : row.controls)
            if (control != nullptr) {
                control->setVisible(true);
                addAndMakeVisible(control);
            }
}

AdvancedGroup::~AdvancedGroup()
{
    // The controls are only parented here, not owned; detaching them before this component goes
    // leaves them with no dangling parent.
    removeAllChildren();
}

std::pair<int, int> AdvancedGroup::segmentAt(juce::Point<int> p) const
{
    // Returns the index into segmentCells and the item index under p, or {-1, -1} when p is over
    // no segment.
    for (std::size_t c = 0; c < segmentCells.size(); ++c) {
        const auto& cell = segmentCells[c];
        if (cell.combo == nullptr || !cell.bounds.contains(p))
            continue;
        const int n = cell.combo->getNumItems();
        for (int j = 0; j < n; ++j) {
            const auto [left, right] = segmentSpan(cell.bounds.getX(), cell.bounds.getWidth(), j, n);
            if (p.x >= left && p.x < right)
                return {static_cast<int>(c), j};
        }
    }
    return {-1, -1};
}

void AdvancedGroup::resized()
{
    labelCells.clear();
    segmentCells.clear();
    const int width = getWidth();
    int y = 2;
    int available = std::max(getHeight() - 2, 0);

    for (const auto& row : rows) {
        const bool hasLabel = row.label.isNotEmpty();
        const std::size_t n = row.controls.size();
        int x = 0;
        int areaWidth = width;
        int controlY = y;
        int rowRemaining = 0;
        int height = 0;

        // A labelled row of several controls stacks the label above them. With room to spare the
        // row is 43 px: a 14 px label, a 1 px gap, then controls starting 15 px down with 28 px
        // left, capped at 24.
        if (hasLabel && n > 1) {
            height = std::min(available, stackedRowHeight);
            const int labelHeight = std::min(height, stackedLabelHeight);
            labelCells.push_back({row.label, {0, y, width, labelHeight}});
            rowRemaining = height - labelHeight;
            const int gap = std::min(rowRemaining, 1);
            controlY = y + labelHeight + gap;
            rowRemaining -= gap;
        } else {
            height = std::min(available, rowHeight);
            rowRemaining = height;
            if (hasLabel && n == 1) {
                // A single labelled control gets its label in the first 88 px and the rest of the
                // width for itself.
                const int labelWidth = std::min(width, sideLabelWidth);
                labelCells.push_back({row.label, {0, y, labelWidth, std::min(height, 24)}});
                x = labelWidth;
                areaWidth = width - labelWidth;
            } else if (hasLabel) {
                // A label alone takes the row across the whole width.
                labelCells.push_back({row.label, {0, y, width, std::min(height, 24)}});
            }
        }
        // Control height never goes negative, even when the group runs out of height and later
        // rows collapse to zero.
        const int h = std::max(std::min(rowRemaining, controlHeight), 0);

        if (n == 1 && row.controls[0] != nullptr) {
            if (auto* combo = stripCombo(row.controls[0], areaWidth)) {
                // The combo is hidden but kept, so its value and listeners stay live behind the
                // strip that the group paints.
                combo->setVisible(false);
                segmentCells.push_back({combo, {x, controlY, areaWidth, h}});
                y += height;
                available -= height;
                continue;
            }
        }

        int remaining = areaWidth;
        int cx = x;
        for (std::size_t i = 0; i < n; ++i) {
            // Dividing what is left by the number of controls left spreads the rounding: 200 px
            // over three gives 66, 67 and 67.
            const int share = remaining / static_cast<int>(n - i);
            if (auto* control = row.controls[i]) {
                // A combo shown as a strip in an earlier layout is made visible again when it no
                // longer fits as one.
                control->setVisible(true);
                if (n > 1)
                    control->setBounds(cx + 1, controlY, std::max(share - 2, 0), h);
                else
                    control->setBounds(cx, controlY, share, h);
            }
            cx += share;
            remaining -= share;
        }
        y += height;
        available -= height;
    }
    // The cell indices have just changed, so any remembered hover is dropped.
    hoverRow = -1;
    hoverItem = -1;
}

void AdvancedGroup::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(palette::dimText));
    g.setFont(segmentFont(false));
    for (const auto& cell : labelCells)
        g.drawText(cell.text, cell.bounds, juce::Justification::centredLeft, true);

    for (std::size_t c = 0; c < segmentCells.size(); ++c) {
        const auto& cell = segmentCells[c];
        juce::ComboBox* combo = cell.combo;
        if (combo == nullptr)
            continue;
        const bool enabled = combo->isEnabled();
        const float a = enabled ? 1.0f : 0.5f;
        const auto b = cell.bounds;
        // The half-pixel offset puts the 1 px outline on pixel centres.
        const juce::Rectangle<float> box(static_cast<float>(b.getX()) + 0.5f, static_cast<float>(b.getY()) + 0.5f,
                                         static_cast<float>(std::max(b.getWidth() - 1, 0)),
                                         static_cast<float>(std::max(b.getHeight() - 1, 0)));

        // The saved state undoes the rounded clip after each cell, so the clip does not carry into
        // the next cell.
        juce::Graphics::ScopedSaveState save(g);
        juce::Path clip;
        clip.addRoundedRectangle(box, 4.0f);
        g.reduceClipRegion(clip);
        g.setColour(juce::Colour(palette::control).withAlpha(a));
        g.fillRect(box);

        const int n = combo->getNumItems();
        const int selected = combo->getSelectedId();
        for (int j = 0; j < n; ++j) {
            const auto [left, right] = segmentSpan(b.getX(), b.getWidth(), j, n);
            const juce::Rectangle<int> segment(left, b.getY(), right - left, b.getHeight());
            const bool isSelected = combo->getItemId(j) == selected;
            if (isSelected) {
                g.setColour(juce::Colour(palette::control).withAlpha(a));
                g.fillRect(segment);
            } else if (enabled && hoverRow == static_cast<int>(c) && hoverItem == j) {
                g.setColour(juce::Colour(palette::hover));
                g.fillRect(segment);
            }
            if (j > 0) {
                g.setColour(juce::Colour(palette::divider).withAlpha(a));
                g.fillRect(left, b.getY(), 1, b.getHeight());
            }
            g.setColour(juce::Colour(palette::text).withAlpha(a));
            g.setFont(segmentFont(isSelected));
            g.drawText(combo->getItemText(j), segment, juce::Justification::centred, false);
        }

        g.setColour(juce::Colour(palette::divider).withAlpha(a));
        g.drawRoundedRectangle(box, 4.0f, 1.0f);
    }
}

void AdvancedGroup::mouseMove(const juce::MouseEvent& e)
{
    const auto [cell, item] = segmentAt(e.getPosition());
    if (cell != hoverRow || item != hoverItem) {
        hoverRow = cell;
        hoverItem = item;
        repaint();
    }
}

void AdvancedGroup::mouseExit(const juce::MouseEvent&)
{
    if (hoverRow != -1) {
        hoverRow = -1;
        hoverItem = -1;
        repaint();
    }
}

void AdvancedGroup::mouseDown(const juce::MouseEvent& e)
{
    const auto [cell, item] = segmentAt(e.getPosition());
    if (cell < 0)
        return;
    juce::ComboBox* combo = segmentCells[static_cast<std::size_t>(cell)].combo;
    if (combo == nullptr || !combo->isEnabled())
        return;
    const int id = combo->getItemId(item);
    // setSelectedId with a synchronous notification runs the combo's listeners before it returns,
    // and they may delete this group; the SafePointer then reads null, so repaint is skipped.
    juce::Component::SafePointer<AdvancedGroup> self(this);
    if (id != 0 && id != combo->getSelectedId())
        combo->setSelectedId(id, juce::sendNotificationSync);
    if (self != nullptr)
        repaint();
}

} // namespace qv::ui
