#pragma once

// The one look-and-feel of the editor window: the dark colour scheme, the
// embedded interface fonts for buttons, combo boxes, labels, menus and
// tooltips, and the program's own drawing of buttons (by their style
// properties, see ButtonStyle.h), combo boxes, horizontal sliders, popup-menu
// backgrounds, tooltips and call-out boxes. The editor window owns it and sets
// it on itself, so every child inherits it; it is never the process default.

#include <juce_gui_basics/juce_gui_basics.h>

namespace qv::ui {

class QuorvandelLookAndFeel : public juce::LookAndFeel_V4 {
public:
    // Starts from the base's dark scheme and applies the program's colours.
    QuorvandelLookAndFeel();

    // Sets the program's colours on the framework's colour ids; every other id
    // keeps the dark scheme's colour. Applying it again changes nothing.
    void applyColourScheme();

    // Buttons.
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

    // Popup menus.
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    // Combo boxes.
    void drawComboBox(juce::Graphics& g, int width, int height, bool buttonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

    // Labels: always the 12 px interface font, whatever font the label holds.
    juce::Font getLabelFont(juce::Label& label) override;

    // Sliders: the horizontal style is drawn here, every other by the base.
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;

    // Tooltips.
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;

    // Call-out boxes.
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;
};

} // namespace qv::ui
