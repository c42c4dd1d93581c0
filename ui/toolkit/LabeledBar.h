#pragma once

// A small rotary control drawn as a knob ring with a caption and its value
// text beside it (the footer controls).

#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qv::ui {

// What a labelled bar shows of its value text: when the text begins with the
// caption (ignoring case), the caption goes on its own line and the value is
// the rest, trimmed; otherwise no caption line and the whole text.
struct BarTexts {
    bool captionShown = false;
    juce::String value;
};
BarTexts splitBarText(const juce::String& caption, const juce::String& valueText);

// The ring box of a labelled bar of the height: a circle of min(34, height)
// - 2 px, at least 16, 2 px from the left edge, centred vertically.
juce::Rectangle<float> labeledBarRing(int height);

class LabeledBar : public juce::Slider {
public:
    // A rotary control like the knob's (vertical drag, 270 degrees, 150 px,
    // keyboard focus, no text box). Owners set caption, range, double-click
    // value, tooltip, textFromValueFunction and onValueChange.
    LabeledBar();
    ~LabeledBar() override;

    // Shift held: 600 px for the full range, else 150 px.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // The caption (when shown) and the value as paint sets them.
    std::vector<TextLine> textLines() const;

    juce::String caption; // written directly by the owner

protected:
    // The painting behind paint(): `focused` draws the focus ring, `hot` the
    // bright caption, each only while enabled (paint passes keyboard focus,
    // and mouse over or dragging).
    void paintBar(juce::Graphics& g, bool focused, bool hot);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabeledBar)
};

} // namespace qv::ui
