#pragma once

// What the four layer settings panels (Bass, Chords, Arp, Melody) share. A
// settings panel owns a copy of its layer's parameter record and the controls
// that edit it; it is never shown itself but bound to the inspector, which
// takes its knobs as main knobs and presents its combo boxes and toggles in
// groups. Each panel keeps one SettingsPanelFrame as its last member (title,
// row labels, the bound inspector and the advanced groups of its last bind)
// and builds on the helpers here:
//
// - set-up of knobs, combo boxes and toggles (setUpKnob, setUpCombo,
//   setUpToggle), all wired to the panel's commitControls;
// - the round trip: commitControls reads every control into the record
//   (knobStep, chosenItemId, entryAt), calls refreshFromParams and reports;
//   refreshFromParams shows the record with no notification (nearestIndex,
//   autoPercentItemId) and ends with frame.refreshed(*this);
// - bindInspector: frame.bind(...) with the panel's groups, then
//   refreshFromParams;
// - paint: frame.paint(g, *this); resized: frame.layOut, then placeRow for
//   each row of each column.

#include "ui/toolkit/AdvancedGroup.h"
#include "ui/toolkit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qv::ui {

class Inspector;

// The index of the entry nearest to x: entry 0 is the first best, a later
// entry replaces the best only when strictly nearer, so ties keep the earlier
// entry. 0 for an empty list or an x that is not a number.
int nearestIndex(std::span<const double> list, double x);
int nearestIndex(std::span<const int> list, double x);

// The table entry at an index clamped into the table.
template <typename T, std::size_t N>
T entryAt(const std::array<T, N>& table, int index)
{
    static_assert(N > 0);
    return table[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))];
}

// The fractions of a percent box that starts with "Auto".
inline constexpr std::array<double, 5> autoPercentFractions{0.0, 0.1, 0.25, 0.5, 0.75};

// Adds five percent items ("10 %" for 0.1) with ids 1..5.
void fillPercentCombo(juce::ComboBox& box, const std::array<double, 5>& fractions);

// Adds "Auto" (id 1) and the items of autoPercentFractions (ids 2..6).
void fillAutoPercentCombo(juce::ComboBox& box);

// The item id that shows a fraction in an "Auto" percent box: 1 for x < 0,
// otherwise 2 + the index of the nearest fraction.
int autoPercentItemId(const std::array<double, 5>& fractions, double x);

// The step a stepped knob stands at: its value rounded to the nearest
// integer (halves away from zero), within its steps.
int knobStep(const Knob& knob);

// The selected item id of a box, or nothing when no item is selected (the box
// then reads 0, also when it holds an id that has no item). A control without
// a selection leaves its field as it is.
std::optional<int> chosenItemId(const juce::ComboBox& box);

// A field read from a box whose ids 1..n stand for the table's entries (the
// id clamped into the table); no selection leaves the field as it is.
template <typename T, std::size_t N, typename F>
void readTableBox(const juce::ComboBox& box, const std::array<T, N>& table, F& field)
{
    if (const auto id = chosenItemId(box))
        field = static_cast<F>(entryAt(table, *id - 1));
}

// An optional enum field read from a box that starts with "Auto" (id 1
// clears it, id k >= 2 is code k - 2, clamped to lastCode); no selection
// leaves the field as it is.
template <typename E>
void readAutoEnum(const juce::ComboBox& box, std::optional<E>& field, int lastCode)
{
    if (const auto id = chosenItemId(box))
        field = *id > 1 ? std::optional<E>(static_cast<E>(std::clamp(*id - 2, 0, lastCode))) : std::nullopt;
}

// Step labels and item texts built from numbers: the decimal integer, with a
// "+" before positive values when `plusSign`, followed by `suffix`.
juce::String numberText(int value, const juce::String& suffix = {}, bool plusSign = false);
std::vector<juce::String> numberTexts(std::span<const int> values, const juce::String& suffix = {},
                                      bool plusSign = false);
// "50 %" for 0.5, and so on (the percent text of each fraction).
std::vector<juce::String> percentTexts(std::span<const double> fractions);
// The list with "Auto" in front.
std::vector<juce::String> withAuto(std::vector<juce::String> texts);

struct ComboItem {
    juce::String text;
    int id = 0;
};

// Items with consecutive ids from `firstId`.
std::vector<ComboItem> numberedItems(const std::vector<juce::String>& texts, int firstId = 1);

// Control set-up of a settings panel. A knob gets its caption, step labels,
// double-click (or Alt-click) return to `defaultStep`, the layer colour as its
// accent, the tooltip and `onChange`, and becomes a visible child. A combo
// box gets the items (in addition to any it already has), `onChange`, the
// tooltip, and becomes a visible child. A toggle button gets its text,
// toggles on click, calls `onClick`, gets the tooltip, and becomes a visible
// child.
void setUpKnob(juce::Component& panel, Knob& knob, const juce::String& caption, std::vector<juce::String> steps,
               int defaultStep, std::uint32_t accent, const juce::String& tooltip, std::function<void()> onChange);
void setUpCombo(juce::Component& panel, juce::ComboBox& box, const std::vector<ComboItem>& items,
                const juce::String& tooltip, std::function<void()> onChange);
void setUpToggle(juce::Component& panel, juce::TextButton& button, const juce::String& text,
                 const juce::String& tooltip, std::function<void()> onClick);

// An advanced group made of the rows (its controls become its children).
std::unique_ptr<AdvancedGroup> makeAdvancedGroup(std::vector<AdvancedGroup::Row> rows);

// One inspector group of a panel: its title, its rows and the summary shown
// in its header (may be empty).
struct PanelGroup {
    juce::String title;
    std::vector<AdvancedGroup::Row> rows;
    std::function<juce::String()> summary;
};

// The two row columns of a laid-out panel. Narrow panels have one column:
// `second()` then continues the first one below its rows.
struct PanelColumns {
    juce::Rectangle<int> left;
    juce::Rectangle<int> right;
    bool single = true;

    juce::Rectangle<int>& first() { return left; }
    juce::Rectangle<int>& second() { return single ? left : right; }
};

class SettingsPanelFrame {
public:
    // Panels narrower than this lay their rows out in one column.
    static constexpr int twoColumnWidth = 584;
    static constexpr int rowHeight = 28;
    static constexpr int controlHeight = 24;
    static constexpr int labelWidth = 118;

    SettingsPanelFrame(juce::String panelTitle, std::uint32_t layerColour);
    // Takes the panel's knobs and groups out of the inspector when it still
    // shows them.
    ~SettingsPanelFrame();

    // Fills the inspector with the panel's main knobs and groups: both lists
    // of the inspector are emptied first (whatever was bound, also this same
    // panel), then this panel's previous advanced groups are dropped and
    // rebuilt from `panelGroups`. The summaries are only called while the
    // panel exists. The caller refreshes its controls afterwards.
    void bind(juce::Component& panel, Inspector& inspector, const std::vector<juce::Component*>& mainKnobs,
              std::vector<PanelGroup> panelGroups);

    // The end of every refresh: repaints the panel and refreshes the bound
    // inspector's mirrored controls.
    void refreshed(juce::Component& panel);

    // The panel's own painting: panel fill, layer-coloured top bar, title,
    // row labels and outline.
    void paint(juce::Graphics& g, const juce::Component& panel) const;

    // Layout of a panel of the given size: empties the row labels, places the
    // title area and returns the row columns (one below twoColumnWidth).
    PanelColumns layOut(int width, int height);

    // Places one labelled row at the top of a column: the label (at most
    // labelWidth wide) on the left, the control 24 px high, vertically centred
    // in the row, in the rest of the width. The column's top moves down.
    void placeRow(juce::Rectangle<int>& column, const juce::String& label, juce::Component& control);

    // Takes the next row (min(height left, 28) px) off the top of a column.
    static juce::Rectangle<int> takeRow(juce::Rectangle<int>& column);

    // Places a control without a label across the whole width of the next row.
    static void placeBareRow(juce::Rectangle<int>& column, juce::Component& control);

    const juce::String title;
    const std::uint32_t colour;

    juce::Rectangle<int> titleArea;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> rowLabels;
    juce::Component::SafePointer<Inspector> boundInspector;
    std::vector<std::unique_ptr<AdvancedGroup>> groups;

private:
    // The main knobs of the last bind, to tell whether the inspector still
    // shows this panel.
    std::vector<juce::Component::SafePointer<juce::Component>> boundKnobs_;

    JUCE_DECLARE_NON_COPYABLE(SettingsPanelFrame)
};

} // namespace qv::ui
