#pragma once

// The small strip for the clip open in the clip editor (the padlock and the
// drag-out handle), shown by the editor at the right end of the idea bar. It
// passes every status text it is given to `onMessage`.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui {

class ClipBar : public juce::Component {
public:
    ClipBar();
    ~ClipBar() override;

    std::function<void(bool)> onLockClicked;             // lock (true) or unlock every note of the clip
    std::function<void(const juce::String&)> onMessage;  // every status text given to the bar
    juce::String message;                                // the last status text

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClipBar)
};

} // namespace qv::ui
