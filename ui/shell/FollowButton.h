#pragma once

// The small pill in the footer that offers to re-fit the other layers to the
// layer the user just edited. The editor sets its text, tooltip, layer,
// visibility and bounds; the button only reports a completed click.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace qv::ui {

class FollowButton : public juce::Component, public juce::SettableTooltipClient {
public:
    FollowButton();
    ~FollowButton() override;

    std::function<void()> onClick;
    std::uint8_t layer = 3;       // LayerId whose colour the light shows; above 3 counts as 3
    juce::String text{"Follow"};
    bool hover = false;
    bool pressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FollowButton)
};

} // namespace qv::ui
