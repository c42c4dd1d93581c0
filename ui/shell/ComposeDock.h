#pragma once

// The tab that hangs below the control bar's centre capsule and holds the
// loop-making buttons Compose and Variation. The editor places it from the
// capsule and sets the three measures of its outline.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui {

class ComposeDock : public juce::Component {
public:
    ComposeDock();
    ~ComposeDock() override;

    std::function<void()> onCompose;
    std::function<void()> onVariation;

    int edgeY = 16;     // row where the control bar's bottom line begins, in dock coordinates
    int rimWidth = 3;   // width of the outline's rim
    int bandWidth = 14; // width of the band around the inner block

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComposeDock)
};

} // namespace qv::ui
