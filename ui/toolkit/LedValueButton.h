#pragma once

// A pill-shaped text button whose text is drawn large inside it, like a value
// display (the interface-size button).

#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qv::ui {

// Draws the text in the colour with the bold interface font of the height,
// in the rectangle with the justification, never with an ellipsis. Nothing
// for an empty text or rectangle or a height of 0 or less.
void drawLedText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
                 float fontHeight, juce::Justification justification);

// Where a value button of the size sets its text: at 0.66 of the inner
// height, centred between the rounded ends, one pixel lower while down. A text
// too wide for that box may reach into the ends as far as they leave room at
// the text's height, and steps down a pixel at a time (to 8 px) until it fits.
TextLine ledTextLine(const juce::String& text, int width, int height, bool down);

// Paints a value button of the size with its text: the plate pill (lighter
// while highlighted, an accent outline while focused) and the text set by
// ledTextLine.
void paintLedValueButton(juce::Graphics& g, int width, int height, const juce::String& text, bool highlighted,
                         bool down, bool enabled, bool focused);

class LedValueButton : public juce::TextButton {
public:
    // Name and text are the text; owners set onClick and change the text.
    explicit LedValueButton(const juce::String& buttonText);

    // The text line as paint sets it (none for an empty text).
    std::vector<TextLine> textLines() const;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LedValueButton)
};

} // namespace qv::ui
