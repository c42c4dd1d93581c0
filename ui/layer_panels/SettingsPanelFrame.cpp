/*
 * Holds helpers shared by the layer settings panels, plus a frame that lays out, paints and binds
 * a panel to an Inspector. A panel fills its knobs and combos with the setUp and fill helpers, and
 * maps values to items with nearestIndex and autoPercentItemId. In resized it calls layOut and
 * then takeRow or placeRow per column; its paint draws the title and the row labels collected
 * there. bind hands the main knobs and the advanced groups to the inspector, and the frame owns
 * those groups in `groups`. The destructor empties the inspector if it still shows this panel's
 * knobs.
 */
#include "ui/layer_panels/SettingsPanelFrame.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Inspector.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/ValueText.h"

#include <cmath>

namespace qv::ui {

namespace {

// A linear scan with a strict comparison, so ties keep the earlier index. An empty list gives 0.
// With the list {0.6, 0.8, 1.0} and x = 0.75, the result is 1.
template <typename T>
int nearestIn(std::span<const T> list, double x)
{
    int best = 0;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (std::abs(static_cast<double>(list[i]) - x) < std::abs(static_cast<double>(list[static_cast<std::size_t>(best)]) - x))
            best = static_cast<int>(i);
    return best;
}

constexpr int panelMargin = 8;
constexpr int titleHeight = 24;
constexpr float titleFontHeight = 11.0f;
constexpr float labelFontHeight = 12.0f;

} // namespace

int nearestIndex(std::span<const double> list, double x)
{
    return nearestIn(list, x);
}

int nearestIndex(std::span<const int> list, double x)
{
    return nearestIn(list, x);
}

// Items get ids 1 to 5 in the order of the fractions.
void fillPercentCombo(juce::ComboBox& box, const std::array<double, 5>& fractions)
{
    int id = 1;
    for (double f : fractions)
        box.addItem(percentText(f), id++);
}

// "Auto" is id 1, and the fractions of autoPercentFractions follow from id 2.
void fillAutoPercentCombo(juce::ComboBox& box)
{
    box.addItem("Auto", 1);
    int id = 2;
    for (double f : autoPercentFractions)
        box.addItem(percentText(f), id++);
}

int autoPercentItemId(const std::array<double, 5>& fractions, double x)
{
    // A negative value selects "Auto". Otherwise the nearest entry's position plus 2 is the id, so
    // position 2 gives id 4.
    return x < 0.0 ? 1 : nearestIndex(fractions, x) + 2;
}

int knobStep(const Knob& knob)
{
    // Turns the knob's value into a step position, given the number of step labels.
    return stepIndex(knob.getValue(), static_cast<int>(knob.stepLabels.size()));
}

std::optional<int> chosenItemId(const juce::ComboBox& box)
{
    const int id = box.getSelectedId();
    // Id 0 means no item is selected, as when a combo shows text that matches none of its items.
    if (id == 0)
        return std::nullopt;
    return id;
}

juce::String numberText(int value, const juce::String& suffix, bool plusSign)
{
    // The "+" appears only for values above 0: 3 gives "+3", 0 gives "0" and -2 gives "-2", each
    // followed by the suffix.
    return (plusSign && value > 0 ? "+" : "") + juce::String(value) + suffix;
}

std::vector<juce::String> numberTexts(std::span<const int> values, const juce::String& suffix, bool plusSign)
{
    std::vector<juce::String> texts;
    texts.reserve(values.size());
    for (int v : values)
        texts.push_back(numberText(v, suffix, plusSign));
    return texts;
}

std::vector<juce::String> percentTexts(std::span<const double> fractions)
{
    std::vector<juce::String> texts;
    texts.reserve(fractions.size());
    for (double f : fractions)
        texts.emplace_back(percentText(f));
    return texts;
}

std::vector<juce::String> withAuto(std::vector<juce::String> texts)
{
    // Putting "Auto" first shifts every later text one id up when passed to numberedItems.
    texts.insert(texts.begin(), "Auto");
    return texts;
}

std::vector<ComboItem> numberedItems(const std::vector<juce::String>& texts, int firstId)
{
    std::vector<ComboItem> items;
    items.reserve(texts.size());
    // Ids count up by one from firstId.
    for (const auto& text : texts)
        items.push_back({text, firstId++});
    return items;
}

void setUpKnob(juce::Component& panel, Knob& knob, const juce::String& caption, std::vector<juce::String> steps,
               int defaultStep, std::uint32_t accent, const juce::String& tooltip, std::function<void()> onChange)
{
    knob.setLabel(caption);
    knob.setSteps(std::move(steps));
    // A double-click, or a click with Alt held, sets the knob back to defaultStep.
    knob.setDoubleClickReturnValue(true, defaultStep, juce::ModifierKeys::altModifier);
    knob.accent = juce::Colour(accent);
    // Repaints so the new accent shows at once.
    knob.repaint();
    knob.setTooltip(tooltip);
    knob.onValueChange = std::move(onChange);
    panel.addAndMakeVisible(knob);
}

void setUpCombo(juce::Component& panel, juce::ComboBox& box, const std::vector<ComboItem>& items,
                const juce::String& tooltip, std::function<void()> onChange)
{
    for (const auto& item : items)
        box.addItem(item.text, item.id);
    box.onChange = std::move(onChange);
    panel.addAndMakeVisible(box);
    box.setTooltip(tooltip);
}

void setUpToggle(juce::Component& panel, juce::TextButton& button, const juce::String& text,
                 const juce::String& tooltip, std::function<void()> onClick)
{
    button.setButtonText(text);
    button.setClickingTogglesState(true);
    button.onClick = std::move(onClick);
    panel.addAndMakeVisible(button);
    button.setTooltip(tooltip);
}

std::unique_ptr<AdvancedGroup> makeAdvancedGroup(std::vector<AdvancedGroup::Row> rows)
{
    return std::make_unique<AdvancedGroup>(std::move(rows));
}

SettingsPanelFrame::SettingsPanelFrame(juce::String panelTitle, std::uint32_t layerColour)
    : title(std::move(panelTitle)), colour(layerColour)
{
}

SettingsPanelFrame::~SettingsPanelFrame()
{
    if (boundInspector == nullptr)
        return;
    // Checks whether any bound knob is still a child of the inspector body, which shows this frame
    // is still what the inspector displays.
    const bool stillShown = std::any_of(boundKnobs_.begin(), boundKnobs_.end(), [this](const auto& knob) {
        return knob != nullptr && knob->getParentComponent() == &boundInspector->body;
    });
    if (stillShown) {
        // The inspector would otherwise keep pointers to groups that this frame owns and frees.
        boundInspector->setGroups({});
        boundInspector->setMainKnobs({});
    }
}

void SettingsPanelFrame::bind(juce::Component& panel, Inspector& inspector,
                              const std::vector<juce::Component*>& mainKnobs, std::vector<PanelGroup> panelGroups)
{
    boundInspector = &inspector;
    // Empty the inspector before the groups it may still point at go.
    inspector.setGroups({});
    inspector.setMainKnobs({});
    // Freed only after the inspector has let go of them.
    groups.clear();

    // Once the panel is deleted, a group summary returns an empty string instead of calling into
    // the panel.
    const juce::Component::SafePointer<juce::Component> alive(&panel);
    std::vector<Inspector::Group> inspectorGroups;
    inspectorGroups.reserve(panelGroups.size());
    for (auto& panelGroup : panelGroups) {
        // The frame owns each group, and the inspector receives only a raw pointer to it.
        groups.push_back(makeAdvancedGroup(std::move(panelGroup.rows)));
        std::function<juce::String()> summary;
        if (panelGroup.summary)
            summary = [alive, text = std::move(panelGroup.summary)] {
                return alive != nullptr ? text() : juce::String();
            };
        inspectorGroups.push_back(Inspector::Group{panelGroup.title, std::move(summary), groups.back().get()});
    }

    inspector.setMainKnobs(mainKnobs);
    // Remembered so the destructor can tell whether the inspector still shows them.
    boundKnobs_.assign(mainKnobs.begin(), mainKnobs.end());
    inspector.setGroups(std::move(inspectorGroups));
}

void SettingsPanelFrame::refreshed(juce::Component& panel)
{
    panel.repaint();
    if (boundInspector != nullptr)
        boundInspector->refresh();
}

void SettingsPanelFrame::paint(juce::Graphics& g, const juce::Component& panel) const
{
    const auto bounds = panel.getLocalBounds();
    g.fillAll(juce::Colour(palette::panel));
    g.setColour(juce::Colour(colour));
    // A 3 px bar in the layer colour runs along the top.
    g.fillRect(0, 0, bounds.getWidth(), 3);

    g.setColour(juce::Colour(palette::dimText));
    g.setFont(uiFont(titleFontHeight, false));
    g.drawText(title, titleArea, juce::Justification::centredLeft, true);

    g.setColour(juce::Colour(palette::text));
    g.setFont(uiFont(labelFontHeight, false));
    for (const auto& [text, area] : rowLabels)
        g.drawText(text, area, juce::Justification::centredLeft, true);

    g.setColour(juce::Colour(palette::midLine));
    g.drawRect(bounds, 1);
}

PanelColumns SettingsPanelFrame::layOut(int width, int height)
{
    rowLabels.clear();
    // The inner area keeps an 8 px margin and is never negative.
    const juce::Rectangle<int> inner(panelMargin, panelMargin, std::max(width - 2 * panelMargin, 0),
                                     std::max(height - 2 * panelMargin, 0));
    auto content = inner;
    // The title takes up to 24 px off the top.
    titleArea = content.removeFromTop(std::min(inner.getHeight(), titleHeight));

    PanelColumns columns;
    // Below twoColumnWidth everything goes into the left column, and `single` keeps its default.
    if (width < twoColumnWidth) {
        columns.left = content;
        return columns;
    }
    // With a width of 400, c is 188: the left column spans 8 to 196 and the right column spans 204
    // to 392, leaving 8 px between them and at the right edge.
    const int c = (width - 24) / 2;
    columns.single = false;
    columns.left = {panelMargin, content.getY(), c, content.getHeight()};
    columns.right = {16 + c, content.getY(), width - 24 - c, content.getHeight()};
    return columns;
}

juce::Rectangle<int> SettingsPanelFrame::takeRow(juce::Rectangle<int>& column)
{
    // A row is cut to whatever remains, and the column shrinks by that amount.
    return column.removeFromTop(std::min(column.getHeight(), rowHeight));
}

void SettingsPanelFrame::placeRow(juce::Rectangle<int>& column, const juce::String& label, juce::Component& control)
{
    const auto row = takeRow(column);
    // The label is capped at the row's width. The control takes the rest of the row and is centred
    // vertically at controlHeight.
    const int l = std::min(row.getWidth(), labelWidth);
    rowLabels.emplace_back(label, row.withWidth(l));
    control.setBounds(row.getX() + l, row.getY() + (row.getHeight() - controlHeight) / 2, row.getWidth() - l,
                      controlHeight);
}

void SettingsPanelFrame::placeBareRow(juce::Rectangle<int>& column, juce::Component& control)
{
    const auto row = takeRow(column);
    // With no label, the control spans the whole row width.
    control.setBounds(row.getX(), row.getY() + (row.getHeight() - controlHeight) / 2, row.getWidth(), controlHeight);
}

} // namespace qv::ui
