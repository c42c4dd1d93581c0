#pragma once

// The band headers: a 28 px strip above the piano roll for each layer that
// names the view in the layer's colour and holds the layer's pattern bar in
// its compact form. The Chords header also holds the progression chooser:
// "<", a button with the current progression in roman numerals, and ">",
// offering the four-chord progression presets that fit the song's scale.
//
// The headers report nothing themselves except a chosen progression; the
// bars' callbacks belong to the owner, which reaches each bar through `bar`.

#include "theory/Scales.h"
#include "ui/layer_panels/PatternBars.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

// The fixed look of a header: its title, the title's width, where its bar
// starts and the layer's colour.
struct BandHeaderLook {
    const char* title;
    std::int32_t titleWidth;
    std::int32_t barX;
    std::uint32_t colour;
};

// Gives the bar its compact form, lays it out and adds it as a visible child.
void attachBandHeaderBar(juce::Component& header, PatternBar& bar);
// The bar's name width from the header's width, the bar laid out at once,
// then placed from barX to the header's right edge.
void layoutBandHeaderBar(PatternBar& bar, int width, int height, int barX);
// The header's background, the colour stripe and the title.
void paintBandHeader(juce::Graphics& g, int height, const BandHeaderLook& look);

// A header holding nothing but its layer's pattern bar.
template <typename Bar>
class PatternBandHeader : public juce::Component {
public:
    Bar bar;

    void resized() override { layoutBandHeaderBar(bar, getWidth(), getHeight(), look_.barX); }
    void paint(juce::Graphics& g) override { paintBandHeader(g, getHeight(), look_); }

    const BandHeaderLook& look() const { return look_; }

protected:
    explicit PatternBandHeader(const BandHeaderLook& look) : look_(look) { attachBandHeaderBar(*this, bar); }

private:
    const BandHeaderLook& look_;
};

class BassBandHeader final : public PatternBandHeader<BassPatternBar> {
public:
    BassBandHeader();
};

class ArpBandHeader final : public PatternBandHeader<ArpPatternBar> {
public:
    ArpBandHeader();
};

class MelodyBandHeader final : public PatternBandHeader<MelodyPatternBar> {
public:
    MelodyBandHeader();
};

// Menu ids of the progression menu; preset p is entryBase + p.
enum ProgressionMenuId : int {
    progressionMenuHeader = 1, // the disabled first line
    progressionMenuEntryBase = 100,
};

class ChordBandHeader final : public juce::Component {
public:
    ChordBandHeader();
    ~ChordBandHeader() override;

    // Shows a progression preset (0..431) without calling back; any other
    // index shows "Custom" when `custom` is set, else "Choose...". The three
    // chooser buttons follow `enabled`; the bar is not touched.
    void setProgression(std::int32_t index, bool custom, bool enabled);

    // Reports the next (+1) or previous (-1) preset that fits the scale,
    // wrapping at both ends; from a preset that does not fit, +1 gives the
    // first and -1 the last.
    void stepProgression(std::int32_t direction);

    // The chooser's menu for the current state, and what a chosen id does
    // (100 + p: preset p; anything else: nothing).
    juce::PopupMenu buildProgressionMenu() const;
    void handleProgressionMenuResult(int result);

    void resized() override;
    void paint(juce::Graphics& g) override;

    // Read-only state for owners and tests.
    std::int32_t currentProgression() const { return currentProgression_; }
    std::int32_t lastProgression() const { return lastProgression_; }
    juce::Rectangle<int> progressionLabelArea() const { return progressionLabelArea_; }
    juce::TextButton& previousButton() { return previousButton_; }
    juce::TextButton& chooserButton() { return chooserButton_; }
    juce::TextButton& nextButton() { return nextButton_; }

    // Opens the built menu and later calls back with the chosen id (0 when
    // dismissed). Empty: shown asynchronously, attached to the chooser.
    // Tests set it to look at the menu and answer without a window.
    std::function<void(const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void(int)>)>
        openMenu;

    std::function<void(int)> onProgression; // the user chose preset p
    ChordPatternBar bar;                     // compact; its callbacks are the owner's
    std::int32_t keyRoot = 0;                // 0..11, written by the owner
    theory::ScaleId scale = 0;               // written by the owner

private:
    void showProgressionMenu();
    // The presets the chooser offers for the key and scale.
    std::vector<int> offeredPresets() const;

    juce::TextButton previousButton_{"<"};
    juce::TextButton chooserButton_{"Choose..."};
    juce::TextButton nextButton_{">"};
    juce::Rectangle<int> progressionLabelArea_;
    std::int32_t currentProgression_ = -1;
    std::int32_t lastProgression_ = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChordBandHeader)
};

} // namespace qv::ui
