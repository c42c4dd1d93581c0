/*
 * Maps a layer's arp or bass settings onto a strip of drop-down lists, and maps the lists back
 * into a settings record. Five of the six lists put "Auto" at id 1 and the offered values from id
 * 2, so a value's position in its table plus 2 is its id. Id 0 shows "Other (panel)". setValues
 * sets the lists while updating_ is held, so the onChange lambdas ignore those changes. A user
 * pick calls sendChange, which reads every list back through valueIndex into a fresh record and
 * passes it to onChange together with the field that changed.
 */
#include "ui/layer_panels/QuickRows.h"

#include "plugin/EnumNames.h"
#include "plugin/LayerId.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace qv::ui {
namespace {

constexpr int kAutoId = 1;       // "Auto": the field is unset
constexpr int kFirstValueId = 2; // the first offered value (after "Auto")
// Lists are 24 px tall and sit 8 px apart, and the first caption starts 11 px from the left edge.
constexpr int kListHeight = 24;
constexpr int kListGap = 8;
constexpr int kFirstX = 11;

// The order of this table fixes the list ids: Up is id 2 and Random is id 5. The constructor's
// texts and sendChange both index this same table, so they stay in step.
constexpr std::array<gen::ArpDirection, 4> kDirections{gen::ArpDirection::Up, gen::ArpDirection::Down,
                                                       gen::ArpDirection::UpDown, gen::ArpDirection::Random};
// Only plain 1/8, 1/16 and 1/32 are offered. Any other denominator, or any modifier such as a
// triplet, finds no match in setValues.
constexpr std::array<std::int32_t, 3> kRateDenominators{8, 16, 32};
constexpr std::array<std::int32_t, 3> kOctaves{1, 2, 3};

struct GateItem {
    const char* text;
    double pct;
};
// Gate lengths in percent of the step. A gate of 80.3 shows "Medium" because it lies within
// kGateTolerance of 80.
constexpr std::array<GateItem, 3> kGates{{{"Short", 60.0}, {"Medium", 80.0}, {"Long", 100.0}}};
constexpr double kGateTolerance = 0.5; // a gate nearer than this to an item shows that item

// The bass octave list: id 1 "Low" is -1, id 2 "Mid" is 0.
constexpr std::int32_t kLowOctave = -1;

// Passes the length explicitly, so the view does not need a terminating null.
juce::String quickRowText(std::string_view s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

// Indexes the names table by the enum's code, so the code must be below the table's size.
template <typename E>
juce::String nameOf(E value)
{
    return quickRowText(EnumNames<E>::names[static_cast<size_t>(enumCode(value))]);
}

// Fills a list: "Auto" first when asked, then the texts with ids counting on.
void fillList(juce::ComboBox& list, bool withAuto, std::initializer_list<juce::String> texts, const char* tooltip)
{
    // Ids start at 1. With "Auto" added, the first offered value lands on kFirstValueId. Without
    // it, as in the bass octave list, the first value takes id 1.
    int id = 1;
    if (withAuto)
        list.addItem("Auto", id++);
    for (const auto& t : texts)
        list.addItem(t, id++);
    list.setTooltip(tooltip);
}

// Shows an item, or "Other (panel)" with no item selected for id 0; no
// change message either way.
void showId(juce::ComboBox& list, int id)
{
    // The text is set after the selection is cleared by id 0, so it stays shown.
    list.setSelectedId(id, juce::dontSendNotification);
    if (id == 0)
        list.setText(kQuickOtherText, juce::dontSendNotification);
}

// The position of the selected value among the offered values (after
// "Auto"); negative on "Auto" and on "Other (panel)".
int valueIndex(const juce::ComboBox& list)
{
    // Id 4, the third offered value, gives 2. "Auto" (id 1) gives -1, and no selection (id 0)
    // gives -2.
    return list.getSelectedId() - kFirstValueId;
}

// The id of the value's position in a table of offered values, 0 when the
// table does not hold it.
template <typename Table, typename Match>
int idOfMatch(const Table& table, Match match)
{
    // The first match wins. For octaves 3, the match is at position 2, so the id is 4. No match
    // gives 0, which showId turns into "Other (panel)".
    const auto it = std::find_if(std::begin(table), std::end(table), match);
    return it == std::end(table) ? 0 : kFirstValueId + static_cast<int>(std::distance(std::begin(table), it));
}

// One caption, the list placed to its right, and that list's width in px.
struct ListSlot {
    const char* caption;
    juce::ComboBox* list;
    int width;
};

// Caption then list, left to right, lists centred vertically at 24 px.
void layoutRow(std::vector<QuickRowLabel>& labels, int captionWidth, int height, std::initializer_list<ListSlot> slots)
{
    // Cleared first so that repeated resizes do not pile up captions. In the arp row, "Direction"
    // spans x 11 to 75, its list spans 75 to 195, and the next caption starts at 203.
    labels.clear();
    int x = kFirstX;
    // A 32 px row gives y = 4. A row shorter than 24 px gives a negative y.
    const int y = (height - kListHeight) / 2;
    for (const auto& slot : slots) {
        labels.push_back({slot.caption, {x, 0, captionWidth, height}});
        x += captionWidth;
        slot.list->setBounds(x, y, slot.width, kListHeight);
        x += slot.width + kListGap;
    }
}

// Draws the panel fill, a 2 px line along the bottom and a 3 px layer-colour bar on the left. It
// then draws each caption in its own area, shortened with ellipses when too wide.
void paintRow(juce::Graphics& g, int w, int h, std::uint32_t layerColour, const std::vector<QuickRowLabel>& labels)
{
    g.fillAll(juce::Colour(palette::panel));
    g.setColour(juce::Colour(palette::midLine));
    g.fillRect(0, h - 2, w, 2);
    g.setColour(juce::Colour(layerColour));
    g.fillRect(0, 0, 3, h);

    g.setFont(uiFont(12.0f, false));
    g.setColour(juce::Colour(palette::text));
    for (const auto& label : labels)
        g.drawText(label.text, label.area, juce::Justification::centredLeft, true);
}

} // namespace

// ---------------------------------------------------------------- arp row

ArpQuickRow::ArpQuickRow()
{
    // Each list's texts come from the same tables that setValues and sendChange index, so item ids
    // and values match.
    fillList(directionList, true,
             {nameOf(kDirections[0]), nameOf(kDirections[1]), nameOf(kDirections[2]), nameOf(kDirections[3])},
             "Order in which the chord notes are played. Auto picks freely from the whole library. More orders in "
             "the Arp settings panel.");
    fillList(rateList, true,
             {"1/" + juce::String(kRateDenominators[0]), "1/" + juce::String(kRateDenominators[1]),
              "1/" + juce::String(kRateDenominators[2])},
             "Speed of the arpeggio (note value of one step). Auto picks freely from the whole library. Triplets in "
             "the Arp settings panel.");
    fillList(octavesList, true, {juce::String(kOctaves[0]), juce::String(kOctaves[1]), juce::String(kOctaves[2])},
             "How many octaves the arpeggio climbs through. Auto picks freely from the whole library.");
    fillList(gateList, true, {kGates[0].text, kGates[1].text, kGates[2].text},
             "Note length: short 60 %, medium 80 %, long 100 % of the step. Auto picks freely from the whole "
             "library.");

    // Changes made while updating_ is set come from the row itself and are not reported.
    directionList.onChange = [this] {
        if (!updating_)
            sendChange(ArpQuickField::Direction);
    };
    rateList.onChange = [this] {
        if (!updating_)
            sendChange(ArpQuickField::Rate);
    };
    octavesList.onChange = [this] {
        if (!updating_)
            sendChange(ArpQuickField::Octaves);
    };
    gateList.onChange = [this] {
        if (!updating_)
            sendChange(ArpQuickField::Gate);
    };

    addAndMakeVisible(directionList);
    addAndMakeVisible(rateList);
    addAndMakeVisible(octavesList);
    addAndMakeVisible(gateList);

    // All four lists start on "Auto" without reporting anything.
    const juce::ScopedValueSetter<bool> setting(updating_, true);
    for (auto* list : {&directionList, &rateList, &octavesList, &gateList})
        list->setSelectedId(kAutoId, juce::dontSendNotification);
}

ArpQuickRow::~ArpQuickRow() = default;

void ArpQuickRow::setValues(const ArpQuick& values)
{
    // ScopedValueSetter restores updating_ when the method returns.
    const juce::ScopedValueSetter<bool> setting(updating_, true);

    // An empty direction shows "Auto". A direction not among the four shows "Other (panel)".
    showId(directionList,
           values.direction ? idOfMatch(kDirections, [&](gen::ArpDirection d) { return d == *values.direction; })
                            : kAutoId);
    // A match needs both the denominator and no modifier, so a 1/16 triplet shows "Other (panel)".
    showId(rateList, values.rate ? idOfMatch(kRateDenominators,
                                             [&](std::int32_t d) {
                                                 return d == values.rate->denominator &&
                                                        values.rate->modifier == gen::RateModifier::None;
                                             })
                                 : kAutoId);
    // Octaves of 0 or less show "Auto". Octaves of 4 find no match and show "Other (panel)".
    showId(octavesList, values.octaves <= 0
                            ? kAutoId
                            : idOfMatch(kOctaves, [&](std::int32_t o) { return o == values.octaves; }));
    // A NaN gate is neither negative nor near an item: "Other (panel)".
    showId(gateList, values.gatePct < 0.0 ? kAutoId : idOfMatch(kGates, [&](const GateItem& item) {
        // For example, a gate of 99.7 shows "Long", while 90 matches nothing.
        return std::abs(values.gatePct - item.pct) < kGateTolerance;
    }));
}

void ArpQuickRow::setControlsEnabled(bool enabled)
{
    for (auto* list : {&directionList, &rateList, &octavesList, &gateList})
        list->setEnabled(enabled);
}

void ArpQuickRow::sendChange(ArpQuickField field)
{
    // With no callback, no record is built.
    if (!onChange)
        return;
    // Starts from the defaults, which all mean Auto. Any list on "Auto" or "Other (panel)" leaves
    // its field at Auto.
    ArpQuick values;
    if (const int i = valueIndex(directionList); i >= 0)
        values.direction = kDirections[static_cast<size_t>(i)];
    if (const int i = valueIndex(rateList); i >= 0)
        values.rate = gen::ArpRate{kRateDenominators[static_cast<size_t>(i)], gen::RateModifier::None};
    if (const int i = valueIndex(octavesList); i >= 0)
        values.octaves = kOctaves[static_cast<size_t>(i)];
    if (const int i = valueIndex(gateList); i >= 0)
        values.gatePct = kGates[static_cast<size_t>(i)].pct;
    // The record carries all four lists. The field names the one the user changed.
    onChange(field, values);
}

void ArpQuickRow::resized()
{
    // Captions are 64 px wide. The lists are 120, 80, 80 and 100 px wide.
    layoutRow(labels, 64, getHeight(),
              {{"Direction", &directionList, 120}, {"Rate", &rateList, 80}, {"Octaves", &octavesList, 80},
               {"Gate", &gateList, 100}});
}

void ArpQuickRow::paint(juce::Graphics& g)
{
    // The left bar uses the arp layer's colour.
    paintRow(g, getWidth(), getHeight(), palette::layerColours[kArp], labels);
}

// ---------------------------------------------------------------- bass row

BassQuickRow::BassQuickRow()
{
    // Every bass style by code, so id = style + 2.
    int id = 1;
    styleList.addItem("Auto", id++);
    for (const auto name : EnumNames<gen::BassStyle>::names)
        styleList.addItem(quickRowText(name), id++);
    styleList.setTooltip(
        "Bass pattern family. Auto picks freely from the whole library. A hand pick turns Smart pattern off.");
    // Has no "Auto": id 1 is Low and id 2 is Mid.
    fillList(octaveList, false, {"Low", "Mid"},
             "Register of the bass: Low = one octave down, Mid = default. Other octaves in the Bass settings panel.");

    styleList.onChange = [this] {
        if (!updating_)
            sendChange(BassQuickField::Style);
    };
    octaveList.onChange = [this] {
        if (!updating_)
            sendChange(BassQuickField::Octave);
    };

    addAndMakeVisible(styleList);
    addAndMakeVisible(octaveList);

    // An empty record shows style "Auto" and octave 0, which is "Mid", without reporting.
    setValues({});
}

BassQuickRow::~BassQuickRow() = default;

void BassQuickRow::setValues(const BassQuick& values)
{
    const juce::ScopedValueSetter<bool> setting(updating_, true);

    // A style code past the table is not offered: "Other (panel)".
    const auto styleCode = values.style ? enumCode(*values.style) : -1;
    // Style code 3 shows id 5. A code at or past the number of styles shows id 0.
    showId(styleList, !values.style                                              ? kAutoId
                      : styleCode < static_cast<int>(enumCount<gen::BassStyle>()) ? kFirstValueId + styleCode
                                                                                  : 0);
    // Octave -1 gives id 1 and octave 0 gives id 2. Any other octave, such as -2 or 1, gives id 0.
    showId(octaveList, values.octave >= kLowOctave && values.octave <= kLowOctave + 1
                           ? values.octave - kLowOctave + 1
                           : 0);
}

void BassQuickRow::setControlsEnabled(bool enabled)
{
    styleList.setEnabled(enabled);
    octaveList.setEnabled(enabled);
}

void BassQuickRow::sendChange(BassQuickField field)
{
    if (!onChange)
        return;
    BassQuick values;
    // The style ids follow code order from id 2, so the index equals the style code.
    if (const int i = valueIndex(styleList); i >= 0)
        values.style = enumFromCode<gen::BassStyle>(i);
    // "Other (panel)" (id 0) reads as Low.
    values.octave = std::clamp(octaveList.getSelectedId() - 1, 0, 1) + kLowOctave;
    // The octave is always filled, so unlike the style it is never reported as unset.
    onChange(field, values);
}

void BassQuickRow::resized()
{
    // Captions are 58 px wide. The style list is 130 px and the octave list is 80 px.
    layoutRow(labels, 58, getHeight(), {{"Style", &styleList, 130}, {"Octave", &octaveList, 80}});
}

void BassQuickRow::paint(juce::Graphics& g)
{
    paintRow(g, getWidth(), getHeight(), palette::layerColours[kBass], labels);
}

} // namespace qv::ui
