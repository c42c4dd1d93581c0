#pragma once

// The tab that hangs below the control bar's centre capsule and holds the
// loop-making buttons Compose and Variation. Its outline is drawn from nine
// paths (an inner block that continues the capsule, a band in the bar's body
// colour around it and a rim in the bar's bottom-line colour, each a block
// and two fillets), and it takes mouse hits only inside that shape, so the
// panels behind its transparent corners stay clickable. The editor places it
// from the capsule and sets the three measures of its outline.

#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace qv::ui {

// Where a button of the dock sets its icon and its text.
struct DockButtonContent {
    bool showIcon = false;
    juce::Rectangle<float> iconBox; // empty without the icon
    TextLine text;
};

// The plate of a dock button of the size: 2 px in from the sides and the
// top and bottom, moved down by half a pixel and one pixel lower while down.
juce::Rectangle<float> dockButtonPlate(int width, int height, bool down);

// The Compose button's content: the icon (16 px) and the bold 14 px text as
// one group centred in the plate.
DockButtonContent composeButtonContent(int width, int height, const juce::String& text, bool down);

// The Variation button's content: the icon (15 px) only when the plate has
// room for it beside the text; without it the 12 px text shrinks by half
// pixels (never below 10.5 px) until it fits.
DockButtonContent wideButtonContent(int width, int height, const juce::String& text, bool down);

// The painters behind the two buttons, for a button of the size in a state.
void paintComposeButton(juce::Graphics& g, int width, int height, const juce::String& text, bool over, bool down,
                        bool enabled, bool focused);
void paintWideButton(juce::Graphics& g, int width, int height, const juce::String& text, int iconKind, bool over,
                     bool down, bool enabled, bool focused);

class ComposeDock : public juce::Component {
public:
    // The large violet "Compose" button.
    class ComposeButton : public juce::Button {
    public:
        ComposeButton();
        // The text as the painter sets it.
        std::vector<TextLine> textLines() const;

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    // The dark pill under it, with an icon before its text when there is room.
    class WideButton : public juce::Button {
    public:
        explicit WideButton(int iconKind);
        std::vector<TextLine> textLines() const;

        int icon;

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    // The dock's size, and where the editor hangs it: centred on the
    // capsule, its top 2 px above the capsule's bottom edge.
    static constexpr int kWidth = 192;
    static constexpr int kHeight = 127;
    struct Placement {
        juce::Rectangle<int> bounds;
        int edgeY = 16;
        int rimWidth = 3;
        int bandWidth = 14;
    };
    // The placement under a capsule (in the parent's coordinates) of a bar
    // whose bottom edge is at barBottom: with D the bar's height below the
    // capsule, the bar's bottom line starts at D - 1 in the dock and the band
    // is D - 3 wide, within 6..14.
    static Placement placementUnder(juce::Rectangle<float> capsule, int barBottom);

    ComposeDock();
    ~ComposeDock() override;

    // Takes the placement's bounds and measures and rebuilds the outline.
    void place(const Placement& placement);

    void paint(juce::Graphics& g) override;
    // Rebuilds the nine paths and places the two buttons.
    void resized() override;
    // Inside the inner block, its fillets or the band's block, tested at the
    // pixel's centre.
    bool hitTest(int x, int y) override;

    std::function<void()> onCompose;
    std::function<void()> onVariation;

    ComposeButton composeButton;
    WideButton variationButton;

    // Each group: block, left fillet, right fillet.
    std::array<juce::Path, 3> inner;
    std::array<juce::Path, 3> band;
    std::array<juce::Path, 3> rim;

    int edgeY = 16;     // row where the control bar's bottom line begins, in dock coordinates
    int rimWidth = 3;   // width of the outline's rim
    int bandWidth = 14; // width of the band around the inner block

private:
    void rebuildPaths();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComposeDock)
};

} // namespace qv::ui
