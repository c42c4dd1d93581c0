#pragma once

// The product mark at the left end of the control bar: a hexagonal emblem
// and, unless compact, the word mark beside it. The control bar gives it the
// text and sets `compact` from its layout. It takes no mouse clicks.

#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qv::ui {

class LogoMark : public juce::Component {
public:
    explicit LogoMark(const juce::String& wordMark);
    ~LogoMark() override;

    void paint(juce::Graphics& g) override;

    // The emblem's square: 28 px, centred in the width when compact, else
    // 2 px from the left; centred vertically.
    juce::Rectangle<float> emblemBox() const;
    // The word mark as the painter sets it (none when compact): 20 px, or
    // smaller by half pixels (down to 14 px) until it fits beside the emblem.
    std::vector<TextLine> textLines() const;

    juce::String text;
    bool compact = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LogoMark)
};

// The emblem's outline on its 720-unit grid, flipped so that y points down:
// a pointed-top hexagonal ring around (360, 360) and the glyph inside it.
const juce::Path& logoEmblem();

} // namespace qv::ui
