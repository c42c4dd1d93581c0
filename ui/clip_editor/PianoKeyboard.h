#pragma once

// The strip of piano keys at the left of the note grid: one key per grid
// row, following the grid's rows, zoom and vertical scroll. The piano roll
// view writes the rows and the transform; the clip editor host writes the
// key's marking. Pressing a key auditions its note, dragging over the keys
// glides from key to key. It edits nothing.

#include "editing/ViewTransform.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

class PianoKeyboard : public juce::Component, public juce::SettableTooltipClient {
public:
    PianoKeyboard();
    // Ends a held key, so its note still gets its note-off.
    ~PianoKeyboard() override;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // Sounds one key, ending the held one first.
    void startNote(int pitch);
    // Ends the held key, if any.
    void stopNote();

    // The octave labels of the visible C rows as paint sets them ("C3" for
    // pitch 60), none while a row is lower than 9 px.
    std::vector<TextLine> labelLines() const;

    std::function<void(int pitch, int velocity, bool noteOn)> onNote; // audition

    editor::ViewTransform transform; // the piano roll's transform
    editor::PitchRows rows;          // the pitch of each row, top to bottom
    int32_t tonic = 0;               // pitch class of the key
    uint16_t scaleMask = 0;          // bit n = pitch class n
    bool showScale = false;
    int32_t heldPitch = -1; // the key being pressed, -1 none
    int32_t velocity = 100; // of audition notes

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PianoKeyboard)
};

} // namespace qv::ui
