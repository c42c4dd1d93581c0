#pragma once

// The small pill in the footer that offers to re-fit the other layers to the
// layer the user just edited: a light in that layer's colour and the caption.
// The editor sets its text, tooltip, layer, visibility and bounds; the button
// only reports a completed click (pressed and released on it).

#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

class FollowButton : public juce::Component, public juce::SettableTooltipClient {
public:
    FollowButton();
    ~FollowButton() override;

    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // The caption as the painter sets it: on one line, or broken between
    // words onto two (a size smaller at a time, down to the smallest text
    // size, before the second line is shortened).
    std::vector<TextLine> textLines() const;
    // The caption laid out for a button `width` px wide.
    static WordLayout layoutCaption(const juce::String& caption, int width);
    // The width a button needs for the caption within `room` px: its one
    // line when that fits, else its widest line on two.
    static int widthFor(const juce::String& caption, int room);
    static constexpr int kCaptionLines = 2;
    // The colour of the light: the layer's, with values above 3 as Melody.
    std::uint32_t lightColour() const;

    std::function<void()> onClick;
    std::uint8_t layer = 3;       // LayerId whose colour the light shows; above 3 counts as 3
    juce::String text{"Follow"};
    bool hover = false;
    bool pressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FollowButton)
};

} // namespace qv::ui
