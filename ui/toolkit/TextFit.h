#pragma once

// Setting text into the room a painter has for it. A painter that wraps or
// shrinks a text lays it out with layoutWords (breaks only between words, a
// smaller size before an ellipsis), places the lines in its box and draws
// them; the same lines tell a test what was drawn where.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qv::ui {

// One line of text as a painter sets it: the text, its font, the box it is
// centred in (vertically; horizontally by `justification`) and how far the
// painter may squeeze it horizontally before it shortens it.
struct TextLine {
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> box;
    float minScale = 1.0f;
    juce::Justification justification = juce::Justification::centred;
};

// The smallest text height a painter steps down to before it shortens a text.
inline constexpr float smallestTextHeight = 8.0f;

// A text broken into lines for a width.
struct WordLayout {
    juce::Font font;         // the size the text is set at
    juce::StringArray lines; // at most the lines asked for
    bool shortened = false;  // the last line holds more than fits and ends in an ellipsis when drawn
};

// Breaks the text into at most maxLines lines no wider than `width` (each line
// may be squeezed down to minScale), only between words and at the text's own
// line breaks. It tries the font's height first, unsqueezed and then
// squeezed, then each pixel smaller down to `smallest`; when nothing fits
// there, the words that do not fit go on the last line, which is then
// shortened when drawn.
WordLayout layoutWords(const juce::String& text, const juce::Font& font, float width, int maxLines,
                       float minScale, float smallest = smallestTextHeight);

// The lines of a layout stacked in `box`, each one font height high: from the
// top of the box for a top justification, else centred in it vertically.
std::vector<TextLine> placeLines(const WordLayout& layout, juce::Rectangle<float> box,
                                 juce::Justification justification, float minScale);

// Draws each line fitted into its box on one line (squeezed down to its
// minScale, then shortened with an ellipsis).
void drawLines(juce::Graphics& g, const std::vector<TextLine>& lines);

// Whether a line fits its box across: its width, squeezed no further than
// its minScale, is no wider than the box.
bool fitsAcross(const TextLine& line);

} // namespace qv::ui
