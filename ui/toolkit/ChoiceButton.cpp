/*
 * Presents a combo box as a caption over its current item. refresh copies the combo's items,
 * enabled state and tooltip into the button, and every input goes through canAct before step or
 * showList writes a new id into the combo. Each write sends a synchronous notification and is
 * followed by a fresh refresh, guarded by a SafePointer because the combo's callback may delete
 * the button. paint and textLines compute the same geometry from the width, the height and
 * sizeClass, so the chevron and the text boxes line up.
 */
#include "ui/toolkit/ChoiceButton.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv::ui {

ChoiceButton::ChoiceButton(juce::ComboBox& comboToMirror, const juce::String& captionText)
    : combo(&comboToMirror), caption(captionText)
{
    // Clicks do not take keyboard focus.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    refresh();
}

ChoiceButton::~ChoiceButton() = default;

void ChoiceButton::refresh()
{
    if (combo == nullptr)
        return;
    items = readComboItems(*combo);
    setEnabled(combo->isEnabled());
    setTooltip(combo->getTooltip());
    repaint();
}

bool ChoiceButton::canAct() const
{
    // This guard keeps step from taking a modulo by zero items and from dereferencing a deleted
    // combo.
    return isEnabled() && combo != nullptr && !items.ids.empty();
}

void ChoiceButton::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ChoiceButton::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ChoiceButton::mouseDown(const juce::MouseEvent& e)
{
    if (!canAct())
        return;
    // With more than 4 items, a left click also opens the list.
    if (e.mods.isRightButtonDown() || items.ids.size() > 4)
        showList();
    else
        step(+1);
}

void ChoiceButton::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (!canAct() || wheel.deltaY == 0.0f)
        return;
    // A positive deltaY (wheel up) steps back one item.
    step(wheel.deltaY > 0.0f ? -1 : +1);
}

void ChoiceButton::step(int delta)
{
    const int n = static_cast<int>(items.ids.size());
    const int i = indexOfSelectedItem(items, *combo);
    // The double modulo keeps the result in 0..n-1 for negative sums: with n = 3, i = 0 and delta
    // = -1 it gives 2; with i = 2 and delta = +1 it gives 0.
    const int position = ((n + i + delta) % n + n) % n;
    juce::Component::SafePointer<ChoiceButton> self(this);
    combo->setSelectedId(items.ids[static_cast<std::size_t>(position)], juce::sendNotificationSync);
    // The combo's change callback may have deleted the button.
    if (self != nullptr)
        refresh();
}

void ChoiceButton::showList()
{
    juce::PopupMenu menu;
    // The menu is drawn with the button's look-and-feel.
    menu.setLookAndFeel(&getLookAndFeel());
    const int selected = combo->getSelectedId();
    for (std::size_t k = 0; k < items.ids.size(); ++k)
        menu.addItem(items.ids[k], items.texts[k], true, items.ids[k] == selected);

    const auto options = juce::PopupMenu::Options().withTargetComponent(this).withMinimumWidth(getWidth());
    juce::Component::SafePointer<ChoiceButton> self(this);
    auto chosen = [self](int result) {
        // Result 0 means the menu was dismissed. The button or the combo may be gone by the time
        // the asynchronous answer arrives.
        if (result == 0 || self == nullptr || self->combo == nullptr)
            return;
        self->combo->setSelectedId(result, juce::sendNotificationSync);
        // The combo's change callback may have deleted the button.
        if (self != nullptr)
            self->refresh();
    };
    if (showMenu)
        showMenu(menu, options, std::move(chosen));
    else
        menu.showMenuAsync(options, std::move(chosen));
}

void ChoiceButton::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool enabled = isEnabled();
    const float a = enabled ? 1.0f : 0.5f;

    if (hovered && enabled) {
        g.setColour(juce::Colour(palette::hoverVeil));
        g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 4.0f);
    }

    g.setColour(juce::Colour(palette::divider).withAlpha(a));
    // One-pixel divider along the bottom, inset 2 px on each side.
    g.fillRect(2, h - 1, w - 4, 1);

    // Size classes 0 and 1 count as large.
    const bool large = sizeClass <= 1;
    const int top = large ? 2 : 1;
    const int textHeight = std::max(h - (large ? 4 : 2), 0);
    const int room = w >= 9 ? w - 8 : 0;
    const int arrow = std::min(room, 10);

    // Example: w = 60 gives room 52 and arrow 10, so ax = 56 + 5 - 10 = 51. For w below 9, arrow
    // is 0 and ax = 4.
    const float ax = static_cast<float>((w >= 9 ? w - 4 : 4) + arrow / 2 - arrow);
    const float ay = static_cast<float>(textHeight / 2 + top + 3);
    juce::Path chevron;
    chevron.startNewSubPath(ax - 3.0f, ay - 1.5f);
    chevron.lineTo(ax, ay + 1.5f);
    chevron.lineTo(ax + 3.0f, ay - 1.5f);
    g.setColour(juce::Colour(palette::dimText).withAlpha(a));
    g.strokePath(chevron, juce::PathStrokeType(1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const std::vector<TextLine> lines = textLines();
    // The caption is drawn in the dim colour still set for the chevron.
    g.setFont(lines[0].font);
    g.drawText(lines[0].text, lines[0].box.toNearestInt(), lines[0].justification, true);
    g.setColour(juce::Colour(palette::text).withAlpha(a));
    drawLines(g, {lines[1]});
}

std::vector<TextLine> ChoiceButton::textLines() const
{
    const int h = getHeight();
    const int w = getWidth();
    const bool large = sizeClass <= 1;
    const int top = large ? 2 : 1;
    const int textHeight = std::max(h - (large ? 4 : 2), 0);
    const int room = w >= 9 ? w - 8 : 0;
    // The text keeps what is left after the arrow: 42 px at w = 60, the same arithmetic as paint.
    const int textWidth = room - std::min(room, 10);
    const int captionHeight = std::min(textHeight, large ? 13 : (sizeClass == 2 ? 11 : 10));

    juce::String value;
    if (combo != nullptr && !items.ids.empty()) {
        // The index is valid here because indexOfSelectedItem falls back to 0 and the list is not
        // empty.
        const auto& text = items.texts[static_cast<std::size_t>(indexOfSelectedItem(items, *combo))];
        const std::string shortText = shortAutoText(text.toStdString());
        value = juce::String::fromUTF8(shortText.c_str(), static_cast<int>(shortText.size()));
    }
    return {{caption, uiFont(sizeClass <= 2 ? 10.0f : 9.0f, false),
             juce::Rectangle<int>(4, top, textWidth, captionHeight).toFloat(), 1.0f, juce::Justification::centredLeft},
            {value, uiFont(sizeClass <= 2 ? 11.0f : 10.0f, true),
             juce::Rectangle<int>(4, top + captionHeight, textWidth, textHeight - captionHeight).toFloat(), 0.75f,
             juce::Justification::centredLeft}};
}

} // namespace qv::ui
