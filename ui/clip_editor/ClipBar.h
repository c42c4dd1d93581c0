#pragma once

// The small strip for the clip open in the clip editor, shown by the editor at
// the right end of the idea bar: the padlock button "Lock notes" and the
// drag-out handle "Drag & Drop MIDI", which drags the open layer into the host
// as a MIDI file. It passes every status text it is given to `onMessage`.

#include "ui/clip_editor/ClipDragHandle.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

class ClipBar : public juce::Component {
public:
    // A text button with an icon before its text, the two centred as a group,
    // over the look-and-feel's background.
    class IconTextButton : public juce::TextButton {
    public:
        IconTextButton(const juce::String& text, int iconKind);
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

        // The text as the painter sets it.
        std::vector<TextLine> textLines() const;

        std::int32_t icon;

    private:
        int contentLeft() const;
    };

    ClipBar();
    ~ClipBar() override;

    // Stores the text as the bar's message and passes it to `onMessage`.
    void setStatusText(const juce::String& text);

    // From the right: the handle (148 px), a gap (8 px), the lock button
    // (112 px); a narrow bar serves them in that order.
    void resized() override;

    std::function<void(bool)> onLockClicked;             // lock (true) or unlock every note of the clip
    std::function<void(const juce::String&)> onMessage;  // every status text given to the bar
    IconTextButton lockButton;                           // toggle state set by the owner only
    ClipDragHandle dragHandle;
    juce::String message;                                // the last status text

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClipBar)
};

} // namespace qv::ui
