/*
 * Fills six combo boxes from fixed lists, with item ids starting at 1, and reads the chosen items
 * back through the same lists to build a BendEditOptions record that Apply hands to onApply. Any
 * box change runs updateEnablement, which enables the rows the chosen shape uses and lays the
 * panel out again. resized rebuilds the captions with their enabled flags, and paint draws
 * textLines in the same order, colouring each caption by that flag. DismissingCallOut holds at
 * most one open call-out box and takes the look-and-feel off it before dismissing it.
 */
#include "ui/clip_editor/ShapeBendPanel.h"

#include "ui/clip_editor/ShapeBend.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv::ui {

namespace {

namespace shape = editor::bend_shape;

// Pixel sizes of the layout; a full row is 28 px and a box 24 px high, so a box sits 2 px below
// its row's top.
constexpr int kMargin = 8;
constexpr int kTitleHeight = 24;
constexpr int kRowHeight = 28;
constexpr int kCaptionWidth = 110;
constexpr int kBoxWidth = 130;
constexpr int kBoxHeight = 24;
constexpr int kButtonWidth = 240;
constexpr float kTitleFontHeight = 11.0f;
constexpr float kCaptionFontHeight = 12.0f;

constexpr const char* kTitle = "Shape bend (selected notes)";

// An item's position is its shape value: options() writes the index as the shape, and usesAmount,
// usesLength and isVibrato compare the index with the bend_shape constants.
constexpr std::array<const char*, 7> kShapeItems{"Slide",   "Scoop",   "Dive",        "Rise",
                                                  "Fall-off", "Vibrato", "Quarter tone"};
constexpr std::array<const char*, 6> kCurveItems{"Linear", "Ease in", "Ease out", "Exponential", "S-curve", "Step"};

struct LengthItem {
    const char* text;
    double ms;
    double beats;
};
// Each length is given either in milliseconds or in beats, with the other field 0; options()
// copies both fields as they stand, e.g. "1/8 note" gives lengthMs 0 and lengthBeats 0.5.
constexpr std::array<LengthItem, 7> kLengthItems{{{"40 ms", 40.0, 0.0},
                                                  {"80 ms", 80.0, 0.0},
                                                  {"120 ms", 120.0, 0.0},
                                                  {"250 ms", 250.0, 0.0},
                                                  {"1/16 note", 0.0, 0.25},
                                                  {"1/8 note", 0.0, 0.5},
                                                  {"1/4 note", 0.0, 1.0}}};
// Vibrato rates in Hz and depths in cents, shown as "5.5 Hz" and "25 cents".
constexpr std::array<double, 4> kRates{4.0, 5.5, 6.0, 7.0};
constexpr std::array<double, 4> kDepths{10.0, 25.0, 40.0, 50.0};

// Indexes into the lists above; the amount box's first item comes instead from the default
// BendEditOptions amount.
constexpr int kInitialCurve = 4;  // S-curve
constexpr int kInitialLength = 2; // 120 ms
constexpr int kInitialRate = 1;   // 5.5 Hz
constexpr int kInitialDepth = 1;  // 25 cents

// The list index a box stands for: item id - 1, at least 0, within the list.
int shapeBoxIndexOf(const juce::ComboBox& box, size_t count)
{
    // Selected id 0, as when no item is chosen, gives index 0; id 3 gives index 2.
    return std::clamp(box.getSelectedId() - 1, 0, static_cast<int>(count) - 1);
}

template <typename Texts>
void fill(juce::ComboBox& box, const Texts& texts, int initialIndex)
{
    // Ids start at 1 because a ComboBox reserves id 0 for no selection; item i gets id i + 1,
    // which shapeBoxIndexOf undoes.
    int id = 1;
    for (const auto& text : texts)
        box.addItem(text, id++);
    // No notification is sent here, so building the boxes runs no onChange.
    box.setSelectedId(initialIndex + 1, juce::dontSendNotification);
}

juce::String amountText(double semitones)
{
    // Positive amounts get an explicit plus sign, e.g. 0.5 shows as "+0.5 st"; negative ones carry
    // their own minus.
    return (semitones > 0.0 ? "+" : "") + juce::String(semitones, 1) + " st";
}

int amountIndex(double semitones)
{
    // Snapping makes the value one of the list entries, so find lands on it: 1.2 snaps to 1.0,
    // which is index 8.
    const double snapped = snapBendAmount(semitones);
    const auto at = std::find(kShapeBendAmounts.begin(), kShapeBendAmounts.end(), snapped);
    return static_cast<int>(at - kShapeBendAmounts.begin());
}

bool usesAmount(int s)
{
    return s != shape::kVibrato;
}

// Only slide, scoop and fall-off have a length row; amount is used by every shape but vibrato, and
// rate, depth and mod wheel only by vibrato.
bool usesLength(int s)
{
    return s == shape::kSlide || s == shape::kScoop || s == shape::kFallOff;
}

bool isVibrato(int s)
{
    return s == shape::kVibrato;
}

} // namespace

ShapeBendPanel::ShapeBendPanel()
{
    fill(shapeBox, kShapeItems, 0);
    fill(curveBox, kCurveItems, kInitialCurve);
    juce::StringArray amounts;
    for (const double a : kShapeBendAmounts)
        amounts.add(amountText(a));
    // The first amount shown is the default options' amount snapped to the list.
    fill(amountBox, amounts, amountIndex(editor::BendEditOptions{}.amount));
    juce::StringArray lengths;
    for (const LengthItem& item : kLengthItems)
        lengths.add(item.text);
    fill(lengthBox, lengths, kInitialLength);
    juce::StringArray rates;
    for (const double r : kRates)
        rates.add(juce::String(r, 1) + " Hz");
    fill(rateBox, rates, kInitialRate);
    juce::StringArray depths;
    for (const double d : kDepths)
        depths.add(juce::String(static_cast<int>(d)) + " cents");
    fill(depthBox, depths, kInitialDepth);

    shapeBox.setTooltip("Kind of pitch bend written on the selected notes (slide, scoop, dive, rise, vibrato ...).");
    curveBox.setTooltip("How the bend moves in time: the shape of the curve between start and end.");
    amountBox.setTooltip("How far the pitch moves, in semitones (+ up, - down). Used by the shapes that travel.");
    lengthBox.setTooltip("How long the bend lasts, at the start or the end of the note depending on the shape.");
    rateBox.setTooltip("Vibrato speed in Hz (Vibrato shape only).");
    depthBox.setTooltip("Vibrato depth in cents (Vibrato shape only).");
    resetButton.setTooltip("Return the pitch to normal at the end of the note, so the next note does not start bent.");
    mpeButton.setTooltip("Give every shaped note its own MPE member channel so notes can bend independently");
    modWheelButton.setTooltip("Vibrato is written as CC 1 (mod wheel) instead of pitch bend");
    applyButton.setTooltip("Write the bend onto the selected notes (one undo step).");

    for (juce::TextButton* toggle : {&resetButton, &mpeButton, &modWheelButton})
        toggle->setClickingTogglesState(true);
    // Reset at note end starts on; the other two toggles start off.
    resetButton.setToggleState(true, juce::dontSendNotification);

    for (juce::ComboBox* box : {&shapeBox, &curveBox, &amountBox, &lengthBox, &rateBox, &depthBox}) {
        // Every box re-runs updateEnablement, since a shape change decides which rows are enabled
        // and how their captions are coloured.
        box->onChange = [this] { updateEnablement(); };
        addAndMakeVisible(*box);
    }
    for (juce::TextButton* button : {&resetButton, &mpeButton, &modWheelButton, &applyButton})
        addAndMakeVisible(*button);

    // The record is built at click time from the current boxes, tempo and bend range; with no
    // onApply set, the click does nothing.
    applyButton.onClick = [this] {
        if (onApply)
            onApply(options());
    };

    // Sets the first enablement and, through resized, the first captions that paint needs.
    updateEnablement();
}

editor::BendEditOptions ShapeBendPanel::options() const
{
    editor::BendEditOptions o;
    o.shape = static_cast<uint8_t>(shapeBoxIndexOf(shapeBox, kShapeItems.size()));
    o.curve = static_cast<uint8_t>(shapeBoxIndexOf(curveBox, kCurveItems.size()));
    // Each box's index picks its value from the list the box was filled from, so a box and its
    // list must stay in step.
    o.amount = kShapeBendAmounts[static_cast<size_t>(shapeBoxIndexOf(amountBox, kShapeBendAmounts.size()))];
    const LengthItem& length = kLengthItems[static_cast<size_t>(shapeBoxIndexOf(lengthBox, kLengthItems.size()))];
    o.lengthMs = length.ms;
    o.lengthBeats = length.beats;
    o.vibratoRate = kRates[static_cast<size_t>(shapeBoxIndexOf(rateBox, kRates.size()))];
    o.vibratoDepth = kDepths[static_cast<size_t>(shapeBoxIndexOf(depthBox, kDepths.size()))];
    o.resetAtEnd = resetButton.getToggleState();
    o.ownChannels = mpeButton.getToggleState();
    o.vibratoAsModWheel = modWheelButton.getToggleState();
    // Tempo and bend range come from the fields the host writes, not from any box.
    o.tempo = tempo;
    o.bendRange = bendRange;
    return o;
}

void ShapeBendPanel::updateEnablement()
{
    const int s = shapeBoxIndexOf(shapeBox, kShapeItems.size());
    amountBox.setEnabled(usesAmount(s));
    lengthBox.setEnabled(usesLength(s));
    rateBox.setEnabled(isVibrato(s));
    depthBox.setEnabled(isVibrato(s));
    modWheelButton.setEnabled(isVibrato(s));
    // Layout runs again because resized records each caption's enabled flag, which paint reads to
    // dim disabled rows.
    resized();
    repaint();
}

void ShapeBendPanel::resized()
{
    // The content size inside the margins, held at 0 for a panel smaller than two margins.
    const int w = std::max(0, getWidth() - 2 * kMargin);
    const int h = std::max(0, getHeight() - 2 * kMargin);
    const int titleHeight = std::min(h, kTitleHeight);
    titleArea = {kMargin, kMargin, w, titleHeight};
    int y = kMargin + titleHeight;
    int remaining = h - titleHeight;
    // Hands out rows from top to bottom, each at most 28 px and never more than is left, so rows
    // past the bottom edge get height 0.
    const auto nextRow = [&] {
        const int rowHeight = std::min(remaining, kRowHeight);
        const juce::Rectangle<int> row{kMargin, y, w, rowHeight};
        y += rowHeight;
        remaining -= rowHeight;
        return row;
    };

    const int s = shapeBoxIndexOf(shapeBox, kShapeItems.size());
    // Row i names boxes[i]; the second field is that caption's enabled flag.
    const std::array<std::pair<const char*, bool>, 6> rows{{{"Shape", true},
                                                            {"Curve", true},
                                                            {"Amount", usesAmount(s)},
                                                            {"Length", usesLength(s)},
                                                            {"Vibrato rate", isVibrato(s)},
                                                            {"Vibrato depth", isVibrato(s)}}};
    const std::array<juce::ComboBox*, 6> boxes{&shapeBox, &curveBox, &amountBox, &lengthBox, &rateBox, &depthBox};
    // Captions are rebuilt on every layout, always six of them, in the order paint expects after
    // the title.
    captions.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const juce::Rectangle<int> row = nextRow();
        const int captionWidth = std::min(w, kCaptionWidth);
        captions.push_back({rows[i].first, row.withWidth(captionWidth), rows[i].second});
        // When the space beside the caption is narrower than a box, the box moves left by half the
        // shortfall and overlaps the caption. At the 256 px panel width, w is 240 and beside is
        // 130, so the shortfall is 0 and the box spans x 118 to 248, ending at the right margin.
        const int beside = w - captionWidth;
        const int shortfall = std::max(0, kBoxWidth - beside);
        const int x = row.getX() + captionWidth - shortfall / 2;
        boxes[i]->setBounds(x, row.getY() + (row.getHeight() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
    }
    for (juce::TextButton* button : {&resetButton, &mpeButton, &modWheelButton, &applyButton}) {
        const juce::Rectangle<int> row = nextRow();
        // Buttons follow the six box rows, centred across the content width; at w 240 they start
        // at the left margin.
        button->setBounds(row.getX() + (w - kButtonWidth) / 2, row.getY() + (row.getHeight() - kBoxHeight) / 2,
                          kButtonWidth, kBoxHeight);
    }
}

std::vector<TextLine> ShapeBendPanel::textLines() const
{
    std::vector<TextLine> lines;
    lines.push_back({kTitle, uiFont(kTitleFontHeight, false), titleArea.toFloat(), 1.0f,
                     juce::Justification::centredLeft});
    for (const Caption& caption : captions)
        lines.push_back({caption.text, uiFont(kCaptionFontHeight, false), caption.area.toFloat(), 1.0f,
                         juce::Justification::centredLeft});
    return lines;
}

void ShapeBendPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
    const std::vector<TextLine> lines = textLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        // The title always takes dimText; a caption is bright only when its row is enabled.
        const bool bright = i > 0 && captions[i - 1].enabled;
        g.setColour(juce::Colour(bright ? palette::text : palette::dimText));
        g.setFont(lines[i].font);
        g.drawText(lines[i].text, lines[i].box, lines[i].justification, true);
    }
    g.setColour(juce::Colour(palette::panelOutline));
    g.drawRect(getLocalBounds(), 1);
}

void DismissingCallOut::keep(juce::CallOutBox& box)
{
    // A different box kept before is dismissed first; keeping the same box again leaves it open.
    if (&box != get())
        dismiss();
    box_ = &box;
}

void DismissingCallOut::dismiss()
{
    // get() is null once the box has been deleted, so a box that is already gone needs no
    // dismissal.
    juce::CallOutBox* box = get();
    if (box == nullptr)
        return;
    // Clearing the pointer first makes a second call, such as the one from the destructor, return
    // at once.
    box_ = nullptr;
    // Only the box's direct children and the box itself are reset, and this happens before
    // dismiss().
    for (juce::Component* child : box->getChildren())
        child->setLookAndFeel(nullptr);
    box->setLookAndFeel(nullptr);
    box->dismiss();
}

} // namespace qv::ui
