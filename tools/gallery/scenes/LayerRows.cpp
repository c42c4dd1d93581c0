// The tweak row (Bass and Chords) and the idea bar at full width, squeezed,
// with the pin lit and disabled.

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/layer_panels/TweakRow.h"
#include "ui/toolkit/Palette.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;

// A stand-in for the clip bar at the idea bar's right end.
class SideStandIn final : public juce::Component {
public:
    // Fills the area as a rounded plate and centres a label, enough to show where the bar leaves
    // room at its end.
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(palette::plate));
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 6.0f);
        g.setColour(juce::Colour(palette::dimText));
        g.drawText("side component", getLocalBounds(), juce::Justification::centred);
    }
};

class BarWithSide final : public juce::Component {
public:
    // Wraps an IdeaBar with a side component. With enabled false, all four buttons are disabled,
    // but the pin keeps its toggle state, as in the "disabled and pinned" row.
    explicit BarWithSide(qv::LayerId layer, bool pinned, bool enabled)
    {
        bar.layer = layer;
        bar.pinButton.setToggleState(pinned, juce::dontSendNotification);
        // The casts give the initializer list a single element type, juce::Button*.
        for (juce::Button* b : {static_cast<juce::Button*>(&bar.diceButton), static_cast<juce::Button*>(&bar.similarButton),
                                static_cast<juce::Button*>(&bar.mutateButton), static_cast<juce::Button*>(&bar.pinButton)})
            b->setEnabled(enabled);
        addAndMakeVisible(bar);
        // side is declared before bar, so it is built first and destroyed after the bar that is
        // handed a pointer to it.
        bar.setSideComponent(&side);
    }
    // The bar fills the wrapper, so the width given to the board is the width the idea bar lays
    // out in.
    void resized() override { bar.setBounds(getLocalBounds()); }

    SideStandIn side;
    IdeaBar bar;
};

} // namespace

QV_GALLERY_SCENE(tweakRowAndIdeaBar, "tweak_row_idea_bar", 1040, 540)
{
    auto board = std::make_unique<Board>();
    board->caption("tweak row, Bass (314 x 88)", 10, 4, 300);
    auto bass = std::make_unique<TweakRow>();
    bass->layer = qv::LayerId::Bass;
    // Only the Bass row applies its layer colour after setting the layer; the Chords row keeps
    // whatever the TweakRow starts with.
    bass->applyLayerColour();
    bass->knob(TweakKnob::Gate).setValue(120, juce::dontSendNotification);
    bass->knob(TweakKnob::Transpose).setValue(-5, juce::dontSendNotification);
    board->add(std::move(bass), {10, 20, 314, 88});

    board->caption("tweak row, Chords (420 x 88), strum Down", 360, 4, 400);
    auto chords = std::make_unique<TweakRow>();
    chords->knob(TweakKnob::Strum).setValue(45, juce::dontSendNotification);
    chords->knob(TweakKnob::Dynamics).setValue(160, juce::dontSendNotification);
    // Value 2 is the one the caption calls strum Down.
    chords->strumDir.value = 2;
    board->add(std::move(chords), {360, 20, 420, 88});

    board->caption("idea bar, Arp, 1020 x 54", 10, 120, 400);
    board->add(std::make_unique<BarWithSide>(qv::LayerId::Arp, false, true), {10, 136, 1020, 54});
    board->caption("idea bar, Melody, pinned", 10, 200, 400);
    board->add(std::make_unique<BarWithSide>(qv::LayerId::Melody, true, true), {10, 216, 1020, 54});
    board->caption("idea bar, Bass, disabled and pinned", 10, 280, 400);
    board->add(std::make_unique<BarWithSide>(qv::LayerId::Bass, true, false), {10, 296, 1020, 54});
    // The 760 and 480 px widths are the squeezed cases; their captions name what the bar's layout
    // is expected to give up at each width.
    board->caption("idea bar, Chords, 760 px: Similar squeezed, Mutate 0 px", 10, 360, 400);
    board->add(std::make_unique<BarWithSide>(qv::LayerId::Chords, false, true), {10, 376, 760, 54});
    board->caption("idea bar, 480 px: label room short", 10, 440, 400);
    board->add(std::make_unique<BarWithSide>(qv::LayerId::Chords, false, true), {10, 456, 480, 54});
    return board;
}
