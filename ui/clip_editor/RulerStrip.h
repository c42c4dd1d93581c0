#pragma once

// The strip along the top of the piano roll, in the note grid's time axis:
// the bar strip (top 20 px: bar numbers, loop bracket, playhead) and below it
// the chord row with the loop's chord blocks. It edits nothing itself: every
// change leaves through its callbacks, which the piano roll view passes on.

#include "editing/ChordBlock.h"
#include "editing/ViewTransform.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

// The loop bracket set in the bar strip.
struct RulerLoop {
    bool active = false;
    double startBeat = 0.0;
    double endBeat = 0.0;
};

class RulerStrip : public juce::Component, public juce::SettableTooltipClient {
public:
    RulerStrip();
    ~RulerStrip() override;

    void paint(juce::Graphics& g) override;

    std::function<void(double beat)> onSeek;                  // a click in the bar strip
    std::function<void(const RulerLoop&)> onLoopChanged;      // the loop bracket after a drag
    std::function<void(const std::vector<editor::ChordBlock>&, int32_t dropped)> onBlocksEdited;
    std::function<void(const theory::ChordSpec&, bool down)> onAuditionChord;
    std::function<void(const std::vector<int32_t>&)> onSelectionChanged; // selected block indices

    editor::ViewTransform view; // the piano roll's transform
    double beatsPerBar = 4.0;
    double gridStep = 0.25; // beats between tick lines
    double snapStep = 0.25; // beats; 0: no snapping
    double playhead = -1.0; // negative: none
    RulerLoop loop;
    bool chordRowActive = false;
    bool chordRowReadOnly = false;
    bool useFlats = false;
    theory::ScaleId scale = 0;
    int32_t key = 0;          // 0..11
    double clipLength = 4.0;  // beats, at least 1
    std::vector<editor::ChordBlock> blocks;
    std::vector<int32_t> selection; // selected block indices

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RulerStrip)
};

} // namespace qv::ui
