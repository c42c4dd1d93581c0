/*
 * Supplies the names and popup menus for choosing a tonic and a scale. Tonic names come from a
 * fixed sharp-name table. Scale names come from a local table and scale descriptions from the
 * theory library's scale table, both looked up by scale id. The scale menu is made of ScaleItem
 * components, each painting a name over a description, all sized to a width measured from the
 * longest description. Menus use ids of value + 1, are shown asynchronously at an anchor, and the
 * matching handle function turns their result back into a value for the caller's callback.
 */
#include "ui/shell/ScaleMenu.h"

#include "ui/toolkit/Palette.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Utf8String.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace qv::ui::scalemenu {

namespace {

// Indexed by pitch class, with 0 being C.
constexpr std::array<const char*, 12> tonicNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Indexed by scale id, so its order has to follow the theory library's scale table, which the
// descriptions are read from by the same index.
constexpr std::array<const char*, 12> scaleNames{
    "Major",          "Dorian",           "Phrygian",          "Lydian",
    "Mixolydian",     "Natural Minor",    "Harmonic Minor",    "Phrygian Dominant",
    "Melodic Minor",  "Major Pentatonic", "Minor Pentatonic",  "Pentatonic Blues",
};

// The item's room beside the widest description: 10 px of text inset on each
// side and a little air.
constexpr int kDescriptionPadding = 28;

constexpr float kLabelFont = 13.0f;
constexpr float kDescriptionFont = 11.0f;
constexpr int kTextInset = 10;
constexpr int kLabelMaxHeight = 18;
constexpr float kHighlightCorner = 8.0f;


} // namespace

juce::String tonicLabel(int pitchClass)
{
    // The double modulo keeps negative input in range: -1 gives ((-1 % 12) + 12) % 12 = 11, "B";
    // 13 gives 1, "C#".
    return tonicNames[static_cast<std::size_t>(((pitchClass % 12) + 12) % 12)];
}

juce::String scaleLabel(theory::ScaleId scale)
{
    // The theory library names only the scales of its table, so a value
    // outside it has no name to fall back on.
    if (scale < scaleNames.size())
        return scaleNames[scale];
    return {};
}

juce::String scaleDescription(theory::ScaleId scale)
{
    if (scale >= theory::kScales.size())
        return {};
    return stringFromUtf8(theory::kScales[scale].description);
}

// ---------------------------------------------------------------- ScaleItem

ScaleItem::ScaleItem(theory::ScaleId scaleId, bool isTicked, int width)
    : juce::PopupMenu::CustomComponent(true), scale(scaleId), ticked(isTicked), idealWidth(width)
{
}

void ScaleItem::getIdealSize(int& width, int& height)
{
    width = idealWidth;
    height = idealHeight;
}

void ScaleItem::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The highlight is inset 4 px at the sides and 1 px at top and bottom; max(0, ...) keeps its
    // size from going negative on a very small item.
    if (isItemHighlighted()) {
        g.setColour(juce::Colour(ui::palette::thumb));
        g.fillRoundedRectangle(4.0f, 1.0f, static_cast<float>(std::max(0, w - 8)),
                               static_cast<float>(std::max(0, h - 2)), kHighlightCorner);
    }
    if (ticked) {
        g.setColour(juce::Colour(ui::palette::accent));
        g.fillRect(0, 0, 2, h);
    }

    const int textWidth = std::max(0, w - 2 * kTextInset);
    const int textHeight = std::max(0, h - 8);
    // At the ideal height of 42 the text area is 34 px high: the bold name takes 18 px from y = 4,
    // and the description takes the remaining 16 px below it.
    const int labelHeight = std::min(textHeight, kLabelMaxHeight);
    g.setColour(juce::Colour(ui::palette::text));
    g.setFont(uiFont(kLabelFont, true));
    g.drawText(scaleLabel(scale), kTextInset, 4, textWidth, labelHeight, juce::Justification::centredLeft, true);
    g.setColour(juce::Colour(ui::palette::dimText));
    g.setFont(uiFont(kDescriptionFont, false));
    g.drawText(scaleDescription(scale), kTextInset, 4 + labelHeight, textWidth, textHeight - labelHeight,
               juce::Justification::centredLeft, true);
}

// ---------------------------------------------------------------- menus

juce::PopupMenu buildTonicMenu(int currentTonic)
{
    juce::PopupMenu menu;
    // Ids start at 1 because a popup result of 0 means the menu was dismissed; handleTonicResult
    // undoes the offset.
    for (int i = 0; i < 12; ++i)
        menu.addItem(i + 1, tonicLabel(i), true, i == currentTonic);
    return menu;
}

int scaleMenuWidth(int cellWidth)
{
    const juce::Font font = uiFont(kDescriptionFont, false);
    int widest = 0;
    // Descriptions are measured in the same 11 px font the items paint them in, rounded up to
    // whole pixels; a widest of 190 px with a 120 px cell gives 218.
    for (theory::ScaleId s = 0; s < theory::kScaleCount; ++s)
        widest = std::max(widest, static_cast<int>(std::ceil(textWidth(font, scaleDescription(s)))));
    return std::max(widest + kDescriptionPadding, cellWidth);
}

juce::PopupMenu buildScaleMenu(theory::ScaleId currentScale, int itemWidth)
{
    juce::PopupMenu menu;
    for (const theory::ScaleId s : scaleMenuOrder)
        menu.addCustomItem(s + 1, std::make_unique<ScaleItem>(s, s == currentScale, itemWidth), nullptr,
                           scaleLabel(s));
    return menu;
}

void handleTonicResult(int result, const std::function<void(int)>& onPick)
{
    if (result >= 1 && result <= 12 && onPick)
        onPick(result - 1);
}

void handleScaleResult(int result, const std::function<void(theory::ScaleId)>& onPick)
{
    if (result >= 1 && result <= theory::kScaleCount && onPick)
        onPick(static_cast<theory::ScaleId>(result - 1));
}

void showTonicMenu(juce::Component& anchor, int currentTonic, std::function<void(int)> onPick)
{
    juce::PopupMenu menu = buildTonicMenu(currentTonic);
    menu.setLookAndFeel(&anchor.getLookAndFeel());
    // The callback is moved into the lambda, which runs after this function has returned, once the
    // menu closes.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&anchor),
                       [pick = std::move(onPick)](int result) { handleTonicResult(result, pick); });
}

void showScaleMenu(juce::Component& anchor, theory::ScaleId currentScale,
                   std::function<void(theory::ScaleId)> onPick)
{
    // The same width sizes every item and sets the menu's minimum width, so the items and the menu
    // agree.
    const int width = scaleMenuWidth(anchor.getWidth());
    juce::PopupMenu menu = buildScaleMenu(currentScale, width);
    menu.setLookAndFeel(&anchor.getLookAndFeel());
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withTargetComponent(&anchor)
                           .withTargetScreenArea(anchor.getScreenBounds())
                           .withMinimumWidth(width),
                       [pick = std::move(onPick)](int result) { handleScaleResult(result, pick); });
}

} // namespace qv::ui::scalemenu
