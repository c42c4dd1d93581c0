/*
 * Fits text into a width by word wrapping, shrinking and horizontal squeezing, then places and
 * draws the result. layoutWords tries each font height from the given one down to a floor, first
 * at the plain width and then at the width divided by minScale. It keeps the first layout in which
 * every word fits within the line limit, and breakWords does the greedy wrapping for each try.
 * placeLines stacks one TextLine per line in a box, and drawLines paints them with the framework's
 * fitted-text drawing.
 */
#include "ui/toolkit/TextFit.h"

#include "ui/toolkit/Fonts.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

bool fitsWithin(const juce::Font& font, const juce::String& text, float room)
{
    return textWidth(font, text) <= room;
}

// Greedy breaking of every paragraph into lines no wider than `room`. A word
// wider than the room stands alone on its line; `overflow` tells.
juce::StringArray breakWords(const juce::StringArray& paragraphs, const juce::Font& font, float room, bool& overflow)
{
    overflow = false;
    juce::StringArray lines;
    for (const auto& paragraph : paragraphs) {
        juce::StringArray words;
        words.addTokens(paragraph, " ", "");
        words.removeEmptyStrings();
        juce::String line;
        for (const auto& word : words) {
            const juce::String joined = line.isEmpty() ? word : line + " " + word;
            // The first word of a line is always taken, even when it is too wide, so every word
            // lands somewhere.
            if (line.isEmpty() || fitsWithin(font, joined, room)) {
                line = joined;
            } else {
                lines.add(line);
                line = word;
            }
            // Overflow marks a word wider than room on its own, which no wrapping can fix.
            if (!fitsWithin(font, word, room))
                overflow = true;
        }
        if (line.isNotEmpty())
            lines.add(line);
    }
    return lines;
}

} // namespace

WordLayout layoutWords(const juce::String& text, const juce::Font& font, float width, int maxLines,
                       float minScale, float smallest)
{
    WordLayout layout;
    layout.font = font;
    maxLines = std::max(maxLines, 1);
    // The squeeze stays within 0.1..1, so dividing the width by it stays finite and never narrows
    // the room.
    minScale = std::clamp(minScale, 0.1f, 1.0f);
    const juce::StringArray paragraphs = juce::StringArray::fromLines(text.trim());
    const float start = font.getHeight();
    // A starting height already below smallest becomes the floor, so the font never grows.
    const float floorHeight = std::min(start, smallest);

    // Heights fall by 1 px per try and stop at the floor: a start of 12 with smallest 8 tries 12,
    // 11, 10, 9 and 8.
    for (float height = start;; height = std::max(height - 1.0f, floorHeight)) {
        const juce::Font sized = font.withHeight(height);
        for (const float scale : {1.0f, minScale}) {
            bool overflow = false;
            // Dividing by the scale measures the text as if drawn squeezed: minScale 0.75 lets 100
            // px of room hold 133 px of text.
            const juce::StringArray lines = breakWords(paragraphs, sized, width / scale, overflow);
            if (!overflow && lines.size() <= maxLines) {
                layout.font = sized;
                layout.lines = lines;
                return layout;
            }
            if (scale == minScale)
                break;
        }
        if (height <= floorHeight)
            break;
    }

    // Nothing fits: the smallest size, with what is left over on the last line.
    layout.font = font.withHeight(floorHeight);
    bool overflow = false;
    juce::StringArray lines = breakWords(paragraphs, layout.font, width / minScale, overflow);
    // Lines beyond the limit are joined into the last allowed line, which may then be wider than
    // the room; shortened tells the caller.
    while (lines.size() > maxLines) {
        lines.set(maxLines - 1, lines[maxLines - 1] + " " + lines[maxLines]);
        lines.remove(maxLines);
    }
    layout.lines = lines;
    layout.shortened = true;
    return layout;
}

std::vector<TextLine> placeLines(const WordLayout& layout, juce::Rectangle<float> box,
                                 juce::Justification justification, float minScale)
{
    std::vector<TextLine> placed;
    const float lineHeight = layout.font.getHeight();
    const float block = lineHeight * static_cast<float>(layout.lines.size());
    float y = box.getY();
    // Unless top is set, the block is centred: 3 lines of 14 px in a 60 px box start 9 px down.
    if (!justification.testFlags(juce::Justification::top))
        y += (box.getHeight() - block) / 2.0f;
    const juce::Justification across(justification.getOnlyHorizontalFlags()
                                     | juce::Justification::verticallyCentred);
    for (const auto& line : layout.lines) {
        placed.push_back({line, layout.font, {box.getX(), y, box.getWidth(), lineHeight}, minScale, across});
        y += lineHeight;
    }
    return placed;
}

void drawLines(juce::Graphics& g, const std::vector<TextLine>& lines)
{
    for (const auto& line : lines) {
        g.setFont(line.font);
        // The box is widened to whole pixels, and each line is squeezed no further than its
        // minScale.
        g.drawFittedText(line.text, line.box.getSmallestIntegerContainer(), line.justification, 1, line.minScale);
    }
}

bool fitsAcross(const TextLine& line)
{
    // Compares the trimmed text at its most squeezed width with the box width.
    return textWidth(line.font, line.text.trim()) * line.minScale <= line.box.getWidth();
}

} // namespace qv::ui
